#include "tests/harness/harness.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/cp437.h"
#include "tests/support/file_privileges.h"

extern char** environ;

#ifndef FAKETIME_LIBRARY
#define FAKETIME_LIBRARY "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
#endif

namespace harness {

namespace {

// The PC colour of each ANSI colour 0..7 (the PC puts blue first).
constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int PcColour(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour)
                 : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return foreground ? 7 : 0;
  if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx >= 16) return -1;
  const int index = colour.indexed.idx;
  return kPcOfAnsi[index & 7] | (index & 8);
}

void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

void SetCloseOnExec(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }
void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Writes all of the bytes; gives up when the reader has gone or stops
// taking them for a long time.
void WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size() && fd >= 0) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, static_cast<int>(kTimeout.count())) > 0) continue;
    }
    return;
  }
}

// A key of the environment entry "KEY=value".
std::string KeyOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

void IgnoreSigpipeOnce() {
  static const bool done = [] {
    // A program that has ended must not take the test down with it when a
    // key is sent to its closed input.
    signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)done;
}

}  // namespace

// The terminal emulator behind the console's pseudo-terminal.
struct Process::Emulator {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  VTermState* state = nullptr;
  bool cursorVisible = true;
  int bells = 0;
  std::string replies;  // what the terminal answers, to be sent to the program

  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<Emulator*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible = value->boolean != 0;
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<Emulator*>(user)->bells;
    return 1;
  }
  static void Output(const char* s, size_t length, void* user) {
    static_cast<Emulator*>(user)->replies.append(s, length);
  }

  Emulator() {
    vt = vterm_new(kRows, kColumns);
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, Output, this);
    screen = vterm_obtain_screen(vt);
    state = vterm_obtain_state(vt);
    static const VTermScreenCallbacks callbacks = [] {
      VTermScreenCallbacks c{};
      c.settermprop = SetTermProp;
      c.bell = Bell;
      return c;
    }();
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_reset(screen, 1);
  }
  ~Emulator() { vterm_free(vt); }
};

const Cell& Screen::At(int x, int y) const {
  return cells[static_cast<size_t>((y - 1) * kColumns + (x - 1))];
}

std::string Screen::Row(int y) const { return Text(1, y, kColumns); }

std::string Screen::Text(int x, int y, size_t length) const {
  std::string text;
  if (y < 1 || y > kRows) return text;
  for (int col = x; col >= 1 && col <= kColumns && text.size() < length; ++col)
    text += static_cast<char>(At(col, y).ch);
  return text;
}

bool Screen::HasText(int x, int y, std::string_view text) const {
  return Text(x, y, text.size()) == text;
}

bool Screen::RowContains(int y, std::string_view text) const {
  return Row(y).find(text) != std::string::npos;
}

bool Screen::Contains(std::string_view text) const {
  for (int y = 1; y <= kRows; ++y)
    if (RowContains(y, text)) return true;
  return false;
}

std::string Screen::Dump() const {
  std::string out;
  for (int y = 1; y <= kRows; ++y) {
    char number[8];
    std::snprintf(number, sizeof number, "%2d|", y);
    out += number;
    for (int x = 1; x <= kColumns; ++x) AppendUtf8(out, At(x, y).code);
    out += "|\n";
  }
  char cursor[64];
  std::snprintf(cursor, sizeof cursor, "cursor %d,%d %s\n", cursorX, cursorY,
                cursorVisible ? "shown" : "hidden");
  return out + cursor;
}

std::string Cp437ToUtf8Text(std::string_view text) {
  std::string out;
  for (char c : text) out += platform::Cp437ToUtf8(static_cast<uint8_t>(c));
  return out;
}

std::string Printable(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", b);
      out += hex;
    }
  }
  return out;
}

bool FakeTimeAvailable() { return access(FAKETIME_LIBRARY, R_OK) == 0; }

namespace {

// Descriptors the test program itself inherited (from ctest, a shell, an
// editor) are no test's to hand down: marked close-on-exec before any test
// runs, so that every program started sees the same descriptors however
// the tests are run. A test that hands one down clears the mark itself.
const bool kInheritedDescriptorsKept = [] {
  for (int fd = 3; fd < 1024; ++fd) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
  return true;
}();

}  // namespace

