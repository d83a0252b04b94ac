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

bool PortOpen = false;
uint8_t ReceiveRing[kRingSize];
uint16_t ReceiveHead = 0;
uint16_t ReceiveTail = 0;
bool XoffReceived = false;
std::string SendBuffer;

// Bytes received while the ring is full wait here, in order, so that none
// is ever lost; past this much the operating system keeps the rest.
constexpr size_t kOverflowMax = 65536;
std::deque<uint8_t> Overflow;

uint16_t RingFree() {
  return static_cast<uint16_t>((ReceiveHead - ReceiveTail - 1) & (kRingSize - 1));
}

void RingPut(uint8_t c) {
  ReceiveRing[ReceiveTail] = c;
  ReceiveTail = static_cast<uint16_t>((ReceiveTail + 1) & (kRingSize - 1));
}

// Moves waiting bytes from the overflow into the ring as it has room.
void RefillRing() {
  while (!Overflow.empty() && RingFree() > 0) {
    RingPut(Overflow.front());
    Overflow.pop_front();
  }
}

// Takes what the line has received, XON and XOFF taken out and acted on at
// once, as the receive interrupt did.
void PumpReceive() {
  if (!PortOpen) return;
  RefillRing();
  uint8_t buffer[kRingSize];
  while (Overflow.size() < kOverflowMax) {
    int n = platform::LineRead(buffer, sizeof buffer);
    if (n <= 0) return;
    for (int i = 0; i < n; ++i) {
      uint8_t c = buffer[i];
      if (c == kXoff) {
        XoffReceived = true;
      } else if (c == kXon) {
        XoffReceived = false;
      } else {
        XoffReceived = false;
        if (Overflow.empty() && RingFree() > 0)
          RingPut(c);
        else
          Overflow.push_back(c);
      }
    }
    if (n < static_cast<int>(sizeof buffer)) return;
  }
}

// Bytes taken in while the output was flushed, or a caller who has gone:
// a wait on the line must not block then.
bool WaitingForXon = false;

bool InputPending() {
  if (!platform::LineCarrier()) return true;
  // Waiting for XON, bytes already in the ring are no reason to wake.
  return !WaitingForXon && (ReceiveHead != ReceiveTail || !Overflow.empty());
}

}  // namespace

namespace {
bool UseStdio = false;
std::string DevicePath;
}  // namespace

void ComUseStdio() { UseStdio = true; }
void ComUseDevice(const std::string& path) { DevicePath = path; }
bool ComUsesStdio() { return UseStdio; }
bool ComIsOpen() { return PortOpen; }

std::string ComDeviceName(int16_t port) {
  if (!DevicePath.empty()) return DevicePath;
  return "/dev/ttyS" + std::to_string(port - 1);
}

void ComOpen(int16_t port) {
  if (PortOpen) return;
  // On standard input and output the caller is there whatever port the
  // drop file names.
  if (UseStdio) {
    if (!platform::LineOpenStdio()) return;
  } else {
    if (port < 1 || port > 4) return;
    if (platform::LineOpenDevice(ComDeviceName(port), 0) != platform::kDosOk)
      return;
  }
  PortOpen = true;
  ReceiveHead = ReceiveTail = 0;
  Overflow.clear();
  XoffReceived = false;
  SendBuffer.reserve(kSendBatch);
  platform::SetLineWaitFd(platform::LineInputFd());
  platform::SetFlushHook(ComFlush);
  platform::SetPendingHook(InputPending);
}

void ComClose() {
  if (!PortOpen) return;
  ComFlush();
  PortOpen = false;
  platform::SetFlushHook(nullptr);
  platform::SetPendingHook(nullptr);
  platform::SetLineWaitFd(-1);
  platform::LineClose();
}

void ComSetParams(int32_t speed, int dataBits, int parity, int stopBits) {
  if (!PortOpen) return;
  (void)dataBits;
  (void)parity;
  (void)stopBits;
  platform::LineSetSpeed(speed);
}

bool ComCharReady() {
  PumpReceive();
  return ReceiveHead != ReceiveTail;
}

uint16_t ComReadChar() {
  if (ReceiveHead == ReceiveTail) PumpReceive();
  if (ReceiveHead == ReceiveTail) return 0xFFFF;
  uint8_t c = ReceiveRing[ReceiveHead];
  ReceiveHead = static_cast<uint16_t>((ReceiveHead + 1) & (kRingSize - 1));
  RefillRing();
  return c;
}

bool ComCarrier() {
  return PortOpen && !platform::HangupSignalled() && platform::LineCarrier();
}

void ComSendChar(uint8_t c) {
  if (!PortOpen) return;
  SendBuffer.push_back(static_cast<char>(c));
  if (SendBuffer.size() >= kSendBatch) ComFlush();
}

void ComSendString(const std::string& text) {
  if (!PortOpen) return;
  SendBuffer += text;
  if (SendBuffer.size() >= kSendBatch) ComFlush();
}

void ComFlush() {
  // The wait below flushes before it blocks: it must not come back here.
  static bool flushing = false;
  if (!PortOpen || SendBuffer.empty() || flushing) return;
  flushing = true;
  // While the caller holds XOFF, output waits for XON, any other byte, or
  // the loss of carrier.
  WaitingForXon = true;
  while (XoffReceived && ComCarrier()) {
    platform::WaitForEvents(-1, true);
    PumpReceive();
  }
  WaitingForXon = false;
  platform::LineWrite(reinterpret_cast<const uint8_t*>(SendBuffer.data()),
                      SendBuffer.size());
  SendBuffer.clear();
  flushing = false;
}
