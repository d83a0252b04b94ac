// Runs every drop-file reader (DOOR32.SYS among them) on the fuzzer's input. The input is written as
// each text drop file (through links to one file); for PCBoard its first 128
// bytes are PCBOARD.SYS and the rest USERS. A start-up error throws here
// instead of ending the process, so that one run tries all seven readers.

#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "door/caller_info.h"
#include "door/door_config.h"
#include "door/drop_files.h"
#include "door/startup.h"

namespace {

namespace fs = std::filesystem;

struct StartUpEnd {
  std::string message;
};

constexpr size_t kPcboardSysSize = 128;

std::string dropDirectory;

void RemoveDropDirectory() {
  std::error_code ignored;
  fs::remove_all(dropDirectory, ignored);
}

// A directory of its own, with every text drop file a link to "input". One
// name is in lower case, so that the case-blind lookup runs too (only once:
// it costs a directory scan per look).
void MakeDropDirectory() {
  std::string pattern = (fs::temp_directory_path() / "fuzz_drop_files.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  dropDirectory = pattern + "/";
  std::atexit(RemoveDropDirectory);
  for (const char* name :
       {"door.sys", "DORINFO1.DEF", "CALLINFO.BBS", "SFDOORS.DAT", "CHAIN.TXT", "TRIBBS.SYS",
        "DOOR32.SYS"})
    fs::create_symlink("input", dropDirectory + name);
}

void WriteFile(const std::string& name, const std::string& contents) {
  std::ofstream(dropDirectory + name, std::ios::binary | std::ios::trunc) << contents;
}

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "drop-file reader: %s\n", what);
    std::abort();
  }
}

void CheckTexts() {
  for (const std::string* text : {&CallerInfo.UserName, &CallerInfo.Alias, &CallerInfo.City,
                                  &CallerInfo.PhoneNumber, &CallerInfo.FirstName})
    Check(text->size() <= 255, "a text field longer than 255 characters");
}

bool SameCaller(const CallerInfoRecord& a, const CallerInfoRecord& b) {
  return a.UserName == b.UserName && a.FirstName == b.FirstName && a.Alias == b.Alias &&
         a.City == b.City && a.PhoneNumber == b.PhoneNumber &&
         a.SecurityLevel == b.SecurityLevel && a.TimeLeft == b.TimeLeft &&
         a.AnsiEnabled == b.AnsiEnabled && a.BaudRate == b.BaudRate &&
         a.ComPort == b.ComPort && a.NodeNumber == b.NodeNumber &&
         a.ErrorCorrecting == b.ErrorCorrecting && a.CommType == b.CommType &&
         a.CommHandle == b.CommHandle && a.BbsSoftware == b.BbsSoftware;
}

// Runs one reader; true when it ended with a start-up error.
bool Run(void (*reader)()) {
  CallerInfo = CallerInfoRecord{};
  try {
    reader();
  } catch (const StartUpEnd& end) {
    Check(end.message.starts_with("ERROR"), "a message that is no error message");
    CheckTexts();
    return true;
  }
  CheckTexts();
  return false;
}

}  // namespace

// The fuzz build's own start-up error: the message travels up to Run.
[[noreturn]] void StartUpError(const std::string& text) { throw StartUpEnd{text}; }
[[noreturn]] void StartUpFileError(const std::string& text) { throw StartUpEnd{text}; }

// The file layer's warnings (links it will not follow) have no screen here.
namespace platform {
void WarnLine(const std::string&) {}
}  // namespace platform

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (dropDirectory.empty()) MakeDropDirectory();
  const std::string input(reinterpret_cast<const char*>(data), size);
  WriteFile("input", input);
  WriteFile("PCBOARD.SYS", input.substr(0, kPcboardSysSize));
  WriteFile("USERS", input.substr(std::min(size, kPcboardSysSize)));

  // Odd sizes name the directory the DOS way, ending in "\" instead of "/".
  DoorConfig = DoorConfigRecord{};
  DoorConfig.DropFilePath = dropDirectory;
  if (size % 2 == 1) DoorConfig.DropFilePath.back() = '\\';

  for (void (*reader)() : {ReadDoorSys, ReadDorinfoDef, ReadCallinfoBbs, ReadSfdoorsDat,
                           ReadChainTxt, ReadTribbsSys})
    Run(reader);
  // The quiet read that chooses the line agrees with the reader.
  CallerInfoRecord peeked;
  const bool read = !Run(ReadDoor32Sys);
  Check(PeekDoor32Sys(dropDirectory, peeked) == read, "DOOR32.SYS peeked and read differently");
  if (read) Check(SameCaller(peeked, CallerInfo), "DOOR32.SYS peeked and read differently");
  // PCBoard takes nothing unless both records were read.
  if (Run(ReadPcboardSys))
    Check(SameCaller(CallerInfo, CallerInfoRecord{}), "PCBoard fields taken before an error");
  return 0;
}
