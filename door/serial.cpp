#include <algorithm>
#include <cstdint>
#include <string>

#include "door/charset.h"
#include "door/line_ends.h"
#include "door/rlogin.h"
#include "door/serial.h"
#include "door/telnet.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/line.h"
#include "platform/process.h"
#include "platform/wait.h"

namespace {

constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;
// Output goes out in batches of this size, and a caller's XOFF holds it
// from the next batch on; a line with no speed of its own takes larger
// batches, since the system holds more than that for it anyway.
constexpr size_t kSendBatch = 4096;
constexpr size_t kVirtualLineBatch = 16384;
// The line is read in blocks of this size.
constexpr size_t kReadBlock = 16384;
// Received bytes wait in one queue, in order, so that none is ever lost:
// the 1023 of the receive ring and 64 KiB behind it. Once that much waits,
// the operating system keeps the rest. A block read when the queue is
// nearly full goes in whole, so the ring has a block's room beyond it.
constexpr size_t kQueueMax = 1023 + 65536;
constexpr size_t kQueueSize = 131072;
static_assert(kQueueSize >= kQueueMax + kReadBlock && (kQueueSize & (kQueueSize - 1)) == 0);
constexpr int64_t kUnwatchedHoldMs = 2160 * 10000 / 182;

// The caller's line as the door drives it.
struct ComStateRecord {
  // The batch size of this line.
  size_t SendBatch = kSendBatch;
  // Where the line is, chosen before ComOpen: standard input and output,
  // or a device named on the command line instead of /dev/ttyS{port-1}.
  bool UseStdio = false;
  std::string DevicePath;
  // Or a descriptor the BBS handed down (DOOR32.SYS): a socket that speaks
  // telnet, or a terminal device.
  int Handle = -1;
  bool Telnet = false;
  // Or a connection the door made itself (--connect), its own to close.
  platform::UniqueFd Connection;
  // Its peer, for the message when it is lost; told once.
  std::string ConnectionName;
  bool ConnectionLossTold = false;
  TelnetDecoder TelnetInput;
  // The line speaks RLogin (--rlogin): the logon and the window sizes are
  // taken out of what the caller sends.
  bool RLogin = false;
  RLoginDecoder RLoginInput;
  LineEndFilter LineEnds;

