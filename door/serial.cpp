#include <string>

#include "door/com.h"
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

uint16_t RingFree() {
  return static_cast<uint16_t>((ReceiveHead - ReceiveTail - 1) & (kRingSize - 1));
}

// Takes what the line has received into the ring, XON and XOFF taken out.
// Only as much is read as the ring can hold: the rest waits in the
// operating system, so no received byte is lost.
void PumpReceive() {
  if (!PortOpen) return;
  uint8_t buffer[kRingSize];
  uint16_t room = RingFree();
  if (room == 0) return;
  int n = platform::LineRead(buffer, room);
  if (n < 0) platform::SetLineWaitFd(-1);
  for (int i = 0; i < n; ++i) {
    uint8_t c = buffer[i];
    if (c == kXoff) {
      XoffReceived = true;
    } else if (c == kXon) {
      XoffReceived = false;
    } else {
      XoffReceived = false;
      ReceiveRing[ReceiveTail] = c;
      ReceiveTail = static_cast<uint16_t>((ReceiveTail + 1) & (kRingSize - 1));
    }
  }
}

}  // namespace

void ComOpen(int16_t port) {
  if (PortOpen || port < 1 || port > 4) return;
  if (!platform::LineIsOpen()) return;
  PortOpen = true;
  ReceiveHead = ReceiveTail = 0;
  XoffReceived = false;
  SendBuffer.reserve(kSendBatch);
  platform::SetLineWaitFd(platform::LineInputFd());
  platform::SetFlushHook(ComFlush);
}

void ComClose() {
  if (!PortOpen) return;
  ComFlush();
  PortOpen = false;
  platform::SetFlushHook(nullptr);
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
  if (!PortOpen || SendBuffer.empty()) return;
  // While the caller holds XOFF, output waits for XON, any other byte, or
  // the loss of carrier.
  while (XoffReceived && ComCarrier()) {
    platform::WaitForEvents(-1, true);
    PumpReceive();
  }
  platform::LineWrite(reinterpret_cast<const uint8_t*>(SendBuffer.data()),
                      SendBuffer.size());
  SendBuffer.clear();
}
