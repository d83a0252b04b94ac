// FidoNet-technology addresses (zone:net/node.point) and where Binkley-style
// outbound (BSO) keeps a destination's flow file.
#pragma once

#include <cstdint>
#include <string>

namespace league {

struct Address {
  int zone = 0;
  int net = 0;
  int node = 0;
  int point = 0;
  bool operator==(const Address&) const = default;
};

// "Z:N/F" or "Z:N/F.P", an "@domain" after it ignored. False when it is not
// one (zones 1 .. 32767, the rest 0 .. 65535).
bool ParseAddress(const std::string& text, Address& address);
std::string AddressText(const Address& address);

// The BSO outbound of a destination, for an outbound directory that serves
// defaultZone: the directory of its zone (the outbound itself, or
// "outbound.ZZZ" beside it, three hex digits), and there the base name of
// its files ("NNNNFFFF", hex net and node; a point's "NNNNFFFF.pnt/0000PPPP").
struct BsoPlace {
  std::string directory;  // where the flow file and the busy flag go
  std::string baseName;   // without the extension
};
BsoPlace BsoPlaceOf(const std::string& outbound, int defaultZone, const Address& address);

// A filebox's directory name for a destination: "Z.N.F.P".
std::string FileboxName(const Address& address);

}  // namespace league
