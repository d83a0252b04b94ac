#include "door/drop_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "door/caller_info.h"
#include "door/door_config.h"
#include "platform/files.h"
#include "platform/process.h"
#include "tests/support/file_privileges.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::map<int, std::string>;

// A text drop file of count lines: the lines given, "line N" for the rest
// (so that a reader that counts wrong gets text where it wants a number).
std::string TextFile(int count, const Lines& lines, const std::string& end = "\r\n",
                     bool finalEnd = true) {
  std::string text;
  for (int n = 1; n <= count; ++n) {
    const auto given = lines.find(n);
    text += given != lines.end() ? given->second : "line " + std::to_string(n);
    if (n < count || finalEnd) text += end;
  }
  return text;
}

Lines DoorSys() {
  return {{1, "COM2:"},         {2, "19200"},      {4, "3"},      {10, "John Smith"},
          {11, "Springfield"},  {12, "217-555-0100"}, {15, "100"}, {19, "45"},
          {20, "GR"},           {36, "Johnny"},    {38, "Y"}};
}

Lines DorinfoDef() {
  return {{4, "COM1"}, {5, "2400 BAUD,N,8,1"}, {7, "JOHN"}, {8, "SMITH"},
          {9, "Springfield"}, {10, "1"},      {11, "50"},  {12, "30"}};
}

Lines CallinfoBbs() {
  return {{1, "John Smith"}, {2, "3"},  {3, "Springfield"}, {4, "20"},
          {5, "40"},         {6, "COLOR"}, {17, "217-555-0100"}, {29, "COM3"},
          {33, "MNP/V.42bis"}, {35, "4"}};
}

Lines SfdoorsDat() {
  return {{2, "John Smith"}, {5, "14400"}, {6, "2"},     {7, "55"},
          {10, "TRUE"},      {11, "70"},   {21, "TRUE"}, {24, "6"}};
}

Lines ChainTxt() {
  return {{2, "Johnny"}, {3, "John Smith"}, {11, "80"}, {14, "1"},
          {16, "3600"},  {20, "57600"},     {21, "1"}};
}

Lines TribbsSys() {
  return {{2, "John Smith"}, {4, "90"}, {6, "Y"},     {7, "25"},   {11, "2"},
          {12, "1"},         {13, "38400"}, {16, "Y"}, {19, "Johnny"}};
}

// A fixed-layout field: text padded with spaces to its width.
void Put(std::string& record, size_t offset, size_t size, const std::string& text) {
  record.replace(offset, size, (text + std::string(size, ' ')).substr(0, size));
}

void PutWord(std::string& record, size_t offset, uint16_t value) {
  record[offset] = static_cast<char>(value & 0xFF);
  record[offset + 1] = static_cast<char>(value >> 8);
}

std::string PcboardSys(uint16_t userRecord, const std::string& speed = "9600") {
  std::string record(128, ' ');
  record[10] = '1';
  record[11] = 'Y';
  Put(record, 18, 5, speed);
  PutWord(record, 23, userRecord);
  Put(record, 84, 25, "  JOHN SMITH");
  PutWord(record, 109, 35);
  record[111] = 7;
  record[125] = '2';
  return record;
}

std::string UsersRecord(const std::string& city, uint8_t security) {
  std::string record(400, '\0');
  Put(record, 25, 24, " " + city);
  Put(record, 61, 13, "217-555-0100");
  record[107] = static_cast<char>(security);
  return record;
}

// A regular expression matching the text literally.
std::string Literal(const std::string& text) {
  std::string quoted;
  for (char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) quoted += '\\';
    quoted += c;
  }
  return quoted;
}

// The line a start-up error leaves on standard error: FEh (shown as its
// code page 437 glyph) and a space, the message, the line end.
std::string ErrorLine(const std::string& message) {
  return "\xE2\x96\xA0 " + Literal(message) + "\n";
}

// Run as the exit step in a dying reader: shows what CallerInfo holds.
void ShowCallerAtExit(int) {
  std::fprintf(stderr, "UserName=[%s] TimeLeft=%d\n", CallerInfo.UserName.c_str(),
               CallerInfo.TimeLeft);
}

// A reader that ends the program where it should not would otherwise end
// the test run with code 0, as if it had passed.
void FailOnProgramEnd(int) {
  std::fprintf(stderr, "a drop-file reader ended the program\n");
  std::abort();
}

class DropFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetExitSteps({FailOnProgramEnd});
    std::string pattern = ::testing::TempDir() + "dropfiles.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
    CallerInfo = CallerInfoRecord{};
    DoorConfig = DoorConfigRecord{};
    DoorConfig.DropFilePath = dir_;
  }
  void TearDown() override {
    platform::SetExitSteps({});
    fs::remove_all(dir_);
  }

  void Write(const std::string& name, const std::string& contents) {
    std::ofstream(dir_ + name, std::ios::binary) << contents;
  }
  // The directory as the messages show it: as it is spelt.
  std::string Path() const { return dir_; }

  std::string dir_;
};

// Here the program is meant to end: with nothing but the message.
class DropFilesDeathTest : public DropFiles {
 protected:
  void SetUp() override {
    DropFiles::SetUp();
    platform::SetExitSteps({});
  }
};

