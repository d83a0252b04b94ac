#include <algorithm>
#include <cstdint>
#include <deque>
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

constexpr uint16_t kRingSize = 1024;
constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;
constexpr size_t kSendBatch = 4096;
// Bytes received while the ring is full wait in the overflow, in order, so
// that none is ever lost; past this much the operating system keeps the
// rest.
constexpr size_t kOverflowMax = 65536;
constexpr int64_t kUnwatchedHoldMs = 2160 * 10000 / 182;

// The caller's line as the door drives it.
struct ComStateRecord {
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
  uint8_t ReceiveRing[kRingSize] = {};
  uint16_t ReceiveHead = 0;
  uint16_t ReceiveTail = 0;
  std::deque<uint8_t> Overflow;
  bool XoffReceived = false;
  std::string SendBuffer;
  // Bytes of the batches on their way, as the line takes them (translated,
  // telnet's FFh doubled) and not yet taken.
  std::string Outgoing;
  // The wait in ComFlush flushes before it blocks: it must not come back.
  bool Flushing = false;
  // The caller's character set, and where its translation stands.
  LineCharset Charset = LineCharset::kCp437;
  Utf8OutputState Utf8Out;
  Utf8InputState Utf8In;
  std::string Translated;
  // Watches the call's limits while output is held.
  ComHoldWatch HoldWatch = nullptr;
  // Set by ComClose: the program ends, a hold must not end it again.
  bool Closing = false;
  // The program ended from inside a hold: output that XOFF still holds, or
  // that the line does not take at once, is dropped.
  bool HoldExpired = false;
};

ComStateRecord ComState;

uint16_t RingFree() {
  return static_cast<uint16_t>((ComState.ReceiveHead - ComState.ReceiveTail - 1) &
                               (kRingSize - 1));
}

void RingPut(uint8_t c) {
  ComState.ReceiveRing[ComState.ReceiveTail] = c;
  ComState.ReceiveTail = static_cast<uint16_t>((ComState.ReceiveTail + 1) & (kRingSize - 1));
}

bool RingEmpty() { return ComState.ReceiveHead == ComState.ReceiveTail; }

// Moves waiting bytes from the overflow into the ring as it has room.
void RefillRing() {
  std::deque<uint8_t>& overflow = ComState.Overflow;
  while (!overflow.empty() && RingFree() > 0) {
    RingPut(overflow.front());
    overflow.pop_front();
  }
}

// A caller's UTF-8 character becomes its code page 437 byte in c; false
// while a character is unfinished or when it has no such byte.
bool TakeCharacter(uint8_t& c) {
  if (ComState.Charset != LineCharset::kUtf8) return true;
  const int b = Utf8ToCp437Byte(ComState.Utf8In, c);
  if (b < 0) return false;
  c = static_cast<uint8_t>(b);
  return true;
}

// The bytes of the send buffer as the caller's character set has them.
const std::string& BytesToSend() {
  if (ComState.Charset != LineCharset::kUtf8) return ComState.SendBuffer;
  ComState.Translated.clear();
  Cp437ToUtf8Stream(ComState.Utf8Out, ComState.SendBuffer, ComState.Translated);
  return ComState.Translated;
}

// The caller's own bytes out of what the line delivered: telnet commands
// taken out on a socket, and the caller's Enter made one CR.
size_t DecodeReceived(uint8_t* bytes, size_t count) {
  if (ComState.RLogin) count = RLoginDecode(ComState.RLoginInput, bytes, count);
  if (ComState.Telnet) count = TelnetDecode(ComState.TelnetInput, bytes, count);
  return FilterLineEnds(ComState.LineEnds, bytes, count);
}

// Takes what the line has received, XON and XOFF taken out and acted on at
// once, as the receive interrupt did.
void PumpReceive() {
  if (!ComState.PortOpen) return;
  RefillRing();
  std::deque<uint8_t>& overflow = ComState.Overflow;
  // Room after the bytes read for what the RLogin decoder held back.
  uint8_t buffer[kRingSize + kRLoginHeldMax];
  while (overflow.size() < kOverflowMax) {
    int n = platform::LineRead(buffer, kRingSize);
    if (n <= 0) return;
    const size_t kept = DecodeReceived(buffer, static_cast<size_t>(n));
    for (size_t i = 0; i < kept; ++i) {
      uint8_t c = buffer[i];
      if (c == kXoff) {
        ComState.XoffReceived = true;
      } else if (c == kXon) {
        ComState.XoffReceived = false;
      } else {
        ComState.XoffReceived = false;
        if (!TakeCharacter(c)) continue;
        if (overflow.empty() && RingFree() > 0)
          RingPut(c);
        else
          overflow.push_back(c);
      }
    }
    if (n < static_cast<int>(kRingSize)) return;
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
    platform::WaitForCaller(timeoutMs, ComState.Overflow.size() < kOverflowMax);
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
  const bool takeInput = ComState.Overflow.size() < kOverflowMax;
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
  return !RingEmpty() || !ComState.Overflow.empty();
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
  ComState.Overflow.clear();
  ComState.XoffReceived = false;
  ComState.TelnetInput = TelnetDecoder{};
  ComState.RLoginInput = RLoginDecoder{};
  ComState.LineEnds = LineEndFilter{};
  ComState.Closing = ComState.HoldExpired = false;
  ComState.Outgoing.clear();
  ComState.SendBuffer.reserve(kSendBatch);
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

bool ComCharReady() {
  PumpReceive();
  return !RingEmpty();
}

uint16_t ComReadChar() {
  if (RingEmpty()) PumpReceive();
  if (RingEmpty()) return 0xFFFF;
  uint8_t c = ComState.ReceiveRing[ComState.ReceiveHead];
  ComState.ReceiveHead = static_cast<uint16_t>((ComState.ReceiveHead + 1) & (kRingSize - 1));
  RefillRing();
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
  if (!ComState.PortOpen) return;
  ComState.SendBuffer.push_back(static_cast<char>(c));
  if (ComState.SendBuffer.size() >= kSendBatch) ComFlush();
}

void ComSendString(const std::string& text) {
  if (!ComState.PortOpen) return;
  ComState.SendBuffer += text;
  if (ComState.SendBuffer.size() >= kSendBatch) ComFlush();
}

void ComFlush() {
  if (!ComState.PortOpen || ComState.SendBuffer.empty() || ComState.Flushing) return;
  ComState.Flushing = true;
  // An XOFF the caller sent while the last batch went out holds this one.
  PumpReceive();
  if (HoldForXon()) {
    const std::string& bytes = BytesToSend();
    if (ComState.Telnet)
      TelnetEncode(bytes, ComState.Outgoing);
    else
      ComState.Outgoing += bytes;
    ComState.SendBuffer.clear();
    SendOutgoing();
  } else {
    ComState.Outgoing.clear();
  }
  ComState.SendBuffer.clear();
  ComState.Flushing = false;
}
