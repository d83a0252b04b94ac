#include "door/bbsdev_drp.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "utility/strings.h"

namespace {

constexpr size_t kLines = 19;
constexpr size_t kMaxText = 255;

// What the rows below fill in beyond CallerInfo: the comm type is checked
// with its parameter, which comes a line later.
struct BbsdevRead {
  CallerInfoRecord& caller;
  int64_t nowUtc;
  std::string commType;
};

// A row checks its line and takes what it gives; it returns why the line
// is out of form, or an empty text.
struct BbsdevLine {
  const char* what;
  std::string (*use)(std::string_view field, BbsdevRead& read);
};

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
}

// An unsigned decimal number of the format (no sign, no leading zero but
// for 0 itself) up to the limit.
bool Unsigned(std::string_view text, uint64_t most, uint64_t& value) {
  if (!AllDigits(text) || (text.size() > 1 && text[0] == '0')) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value <= most;
}

std::string YesNo(std::string_view field, bool& value) {
  if (field != "Y" && field != "N") return "is neither Y nor N";
  value = field == "Y";
  return "";
}

std::string NotEmpty(std::string_view field) { return field.empty() ? "is empty" : ""; }

// A text of the file (UTF-8) as the door's code page 437 bytes: a character
// the code page has none for is "?", and control characters never reach
// here. Cut to the 255 characters a field holds.
std::string Cp437Text(std::string_view field) {
  std::string text;
  while (!field.empty()) {
    const platform::Utf8Char c = platform::DecodeUtf8Char(field);
    text += c.cp437 >= 0 ? static_cast<char>(c.cp437) : '?';
    // A character the text ends inside is one "?".
    if (c.length == 0) break;
    field.remove_prefix(c.length);
  }
  if (text.size() > kMaxText) text.resize(kMaxText);
  return text;
}

// The comm types the format names, and the parameter each takes.
enum class CommParameter { kNone, kNumber, kUart, kFossil };
struct CommKind {
  const char* name;
  CommParameter parameter;
};
constexpr CommKind kCommKinds[] = {
    {"local", CommParameter::kNone},    {"stdio", CommParameter::kNone},
    {"socket", CommParameter::kNumber}, {"serial", CommParameter::kNumber},
    {"winserial", CommParameter::kNumber}, {"uart", CommParameter::kUart},
    {"fossil", CommParameter::kFossil},
};

const CommKind* FindCommKind(std::string_view name) {
  for (const CommKind& kind : kCommKinds)
    if (name == kind.name) return &kind;
  return nullptr;
}

// The PC's four COM ports by their UART's base address.
constexpr std::array<std::string_view, 4> kComBases = {"03F8", "02F8", "03E8", "02E8"};

std::string UseCommType(std::string_view field, BbsdevRead& read) {
  if (FindCommKind(field) == nullptr)
    return "is \"" + std::string(field) +
           "\", none of local, stdio, socket, serial, winserial, uart and fossil";
  if (field == "winserial") return "is winserial, a Windows handle, which the door cannot use";
  read.commType = field;
  read.caller.CommName = field;
  return "";
}

std::string UseCommParameter(std::string_view field, BbsdevRead& read) {
  CallerInfoRecord& caller = read.caller;
  const CommKind& kind = *FindCommKind(read.commType);
  uint64_t number = 0;
  switch (kind.parameter) {
    case CommParameter::kNone:
      return field.empty() ? "" : "must be empty for " + read.commType;
    case CommParameter::kNumber:
      if (!Unsigned(field, std::numeric_limits<int32_t>::max(), number))
        return "is no descriptor number for " + read.commType;
      caller.CommHandle = static_cast<int64_t>(number);
      return "";
    case CommParameter::kUart: {
      // The UART's base address in four hex digits, a comma, the IRQ.
      const size_t comma = field.find(',');
      const std::string_view base = field.substr(0, comma);
      uint64_t irq = 0;
      const bool hex = base.size() == 4 && base.find_first_not_of("0123456789ABCDEF") ==
                                               std::string_view::npos;
      if (comma == std::string_view::npos || !hex || !Unsigned(field.substr(comma + 1), 15, irq))
        return "is no UART base address and IRQ (such as 03F8,4)";
      const auto port = std::find(kComBases.begin(), kComBases.end(), base);
      if (port == kComBases.end()) return "names a UART at " + std::string(base) + ", which is no COM1 to COM4";
      caller.ComPort = static_cast<int16_t>(port - kComBases.begin() + 1);
      return "";
    }
    case CommParameter::kFossil:
      if (!Unsigned(field, 254, number)) return "is no FOSSIL port number (0 to 254)";
      if (number > 3) return "names FOSSIL port " + std::to_string(number) + ", which is no COM1 to COM4";
      caller.ComPort = static_cast<int16_t>(number + 1);
      return "";
  }
  return "";
}