  bool PortOpen = false;
  // The received bytes: a ring, read at Head, written at Tail.
  uint8_t Received[kQueueSize] = {};
  size_t ReceiveHead = 0;
  size_t ReceiveTail = 0;
  bool XoffReceived = false;
  // The batch being made, as the caller is sent it (a UTF-8 caller's
  // translated).
  std::string SendBuffer;
  // Bytes of the batches on their way, as the line takes them (telnet's
  // FFh doubled) and not yet taken.
  std::string Outgoing;
  // The wait in ComFlush flushes before it blocks: it must not come back.
  bool Flushing = false;
  // The caller's character set, and where its translation stands.
  LineCharset Charset = LineCharset::kCp437;
  Utf8OutputState Utf8Out;
  Utf8InputState Utf8In;
  // Watches the call's limits while output is held.
  ComHoldWatch HoldWatch = nullptr;
  // Set by ComClose: the program ends, a hold must not end it again.
  bool Closing = false;
  // The program ended from inside a hold: output that XOFF still holds, or
  // that the line does not take at once, is dropped.
  bool HoldExpired = false;
};

ComStateRecord ComState;

size_t Queued() { return (ComState.ReceiveTail - ComState.ReceiveHead) & (kQueueSize - 1); }

bool RingEmpty() { return ComState.ReceiveHead == ComState.ReceiveTail; }

// Whether the queue takes another block from the line.
bool QueueHasRoom() { return Queued() < kQueueMax; }

// Puts the send buffer's bytes on their way as the line takes them: on a
// telnet socket each FFh doubled. (A UTF-8 caller's bytes were translated
// as they came into the buffer.)
void QueueOutgoing() {
  std::string& out = ComState.Outgoing;
  // UTF-8 has no byte FFh, so the translation gives none to double; should
  // one be there, it is doubled all the same.
  const bool doubling =
      ComState.Telnet && (ComState.Charset != LineCharset::kUtf8 ||
                          ComState.SendBuffer.find('\xFF') != std::string::npos);
  if (doubling)
    TelnetEncode(ComState.SendBuffer, out);
  else if (out.empty())
    out.swap(ComState.SendBuffer);  // the send buffer is emptied after
  else
    out += ComState.SendBuffer;
}

// The caller's own bytes out of what the line delivered: telnet commands
// taken out on a socket, and the caller's Enter made one CR.
size_t DecodeReceived(uint8_t* bytes, size_t count) {
  if (ComState.RLogin) count = RLoginDecode(ComState.RLoginInput, bytes, count);
  if (ComState.Telnet) count = TelnetDecode(ComState.TelnetInput, bytes, count);
  return FilterLineEnds(ComState.LineEnds, bytes, count);
}

// Takes what the line has received, XON and XOFF taken out and acted on at
// once, as the receive interrupt did; a UTF-8 caller's characters become
// their code page 437 bytes.
void PumpReceive() {
  if (!ComState.PortOpen) return;
  // Room after the bytes read for what the RLogin decoder held back.
  uint8_t buffer[kReadBlock + kRLoginHeldMax];
  while (QueueHasRoom()) {
    const int n = platform::LineRead(buffer, kReadBlock);
    if (n <= 0) return;
    const size_t kept = DecodeReceived(buffer, static_cast<size_t>(n));
    const bool utf8 = ComState.Charset == LineCharset::kUtf8;
    Utf8InputState& utf8In = ComState.Utf8In;
    uint8_t* const queue = ComState.Received;
    size_t tail = ComState.ReceiveTail;
    bool xoff = ComState.XoffReceived;
    for (size_t i = 0; i < kept; ++i) {
      int c = buffer[i];
      if (c == kXoff) {
        xoff = true;
        continue;
      }
      xoff = false;
      if (c == kXon) continue;
      // A character begun by the caller goes on in the decoder; a byte of
      // ASCII with none begun is its own character.
      if (utf8 && (c >= 0x80 || utf8In.count > 0)) {
        c = Utf8ToCp437Byte(utf8In, static_cast<uint8_t>(c));
        if (c < 0) continue;
      }
      queue[tail] = static_cast<uint8_t>(c);
      tail = (tail + 1) & (kQueueSize - 1);
    }
    ComState.ReceiveTail = tail;
    ComState.XoffReceived = xoff;
    if (n < static_cast<int>(kReadBlock)) return;
  }
}

// Waits while the caller's XOFF holds the output: until XON or any other
// byte, the loss of carrier, or a limit of the call. Returns false when the
// output is to be dropped: the program ends while XOFF still holds it.
bool HoldForXon() {
  bool holdStarts = true;
  bool send = true;
  while (ComState.XoffReceived) {
    int timeoutMs = -1;
    if (ComState.HoldWatch != nullptr) {
      timeoutMs = ComState.HoldWatch(holdStarts, !ComState.Closing);
      holdStarts = false;
    }
    if (!ComCarrier()) break;
    if (ComState.HoldExpired || timeoutMs == 0) {
      send = false;
      break;
    }
    // A full overflow takes nothing more: then only a hang-up wakes the
    // wait, not bytes that would stay on the line.
    platform::WaitForCaller(timeoutMs, QueueHasRoom());
    PumpReceive();
  }
  return send;
}

// Waits while the line takes no more output, as a hold for XON does: until
// it takes output again, the loss of carrier (the caller's side closed or
// hung up), or a limit of the call. Returns false when the output is to be
// dropped.
bool HoldForLine(bool& holdStarts, int64_t& unwatchedEndMs) {
  int timeoutMs = -1;
  if (ComState.HoldWatch != nullptr) {
    timeoutMs = ComState.HoldWatch(holdStarts, !ComState.Closing);
  } else {
    // Before the call's limits are set up, a batch the line does not take
    // in 2160 timer ticks (about 119 seconds) is dropped.
    const int64_t now = platform::MonotonicMilliseconds();
    if (holdStarts) unwatchedEndMs = now + kUnwatchedHoldMs;
    timeoutMs = static_cast<int>(std::max<int64_t>(unwatchedEndMs - now, 0));
  }
  holdStarts = false;
  if (!ComCarrier() || ComState.HoldExpired || timeoutMs == 0) return false;
  const bool takeInput = QueueHasRoom();
  const unsigned events = platform::WaitForLineOutput(timeoutMs, takeInput);
  PumpReceive();
  // Input that cannot be taken any more and a hang-up behind it: the
  // caller has gone even though bytes of theirs still wait.
  return takeInput || !(events & platform::kWaitLine);
}

// Writes the batches on their way; a line that takes no more holds them.
void SendOutgoing() {
  std::string& out = ComState.Outgoing;
  bool holdStarts = true;
  int64_t unwatchedEndMs = 0;
  size_t done = 0;
  while (done < out.size()) {
    const long n = platform::LineWrite(reinterpret_cast<const uint8_t*>(out.data()) + done,
                                       out.size() - done);
    if (n < 0) break;
    done += static_cast<size_t>(n);
    if (done == out.size()) break;
    // What the hold's watch writes when it ends the program goes after
    // what was already sent.
    out.erase(0, done);
    done = 0;
    if (!HoldForLine(holdStarts, unwatchedEndMs)) break;
  }
  out.clear();
}

// Bytes taken in while the output was flushed, or a caller who has gone:
// a wait on the line must not block then.
bool InputPending() {
  if (!platform::LineCarrier()) return true;
  return !RingEmpty();
}

// The descriptor DOOR32.SYS names, as the line.
bool OpenHandle() {
  if (ComState.Connection) return platform::LineOpenOwnedSocket(std::move(ComState.Connection));
  if (ComState.Telnet || ComState.RLogin) return platform::LineOpenSocket(ComState.Handle);
  return platform::LineOpenTerminal(ComState.Handle, 0) == platform::kDosOk;
}

}  // namespace

