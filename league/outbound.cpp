#include "league/outbound.h"

#include "league/state.h"
#include "platform/data_dir.h"
#include "platform/files.h"
#include "platform/spool.h"

namespace league {

namespace {

std::string Error(const std::string& what, int code) {
  return what + " (DOS error code " + std::to_string(code) + ")";
}

// This board's older packets in a directory: "BOARD-*.tpl" but the new one.
void RemoveOlderPackets(const std::string& directory, const std::string& board,
                        const std::string& keep) {
  for (const std::string& name : platform::FileNamesLike(directory, board + "-", kPacketExtension))
    if (name != keep) platform::DeleteFile(directory + "/" + name);
}

// The flow file's lines with those naming a file under `spool` left out,
// and the line for the new packet added; the file's own line ends kept.
std::string NewFlowFile(const std::string& old, const std::string& spool,
                        const std::string& packetPath) {
  std::string kept;
  const bool crlf = old.find("\r\n") != std::string::npos;
  size_t start = 0;
  while (start < old.size()) {
    size_t end = old.find('\n', start);
    if (end == std::string::npos) end = old.size();
    std::string line = old.substr(start, end - start);
    start = end + 1;
    std::string bare = line;
    if (!bare.empty() && bare.back() == '\r') bare.pop_back();
    if (bare.empty()) continue;
    const size_t pathStart = bare.find_first_not_of("^#~!-@ ");
    const bool ours = pathStart != std::string::npos &&
                      bare.compare(pathStart, spool.size() + 1, spool + "/") == 0;
    if (!ours) kept += bare + (crlf ? "\r\n" : "\n");
  }
  return kept + "^" + packetPath + (crlf ? "\r\n" : "\n");
}

Handed HandToOutbound(const Config& config, const Member& member, const std::string& fileName,
                      const std::string& bytes, std::string& detail) {
  const std::string spool = platform::AbsolutePath(LeaguePath("out/" + member.id));
  if (const int code = platform::MakeDirectories(spool); code != platform::kDosOk) {
    detail = Error("cannot make " + spool, code);
    return Handed::kFailed;
  }
  const BsoPlace place = BsoPlaceOf(platform::AbsolutePath(config.outbound), config.address.zone,
                                    member.address);
  if (const int code = platform::MakeDirectories(place.directory); code != platform::kDosOk) {
    detail = Error("cannot make the outbound " + place.directory, code);
    return Handed::kFailed;
  }
  const std::string busy = place.directory + "/" + place.baseName + ".bsy";
  const int flag = platform::TakeBusyFlag(busy);
  if (flag == platform::kDosAccessDenied) {
    detail = "the mailer is busy with it (" + busy + "); it goes at the next export";
    return Handed::kBusy;
  }
  if (flag != platform::kDosOk) {
    detail = Error("cannot make the busy flag " + busy, flag);
    return Handed::kFailed;
  }
  // A mailer calling the node right now says so with a .csy flag.
  const std::string calling = place.directory + "/" + place.baseName + ".csy";
  if (platform::EntryExists(calling)) {
    platform::DropBusyFlag(busy);
    detail = "the mailer is calling it (" + calling + "); it goes at the next export";
    return Handed::kBusy;
  }
  // The packet is whole under its name before the flow file names it.
  const std::string packetPath = spool + "/" + fileName;
  const std::string flow = place.directory + "/" + place.baseName + "." +
                           FlowExtension(config.flavour);
  Handed result = Handed::kHanded;
  std::string old;
  if (const int code = platform::ReplaceFile(packetPath, bytes); code != platform::kDosOk) {
    detail = Error("cannot write " + packetPath, code);
    result = Handed::kFailed;
  } else if (platform::FileExists(flow) && platform::ReadWholeFile(flow, old) != platform::kDosOk) {
    detail = "cannot read the flow file " + flow;
    result = Handed::kFailed;
  } else if (const int written = platform::ReplaceFile(flow, NewFlowFile(old, spool, packetPath));
             written != platform::kDosOk) {
    detail = Error("cannot write the flow file " + flow, written);
    result = Handed::kFailed;
  } else {
    detail = flow;
  }
  if (result == Handed::kHanded) RemoveOlderPackets(spool, config.board, fileName);
  else platform::DeleteFile(packetPath);
  platform::DropBusyFlag(busy);
  return result;
}

Handed HandToFilebox(const Config& config, const Member& member, const std::string& fileName,
                     const std::string& bytes, std::string& detail) {
  const std::string box = platform::AbsolutePath(config.outbound) + "/" + FileboxName(member.address);
  if (const int code = platform::MakeDirectories(box); code != platform::kDosOk) {
    detail = Error("cannot make the filebox " + box, code);
    return Handed::kFailed;
  }
  // Written under a hidden temporary name (which mailers leave alone) and
  // renamed: the box never holds half a packet.
  if (const int code = platform::ReplaceFile(box + "/" + fileName, bytes); code != platform::kDosOk) {
    detail = Error("cannot write into the filebox " + box, code);
    return Handed::kFailed;
  }
  RemoveOlderPackets(box, config.board, fileName);
  detail = box;
  return Handed::kHanded;
}

}  // namespace

const char* FlowExtension(Flavour flavour) {
  switch (flavour) {
    case Flavour::kHold: return "hlo";
    case Flavour::kCrash: return "clo";
    case Flavour::kDirect: return "dlo";
    case Flavour::kNormal: break;
  }
  return "flo";
}

Handed HandToMailer(const Config& config, const Member& member, const std::string& fileName,
                    const std::string& bytes, std::string& detail) {
  return config.delivery == Delivery::kFilebox
             ? HandToFilebox(config, member, fileName, bytes, detail)
             : HandToOutbound(config, member, fileName, bytes, detail);
}

}  // namespace league