Process::Process(Options options) : options_(std::move(options)) {
  IgnoreSigpipeOnce();
  if (options_.stdio == Stdio::kConsole) emulator_ = std::make_unique<Emulator>();
  Start();
  reader_ = std::thread([this] { ReaderLoop(); });
}

Process::~Process() {
  if (pid_ > 0 && !exitCode_ && Running()) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  StopReader();
  CloseFd(master_);
  CloseFd(slave_);
  CloseFd(lineIn_);
  CloseFd(lineOut_);
  CloseFd(errorOut_);
}

void Process::Start() {
  int errorPipe[2], inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1};
  if (pipe2(errorPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (options_.stdio == Stdio::kLinePipes) {
    if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe");
  } else {
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kColumns;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
      throw std::runtime_error("openpty");
    SetCloseOnExec(master_);
    SetCloseOnExec(slave_);
    ioctl(master_, TIOCSWINSZ, &size);
    tcgetattr(master_, &modeBefore_);
    SetNonBlocking(master_);
  }

  // Everything the child needs is made before fork: after it, only calls
  // that are safe in a child of a threaded process are made.
  std::vector<std::string> argStrings{options_.program};
  argStrings.insert(argStrings.end(), options_.args.begin(), options_.args.end());
  std::vector<std::pair<std::string, std::string>> extra = options_.env;
  auto given = [&extra](const std::string& key) {
    for (const auto& [k, v] : extra)
      if (k == key) return true;
    return false;
  };
  if (!given("TZ")) extra.emplace_back("TZ", "UTC");
  if (options_.stdio == Stdio::kConsole && !given("TERM")) extra.emplace_back("TERM", "xterm");
  if (options_.clock || !options_.clockFile.empty()) {
    char rate[32];
    std::snprintf(rate, sizeof rate, "%g", options_.clock ? options_.clock->rate : 1.0);
    // A library the test preloads itself stays, beside the clock's.
    bool joined = false;
    for (auto& [key, value] : extra)
      if (key == "LD_PRELOAD") {
        value += std::string(":") + FAKETIME_LIBRARY;
        joined = true;
      }
    if (!joined) extra.emplace_back("LD_PRELOAD", FAKETIME_LIBRARY);
    const std::string start = options_.clock ? options_.clock->start : "";
    if (!options_.clockFile.empty()) {
      extra.emplace_back("FAKETIME_TIMESTAMP_FILE", options_.clockFile);
      extra.emplace_back("FAKETIME_DONT_FAKE_MONOTONIC", "1");
    } else if (options_.clock && options_.clock->frozen) {
      extra.emplace_back("FAKETIME", start);
      extra.emplace_back("FAKETIME_DONT_FAKE_MONOTONIC", "1");
    } else if (!start.empty() && (start[0] == '+' || start[0] == '-')) {
      extra.emplace_back("FAKETIME", start + " x" + rate);
    } else {
      extra.emplace_back("FAKETIME", "@" + start + " x" + rate);
    }
    extra.emplace_back("FAKETIME_NO_CACHE", "1");
    // A program built with the address sanitizer refuses a preloaded
    // library before its runtime unless told otherwise.
    const char* asanOptions = getenv("ASAN_OPTIONS");
    std::string asan = asanOptions != nullptr ? asanOptions : "";
    if (!asan.empty()) asan += ":";
    extra.emplace_back("ASAN_OPTIONS", asan + "verify_asan_link_order=0");
  }
  // The test's own environment, less what is set here.
  std::vector<std::string> envStrings;
  for (char** e = environ; *e != nullptr; ++e)
    if (!given(KeyOf(*e))) envStrings.push_back(*e);
  for (const auto& [key, value] : extra) envStrings.push_back(key + "=" + value);
  std::vector<char*> argv, envp;
  for (std::string& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (std::string& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);

  if (options_.stdio == Stdio::kLinePipes && options_.lineInputClosed) CloseFd(inPipe[1]);

  started_ = std::chrono::steady_clock::now();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signo = 1; signo < NSIG; ++signo) signal(signo, SIG_DFL);
    setsid();
    if (options_.stdio == Stdio::kLinePipes) {
      dup2(inPipe[0], STDIN_FILENO);
      dup2(outPipe[1], STDOUT_FILENO);
    } else {
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, STDIN_FILENO);
      dup2(slave_, STDOUT_FILENO);
    }
    dup2(errorPipe[1], STDERR_FILENO);
    if (!options_.workdir.empty() && chdir(options_.workdir.c_str()) != 0) _exit(126);
    if (options_.withoutFilePrivileges) test_support::DropFilePrivilegesForExec();
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(errorPipe[1]);
  errorOut_ = errorPipe[0];
  if (options_.stdio == Stdio::kLinePipes) {
    close(inPipe[0]);
    close(outPipe[1]);
    lineIn_ = inPipe[1];
    lineOut_ = outPipe[0];
  }
}