void ComUseStdio() { ComState.UseStdio = true; }

bool ComScreenSize(int& width, int& height) {
  // An RLogin client's window size, as its control messages give it.
  const RLoginDecoder& rlogin = ComState.RLoginInput;
  if (ComState.RLogin && rlogin.columns > 0 && rlogin.rows > 0) {
    width = rlogin.columns;
    height = rlogin.rows;
    return true;
  }
  const TelnetDecoder& telnet = ComState.TelnetInput;
  if (!ComState.Telnet || !telnet.WindowSizeSeen) return false;
  width = telnet.WindowWidth;
  height = telnet.WindowHeight;
  return true;
}

void ComUseHandle(int fd, bool telnetSocket) {
  ComState.Handle = fd;
  ComState.Telnet = telnetSocket;
}
bool ComUsesHandle() { return ComState.Handle >= 0; }
void ComUseConnection(platform::UniqueFd fd, bool telnet, const std::string& peer) {
  ComState.ConnectionName = peer;
  ComState.Handle = fd.Get();
  ComState.Connection = std::move(fd);
  ComState.Telnet = telnet;
}
void ComUseRLogin() { ComState.RLogin = true; }
const RLoginDecoder& ComRLoginState() { return ComState.RLoginInput; }
void ComUseDevice(const std::string& path) { ComState.DevicePath = path; }
bool ComUsesStdio() { return ComState.UseStdio; }
bool ComIsOpen() { return ComState.PortOpen; }

void ComUseCharset(LineCharset charset) {
  ComFlush();
  ComState.Charset = charset;
}

std::string ComDeviceName(int16_t port) {
  if (!ComState.DevicePath.empty()) return ComState.DevicePath;
  return "/dev/ttyS" + std::to_string(port - 1);
}

void ComOpen(int16_t port) {
  if (ComState.PortOpen) return;
  // On standard input and output the caller is there whatever port the
  // drop file names.
  if (ComState.UseStdio) {
    ComState.Telnet = false;
    if (!platform::LineOpenStdio()) return;
  } else if (ComState.Handle >= 0) {
    if (!OpenHandle()) return;
  } else {
    if (port < 1 || port > 4) return;
    if (platform::LineOpenDevice(ComDeviceName(port), 0) != platform::kDosOk)
      return;
  }
  ComState.PortOpen = true;
  ComState.ReceiveHead = ComState.ReceiveTail = 0;
  ComState.XoffReceived = false;
  ComState.TelnetInput = TelnetDecoder{};
  ComState.RLoginInput = RLoginDecoder{};
  ComState.LineEnds = LineEndFilter{};
  ComState.Closing = ComState.HoldExpired = false;
  ComState.Outgoing.clear();
  ComState.SendBatch = platform::LineIsVirtual() ? kVirtualLineBatch : kSendBatch;
  ComState.SendBuffer.reserve(ComState.SendBatch);
  platform::SetLineWaitFd(platform::LineInputFd());
  platform::SetLineOutputWaitFd(platform::LineOutputFd());
  platform::SetFlushHook(ComFlush);
  platform::SetPendingHook(InputPending);
}

