// Turns the bytes a terminal sends for its keys into PC keyboard keys: an
// ordinary key is its byte (code page 437), an extended key is 00h followed
// by its PC scan code (F1 3Bh ... F10 44h, Home 47h, Alt+D 20h, ...).
// Pure logic, no I/O: the terminal layer feeds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace platform {

class KeyDecoder {
 public:
  // Feeds bytes read from the terminal; decoded keys go to Keys().
  void Feed(const uint8_t* bytes, size_t count);
  void Feed(const std::string& bytes) {
    Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  // True while an ESC or an unfinished sequence waits for more bytes.
  bool Pending() const { return !pending_.empty() || discarding_; }
  // No more bytes came soon after the pending ones: a lone ESC is the
  // Escape key, ESC O is Alt+O, an unfinished sequence is dropped.
  void Timeout();
  std::deque<uint8_t>& Keys() { return keys_; }

 private:
  void Decode();
  std::string pending_;
  std::deque<uint8_t> keys_;
  // The rest of an overlong control sequence is being dropped.
  bool discarding_ = false;
};

}  // namespace platform
