#include "door/drop_files.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "door/caller_info.h"
#include "door/door_config.h"
#include "door/startup.h"
#include "platform/files.h"
#include "utility/strings.h"
#include "utility/text_file.h"

namespace {

constexpr size_t kMaxText = 255;

// A drop file's name and the parts of its read message that differ from
// file to file; the not-found and open messages are the same for all.
struct DropFile {
  const char* FileName;
  const char* ReadMessageStart;
  const char* ReadMessageEnd;
};

constexpr DropFile kDoorSys{"DOOR.SYS", "ERROR: Could not read from file: ", ""};
constexpr DropFile kCallinfoBbs{"CALLINFO.BBS", "ERROR reading from file: ", "!"};
constexpr DropFile kSfdoorsDat{"SFDOORS.DAT", "ERROR reading from file: ", "!"};
constexpr DropFile kPcboardSys{"PCBOARD.SYS", "ERROR reading from file: ", "!"};
constexpr DropFile kUsers{"USERS", "ERROR reading from file: ", "!"};
constexpr DropFile kChainTxt{"CHAIN.TXT", "ERROR reading from file: ", "!"};
constexpr DropFile kTribbsSys{"TRIBBS.SYS", "ERROR reading from file: ", "!"};
constexpr DropFile kDoor32Sys{"DOOR32.SYS", "ERROR reading from file: ", "!"};

// The directory as the messages show it: as the configuration spells it,
// for a Linux path in other letters would name another directory.
std::string MessagePath() { return DoorConfig.DropFilePath; }

[[noreturn]] void NotFound(const DropFile& file) {
  StartUpError("ERROR: " + MessagePath() + file.FileName + " not found!");
}

[[noreturn]] void CannotOpen(const DropFile& file) {
  StartUpFileError("ERROR opening file:  " + MessagePath() + file.FileName + "!");
}

[[noreturn]] void CannotRead(const DropFile& file) {
  StartUpError(file.ReadMessageStart + MessagePath() + file.FileName + file.ReadMessageEnd);
}

// The drop file's full name. A sysop used to DOS may end the directory with
// "\" (start-up may have added "/" after it): unless a file of the literal
// name exists, that "\" is taken as the directory separator.
std::string DropFileNameIn(std::string_view directory, const DropFile& file) {
  std::string literal = std::string(directory) + file.FileName;
  if (directory.ends_with("\\/"))
    directory.remove_suffix(2);
  else if (directory.ends_with('\\'))
    directory.remove_suffix(1);
  else
    return literal;
  if (platform::FileExists(literal)) return literal;
  return std::string(directory) + "/" + file.FileName;
}

std::string DropFileName(const DropFile& file) {
  return DropFileNameIn(DoorConfig.DropFilePath, file);
}

// Ends the program with the not-found message unless the file is there.
void RequireDropFile(const DropFile& file) {
  if (!DropFileExists(DropFileName(file))) NotFound(file);
}

// The whole file, or the program ends with its open or read message.
std::string LoadDropFile(const DropFile& file) {
  std::string contents;
  const int code = platform::ReadWholeFile(DropFileName(file), contents);
  if (code == platform::kDosReadError) CannotRead(file);
  if (code != platform::kDosOk) CannotOpen(file);
  return contents;
}

// The low 16 bits, as a 16-bit field of the original record kept them.
int16_t Low16(int32_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value)));
}

// A port line such as COM1 or COM1: gives the digit in its 4th character.
int16_t PortFromLine(const std::string& line) {
  if (line.size() < 4 || line[3] < '0' || line[3] > '9') return 0;
  return static_cast<int16_t>(line[3] - '0');
}

// A text field cut to the 255 characters a field can hold.
std::string FieldText(std::string text) {
  if (text.size() > kMaxText) text.resize(kMaxText);
  return text;
}

// A name as text the door may store and show: the control characters
// (00h-1Fh and 7Fh) of a drop file's line are taken out, so that no escape
// sequence, bell or line end in a caller's name reaches a screen, a
// bulletin or the player file. Code page 437 characters (80h-FFh) stay.
std::string NameText(std::string_view text) {
  std::string name;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) name += c;
  }
  return name;
}

// No name at all: nothing is left but spaces.
bool NoName(std::string_view name) { return name.find_first_not_of(' ') == std::string_view::npos; }