std::string UseScreenSize(std::string_view field, int& size) {
  uint64_t value = 0;
  if (!Unsigned(field, 65535, value) || value == 0) return "is no number from 1 to 65535";
  size = static_cast<int>(value);
  return "";
}

// The character sets the door can send, by the names (in any case) a BBS
// may give them: the IANA names and the usual aliases.
struct EncodingName {
  const char* name;
  bool utf8;
};
constexpr EncodingName kEncodings[] = {
    {"UTF-8", true},   {"UTF8", true},     {"IBM437", false},
    {"CP437", false},  {"437", false},     {"CSPC8CODEPAGE437", false},
};

std::string UseEncoding(std::string_view field, BbsdevRead& read) {
  if (field.empty()) return "is empty";
  const std::string upper = UpperText(std::string(field));
  for (const EncodingName& encoding : kEncodings)
    if (upper == encoding.name) {
      read.caller.Utf8 = encoding.utf8;
      return "";
    }
  return "is " + std::string(field) + ", which the door cannot send (it sends UTF-8 or IBM437)";
}

// A language tag: letters, digits and hyphens, beginning with a letter.
std::string UseLanguage(std::string_view field, BbsdevRead&) {
  const bool tag = !field.empty() &&
                   ((field[0] >= 'a' && field[0] <= 'z') || (field[0] >= 'A' && field[0] <= 'Z')) &&
                   std::all_of(field.begin(), field.end(), [](char c) {
                     return c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                            (c >= 'A' && c <= 'Z');
                   });
  return tag ? "" : "is no language tag (such as en-US)";
}

// The logoff time: empty for none; the call's minutes are cut to the whole
// minutes left before it, so that the call ends by then at the latest (a
// time already passed leaves none).
std::string UseLogoff(std::string_view field, BbsdevRead& read) {
  if (field.empty()) return "";
  int64_t logoff = 0;
  if (!BbsdevUtcSeconds(field, logoff)) return "is no UTC time written YYYY-MM-DDTHH:MM:SSZ";
  const int64_t minutes = std::max<int64_t>(0, (logoff - read.nowUtc) / 60);
  if (minutes < read.caller.TimeLeft) read.caller.TimeLeft = static_cast<int16_t>(minutes);
  return "";
}

// sysop and cosysop stand for no number; the status line shows them as the
// top of the usual 0..100 scale.
constexpr int16_t kSysopLevel = 100;

std::string UseAccessLevel(std::string_view field, BbsdevRead& read) {
  uint64_t level = 0;
  if (field == "sysop" || field == "cosysop")
    level = kSysopLevel;
  else if (!Unsigned(field, std::numeric_limits<uint64_t>::max(), level))
    return "is neither a number nor sysop or cosysop";
  read.caller.SecurityLevel =
      static_cast<int16_t>(std::min<uint64_t>(level, std::numeric_limits<int16_t>::max()));
  return "";
}

// Line n of the file is row n - 1.
constexpr BbsdevLine kBbsdevLines[] = {
    {"the format version", nullptr},  // checked before the rest
    {"the comm type", UseCommType},
    {"the comm parameter", UseCommParameter},
    {"the alias",
     [](std::string_view f, BbsdevRead& r) {
       if (f.find_first_not_of(' ') == std::string_view::npos) return std::string("is empty");
       r.caller.UserName = r.caller.Alias = Cp437Text(f);
       return std::string();
     }},
    {"the user key",
     [](std::string_view f, BbsdevRead& r) {
       r.caller.UserKey = f;
       return NotEmpty(f);
     }},
    {"the screen width",
     [](std::string_view f, BbsdevRead& r) { return UseScreenSize(f, r.caller.ScreenWidth); }},
    {"the screen height",
     [](std::string_view f, BbsdevRead& r) { return UseScreenSize(f, r.caller.ScreenHeight); }},
    {"ANSI", [](std::string_view f, BbsdevRead& r) { return YesNo(f, r.caller.AnsiEnabled); }},
    {"RIP",
     [](std::string_view f, BbsdevRead&) {
       bool rip = false;
       return YesNo(f, rip);
     }},
    // The CTerm version: empty, or the version the terminal answered.
    {"the CTerm version",
     [](std::string_view f, BbsdevRead&) {
       const size_t point = f.find('.');
       const bool version = f.empty() || (point != std::string_view::npos && AllDigits(f.substr(0, point)) &&
                                          AllDigits(f.substr(point + 1)));
       return std::string(version ? "" : "is no version number");
     }},
    {"the logoff time", UseLogoff},
    {"the character set", UseEncoding},
    {"the language", UseLanguage},
    {"the BBS software",
     [](std::string_view f, BbsdevRead& r) {
       r.caller.BbsSoftware = Cp437Text(f);
       return NotEmpty(f);
     }},
    {"the board's name",
     [](std::string_view f, BbsdevRead& r) {
       r.caller.BbsName = Cp437Text(f);
       return NotEmpty(f);
     }},
    {"the sysop's name",
     [](std::string_view f, BbsdevRead& r) {
       r.caller.SysopName = Cp437Text(f);
       return NotEmpty(f);
     }},
    {"the access level", UseAccessLevel},
    {"the node",
     [](std::string_view f, BbsdevRead& r) {
       uint64_t node = 0;
       if (!Unsigned(f, std::numeric_limits<uint64_t>::max(), node)) return std::string("is no number");
       r.caller.NodeNumber =
           static_cast<int16_t>(std::min<uint64_t>(node, std::numeric_limits<int16_t>::max()));
       return std::string();
     }},
    {"the local display",
     [](std::string_view f, BbsdevRead&) {
       bool shown = false;
       return YesNo(f, shown);
     }},
};
static_assert(std::size(kBbsdevLines) == kLines);

