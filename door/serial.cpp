#include <deque>
#include <string>

#include "door/com.h"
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

// The caller's line as the door drives it.
struct ComStateRecord {
  // Where the line is, chosen before ComOpen: standard input and output,
  // or a device named on the command line instead of /dev/ttyS{port-1}.
  bool UseStdio = false;
  std::string DevicePath;

  bool PortOpen = false;
  uint8_t ReceiveRing[kRingSize] = {};
  uint16_t ReceiveHead = 0;
  uint16_t ReceiveTail = 0;
  std::deque<uint8_t> Overflow;
  bool XoffReceived = false;
  std::string SendBuffer;
  // True while the output waits for XON: bytes already in the ring are then
  // no reason for a wait on the line to wake.
  bool WaitingForXon = false;
  // The wait in ComFlush flushes before it blocks: it must not come back.
  bool Flushing = false;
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

// Takes what the line has received, XON and XOFF taken out and acted on at
// once, as the receive interrupt did.
void PumpReceive() {
  if (!ComState.PortOpen) return;
  RefillRing();
  std::deque<uint8_t>& overflow = ComState.Overflow;
  uint8_t buffer[kRingSize];
  while (overflow.size() < kOverflowMax) {
    int n = platform::LineRead(buffer, sizeof buffer);
    if (n <= 0) return;
    for (int i = 0; i < n; ++i) {
      uint8_t c = buffer[i];
      if (c == kXoff) {
        ComState.XoffReceived = true;
      } else if (c == kXon) {
        ComState.XoffReceived = false;
      } else {
        ComState.XoffReceived = false;
        if (overflow.empty() && RingFree() > 0)
          RingPut(c);
        else
          overflow.push_back(c);
      }
    }
    if (n < static_cast<int>(sizeof buffer)) return;
  }
}

// Bytes taken in while the output was flushed, or a caller who has gone:
// a wait on the line must not block then.
bool InputPending() {
  if (!platform::LineCarrier()) return true;
  return !ComState.WaitingForXon && (!RingEmpty() || !ComState.Overflow.empty());
}

}  // namespace

void ComUseStdio() { ComState.UseStdio = true; }
void ComUseDevice(const std::string& path) { ComState.DevicePath = path; }
bool ComUsesStdio() { return ComState.UseStdio; }
bool ComIsOpen() { return ComState.PortOpen; }

std::string ComDeviceName(int16_t port) {
  if (!ComState.DevicePath.empty()) return ComState.DevicePath;
  return "/dev/ttyS" + std::to_string(port - 1);
}

void ComOpen(int16_t port) {
  if (ComState.PortOpen) return;
  // On standard input and output the caller is there whatever port the
  // drop file names.
  if (ComState.UseStdio) {
    if (!platform::LineOpenStdio()) return;
  } else {
    if (port < 1 || port > 4) return;
    if (platform::LineOpenDevice(ComDeviceName(port), 0) != platform::kDosOk)
      return;
  }
  ComState.PortOpen = true;
  ComState.ReceiveHead = ComState.ReceiveTail = 0;
  ComState.Overflow.clear();
  ComState.XoffReceived = false;
  ComState.SendBuffer.reserve(kSendBatch);
  platform::SetLineWaitFd(platform::LineInputFd());
  platform::SetFlushHook(ComFlush);
  platform::SetPendingHook(InputPending);
}

void ComClose() {
  if (!ComState.PortOpen) return;
  ComFlush();
  ComState.PortOpen = false;
  platform::SetFlushHook(nullptr);
  platform::SetPendingHook(nullptr);
  platform::SetLineWaitFd(-1);
  platform::LineClose();
}

void ComSetParams(int32_t speed, int dataBits, int parity, int stopBits) {
  if (!ComState.PortOpen) return;
  (void)dataBits;
  (void)parity;
  (void)stopBits;
  platform::LineSetSpeed(speed);
}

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
  return ComState.PortOpen && !platform::HangupSignalled() && platform::LineCarrier();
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
  // While the caller holds XOFF, output waits for XON, any other byte, or
  // the loss of carrier.
  ComState.WaitingForXon = true;
  while (ComState.XoffReceived && ComCarrier()) {
    platform::WaitForEvents(-1, true);
    PumpReceive();
  }
  ComState.WaitingForXon = false;
  platform::LineWrite(reinterpret_cast<const uint8_t*>(ComState.SendBuffer.data()),
                      ComState.SendBuffer.size());
  ComState.SendBuffer.clear();
  ComState.Flushing = false;
}