// The caller's names as text; false when no name is left, which the readers
// refuse as they refuse a file they cannot read.
bool TakeNames(CallerInfoRecord& caller) {
  caller.UserName = NameText(caller.UserName);
  caller.Alias = NameText(caller.Alias);
  return !NoName(caller.UserName);
}

// A character below U+0800 in UTF-8, as a file system of today spells it.
std::string Utf8Of(char32_t c) {
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
}

// The text drop files: one row per line the door takes something from.

// How a listed line is read.
enum class LineKind {
  kText,          // the line whole, cut to 255 characters
  kNumber,        // a number token, then the rest of the line skipped
  kNumberIfPort,  // a number when a port is set, else the line skipped and 0
  kSeconds,       // a number of seconds, whole or with a fraction ("3540.00")
  kSpeed,         // a connect speed, or a word (WWIV's "KB") for a local logon
};

struct LineValue {
  std::string Text;
  int32_t Number = 0;
};

struct DropLine {
  int Line;
  LineKind Kind;
  void (*Use)(const LineValue& value);
};

// Rows in rising line order, as the file is read from the top once.
constexpr bool InLineOrder(std::span<const DropLine> lines) {
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].Line <= lines[i - 1].Line) return false;
  }
  return !lines.empty() && lines[0].Line >= 1;
}

constexpr LineKind kText = LineKind::kText;
constexpr LineKind kNumber = LineKind::kNumber;
constexpr LineKind kNumberIfPort = LineKind::kNumberIfPort;
constexpr LineKind kSeconds = LineKind::kSeconds;
constexpr LineKind kSpeed = LineKind::kSpeed;

constexpr DropLine kDoorSysLines[] = {
    {1, kText, [](const LineValue& v) { CallerInfo.ComPort = PortFromLine(v.Text); }},
    {2, kNumberIfPort, [](const LineValue& v) { CallerInfo.BaudRate = v.Number; }},
    {4, kNumber, [](const LineValue& v) { CallerInfo.NodeNumber = Low16(v.Number); }},
    {10, kText, [](const LineValue& v) { CallerInfo.UserName = v.Text; }},
    {11, kText, [](const LineValue& v) { CallerInfo.City = v.Text; }},
    {12, kText, [](const LineValue& v) { CallerInfo.PhoneNumber = v.Text; }},
    {15, kNumber, [](const LineValue& v) { CallerInfo.SecurityLevel = Low16(v.Number); }},
    {19, kNumber, [](const LineValue& v) { CallerInfo.TimeLeft = Low16(v.Number); }},
    {20, kText, [](const LineValue& v) { CallerInfo.AnsiEnabled = v.Text == "GR"; }},
    {36, kText, [](const LineValue& v) { CallerInfo.Alias = v.Text; }},
    {38, kText, [](const LineValue& v) { CallerInfo.ErrorCorrecting |= v.Text == "Y"; }},
};

constexpr DropLine kDorinfoDefLines[] = {
    {4, kText, [](const LineValue& v) { CallerInfo.ComPort = PortFromLine(v.Text); }},
    {5, kNumber, [](const LineValue& v) { CallerInfo.BaudRate = v.Number; }},
    // First name, then last name: the two make the full name.
    {7, kText, [](const LineValue& v) { CallerInfo.UserName = v.Text; }},
    {8, kText,
     [](const LineValue& v) {
       CallerInfo.UserName = FieldText(CallerInfo.UserName + " " + v.Text);
       CallerInfo.Alias = CallerInfo.UserName;
     }},
    {9, kText, [](const LineValue& v) { CallerInfo.City = v.Text; }},
    // 1 is ANSI; BBSes that offer more write other digits (2 for ANSI with
    // Avatar), all of them graphics; 0 is plain text.
    {10, kText,
     [](const LineValue& v) {
       CallerInfo.AnsiEnabled = v.Text.size() == 1 && v.Text[0] >= '1' && v.Text[0] <= '9';
     }},
    {11, kNumber, [](const LineValue& v) { CallerInfo.SecurityLevel = Low16(v.Number); }},
    {12, kNumber, [](const LineValue& v) { CallerInfo.TimeLeft = Low16(v.Number); }},
};