// The file's lines as the format has them: ended by CR LF (or LF alone),
// with no other control character in them. False, with the line, when one
// breaks that.
bool SplitLines(std::string_view contents, std::vector<std::string_view>& lines,
                BbsdevProblem& problem) {
  if (contents.substr(0, 3) == "\xEF\xBB\xBF") {
    problem = {1, "the file begins with a byte-order mark"};
    return false;
  }
  while (!contents.empty()) {
    const size_t end = contents.find('\n');
    std::string_view line = contents.substr(0, end);
    const int number = static_cast<int>(lines.size()) + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    // The last line may lack its line end.
    contents.remove_prefix(end == std::string_view::npos ? contents.size() : end + 1);
    // Lines past the nineteen are a newer minor version's: not read.
    if (lines.size() == kLines) continue;
    if (std::any_of(line.begin(), line.end(), [](char c) {
          const auto byte = static_cast<uint8_t>(c);
          return byte < 0x20 || byte == 0x7F;
        })) {
      problem = {number, "the line holds a control character"};
      return false;
    }
    if (!platform::IsUtf8(line)) {
      problem = {number, "the line is no UTF-8"};
      return false;
    }
    lines.push_back(line);
  }
  return true;
}

// Version 1 of the format in any minor version ("1.0", "1.2"): a minor one
// only adds lines at the end.
bool VersionOne(std::string_view version) {
  if (!version.starts_with("1.")) return false;
  const std::string_view minor = version.substr(2);
  return AllDigits(minor) && (minor.size() == 1 || minor[0] != '0');
}

}  // namespace

bool BbsdevUtcSeconds(std::string_view text, int64_t& seconds) {
  // YYYY-MM-DDTHH:MM:SSZ
  constexpr std::string_view kForm = "0000-00-00T00:00:00Z";
  if (text.size() != kForm.size()) return false;
  for (size_t i = 0; i < kForm.size(); ++i)
    if (kForm[i] == '0' ? text[i] < '0' || text[i] > '9' : text[i] != kForm[i]) return false;
  auto number = [&](size_t at, size_t size) {
    int value = 0;
    for (size_t i = at; i < at + size; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
  constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] ||
      (month == 2 && day == 29 && !leap) || hour > 23 || minute > 59 || second > 59)
    return false;
  // Days from 1970-01-01 of a date of the Gregorian calendar (the civil
  // calendar's days counted from a year that starts in March).
  const int y = month <= 2 ? year - 1 : year;
  const int era = y / 400;
  const int yearOfEra = y - era * 400;
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const int64_t days = int64_t{era} * 146097 + dayOfEra - 719468;
  seconds = days * 86400 + hour * 3600 + minute * 60 + second;
  return true;
}

bool ParseBbsdevDrp(std::string_view contents, int64_t nowUtc, CallerInfoRecord& caller,
                    BbsdevProblem& problem) {
  std::vector<std::string_view> lines;
  if (!SplitLines(contents, lines, problem)) return false;
  if (lines.empty() || !VersionOne(lines[0])) {
    std::string why = "the file is empty";
    if (!lines.empty()) {
      // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict)
      // of a literal + a string.
      why = "\"";
      why.append(lines[0]);
      why += "\" is no version 1.x of the format";
    }
    problem = {1, why};
    return false;
  }
  BbsdevRead read{caller, nowUtc, ""};
  for (size_t i = 1; i < kLines; ++i) {
    const BbsdevLine& row = kBbsdevLines[i];
    const int number = static_cast<int>(i) + 1;
    if (i >= lines.size()) {
      problem = {number, "the file ends before " + std::string(row.what)};
      return false;
    }
    if (const std::string why = row.use(lines[i], read); !why.empty()) {
      problem = {number, std::string(row.what) + " " + why};
      return false;
    }
  }
  // The line is the one the comm type names; a local caller is on none.
  if (caller.CommName == "local") caller.BaudRate = 0;
  return true;
}