// Every field of CallerInfo, against the record a reader should leave.
void ExpectCallerInfo(const CallerInfoRecord& expected) {
  EXPECT_EQ(CallerInfo.UserName, expected.UserName);
  EXPECT_EQ(CallerInfo.FirstName, expected.FirstName);
  EXPECT_EQ(CallerInfo.Alias, expected.Alias);
  EXPECT_EQ(CallerInfo.City, expected.City);
  EXPECT_EQ(CallerInfo.PhoneNumber, expected.PhoneNumber);
  EXPECT_EQ(CallerInfo.SecurityLevel, expected.SecurityLevel);
  EXPECT_EQ(CallerInfo.TimeLeft, expected.TimeLeft);
  EXPECT_EQ(CallerInfo.AnsiEnabled, expected.AnsiEnabled);
  EXPECT_EQ(CallerInfo.BaudRate, expected.BaudRate);
  EXPECT_EQ(CallerInfo.ComPort, expected.ComPort);
  EXPECT_EQ(CallerInfo.NodeNumber, expected.NodeNumber);
  EXPECT_EQ(CallerInfo.ErrorCorrecting, expected.ErrorCorrecting);
}

// The lines with some of them changed.
Lines With(Lines lines, const Lines& changes) {
  for (const auto& [line, text] : changes) lines[line] = text;
  return lines;
}

// Each kind of drop file, every field of CallerInfo: those a reader does not
// set keep their defaults (FirstName is start-up's job, never a reader's).
TEST_F(DropFiles, EachKindFieldByField) {
  using Files = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* name;
    void (*read)();
    Files files;
    CallerInfoRecord expected;
  };
  const Case cases[] = {
      {"DOOR.SYS", ReadDoorSys, {{"DOOR.SYS", TextFile(52, DoorSys())}},
       {.UserName = "John Smith", .FirstName = "", .Alias = "Johnny",
        .City = "Springfield", .PhoneNumber = "217-555-0100",
        .SecurityLevel = 100, .TimeLeft = 45, .AnsiEnabled = true, .BaudRate = 19200,
        .ComPort = 2, .NodeNumber = 3, .ErrorCorrecting = true}},
      {"DORINFO1.DEF", ReadDorinfoDef, {{"DORINFO1.DEF", TextFile(13, DorinfoDef())}},
       {.UserName = "JOHN SMITH", .FirstName = "", .Alias = "JOHN SMITH",
        .City = "Springfield", .PhoneNumber = "",
        .SecurityLevel = 50, .TimeLeft = 30, .AnsiEnabled = true, .BaudRate = 2400,
        .ComPort = 1, .NodeNumber = 1, .ErrorCorrecting = false}},
      {"DORINFO1.DEF, graphics 2 (ANSI with Avatar)", ReadDorinfoDef,
       {{"DORINFO1.DEF", TextFile(13, With(DorinfoDef(), {{10, "2"}}))}},
       {.UserName = "JOHN SMITH", .FirstName = "", .Alias = "JOHN SMITH",
        .City = "Springfield", .PhoneNumber = "",
        .SecurityLevel = 50, .TimeLeft = 30, .AnsiEnabled = true, .BaudRate = 2400,
        .ComPort = 1, .NodeNumber = 1, .ErrorCorrecting = false}},
      {"DORINFO1.DEF, graphics 0", ReadDorinfoDef,
       {{"DORINFO1.DEF", TextFile(13, With(DorinfoDef(), {{10, "0"}}))}},
       {.UserName = "JOHN SMITH", .FirstName = "", .Alias = "JOHN SMITH",
        .City = "Springfield", .PhoneNumber = "",
        .SecurityLevel = 50, .TimeLeft = 30, .AnsiEnabled = false, .BaudRate = 2400,
        .ComPort = 1, .NodeNumber = 1, .ErrorCorrecting = false}},
      {"CALLINFO.BBS", ReadCallinfoBbs, {{"CALLINFO.BBS", TextFile(40, CallinfoBbs())}},
       {.UserName = "John Smith", .FirstName = "", .Alias = "John Smith",
        .City = "Springfield", .PhoneNumber = "217-555-0100",
        .SecurityLevel = 20, .TimeLeft = 40, .AnsiEnabled = true, .BaudRate = 9600,
        .ComPort = 3, .NodeNumber = 4, .ErrorCorrecting = true}},
      {"SFDOORS.DAT", ReadSfdoorsDat, {{"SFDOORS.DAT", TextFile(30, SfdoorsDat())}},
       {.UserName = "John Smith", .FirstName = "", .Alias = "John Smith",
        .City = "", .PhoneNumber = "",
        .SecurityLevel = 70, .TimeLeft = 55, .AnsiEnabled = true, .BaudRate = 14400,
        .ComPort = 2, .NodeNumber = 6, .ErrorCorrecting = true}},
      {"SFDOORS.DAT, flags other than TRUE", ReadSfdoorsDat,
       {{"SFDOORS.DAT", TextFile(30, With(SfdoorsDat(), {{10, "True"}, {21, "FALSE"}}))}},
       {.UserName = "John Smith", .FirstName = "", .Alias = "John Smith",
        .City = "", .PhoneNumber = "",
        .SecurityLevel = 70, .TimeLeft = 55, .AnsiEnabled = false, .BaudRate = 14400,
        .ComPort = 2, .NodeNumber = 6, .ErrorCorrecting = false}},
      {"CHAIN.TXT", ReadChainTxt, {{"CHAIN.TXT", TextFile(30, ChainTxt())}},
       {.UserName = "John Smith", .FirstName = "", .Alias = "Johnny",
        .City = "", .PhoneNumber = "",
        .SecurityLevel = 80, .TimeLeft = 60, .AnsiEnabled = true, .BaudRate = 57600,
        .ComPort = 1, .NodeNumber = 1, .ErrorCorrecting = false}},
      {"TRIBBS.SYS", ReadTribbsSys, {{"TRIBBS.SYS", TextFile(20, TribbsSys())}},
       {.UserName = "John Smith", .FirstName = "", .Alias = "Johnny",
        .City = "", .PhoneNumber = "",
        .SecurityLevel = 90, .TimeLeft = 25, .AnsiEnabled = true, .BaudRate = 38400,
        .ComPort = 1, .NodeNumber = 2, .ErrorCorrecting = true}},
      {"PCBOARD.SYS and USERS", ReadPcboardSys,
       {{"PCBOARD.SYS", PcboardSys(2)},
        {"USERS", UsersRecord("Nowhere", 5) + UsersRecord("Springfield", 110)}},
       {.UserName = "JOHN SMITH", .FirstName = "", .Alias = "JOHN SMITH",
        .City = "Springfield", .PhoneNumber = "217-555-0100",
        .SecurityLevel = 110, .TimeLeft = 35, .AnsiEnabled = true, .BaudRate = 9600,
        .ComPort = 2, .NodeNumber = 7, .ErrorCorrecting = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [fileName, contents] : c.files) Write(fileName, contents);
    CallerInfo = CallerInfoRecord{};
    c.read();
    ExpectCallerInfo(c.expected);
  }
}

