#include "league/address.h"

#include <cstdio>

namespace league {

namespace {

// A decimal number of at most five digits within limits, from text[i].
bool ReadNumber(const std::string& text, size_t& i, int low, int high, int& value) {
  const size_t start = i;
  long number = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 5)
    number = number * 10 + (text[i++] - '0');
  if (i == start || (i < text.size() && text[i] >= '0' && text[i] <= '9')) return false;
  if (number < low || number > high) return false;
  value = static_cast<int>(number);
  return true;
}

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*x", digits, value);
  return text;
}

}  // namespace

bool ParseAddress(const std::string& given, Address& address) {
  const std::string text = given.substr(0, given.find('@'));
  Address parsed;
  size_t i = 0;
  if (!ReadNumber(text, i, 1, 32767, parsed.zone) || i >= text.size() || text[i++] != ':')
    return false;
  if (!ReadNumber(text, i, 0, 65535, parsed.net) || i >= text.size() || text[i++] != '/')
    return false;
  if (!ReadNumber(text, i, 0, 65535, parsed.node)) return false;
  if (i < text.size()) {
    if (text[i++] != '.' || !ReadNumber(text, i, 0, 65535, parsed.point)) return false;
  }
  if (i != text.size()) return false;
  address = parsed;
  return true;
}

std::string AddressText(const Address& a) {
  std::string text = std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" +
                     std::to_string(a.node);
  if (a.point != 0) {
    // Two appends: GCC 12 at -O3 warns falsely (-Wrestrict) of "." + a string.
    text += '.';
    text += std::to_string(a.point);
  }
  return text;
}

BsoPlace BsoPlaceOf(const std::string& outbound, int defaultZone, const Address& a) {
  std::string directory = outbound;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  if (a.zone != defaultZone) {
    directory += '.';
    directory += Hex(static_cast<unsigned>(a.zone), 3);
  }
  const std::string node = Hex(static_cast<unsigned>(a.net), 4) + Hex(static_cast<unsigned>(a.node), 4);
  if (a.point == 0) return {directory, node};
  return {directory + "/" + node + ".pnt", Hex(static_cast<unsigned>(a.point), 8)};
}

std::string FileboxName(const Address& a) {
  return std::to_string(a.zone) + "." + std::to_string(a.net) + "." + std::to_string(a.node) +
         "." + std::to_string(a.point);
}

}  // namespace league