// Wildcat's speed codes; any other code leaves the speed as it is.
struct SpeedCode {
  int16_t Code;
  int32_t BaudRate;
};

constexpr SpeedCode kCallinfoSpeeds[] = {
    {0, 2400}, {1, 300}, {2, 1200}, {3, 9600}, {4, 19200}, {5, 0},
};

void UseCallinfoSpeed(const LineValue& v) {
  const int16_t code = TextToInt(v.Text);
  for (const SpeedCode& speed : kCallinfoSpeeds) {
    if (speed.Code == code) CallerInfo.BaudRate = speed.BaudRate;
  }
}

constexpr DropLine kCallinfoBbsLines[] = {
    {1, kText,
     [](const LineValue& v) {
       CallerInfo.UserName = v.Text;
       CallerInfo.Alias = v.Text;
     }},
    {2, kText, UseCallinfoSpeed},
    {3, kText, [](const LineValue& v) { CallerInfo.City = v.Text; }},
    {4, kNumber, [](const LineValue& v) { CallerInfo.SecurityLevel = Low16(v.Number); }},
    {5, kNumber, [](const LineValue& v) { CallerInfo.TimeLeft = Low16(v.Number); }},
    {6, kText, [](const LineValue& v) { CallerInfo.AnsiEnabled = v.Text == "COLOR"; }},
    {17, kText, [](const LineValue& v) { CallerInfo.PhoneNumber = v.Text; }},
    {29, kText, [](const LineValue& v) { CallerInfo.ComPort = PortFromLine(v.Text); }},
    {33, kText,
     [](const LineValue& v) { CallerInfo.ErrorCorrecting |= v.Text != "Normal Connection"; }},
    {35, kNumber, [](const LineValue& v) { CallerInfo.NodeNumber = Low16(v.Number); }},
};

constexpr DropLine kSfdoorsDatLines[] = {
    {2, kText,
     [](const LineValue& v) {
       CallerInfo.UserName = v.Text;
       CallerInfo.Alias = v.Text;
     }},
    {5, kNumber, [](const LineValue& v) { CallerInfo.BaudRate = v.Number; }},
    {6, kNumber, [](const LineValue& v) { CallerInfo.ComPort = Low16(v.Number); }},
    {7, kNumber, [](const LineValue& v) { CallerInfo.TimeLeft = Low16(v.Number); }},
    {10, kText, [](const LineValue& v) { CallerInfo.AnsiEnabled = v.Text == "TRUE"; }},
    {11, kNumber, [](const LineValue& v) { CallerInfo.SecurityLevel = Low16(v.Number); }},
    {21, kText, [](const LineValue& v) { CallerInfo.ErrorCorrecting |= v.Text == "TRUE"; }},
    {24, kNumber, [](const LineValue& v) { CallerInfo.NodeNumber = Low16(v.Number); }},
};

