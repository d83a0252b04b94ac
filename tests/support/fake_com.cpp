#include "door/serial.h"
#include "support/fake_com.h"

#include <deque>


namespace {
std::string sent;
std::deque<uint8_t> received;
bool carrier = true;
}  // namespace

std::string& FakeComSent() { return sent; }
void FakeComReceive(const std::string& bytes) {
  for (char c : bytes) received.push_back(static_cast<uint8_t>(c));
}
void FakeComSetCarrier(bool present) { carrier = present; }
void FakeComReset() {
  sent.clear();
  received.clear();
  carrier = true;
}

void ComOpen(int16_t) {}
void ComClose() {}
void ComSetSpeed(int32_t) {}
bool ComCharReady() { return !received.empty(); }
uint16_t ComReadChar() {
  if (received.empty()) return 0xFFFF;
  uint8_t c = received.front();
  received.pop_front();
  return c;
}
bool ComCarrier() { return carrier; }
void ComSendChar(uint8_t c) { sent.push_back(static_cast<char>(c)); }
void ComSendString(std::string_view text) { sent += text; }
Utf8OutputState* ComUtf8State() { return nullptr; }
std::string& ComUtf8Batch() { return sent; }
void ComBatchGrown() {}
void ComFlush() {}
void ComUseStdio() {}
void ComUseDevice(const std::string&) {}
bool ComUsesStdio() { return false; }
void ComUseHandle(int, bool) {}
bool ComUsesHandle() { return false; }
void ComUseConnection(platform::UniqueFd, bool, const std::string&) {}
void ComUseRLogin() {}
const RLoginDecoder& ComRLoginState() {
  static const RLoginDecoder none;
  return none;
}
std::string ComDeviceName(int16_t port) { return "/dev/ttyS" + std::to_string(port - 1); }
bool ComIsOpen() { return true; }
bool ComScreenSize(int&, int&) { return false; }
void ComUseCharset(LineCharset) {}
void ComSetHoldWatch(ComHoldWatch) {}