void ComClose() {
  if (!ComState.PortOpen) return;
  ComState.Closing = true;
  if (ComState.Flushing) {
    // A limit or a hang-up ended the program from inside a hold.
    ComState.Flushing = false;
    ComState.HoldExpired = true;
  }
  ComFlush();
  ComState.PortOpen = false;
  platform::SetFlushHook(nullptr);
  platform::SetPendingHook(nullptr);
  platform::SetLineWaitFd(-1);
  platform::SetLineOutputWaitFd(-1);
  platform::LineClose();
}

void ComSetSpeed(int32_t speed) {
  if (!ComState.PortOpen || speed <= 0) return;
  // The UART runs at 115200 / divisor; above 115200 the divisor would be 0,
  // and the line is asked for the speed itself.
  const int32_t divisor = 115200 / speed;
  platform::LineSetSpeed(divisor > 0 ? 115200 / divisor : speed);
}

void ComSetHoldWatch(ComHoldWatch watch) { ComState.HoldWatch = watch; }

// The line is read only when nothing waits: an XOFF behind the waiting
// bytes is still acted on before the next batch of output (ComFlush reads
// the line first).
bool ComCharReady() {
  if (RingEmpty()) PumpReceive();
  return !RingEmpty();
}

uint16_t ComReadChar() {
  if (RingEmpty()) PumpReceive();
  if (RingEmpty()) return 0xFFFF;
  const uint8_t c = ComState.Received[ComState.ReceiveHead];
  ComState.ReceiveHead = (ComState.ReceiveHead + 1) & (kQueueSize - 1);
  return c;
}

bool ComCarrier() {
  if (!ComState.PortOpen) return false;
  const bool lineUp = platform::LineCarrier();
  // A connection the door made has no BBS behind it to say why the call
  // ended: the sysop reads it on standard error and in the log.
  if (!lineUp && !ComState.ConnectionName.empty() && !ComState.ConnectionLossTold) {
    ComState.ConnectionLossTold = true;
    platform::WarnLine("Talvo Poker: the connection to " + ComState.ConnectionName +
                       " was lost; the call ends as a carrier loss.");
  }
  return lineUp && !platform::HangupSignalled();
}

void ComSendChar(uint8_t c) {
  const char byte = static_cast<char>(c);
  ComSendString(std::string_view(&byte, 1));
}

void ComSendString(std::string_view text) {
  if (!ComState.PortOpen) return;
  // A UTF-8 caller's bytes are translated as they come.
  if (ComState.Charset == LineCharset::kUtf8)
    Cp437ToUtf8Stream(ComState.Utf8Out, text, ComState.SendBuffer);
  else
    ComState.SendBuffer += text;
  ComBatchGrown();
}

Utf8OutputState* ComUtf8State() {
  if (!ComState.PortOpen || ComState.Charset != LineCharset::kUtf8) return nullptr;
  return &ComState.Utf8Out;
}

std::string& ComUtf8Batch() { return ComState.SendBuffer; }

void ComBatchGrown() {
  if (ComState.SendBuffer.size() >= ComState.SendBatch) ComFlush();
}

void ComFlush() {
  if (!ComState.PortOpen || ComState.SendBuffer.empty() || ComState.Flushing) return;
  ComState.Flushing = true;
  // An XOFF the caller sent while the last batch went out holds this one.
  PumpReceive();
  if (HoldForXon()) {
    QueueOutgoing();
    ComState.SendBuffer.clear();
    SendOutgoing();
  } else {
    ComState.Outgoing.clear();
  }
  ComState.SendBuffer.clear();
  ComState.Flushing = false;
}
