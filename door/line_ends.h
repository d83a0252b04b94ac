// The caller's Enter key, whatever the caller's client sends for it: CR
// alone, CR LF, or LF alone as line-mode clients send it. CR LF is one
// Enter; an LF not following a CR is turned into CR. Pure logic over the
// bytes as they are read, on every kind of line.
#pragma once

#include <cstddef>
#include <cstdint>

struct LineEndFilter {
  // The last byte of the previous read was CR: an LF starting this read
  // belongs to it.
  bool AfterCr = false;
};

// Filters count bytes in place; returns how many are left at the front.
size_t FilterLineEnds(LineEndFilter& filter, uint8_t* bytes, size_t count);