TEST_F(DropFiles, DoorSysPortAndSpeed) {
  struct Case {
    const char* port;
    const char* speed;
    int16_t comPort;
    int32_t baudRate;
  };
  const Case cases[] = {
      {"COM0:", "19200", 0, 0},       // local whatever line 2 says
      {"COM0:", "fast", 0, 0},        // line 2 is not even read as a number
      {"COM1:", "2400 BAUD,N,8,1", 1, 2400},
      {"COM4", "115200", 4, 115200},
      {"COM", "9600", 0, 0},          // no 4th character
      {"COMX:", "9600", 0, 0},        // 4th character no digit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    CallerInfo = CallerInfoRecord{};
    Lines lines = DoorSys();
    lines[1] = c.port;
    lines[2] = c.speed;
    Write("DOOR.SYS", TextFile(52, lines));
    ReadDoorSys();
    EXPECT_EQ(CallerInfo.ComPort, c.comPort);
    EXPECT_EQ(CallerInfo.BaudRate, c.baudRate);
    EXPECT_EQ(CallerInfo.UserName, "John Smith");
  }
}

// The flag lines compare the whole line exactly, case included.
TEST_F(DropFiles, DoorSysFlagsAreExactWholeLines) {
  struct Case {
    const char* graphics;
    const char* errorCorrecting;
    bool before;
    bool ansi;
    bool after;
  };
  const Case cases[] = {
      {"GR", "Y", false, true, true},     {"NG", "N", false, false, false},
      {"gr", "y", false, false, false},   {"GR ", "N", true, false, true},
      {"", "", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.graphics) + "/" + c.errorCorrecting);
    CallerInfo = CallerInfoRecord{};
    CallerInfo.ErrorCorrecting = c.before;
    Lines lines = DoorSys();
    lines[20] = c.graphics;
    lines[38] = c.errorCorrecting;
    Write("DOOR.SYS", TextFile(52, lines));
    ReadDoorSys();
    EXPECT_EQ(CallerInfo.AnsiEnabled, c.ansi);
    EXPECT_EQ(CallerInfo.ErrorCorrecting, c.after);
  }
}

// First and last name together still make a text of at most 255 characters.
TEST_F(DropFiles, DorinfoDefLongNamesAreCut) {
  Lines lines = DorinfoDef();
  lines[7] = std::string(200, 'F');
  lines[8] = std::string(200, 'L');
  Write("DORINFO1.DEF", TextFile(13, lines));
  ReadDorinfoDef();
  EXPECT_EQ(CallerInfo.UserName, std::string(200, 'F') + " " + std::string(54, 'L'));
  EXPECT_EQ(CallerInfo.Alias, CallerInfo.UserName);
}

TEST_F(DropFiles, CallinfoBbsSpeedCodesAndConnection) {
  struct Case {
    const char* code;
    int32_t before;
    int32_t after;
  };
  const Case cases[] = {
      {"0", 1, 2400},  {"1", 1, 300},   {"2", 1, 1200}, {"3", 1, 9600},
      {"4", 1, 19200}, {"5", 9600, 0},  // local
      {"7", 0, 0},     {"7", 1200, 1200},                // unknown code: unchanged
      {"FAST", 1, 2400},                                 // no number counts as 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CallerInfo = CallerInfoRecord{};
    CallerInfo.BaudRate = c.before;
    Lines lines = CallinfoBbs();
    lines[2] = c.code;
    lines[33] = "Normal Connection";
    Write("CALLINFO.BBS", TextFile(40, lines));
    ReadCallinfoBbs();
    EXPECT_EQ(CallerInfo.BaudRate, c.after);
    EXPECT_FALSE(CallerInfo.ErrorCorrecting);
  }
}

