#include "platform/diagnostics.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/file_error.h"
#include "platform/files.h"
#include "platform/unique_fd.h"
#include "platform/write_all.h"

namespace platform {

namespace {

struct DiagnosticsState {
  WarnSink warnSink = nullptr;
  bool callerOnStandardInput = false;
  bool callerUtf8 = false;
  UniqueFd log;
};

DiagnosticsState diagnostics;

// A whole line, with one write where the system allows it.
void WriteLine(int fd, const std::string& line) { WriteAll(fd, line.data(), line.size()); }


// The text's glyphs as UTF-8, or as code page 437 bytes; control codes
// (the bells of an error message among them) mean nothing in a log.
std::string LineText(const std::string& text, bool utf8) {
  std::string line;
  for (char c : text)
    if (const auto b = static_cast<uint8_t>(c); b >= 0x20 && b != 0x7F) line += c;
  return utf8 ? Utf8FromCp437(line) : line;
}

bool StandardErrorIsCallers() {
  if (!diagnostics.callerOnStandardInput || !isatty(STDERR_FILENO) || !isatty(STDIN_FILENO))
    return false;
  struct stat in{}, err{};
  return fstat(STDIN_FILENO, &in) == 0 && fstat(STDERR_FILENO, &err) == 0 &&
         in.st_rdev == err.st_rdev;
}

}  // namespace

void SetWarnSink(WarnSink sink) { diagnostics.warnSink = sink; }

void WarnLine(const std::string& text) {
  if (diagnostics.warnSink != nullptr) diagnostics.warnSink(text);
  // Standard error that is the console's own terminal would write over the
  // screen the console draws there.
  if (ConsoleHasTerminal() && isatty(STDERR_FILENO)) return;
  StandardErrorLine(text);
}

void NoteCallerOnStandardInput(bool utf8) {
  diagnostics.callerOnStandardInput = true;
  diagnostics.callerUtf8 = utf8;
}

void StandardErrorLine(const std::string& text) {
  // A caller's terminal in raw mode needs CR LF to bring the cursor back;
  // one that still turns LF into CR LF gets LF alone.
  if (StandardErrorIsCallers()) {
    termios mode{};
    const bool addsCr = tcgetattr(STDERR_FILENO, &mode) == 0 && (mode.c_oflag & OPOST) != 0 &&
                        (mode.c_oflag & ONLCR) != 0;
    WriteLine(STDERR_FILENO, LineText(text, diagnostics.callerUtf8) + (addsCr ? "\n" : "\r\n"));
  } else
    WriteLine(STDERR_FILENO, LineText(text, true) + "\n");
}

bool LogOpen(const std::string& path) {
  const FileOperation operation("open", path);
  diagnostics.log = UniqueFd(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
  if (!diagnostics.log) DosErrorFromErrno(errno, true);
  return static_cast<bool>(diagnostics.log);
}

bool LogIsOpen() { return static_cast<bool>(diagnostics.log); }

void LogAppend(const std::string& text) {
  if (!diagnostics.log) return;
  WriteLine(diagnostics.log.Get(), LineText(text, true) + "\n");
}

}  // namespace platform