void Process::ReaderLoop() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopReader_) return;
    }
    ReadAvailable(10);
  }
}

bool Process::ReadAvailable(int waitMs) {
  pollfd fds[3];
  int* owners[3];
  nfds_t count = 0;
  for (int* fd : {&master_, &lineOut_, &errorOut_}) {
    if (*fd < 0) continue;
    owners[count] = fd;
    fds[count++] = pollfd{*fd, POLLIN, 0};
  }
  if (count == 0) {
    if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    return false;
  }
  if (poll(fds, count, waitMs) <= 0) return false;
  bool any = false;
  char buffer[65536];
  for (nfds_t i = 0; i < count; ++i) {
    if (fds[i].revents == 0) continue;
    ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
    if (n > 0) {
      Feed(fds[i].fd, buffer, static_cast<size_t>(n));
      any = true;
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      // A pipe's writer has gone (the master of a pseudo-terminal stays:
      // the harness holds its slave open).
      if (owners[i] != &master_) CloseFd(*owners[i]);
    }
  }
  return any;
}

void Process::Feed(int fd, const char* bytes, size_t count) {
  std::string replies;
  {
    std::lock_guard lock(mutex_);
    if (fd == errorOut_) {
      errorBytes_.append(bytes, count);
    } else if (fd == lineOut_ || options_.stdio == Stdio::kLinePty) {
      lineBytes_.append(bytes, count);
    } else {
      terminalBytes_.append(bytes, count);
      vterm_input_write(emulator_->vt, bytes, count);
      if (!watchers_.empty()) {
        Screen screen = SnapshotLocked();
        for (Watcher* w : watchers_)
          if (!w->matched && (*w->predicate)(screen)) w->matched = true;
      }
      replies.swap(emulator_->replies);
    }
  }
  changed_.notify_all();
  if (!replies.empty()) WriteMaster(replies);
}

void Process::StopReader() {
  if (!reader_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopReader_ = true;
  }
  reader_.join();
}

void Process::WriteMaster(std::string_view bytes) {
  std::lock_guard lock(writeMutex_);
  WriteAll(master_, bytes);
}

void Process::TypeKeys(std::string_view bytes) { WriteMaster(bytes); }

void Process::SendLine(std::string_view bytes) {
  if (options_.stdio == Stdio::kLinePty) {
    WriteMaster(bytes);
  } else {
    std::lock_guard lock(writeMutex_);
    WriteAll(lineIn_, bytes);
  }
}

void Process::ClosePseudoTerminal() {
  // The master side gone is a hang-up of the terminal; nothing more can be
  // read from it.
  StopReader();
  {
    std::lock_guard lock(writeMutex_);
    CloseFd(master_);
    CloseFd(slave_);
  }
  {
    std::lock_guard l(mutex_);
    stopReader_ = false;
  }
  reader_ = std::thread([this] { ReaderLoop(); });
}

void Process::CloseLineInput() {
  if (options_.stdio == Stdio::kLinePty) {
    ClosePseudoTerminal();
    return;
  }
  std::lock_guard lock(writeMutex_);
  CloseFd(lineIn_);
}

void Process::CloseConsole() {
  if (options_.stdio == Stdio::kConsole) ClosePseudoTerminal();
}

void Process::Signal(int signo) {
  if (pid_ > 0 && !exitCode_) kill(pid_, signo);
}