// WWIV gives seconds. Minutes are taken from the whole count and held to
// the 16-bit range, so that a count above 32767 seconds is a long time left
// rather than a 16-bit wrap into a negative one; within the 16-bit range
// this is the same as storing the seconds and dividing.
void UseChainSeconds(const LineValue& v) {
  const int32_t minutes = v.Number / 60;
  CallerInfo.TimeLeft = static_cast<int16_t>(std::clamp<int32_t>(
      minutes, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

constexpr DropLine kChainTxtLines[] = {
    {2, kText, [](const LineValue& v) { CallerInfo.Alias = v.Text; }},
    {3, kText, [](const LineValue& v) { CallerInfo.UserName = v.Text; }},
    {11, kNumber, [](const LineValue& v) { CallerInfo.SecurityLevel = Low16(v.Number); }},
    {14, kText, [](const LineValue& v) { CallerInfo.AnsiEnabled = v.Text == "1"; }},
    {16, kSeconds, UseChainSeconds},
    {20, kSpeed, [](const LineValue& v) { CallerInfo.BaudRate = v.Number; }},
    {21, kNumber, [](const LineValue& v) { CallerInfo.ComPort = Low16(v.Number); }},
};

constexpr DropLine kTribbsSysLines[] = {
    {2, kText, [](const LineValue& v) { CallerInfo.UserName = v.Text; }},
    {4, kNumber, [](const LineValue& v) { CallerInfo.SecurityLevel = Low16(v.Number); }},
    {6, kText, [](const LineValue& v) { CallerInfo.AnsiEnabled = v.Text == "Y"; }},
    {7, kNumber, [](const LineValue& v) { CallerInfo.TimeLeft = Low16(v.Number); }},
    {11, kNumber, [](const LineValue& v) { CallerInfo.NodeNumber = Low16(v.Number); }},
    {12, kNumber, [](const LineValue& v) { CallerInfo.ComPort = Low16(v.Number); }},
    {13, kNumber, [](const LineValue& v) { CallerInfo.BaudRate = v.Number; }},
    {16, kText, [](const LineValue& v) { CallerInfo.ErrorCorrecting |= v.Text == "Y"; }},
    {19, kText, [](const LineValue& v) { CallerInfo.Alias = v.Text; }},
};

static_assert(InLineOrder(kDoorSysLines) && InLineOrder(kDorinfoDefLines) &&
              InLineOrder(kCallinfoBbsLines) && InLineOrder(kSfdoorsDatLines) &&
              InLineOrder(kChainTxtLines) && InLineOrder(kTribbsSysLines));

// A number line: a token that is no decimal integer or does not fit 32 bits
// is a read failure.
int32_t ReadNumber(TextReader& reader, const DropFile& file) {
  int64_t value = 0;
  if (!reader.ReadInteger(value) || value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max())
    CannotRead(file);
  return static_cast<int32_t>(value);
}

// A number token as ReadNumber takes it, from text already read.
int32_t NumberOfWord(const std::string& word, const DropFile& file) {
  TextReader number(word);
  return ReadNumber(number, file);
}

// A seconds line: WWIV writes the seconds left as "%8ld.00"; a fraction of
// digits is dropped. Anything else that is no number is a read failure.
int32_t ReadSeconds(TextReader& reader, const DropFile& file) {
  std::string word;
  reader.ReadWord(word);
  if (const size_t point = word.find('.');
      point != std::string::npos && point > 0 &&
      word.find_first_not_of("0123456789", point + 1) == std::string::npos)
    word.resize(point);
  return NumberOfWord(word, file);
}

// A speed line: for a local logon WWIV writes "KB" there, a word that is no
// speed at all, read as 0.
int32_t ReadSpeed(TextReader& reader, const DropFile& file) {
  std::string word;
  reader.ReadWord(word);
  if (!word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      }))
    return 0;
  return NumberOfWord(word, file);
}

// Reads the file from line 1 down to its last listed line, one line read per
// line (a number read also takes the rest of its line), and hands each
// listed line to its row as it comes, so that what was taken before a read
// failure stays taken.
void ReadTextDropFile(const DropFile& file, std::span<const DropLine> lines) {
  RequireDropFile(file);
  TextReader reader(LoadDropFile(file));
  int line = 1;
  for (const DropLine& row : lines) {
    for (; line < row.Line; ++line) reader.ReadLine(kMaxText);
    LineValue value;
    switch (row.Kind) {
      case LineKind::kText:
        value.Text = reader.ReadLine(kMaxText);
        break;
      case LineKind::kNumber:
        value.Number = ReadNumber(reader, file);
        break;
      case LineKind::kNumberIfPort:
        if (CallerInfo.ComPort != 0)
          value.Number = ReadNumber(reader, file);
        else
          reader.ReadLine(kMaxText);
        break;
      case LineKind::kSeconds:
        value.Number = ReadSeconds(reader, file);
        break;
      case LineKind::kSpeed:
        value.Number = ReadSpeed(reader, file);
        break;
    }
    row.Use(value);
    ++line;
  }
  if (!TakeNames(CallerInfo)) CannotRead(file);
}

// PCBoard: two fixed-layout record files.

constexpr size_t kPcboardSysRecordSize = 128;
constexpr size_t kUsersRecordSize = 400;
// Where PCBOARD.SYS keeps the caller's record number in USERS (from 1), and
// the caller's name.
constexpr size_t kUsersRecordNumberOffset = 23;
constexpr size_t kPcboardNameOffset = 84;
constexpr size_t kPcboardNameSize = 25;

uint8_t ByteAt(std::string_view bytes, size_t offset) {
  return static_cast<uint8_t>(bytes[offset]);
}

int16_t Int16At(std::string_view bytes, size_t offset) {
  const auto low = ByteAt(bytes, offset);
  const auto high = ByteAt(bytes, offset + 1);
  return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
}

// A fixed-width character field, trimmed of spaces at both ends.
std::string FieldAt(std::string_view bytes, size_t offset, size_t size) {
  return TrimText(std::string(bytes.substr(offset, size)), false);
}

// A decimal number with an optional sign, or 0 for anything else.
int32_t DecimalOrZero(std::string_view text) {
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

struct RecordField {
  size_t Offset;
  size_t Size;
  void (*Use)(std::string_view field);
};

constexpr RecordField kPcboardSysFields[] = {
    {10, 1, [](std::string_view f) { CallerInfo.ErrorCorrecting = f[0] == '1'; }},
    {11, 1, [](std::string_view f) { CallerInfo.AnsiEnabled = f[0] == 'Y'; }},
    {18, 5, [](std::string_view f) { CallerInfo.BaudRate = DecimalOrZero(FieldAt(f, 0, 5)); }},
    {kPcboardNameOffset, kPcboardNameSize,
     [](std::string_view f) {
       CallerInfo.UserName = FieldAt(f, 0, kPcboardNameSize);
       CallerInfo.Alias = CallerInfo.UserName;
     }},
    {109, 2, [](std::string_view f) { CallerInfo.TimeLeft = Int16At(f, 0); }},
    {111, 1, [](std::string_view f) { CallerInfo.NodeNumber = ByteAt(f, 0); }},
    // The port as an ASCII digit.
    {125, 1,
     [](std::string_view f) { CallerInfo.ComPort = static_cast<int16_t>(ByteAt(f, 0) - '0'); }},
};

constexpr RecordField kUsersFields[] = {
    {25, 24, [](std::string_view f) { CallerInfo.City = FieldAt(f, 0, 24); }},
    {61, 13, [](std::string_view f) { CallerInfo.PhoneNumber = FieldAt(f, 0, 13); }},
    {107, 1, [](std::string_view f) { CallerInfo.SecurityLevel = ByteAt(f, 0); }},
};

constexpr bool FieldsFit(std::span<const RecordField> fields, size_t recordSize) {
  for (const RecordField& field : fields) {
    if (field.Size == 0 || field.Offset + field.Size > recordSize) return false;
  }
  return true;
}

static_assert(FieldsFit(kPcboardSysFields, kPcboardSysRecordSize) &&
              kUsersRecordNumberOffset + 2 <= kPcboardSysRecordSize &&
              FieldsFit(kUsersFields, kUsersRecordSize));

void UseRecord(std::string_view record, std::span<const RecordField> fields) {
  for (const RecordField& field : fields) field.Use(record.substr(field.Offset, field.Size));
}

// DOOR32.SYS, the drop file of today's BBSes: eleven lines, all of them
// there, each number line holding a number. Unlike the older formats, an
// empty number line is no number (it does not borrow the next line's), and
// a number too big for its field is held to the field's range.

struct Door32Value {
  std::string Text;
  int64_t Number = 0;
};

struct Door32Line {
  LineKind Kind;  // kText or kNumber
  // False when the value cannot be used (a comm type that is none).
  bool (*Use)(const Door32Value& value, CallerInfoRecord& caller);
};

// DOOR32.SYS line 9 is the minutes left, but WWIV writes 60 x the minutes
// left there (seconds, on every system it runs on). The line is read as
// seconds when line 4, the BBS software, begins with the word WWIV (any
// case), or when it is above 1440: more minutes than a day has, which no
// BBS gives one call, and so plainly seconds.
constexpr int64_t kSecondsPerMinute = 60;
constexpr int64_t kMostMinutes = 24 * 60;

bool Door32TimeLeftIsSeconds(int64_t value, std::string_view bbsSoftware) {
  const std::string_view word = bbsSoftware.substr(0, bbsSoftware.find_first_of(" \t"));
  return UpperText(std::string(word)) == "WWIV" || value > kMostMinutes;
}

template <typename T>
T Held(int64_t value) {
  return static_cast<T>(std::clamp<int64_t>(value, std::numeric_limits<T>::min(),
                                            std::numeric_limits<T>::max()));
}

// Line n of the file is row n - 1.
constexpr Door32Line kDoor32SysLines[] = {
    // 1: comm type, 0 local, 1 serial, 2 telnet.
    {kNumber,
     [](const Door32Value& v, CallerInfoRecord& c) {
       c.CommType = Held<int16_t>(v.Number);
       return v.Number >= 0 && v.Number <= 2;
     }},
    // 2: the comm or socket handle.
    {kNumber,
     [](const Door32Value& v, CallerInfoRecord& c) {
       c.CommHandle = v.Number;
       return true;
     }},
    // 3: the speed; a negative one is no speed.
    {kNumber,
     [](const Door32Value& v, CallerInfoRecord& c) {
       c.BaudRate = Held<int32_t>(std::max<int64_t>(v.Number, 0));
       return true;
     }},
    // 4: the BBS software's name, 5: the user's record number.
    {kText,
     [](const Door32Value& v, CallerInfoRecord& c) {
       c.BbsSoftware = v.Text;
       return true;
     }},
    {kNumber, [](const Door32Value&, CallerInfoRecord&) { return true; }},
    // 6: the real name, 7: the alias.
    {kText,
     [](const Door32Value& v, CallerInfoRecord& c) {
       c.UserName = v.Text;
       return true;
     }},
    {kText,
     [](const Door32Value& v, CallerInfoRecord& c) {
       c.Alias = v.Text;
       return true;
     }},
    // 8: security level.
    {kNumber,
     [](const Door32Value& v, CallerInfoRecord& c) {
       c.SecurityLevel = Held<int16_t>(v.Number);
       return true;
     }},
    // 9: minutes left, or seconds as some BBSes write them.
    {kNumber,
     [](const Door32Value& v, CallerInfoRecord& c) {
       c.TimeLeft = Held<int16_t>(Door32TimeLeftIsSeconds(v.Number, c.BbsSoftware)
                                      ? v.Number / kSecondsPerMinute
                                      : v.Number);
       return true;
     }},
    // 10: emulation, 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 and up more: every
    // one but plain ASCII takes ANSI.
    {kNumber,
     [](const Door32Value& v, CallerInfoRecord& c) {
       c.AnsiEnabled = v.Number >= 1;
       return true;
     }},
    {kNumber,
     [](const Door32Value& v, CallerInfoRecord& c) {
       c.NodeNumber = Held<int16_t>(v.Number);
       return true;
     }},
};
static_assert(std::size(kDoor32SysLines) == 11);

// A number line: spaces and tabs, then a decimal integer with an optional
// sign, up to the next space or tab; the rest of the line is not looked at.
bool Door32Number(std::string_view line, int64_t& value) {
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  line.remove_prefix(start);
  line = line.substr(0, line.find_first_of(" \t"));
  const bool negative = line.front() == '-';
  if (line.front() == '-' || line.front() == '+') line.remove_prefix(1);
  if (line.empty() || line.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
  if (error == std::errc::result_out_of_range)
    value = std::numeric_limits<int64_t>::max();
  else if (error != std::errc() || end != line.data() + line.size())
    return false;
  // From 0 the other way: the most negative number is held one short.
  if (negative) value = -value;
  return true;
}

// Reads the eleven lines into the record, as far as they go; false at the
// first line that is missing or cannot be used.
bool ParseDoor32Sys(std::string contents, CallerInfoRecord& caller) {
  TextReader reader(std::move(contents));
  for (const Door32Line& row : kDoor32SysLines) {
    if (reader.Eof()) return false;
    Door32Value value;
    if (row.Kind == LineKind::kText) {
      value.Text = reader.ReadLine(kMaxText);
    } else if (!Door32Number(reader.ReadLine(std::string::npos), value.Number)) {
      return false;
    }
    if (!row.Use(value, caller)) return false;
  }
  // The caller's name is the real name, or the alias when the BBS gives
  // none; the alias is the name when it is empty. No name at all is a file
  // the door cannot use.
  caller.UserName = NameText(caller.UserName);
  caller.Alias = NameText(caller.Alias);
  if (NoName(caller.UserName)) caller.UserName = caller.Alias;
  if (NoName(caller.Alias)) caller.Alias = caller.UserName;
  if (NoName(caller.UserName)) return false;
  // The line is the handle, never a port; a local call has none.
  caller.ComPort = 0;
  if (caller.CommType == 0) caller.BaudRate = 0;
  return true;
}

}  // namespace

bool PeekDoor32Sys(const std::string& directory, CallerInfoRecord& caller) {
  const std::string name = DropFileNameIn(directory, kDoor32Sys);
  std::string contents;
  if (!DropFileExists(name) || platform::ReadWholeFile(name, contents) != platform::kDosOk)
    return false;
  return ParseDoor32Sys(std::move(contents), caller);
}

void ReadDoor32Sys() {
  RequireDropFile(kDoor32Sys);
  if (!ParseDoor32Sys(LoadDropFile(kDoor32Sys), CallerInfo)) CannotRead(kDoor32Sys);
}

bool DropFileExists(const std::string& name) {
  return !name.empty() && platform::FileExists(name);
}

void ReadDoorSys() { ReadTextDropFile(kDoorSys, kDoorSysLines); }
std::vector<std::string> DorinfoFileNames(int node) {
  std::vector<std::string> names;
  auto add = [&names](const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  if (node >= 1 && node <= 255) {
    // Synchronet (and the door's own way up to node 15): the node in hex,
    // DORINFOA.DEF for 10, DORINFO10.DEF for 16, DORINFOFF.DEF for 255.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(node));
    add(std::string("DORINFO") + hex + ".DEF");
    // ENiGMA½: 0 for node 10, then a character counted on from "a" for 11
    // and up (b for 12 ... z for 36, and past z the characters after it, as
    // its file system spells them in UTF-8).
    if (node <= 9)
      add("DORINFO" + std::to_string(node) + ".DEF");
    else if (node == 10)
      add("DORINFO0.DEF");
    else
      add("DORINFO" + Utf8Of(static_cast<char32_t>('a' + node - 11)) + ".DEF");
  }
  // Most BBSes write DORINFO1.DEF whatever the node.
  add("DORINFO1.DEF");
  return names;
}

std::string DorinfoFileName() {
  const std::vector<std::string> names = DorinfoFileNames(DoorConfig.Node);
  for (const std::string& name : names)
    if (DropFileExists(DropFileNameIn(DoorConfig.DropFilePath, DropFile{name.c_str(), "", ""})))
      return name;
  // None is there: the message names the node's own.
  return names.front();
}

void ReadDorinfoDef() {
  const std::string name = DorinfoFileName();
  const DropFile dorinfo{name.c_str(), "ERROR reading from file: ", ""};
  ReadTextDropFile(dorinfo, kDorinfoDefLines);
}
void ReadCallinfoBbs() { ReadTextDropFile(kCallinfoBbs, kCallinfoBbsLines); }
void ReadSfdoorsDat() { ReadTextDropFile(kSfdoorsDat, kSfdoorsDatLines); }
void ReadChainTxt() { ReadTextDropFile(kChainTxt, kChainTxtLines); }
void ReadTribbsSys() { ReadTextDropFile(kTribbsSys, kTribbsSysLines); }

// Both records are read before any field is taken: a failure on either file
// leaves CallerInfo as it was.
void ReadPcboardSys() {
  RequireDropFile(kPcboardSys);
  RequireDropFile(kUsers);

  const std::string pcboard = LoadDropFile(kPcboardSys);
  if (pcboard.size() < kPcboardSysRecordSize) CannotRead(kPcboardSys);
  const std::string_view caller = std::string_view(pcboard).substr(0, kPcboardSysRecordSize);

  // Record numbers count from 1: record 0 lies before the start of the file.
  const auto recordNumber = static_cast<uint16_t>(Int16At(caller, kUsersRecordNumberOffset));
  const std::string users = LoadDropFile(kUsers);
  const size_t recordEnd = size_t{recordNumber} * kUsersRecordSize;
  if (recordNumber == 0 || users.size() < recordEnd) CannotRead(kUsers);
  const std::string_view user =
      std::string_view(users).substr(recordEnd - kUsersRecordSize, kUsersRecordSize);

  if (NoName(NameText(FieldAt(caller, kPcboardNameOffset, kPcboardNameSize))))
    CannotRead(kPcboardSys);
  UseRecord(caller, kPcboardSysFields);
  UseRecord(user, kUsersFields);
  TakeNames(CallerInfo);
}