// Seconds become whole minutes; counts beyond 16 bits are held to the
// 16-bit range instead of wrapping.
TEST_F(DropFiles, ChainTxtSecondsToMinutes) {
  struct Case {
    const char* seconds;
    int16_t minutes;
  };
  const Case cases[] = {
      {"3600", 60},        {"119", 1},          {"59", 0},
      {"-119", -1},        {"32767", 546},      {"40000", 666},
      {"2147483647", 32767}, {"-2147483648", -32768},
      // WWIV writes the seconds as "%8ld.00".
      {"    3540.00", 59},   {"119.99", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    Lines lines = ChainTxt();
    lines[16] = c.seconds;
    Write("CHAIN.TXT", TextFile(30, lines));
    ReadChainTxt();
    EXPECT_EQ(CallerInfo.TimeLeft, c.minutes);
  }
}

// WWIV's own CHAIN.TXT: the seconds with a fraction, and "KB" for the speed
// of a local logon; a fraction that is no number, or a speed that is neither
// a number nor a word, is still a read failure.
TEST_F(DropFiles, ChainTxtAsWwivWritesIt) {
  Lines lines = ChainTxt();
  lines[16] = "    3540.00";
  lines[20] = "KB";
  Write("CHAIN.TXT", TextFile(30, lines));
  ReadChainTxt();
  EXPECT_EQ(CallerInfo.TimeLeft, 59);
  EXPECT_EQ(CallerInfo.BaudRate, 0);
  EXPECT_EQ(CallerInfo.ComPort, 1);
  EXPECT_EQ(CallerInfo.UserName, "John Smith");
}

TEST_F(DropFilesDeathTest, ChainTxtNumbersThatAreNoNumbers) {
  for (const auto& [line, text] : std::vector<std::pair<int, std::string>>{
           {16, "3540.0x"}, {16, ".00"}, {20, "57600bps"}}) {
    SCOPED_TRACE(text);
    Lines lines = ChainTxt();
    lines[line] = text;
    Write("CHAIN.TXT", TextFile(30, lines));
    EXPECT_EXIT(ReadChainTxt(), ::testing::ExitedWithCode(0),
                ErrorLine("ERROR reading from file: " + Path() + "CHAIN.TXT!"));
  }
}

// An empty number line takes its number from the next line, and every
// later line is then taken one line further down, as the original did.
TEST_F(DropFiles, EmptyNumberLineShiftsTheCount) {
  Lines lines = TribbsSys();
  lines[11] = "";
  lines[12] = "7";
  lines[13] = "2";
  lines[14] = "38400";
  Write("TRIBBS.SYS", TextFile(20, lines));
  ReadTribbsSys();
  EXPECT_EQ(CallerInfo.NodeNumber, 7);
  EXPECT_EQ(CallerInfo.ComPort, 2);
  EXPECT_EQ(CallerInfo.BaudRate, 38400);
  EXPECT_EQ(CallerInfo.Alias, "line 20");
}

TEST_F(DropFiles, PcboardSysSpeedAndFlags) {
  struct Case {
    const char* speed;
    int32_t baudRate;
  };
  const Case cases[] = {
      {"Local", 0}, {" 2400", 2400}, {"38400", 38400}, {"", 0}, {"96 00", 0}, {"+-1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    CallerInfo = CallerInfoRecord{};
    std::string record = PcboardSys(1, c.speed);
    record[10] = '0';
    record[11] = 'N';
    CallerInfo.ErrorCorrecting = true;
    Write("PCBOARD.SYS", record + "more bytes after the record");
    Write("USERS", UsersRecord("Springfield", 10));
    ReadPcboardSys();
    EXPECT_EQ(CallerInfo.BaudRate, c.baudRate);
    EXPECT_FALSE(CallerInfo.ErrorCorrecting);  // set either way
    EXPECT_FALSE(CallerInfo.AnsiEnabled);
    EXPECT_EQ(CallerInfo.City, "Springfield");
  }
}

// Missing lines read as empty texts and as 0, without an error.
TEST_F(DropFiles, ShortFileGivesEmptyTextsAndZeros) {
  Write("DOOR.SYS", TextFile(10, DoorSys()));
  ReadDoorSys();
  EXPECT_EQ(CallerInfo.ComPort, 2);
  EXPECT_EQ(CallerInfo.UserName, "John Smith");
  EXPECT_EQ(CallerInfo.City, "");
  EXPECT_EQ(CallerInfo.SecurityLevel, 0);
  EXPECT_EQ(CallerInfo.TimeLeft, 0);
  EXPECT_FALSE(CallerInfo.AnsiEnabled);
  EXPECT_FALSE(CallerInfo.ErrorCorrecting);

  // Ctrl-Z ends a text file: what follows it is never read.
  CallerInfo = CallerInfoRecord{};
  Write("TRIBBS.SYS", TextFile(4, TribbsSys()) + "\x1A" + TextFile(20, TribbsSys()));
  ReadTribbsSys();
  EXPECT_EQ(CallerInfo.SecurityLevel, 90);
  EXPECT_EQ(CallerInfo.TimeLeft, 0);
  EXPECT_EQ(CallerInfo.Alias, "");
}

TEST_F(DropFiles, EveryLineEndReadsAlike) {
  Write("DOOR.SYS", TextFile(52, DoorSys()));
  ReadDoorSys();
  const CallerInfoRecord expected = CallerInfo;
  struct Case {
    const char* name;
    const char* end;
    bool finalEnd;
  };
  const Case cases[] = {
      {"LF", "\n", true}, {"CR", "\r", true}, {"CR LF, none at the end", "\r\n", false},
      {"LF, none at the end", "\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallerInfo = CallerInfoRecord{};
    // Ending on a listed line shows that the last line is not lost.
    Write("DOOR.SYS", TextFile(38, DoorSys(), c.end, c.finalEnd));
    ReadDoorSys();
    EXPECT_EQ(CallerInfo.UserName, expected.UserName);
    EXPECT_EQ(CallerInfo.TimeLeft, expected.TimeLeft);
    EXPECT_EQ(CallerInfo.AnsiEnabled, expected.AnsiEnabled);
    EXPECT_EQ(CallerInfo.Alias, expected.Alias);
    EXPECT_TRUE(CallerInfo.ErrorCorrecting);
  }
  CallerInfo = CallerInfoRecord{};
  Write("TRIBBS.SYS", TextFile(13, TribbsSys(), "\n", false));
  ReadTribbsSys();
  EXPECT_EQ(CallerInfo.BaudRate, 38400);  // a number on the unended last line
}

TEST_F(DropFiles, LongLinesAndBinaryBytes) {
  Lines lines = DoorSys();
  lines[10] = std::string(100000, 'A');
  lines[12] = std::string("\x00\x01\xFF\x80\x1B[0m\xFE", 9);
  Write("DOOR.SYS", TextFile(52, lines));
  ReadDoorSys();
  EXPECT_EQ(CallerInfo.UserName, std::string(255, 'A'));
  EXPECT_EQ(CallerInfo.City, "Springfield");  // the rest of the long line skipped
  EXPECT_EQ(CallerInfo.PhoneNumber, lines[12]);
  EXPECT_EQ(CallerInfo.SecurityLevel, 100);
}

// Numbers are read as 32 bits and kept in the field's width.
TEST_F(DropFiles, NumbersAreThirtyTwoBitsStoredInTheFieldsWidth) {
  struct Case {
    const char* number;
    int32_t baudRate;
    int16_t timeLeft;
  };
  const Case cases[] = {
      {"2147483647", 2147483647, -1},
      {"-2147483648", -2147483647 - 1, 0},
      {"65537", 65537, 1},
      {"100000", 100000, -31072},
      {"-5", -5, -5},  // negative times as read
      {"+7", 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    Lines lines = TribbsSys();
    lines[7] = c.number;
    lines[13] = c.number;
    Write("TRIBBS.SYS", TextFile(20, lines));
    ReadTribbsSys();
    EXPECT_EQ(CallerInfo.BaudRate, c.baudRate);
    EXPECT_EQ(CallerInfo.TimeLeft, c.timeLeft);
  }
}

TEST_F(DropFiles, NamesAreFoundWhateverTheirCase) {
  Write("door.sys", TextFile(52, DoorSys()));
  Write("Chain.Txt", TextFile(30, ChainTxt()));
  Write("pcboard.SYS", PcboardSys(1));
  Write("users", UsersRecord("Springfield", 10));
  ReadDoorSys();
  EXPECT_EQ(CallerInfo.Alias, "Johnny");
  ReadChainTxt();
  EXPECT_EQ(CallerInfo.TimeLeft, 60);
  ReadPcboardSys();
  EXPECT_EQ(CallerInfo.City, "Springfield");
  EXPECT_TRUE(DropFileExists(dir_ + "DOOR.SYS"));
}

TEST_F(DropFiles, DropFileExists) {
  Write("DOOR.SYS", "");
  fs::create_directory(dir_ + "CHAIN.TXT");
  EXPECT_TRUE(DropFileExists(dir_ + "DOOR.SYS"));  // empty but there
  EXPECT_FALSE(DropFileExists(dir_ + "CHAIN.TXT"));
  EXPECT_FALSE(DropFileExists(dir_ + "TRIBBS.SYS"));
  EXPECT_FALSE(DropFileExists(dir_));
  EXPECT_FALSE(DropFileExists(""));
}

// A directory typed with a DOS-style "\" at the end (with or without the
// "/" start-up adds): the "\" is the separator, unless a file of the
// literal name is there.
TEST_F(DropFiles, DirectoryEndingInBackslash) {
  fs::create_directory(dir_ + "node1");
  Write("node1/CHAIN.TXT", TextFile(30, ChainTxt()));
  for (const char* end : {"\\", "\\/"}) {
    SCOPED_TRACE(end);
    CallerInfo = CallerInfoRecord{};
    DoorConfig.DropFilePath = dir_ + "node1" + end;
    ReadChainTxt();
    EXPECT_EQ(CallerInfo.UserName, "John Smith");
  }
  EXPECT_EXIT(
      {
        platform::SetExitSteps({});
        ReadDoorSys();
      },
      ::testing::ExitedWithCode(0), ErrorLine("ERROR: " + Path() + "node1\\/DOOR.SYS not found!"));

  DoorConfig.DropFilePath = dir_ + "node1\\";
  Lines lines = ChainTxt();
  lines[3] = "Literal Name";
  Write("node1\\CHAIN.TXT", TextFile(30, lines));
  ReadChainTxt();
  EXPECT_EQ(CallerInfo.UserName, "Literal Name");
}

// The messages. Each ends the program with code 0.

struct Reader {
  const char* fileName;
  void (*read)();
  Lines (*lines)();
  int count;
  int numberLine;
  const char* readMessageStart;
  const char* readMessageEnd;
};

const Reader kTextReaders[] = {
    {"DOOR.SYS", ReadDoorSys, DoorSys, 52, 4, "ERROR: Could not read from file: ", ""},
    {"DORINFO1.DEF", ReadDorinfoDef, DorinfoDef, 13, 5, "ERROR reading from file: ", ""},
    {"CALLINFO.BBS", ReadCallinfoBbs, CallinfoBbs, 40, 4, "ERROR reading from file: ", "!"},
    {"SFDOORS.DAT", ReadSfdoorsDat, SfdoorsDat, 30, 5, "ERROR reading from file: ", "!"},
    {"CHAIN.TXT", ReadChainTxt, ChainTxt, 30, 11, "ERROR reading from file: ", "!"},
    {"TRIBBS.SYS", ReadTribbsSys, TribbsSys, 20, 4, "ERROR reading from file: ", "!"},
};

TEST_F(DropFilesDeathTest, MissingFileOrDirectoryInItsPlace) {
  for (const Reader& r : kTextReaders) {
    SCOPED_TRACE(r.fileName);
    EXPECT_EXIT(r.read(), ::testing::ExitedWithCode(0),
                ErrorLine("ERROR: " + Path() + r.fileName + " not found!"));
    fs::create_directory(dir_ + r.fileName);
    EXPECT_EXIT(r.read(), ::testing::ExitedWithCode(0),
                ErrorLine("ERROR: " + Path() + r.fileName + " not found!"));
  }
}

TEST_F(DropFilesDeathTest, NumberLineWithLettersOrBeyond32Bits) {
  for (const Reader& r : kTextReaders) {
    for (const char* bad : {"abc", "12abc", "4294967296", "-2147483649", "99999999999999999999"}) {
      SCOPED_TRACE(std::string(r.fileName) + " " + bad);
      Lines lines = r.lines();
      lines[r.numberLine] = bad;
      Write(r.fileName, TextFile(r.count, lines));
      EXPECT_EXIT(r.read(), ::testing::ExitedWithCode(0),
                  ErrorLine(r.readMessageStart + Path() + r.fileName + r.readMessageEnd));
    }
  }
}

// What a text reader took before the failing line stays taken.
TEST_F(DropFilesDeathTest, FieldsBeforeAFailureStay) {
  Lines lines = DoorSys();
  lines[15] = "high";
  Write("DOOR.SYS", TextFile(52, lines));
  EXPECT_EXIT(
      {
        platform::SetExitSteps({ShowCallerAtExit});
        ReadDoorSys();
      },
      ::testing::ExitedWithCode(0), "UserName=\\[John Smith\\] TimeLeft=60\n");
}

// While it lives, no file can be opened: the process may hold no more
// descriptors than it has (EMFILE), which stops root as well.
class NoNewFileDescriptors {
 public:
  NoNewFileDescriptors() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit none = saved_;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_NOFILE, &none);
  }
  ~NoNewFileDescriptors() { setrlimit(RLIMIT_NOFILE, &saved_); }
  NoNewFileDescriptors(const NoNewFileDescriptors&) = delete;
  NoNewFileDescriptors& operator=(const NoNewFileDescriptors&) = delete;

 private:
  rlimit saved_{};
};

// A drop file that is there but cannot be opened gives the open message,
// whatever stops the open: here too many open files (DOS code 4), said on
// the next line.
TEST_F(DropFilesDeathTest, FileThatCannotBeOpenedGivesTheOpenMessage) {
  Write("DOOR.SYS", TextFile(52, DoorSys()));
  std::string contents;
  int code = platform::kDosOk;
  {
    NoNewFileDescriptors limit;
    code = platform::ReadWholeFile(dir_ + "DOOR.SYS", contents);
  }
  EXPECT_EQ(code, platform::kDosTooManyOpenFiles);
  EXPECT_EXIT(
      {
        NoNewFileDescriptors limit;
        ReadDoorSys();
      },
      ::testing::ExitedWithCode(0),
      ErrorLine("ERROR opening file:  " + Path() + "DOOR.SYS!") +
          ErrorLine("read " + dir_ + "DOOR.SYS: Too many open files"));
}

// A drop file without read permission (access denied, DOS code 5), also as
// the second file of PCBoard's pair. Root, too, without its privilege to
// read any file.
TEST_F(DropFilesDeathTest, FileWithoutReadPermissionGivesTheOpenMessage) {
  Write("DOOR.SYS", TextFile(52, DoorSys()));
  Write("PCBOARD.SYS", PcboardSys(1));
  Write("USERS", UsersRecord("Springfield", 10));
  test_support::WithoutFilePrivileges asAnyUser;
  for (const char* name : {"DOOR.SYS", "USERS"}) {
    fs::permissions(dir_ + name, fs::perms::none);
    if (std::ifstream(dir_ + name).is_open()) {
      GTEST_SKIP() << "permissions do not stop this user from reading";
    }
  }
  std::string contents;
  EXPECT_EQ(platform::ReadWholeFile(dir_ + "DOOR.SYS", contents), platform::kDosAccessDenied);
  EXPECT_EXIT(ReadDoorSys(), ::testing::ExitedWithCode(0),
              ErrorLine("ERROR opening file:  " + Path() + "DOOR.SYS!"));
  EXPECT_EXIT(ReadPcboardSys(), ::testing::ExitedWithCode(0),
              ErrorLine("ERROR opening file:  " + Path() + "USERS!"));
}

TEST_F(DropFilesDeathTest, PcboardMessages) {
  const std::string pcboard = "ERROR: " + Path() + "PCBOARD.SYS not found!";
  const std::string users = "ERROR: " + Path() + "USERS not found!";
  const std::string pcboardRead = "ERROR reading from file: " + Path() + "PCBOARD.SYS!";
  const std::string usersRead = "ERROR reading from file: " + Path() + "USERS!";
  // PCBOARD.SYS is looked for first.
  EXPECT_EXIT(ReadPcboardSys(), ::testing::ExitedWithCode(0), ErrorLine(pcboard));
  // Both must exist before either is read: a short PCBOARD.SYS alone is
  // reported as the missing USERS.
  Write("PCBOARD.SYS", PcboardSys(1).substr(0, 127));
  EXPECT_EXIT(ReadPcboardSys(), ::testing::ExitedWithCode(0), ErrorLine(users));

  struct Case {
    const char* name;
    std::string pcboardSys;
    std::string usersFile;
    std::string message;
  };
  const std::string two = UsersRecord("Nowhere", 1) + UsersRecord("Springfield", 2);
  const Case cases[] = {
      {"PCBOARD.SYS shorter than its record", PcboardSys(1).substr(0, 127), two, pcboardRead},
      {"record 0", PcboardSys(0), two, usersRead},
      {"record beyond USERS", PcboardSys(3), two, usersRead},
      {"last record cut short", PcboardSys(2), two.substr(0, 799), usersRead},
      {"record 65535", PcboardSys(65535), two, usersRead},
      {"empty USERS", PcboardSys(1), "", usersRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("PCBOARD.SYS", c.pcboardSys);
    Write("USERS", c.usersFile);
    // Nothing is taken unless both records were read.
    EXPECT_EXIT(
        {
          platform::SetExitSteps({ShowCallerAtExit});
          ReadPcboardSys();
        },
        ::testing::ExitedWithCode(0), ErrorLine(c.message) + "UserName=\\[\\] TimeLeft=60\n");
  }
}

// DOOR32.SYS of a local call: the BBS software, the names and the time
// left as given.
std::string Door32Sys(const std::string& bbs, const std::string& realName,
                      const std::string& alias, const std::string& timeLeft) {
  return TextFile(11, {{1, "0"}, {2, "-1"}, {3, "38400"}, {4, bbs}, {5, "7"}, {6, realName},
                       {7, alias}, {8, "30"}, {9, timeLeft}, {10, "1"}, {11, "2"}});
}

// Line 9 is minutes, unless WWIV wrote the file (it writes 60 x the minutes
// left) or the number is above the 1440 minutes of a day.
TEST_F(DropFiles, Door32TimeLeftIsSecondsFromWwivOrAboveADay) {
  struct Case {
    const char* bbs;
    const char* timeLeft;
    int16_t minutes;
  };
  const Case cases[] = {
      {"Mystic 1.12 A48", "58", 58},       {"Mystic 1.12 A48", "1440", 1440},
      {"Mystic 1.12 A48", "1441", 24},     {"Mystic 1.12 A48", "5400", 90},
      {"WWIV 5.8.0.3500", "3540", 59},     {"wwiv", "60", 1},
      {"WWIV 5.8.0.3500", "59", 0},        {"WWIV", "0", 0},
      {"WWIVnet BBS", "58", 58},           {"Synchronet 3.20", "-5", -5},
      {"", "99999999", 32767},             {"WWIV 5.8", "-120", -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bbs) + " " + c.timeLeft);
    CallerInfo = CallerInfoRecord{};
    Write("DOOR32.SYS", Door32Sys(c.bbs, "Ann Lee", "annie", c.timeLeft));
    ReadDoor32Sys();
    EXPECT_EQ(CallerInfo.TimeLeft, c.minutes);
    CallerInfoRecord peeked;
    ASSERT_TRUE(PeekDoor32Sys(dir_, peeked));
    EXPECT_EQ(peeked.TimeLeft, c.minutes);
  }
}

// A name is text: the control characters of a drop file's name line are
// taken out before the name is used; code page 437 letters stay.
TEST_F(DropFiles, NamesLoseTheirControlCharacters) {
  const std::string evil = "\x1b[2J \x1b[5m \x07\"Evil\"";
  const std::string shown = "[2J [5m \"Evil\"";
  struct Case {
    const char* name;
    void (*read)();
    std::string file;
    std::string contents;
    std::string userName;
    std::string alias;
  };
  const Case cases[] = {
      {"DOOR.SYS", ReadDoorSys, "DOOR.SYS",
       TextFile(52, With(DoorSys(), {{10, evil}, {36, "Jo\x7Fhnny\x01"}})), shown, "Johnny"},
      {"DORINFO1.DEF", ReadDorinfoDef, "DORINFO1.DEF",
       TextFile(13, With(DorinfoDef(), {{7, "REN\x82"}, {8, std::string("SM\0ITH\x1b", 7)}})),
       "REN\x82 SMITH", "REN\x82 SMITH"},
      {"CHAIN.TXT", ReadChainTxt, "CHAIN.TXT",
       TextFile(30, With(ChainTxt(), {{2, "\x1b[1mDee"}, {3, evil}})), shown, "[1mDee"},
      {"DOOR32.SYS", ReadDoor32Sys, "DOOR32.SYS", Door32Sys("Mystic", evil, "\x1b\x07", "30"),
       shown, shown},
      {"DOOR32.SYS, a real name of controls alone", ReadDoor32Sys, "DOOR32.SYS",
       Door32Sys("Mystic", "\x1b\x08\x7F", "an\tnie", "30"), "annie", "annie"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallerInfo = CallerInfoRecord{};
    Write(c.file, c.contents);
    c.read();
    EXPECT_EQ(CallerInfo.UserName, c.userName);
    EXPECT_EQ(CallerInfo.Alias, c.alias);
  }
  Write("PCBOARD.SYS", [] {
    std::string record = PcboardSys(1);
    Put(record, 84, 25, "\x1b[2JJOHN\x07 SMITH");
    return record;
  }());
  Write("USERS", UsersRecord("Springfield", 10));
  ReadPcboardSys();
  EXPECT_EQ(CallerInfo.UserName, "[2JJOHN SMITH");
  EXPECT_EQ(CallerInfo.Alias, "[2JJOHN SMITH");
}

// No name left (none given, nothing but control characters, nothing but
// spaces): the drop file is refused with its read message, and PCBoard's
// takes nothing.
TEST_F(DropFilesDeathTest, ANameLeftEmptyIsRefused) {
  struct Case {
    const char* name;
    void (*read)();
    std::string file;
    std::string contents;
    std::string message;
  };
  const std::string read = "ERROR reading from file: " + Path();
  const Case cases[] = {
      {"DOOR.SYS of controls", ReadDoorSys, "DOOR.SYS",
       TextFile(52, With(DoorSys(), {{10, "\x1b\x07"}})),
       "ERROR: Could not read from file: " + Path() + "DOOR.SYS"},
      {"DORINFO1.DEF without first or last name", ReadDorinfoDef, "DORINFO1.DEF",
       TextFile(13, With(DorinfoDef(), {{7, ""}, {8, "\x1b"}})), read + "DORINFO1.DEF"},
      {"CALLINFO.BBS of spaces", ReadCallinfoBbs, "CALLINFO.BBS",
       TextFile(40, With(CallinfoBbs(), {{1, "   "}})), read + "CALLINFO.BBS!"},
      {"SFDOORS.DAT", ReadSfdoorsDat, "SFDOORS.DAT", TextFile(30, With(SfdoorsDat(), {{2, ""}})),
       read + "SFDOORS.DAT!"},
      {"an empty CHAIN.TXT", ReadChainTxt, "CHAIN.TXT", "", read + "CHAIN.TXT!"},
      {"TRIBBS.SYS", ReadTribbsSys, "TRIBBS.SYS", TextFile(20, With(TribbsSys(), {{2, "\x7F"}})),
       read + "TRIBBS.SYS!"},
      {"DOOR32.SYS with neither name", ReadDoor32Sys, "DOOR32.SYS",
       Door32Sys("Mystic", "\x1b\x07", "", "30"), read + "DOOR32.SYS!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.file, c.contents);
    EXPECT_EXIT(c.read(), ::testing::ExitedWithCode(0), ErrorLine(c.message));
  }
  std::string record = PcboardSys(1);
  Put(record, 84, 25, " \x1b\x07 ");
  Write("PCBOARD.SYS", record);
  Write("USERS", UsersRecord("Springfield", 10));
  EXPECT_EXIT(
      {
        platform::SetExitSteps({ShowCallerAtExit});
        ReadPcboardSys();
      },
      ::testing::ExitedWithCode(0),
      ErrorLine(read + "PCBOARD.SYS!") + "UserName=\\[\\] TimeLeft=60\n");
}

// The names a node's DORINFO file is looked for under, in order.
TEST(DorinfoFileNames, EachBbsSpellingOfTheNodeThenDorinfo1) {
  struct Case {
    int node;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {0, {"DORINFO1.DEF"}},
      {1, {"DORINFO1.DEF"}},
      {9, {"DORINFO9.DEF", "DORINFO1.DEF"}},
      {10, {"DORINFOA.DEF", "DORINFO0.DEF", "DORINFO1.DEF"}},
      {11, {"DORINFOB.DEF", "DORINFOa.DEF", "DORINFO1.DEF"}},
      {16, {"DORINFO10.DEF", "DORINFOf.DEF", "DORINFO1.DEF"}},
      {36, {"DORINFO24.DEF", "DORINFOz.DEF", "DORINFO1.DEF"}},
      {255, {"DORINFOFF.DEF", "DORINFO\xC5\x95.DEF", "DORINFO1.DEF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    EXPECT_EQ(DorinfoFileNames(c.node), c.names);
  }
}

}  // namespace