bool Process::Running() {
  if (exitCode_ || pid_ <= 0) return false;
  int status = 0;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r != pid_) return true;
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // The program has gone: take what it left in the pipes and the terminal.
  StopReader();
  while (ReadAvailable(0)) {
  }
  return false;
}

std::optional<int> Process::WaitExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (Running()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
      exitCode_ = -1;
      StopReader();
      while (ReadAvailable(0)) {
      }
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (exitCode_ && *exitCode_ == -1) return std::nullopt;
  return exitCode_;
}

Screen Process::SnapshotLocked() {
  Screen s;
  if (!emulator_) return s;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kColumns; ++x) {
      VTermScreenCell vc{};
      vterm_screen_get_cell(emulator_->screen, VTermPos{y, x}, &vc);
      Cell& c = s.cells[static_cast<size_t>(y * kColumns + x)];
      c.code = vc.chars[0] == 0 ? U' ' : static_cast<char32_t>(vc.chars[0]);
      const int cp = platform::UnicodeToCp437(c.code);
      c.ch = cp >= 0 ? static_cast<uint8_t>(cp) : static_cast<uint8_t>('?');
      c.fg = PcColour(vc.fg, true);
      c.bg = PcColour(vc.bg, false);
      c.bold = vc.attrs.bold != 0;
      c.blink = vc.attrs.blink != 0;
      c.reverse = vc.attrs.reverse != 0;
    }
  VTermPos cursor{};
  vterm_state_get_cursorpos(emulator_->state, &cursor);
  s.cursorX = cursor.col + 1;
  s.cursorY = cursor.row + 1;
  s.cursorVisible = emulator_->cursorVisible;
  return s;
}

Screen Process::GetScreen() {
  std::lock_guard lock(mutex_);
  return SnapshotLocked();
}

bool Process::WaitFor(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, condition);
}

bool Process::WaitForScreen(const std::function<bool(const Screen&)>& predicate,
                            std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (predicate(SnapshotLocked())) return true;
  Watcher watcher{&predicate, false};
  watchers_.push_back(&watcher);
  bool matched = changed_.wait_for(lock, timeout, [&] { return watcher.matched; });
  std::erase(watchers_, &watcher);
  return matched;
}

bool Process::WaitForText(int x, int y, std::string_view text,
                          std::chrono::milliseconds timeout) {
  std::string wanted(text);
  return WaitForScreen([&](const Screen& s) { return s.HasText(x, y, wanted); }, timeout);
}

bool Process::WaitForRowContains(int y, std::string_view text,
                                 std::chrono::milliseconds timeout) {
  std::string wanted(text);
  return WaitForScreen([&](const Screen& s) { return s.RowContains(y, wanted); }, timeout);
}

std::string Process::TerminalOutput() {
  std::lock_guard lock(mutex_);
  return terminalBytes_;
}

int Process::BellCount() {
  std::lock_guard lock(mutex_);
  return emulator_ ? emulator_->bells : 0;
}

termios Process::TerminalMode() {
  termios mode{};
  std::lock_guard lock(writeMutex_);
  if (master_ >= 0) tcgetattr(master_, &mode);
  return mode;
}

std::string Process::LineOutput() {
  std::lock_guard lock(mutex_);
  return lineBytes_;
}

bool Process::WaitForLineOutput(std::string_view text, std::chrono::milliseconds timeout) {
  return WaitFor([&] { return lineBytes_.find(text) != std::string::npos; }, timeout);
}

std::string Process::ErrorOutput() {
  std::lock_guard lock(mutex_);
  return errorBytes_;
}

bool Process::WaitForErrorOutput(std::string_view text, std::chrono::milliseconds timeout) {
  return WaitFor([&] { return errorBytes_.find(text) != std::string::npos; }, timeout);
}

double Process::FakeSecondsElapsed() const {
  const double real =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  return real * (options_.clock ? options_.clock->rate : 1);
}

void Process::SleepFakeSeconds(double s) const {
  const double rate = options_.clock ? options_.clock->rate : 1;
  std::this_thread::sleep_for(std::chrono::duration<double>(s / rate));
}

TempDir::TempDir() {
  char pattern[] = "/tmp/talvo-e2e-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& name, std::string_view contents) const {
  std::ofstream file(File(name), std::ios::binary | std::ios::trunc);
  file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

}  // namespace harness
