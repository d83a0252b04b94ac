#include "league/config.h"

#include <cctype>

#include "platform/files.h"

namespace league {

namespace {

// The words of a line: blank-separated, the last one keeping the rest of
// the line when `restFrom` words have been taken.
std::vector<std::string> Words(const std::string& line, size_t restFrom) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    if (words.size() == restFrom) {
      size_t end = line.size();
      while (end > i && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
      words.push_back(line.substr(i, end - i));
      break;
    }
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A board's name as the standings show it: printable UTF-8 or ASCII, no
// control codes and no markup characters.
bool ValidBoardName(const std::string& name) {
  if (name.empty() || name.size() > kMaxBoardNameLength * 4) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '<' || c == '>') return false;
  return true;
}

}  // namespace

const Member* Config::FindMember(const std::string& id) const {
  for (const Member& member : members)
    if (member.id == id) return &member;
  return nullptr;
}

bool ValidId(const std::string& id, size_t limit) {
  if (id.empty() || id.size() > limit) return false;
  for (unsigned char c : id)
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
  return true;
}

std::string Hex(const uint8_t* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    text += digits[data[i] >> 4];
    text += digits[data[i] & 15];
  }
  return text;
}

bool FromHex(const std::string& text, uint8_t* data, size_t size) {
  if (text.size() != size * 2) return false;
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < size; ++i) {
    const int high = digit(text[2 * i]), low = digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    data[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return true;
}

bool ParseConfig(const std::string& text, Config& config, std::string& error) {
  Config parsed;
  bool haveOutbound = false;
  int lineNumber = 0;
  size_t start = 0;
  auto fail = [&](const std::string& why) {
    error = std::string(kConfigFileName) + " line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (unsigned char c : line)
      if (c < 0x20 && c != '\t') return fail("a control code in the line");
    const std::vector<std::string> head = Words(line, 1);
    if (head.empty() || head[0][0] == '#') continue;
    const std::string& keyword = head[0];
    const std::string value = head.size() > 1 ? head[1] : "";
    if (value.empty()) return fail("'" + keyword + "' needs a value");
    if (keyword == "league") {
      if (!ValidId(value, kMaxLeagueIdLength))
        return fail("the league's name must be 1 to 32 letters, digits, '-' or '_'");
      parsed.league = value;
    } else if (keyword == "board") {
      if (!ValidId(value, kMaxBoardIdLength))
        return fail("a board id must be 1 to 16 letters, digits, '-' or '_'");
      parsed.board = value;
    } else if (keyword == "address") {
      if (!ParseAddress(value, parsed.address))
        return fail("'" + value + "' is no FTN address (zone:net/node or zone:net/node.point)");
    } else if (keyword == "key") {
      parsed.keyFile = value;
    } else if (keyword == "outbound") {
      const std::vector<std::string> words = Words(value, 1);
      if (words.size() != 2 || (words[0] != "bso" && words[0] != "filebox"))
        return fail("outbound is 'bso DIRECTORY' or 'filebox DIRECTORY'");
      parsed.delivery = words[0] == "bso" ? Delivery::kBinkleyOutbound : Delivery::kFilebox;
      parsed.outbound = words[1];
      haveOutbound = true;
    } else if (keyword == "flavour" || keyword == "flavor") {
      if (value == "normal") parsed.flavour = Flavour::kNormal;
      else if (value == "hold") parsed.flavour = Flavour::kHold;
      else if (value == "crash") parsed.flavour = Flavour::kCrash;
      else if (value == "direct") parsed.flavour = Flavour::kDirect;
      else return fail("the flavour is normal, hold, crash or direct");
    } else if (keyword == "inbound") {
      parsed.inbound = value;
    } else if (keyword == "bulletins") {
      parsed.bulletins = value;
    } else if (keyword == "html-header") {
      parsed.htmlHeader = value;
    } else if (keyword == "html-footer") {
      parsed.htmlFooter = value;
    } else if (keyword == "member") {
      const std::vector<std::string> words = Words(value, 3);
      if (words.size() != 4) return fail("member is 'ID ADDRESS PUBLIC-KEY NAME'");
      Member member;
      member.id = words[0];
      if (!ValidId(member.id, kMaxBoardIdLength))
        return fail("a board id must be 1 to 16 letters, digits, '-' or '_'");
      if (parsed.FindMember(member.id) != nullptr)
        return fail("the board '" + member.id + "' is listed twice");
      if (!ParseAddress(words[1], member.address))
        return fail("'" + words[1] + "' is no FTN address (zone:net/node or zone:net/node.point)");
      if (!FromHex(words[2], member.key.data(), member.key.size()))
        return fail("a public key is 64 hex digits, as pokerutil --league-key prints it");
      member.name = words[3];
      if (!ValidBoardName(member.name))
        return fail("a board's name is printable text of at most 30 characters, without < or >");
      if (parsed.members.size() >= kMaxMembers) return fail("more than 1000 member boards");
      parsed.members.push_back(member);
    } else {
      return fail("unknown keyword '" + keyword + "'");
    }
  }
  lineNumber = 0;
  auto missing = [&](const std::string& why) {
    error = std::string(kConfigFileName) + ": " + why;
    return false;
  };
  if (parsed.league.empty()) return missing("no 'league' line names the league");
  if (parsed.board.empty()) return missing("no 'board' line names this board");
  if (parsed.address.zone == 0) return missing("no 'address' line gives this board's address");
  if (!haveOutbound) return missing("no 'outbound' line says where packets go");
  if (parsed.inbound.empty()) return missing("no 'inbound' line says where packets arrive");
  const Member* self = parsed.FindMember(parsed.board);
  if (self == nullptr)
    return missing("this board '" + parsed.board + "' is not among the members");
  if (!(self->address == parsed.address))
    return missing("this board's address differs from its member line's");
  config = parsed;
  return true;
}

bool LeagueConfigured() { return platform::FileExists(kConfigFileName); }

bool ReadConfig(Config& config, std::string& error) {
  std::string text;
  const std::string path = platform::ResolveFileName(kConfigFileName);
  if (const int code = platform::ReadWholeFile(path, text); code != platform::kDosOk) {
    error = std::string("cannot read ") + kConfigFileName + " (DOS error code " +
            std::to_string(code) + ")";
    return false;
  }
  if (text.size() > 1024 * 1024) {
    error = std::string(kConfigFileName) + " is larger than 1 MB";
    return false;
  }
  return ParseConfig(text, config, error);
}

}  // namespace league
