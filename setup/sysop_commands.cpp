#include "setup/sysop_commands.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/data_dir.h"
#include "platform/diagnostics.h"
#include "platform/file_error.h"
#include "platform/files.h"
#include "platform/process.h"
#include "records/data_files.h"
#include "records/money.h"
#include "records/player.h"
#include "records/settings.h"
#include "setup/check.h"
#include "setup/league_commands.h"
#include "setup/who.h"
#include "utility/strings.h"

namespace {

const char* const kUsage =
    "Usage: pokerutil [OPTION]\n"
    "\n"
    "Without an option, the set-up menu for the door directory it runs in:\n"
    "a new start, Sysop.cfg, Poker.cfg, the players. Without a terminal the\n"
    "menu's answers are read from standard input, one a line.\n"
    "\n"
    "Options:\n"
    "  --new-door DIR        make DIR a ready door directory from the installed\n"
    "                        files (nothing that is there is overwritten), then\n"
    "                        check it as --check does\n"
    "  --check               check the door directory here as the door reads it:\n"
    "                        a line for each fault and how to mend it; exit 1\n"
    "                        when there is one\n"
    "  --players             the players of poker.dat here as a table, richest first\n"
    "  --players=csv         the same as CSV, for scripts\n"
    "  --remove-player NAME  remove a player's record and top-ten entry\n"
    "  --who                 the nodes in play here: caller, since when, cash now\n"
    "  --watch N             show node N's screen live, until a key is pressed\n"
    "  --league-key          make this board's league key pair; prints the public key\n"
    "  --league-export       send this board's week to the league's boards (league.cfg)\n"
    "  --league-import       take the league's packets from the inbound; standings\n"
    "  --help                show this text\n"
    "  --version             show the program's version\n";

const char kVersion[] = "pokerutil (Talvo Poker) 1.0.0\n";

// The files a new door directory gets: the two screens, copied.
const char* const kScreenFiles[] = {kGameScreenFileName, kWelcomeScreenFileName};
constexpr char kDoorConfigFileName[] = "Poker.cfg";

// The settings a new door starts with: 3 plays a day of 10 hands, tens or
// better pay, two makeup days, the bulletins written into the door's own
// directory (a path into a directory that is not there would end every
// call with an error).
GameSettingsRecord NewDoorSettings() {
  return GameSettingsOf(3, 10, "pokerbul.ans", "pokerbul.asc", 9, 2);
}

struct CommandState {
  // A failure the command has already explained: the exit procedure adds
  // nothing.
  bool explained = false;
};

CommandState& Command() {
  static CommandState state;
  return state;
}

void Say(const std::string& text) { platform::WriteStandardOutput(text); }

// A line on standard error; the program goes on.
void Complain(const std::string& text) { platform::WarnLine("pokerutil: " + text); }

[[noreturn]] void Fail(const std::string& text, int code = kCommandFailed) {
  Complain(text);
  Command().explained = true;
  platform::Halt(code);
}

// Writes a file of the new door unless one of that name (in any case) is
// there; says which.
void PlaceFile(const std::string& directory, const std::string& name, const std::string& contents,
               const std::string& how) {
  const std::string path = WithTrailingSlash(directory) + name;
  char line[160];
  if (platform::FileExists(path)) {
    std::snprintf(line, sizeof line, "  %-11s kept: it is there already\n", name.c_str());
  } else {
    if (const int error = platform::ReplaceFile(path, contents); error != platform::kDosOk)
      Fail("cannot write " + path + ": " + platform::DosErrorDescription(error) + ".", error);
    std::snprintf(line, sizeof line, "  %-11s %s\n", name.c_str(), how.c_str());
  }
  Say(line);
}

std::string ReadInstalled(const std::string& dataDirectory, const std::string& name) {
  const std::string path = WithTrailingSlash(dataDirectory) + name;
  std::string contents;
  if (const int error = platform::ReadWholeFile(path, contents); error != platform::kDosOk)
    Fail("cannot read the installed " + path + ": " + platform::DosErrorDescription(error) + ".",
         error);
  return contents;
}

[[noreturn]] void NewDoor(const std::string& directory) {
  if (directory.empty()) Fail("--new-door needs the directory to make.", kUsageError);
  const std::string data = platform::DataDirectory();
  if (data.empty())
    Fail("the installed screens (ptable.dat, wpoker.dat) are not in " +
         platform::ProgramPath().substr(0, platform::ProgramPath().rfind('/') + 1) +
         "../share/talvo-poker; is Talvo Poker installed?");
  if (const int error = platform::MakeDirectories(directory); error != platform::kDosOk)
    Fail("cannot make the directory " + directory + ": " + platform::DosErrorDescription(error) +
         ".", error);
  // Everything is read before anything is written.
  std::vector<std::string> screens;
  for (const char* name : kScreenFiles) screens.push_back(ReadInstalled(data, name));
  const std::string doorConfig = ReadInstalled(data, kDoorConfigFileName);

  Say("The door directory " + directory + ":\n");
  for (size_t i = 0; i < std::size(kScreenFiles); ++i)
    PlaceFile(directory, kScreenFiles[i], screens[i], "copied");
  PlaceFile(directory, kSettingsFileName, GameSettingsText(NewDoorSettings()),
            "written with the default settings");
  PlaceFile(directory, kDoorConfigFileName, doorConfig, "written from the sample");
  Say("\n"
      "Next:\n"
      "  1. cd " + directory + " && pokerutil\n"
      "     2 sets the plays, the hands, the bulletins' paths and the makeup days;\n"
      "     3 sets the drop-file type and directory, the BBS's and the sysop's name.\n"
      "  2. Try a game at the console:  pokerdoor Poker.cfg /L\n"
      "  3. Have the BBS run, in that directory, for each caller:\n"
      "       pokerdoor Poker.cfg --stdio   (Linux BBS software: the caller on\n"
      "                                      standard input and output)\n"
      "       pokerdoor Poker.cfg           (the serial port the drop file names)\n"
      "See pokerdoor(6) and pokerutil(6).\n"
      "\n"
      "The check of " + directory + " as the door reads it (pokerutil --check there):\n");
  // What is still to do, most often the drop-file directory and type; the
  // new directory is made either way.
  if (platform::ChangeDirectory(directory) == platform::kDosOk) CheckDoorDirectory();
  platform::Halt(0);
}

[[noreturn]] void ListPlayers(bool csv) {
  const store::PlayerList list = store::ReadAllPlayers();
  if (list.tornTailBytes > 0)
    Complain(std::string(kPlayerFileName) + " ends in a partial record of " +
             std::to_string(list.tornTailBytes) + " bytes; it is not listed.");
  const std::vector<PlayerRecord> players = PlayersByCash(list);
  if (csv) {
    Say(PlayerCsv(players));
  } else if (!list.fileExists) {
    Say("No players yet: there is no " + std::string(kPlayerFileName) + " in this directory.\n");
  } else {
    std::string text;
    for (const std::string& line : PlayerTableLines(players))
      text += platform::Utf8FromCp437(line) + "\n";
    Say(text);
  }
  platform::Halt(0);
}

[[noreturn]] void RemoveNamedPlayer(const std::string& typed) {
  // A name typed in code page 437 rather than UTF-8 is taken as it is.
  const std::string name = platform::Cp437FromUtf8(typed, platform::Undecoded::kKeptAsBytes);
  if (name.empty()) Fail("--remove-player needs the player's name.", kUsageError);
  if (!platform::FileExists(kPlayerFileName))
    Fail("there is no " + std::string(kPlayerFileName) + " in this directory; nobody to remove.");
  const store::PlayerRemoval removal = store::RemovePlayer(PlayerKey(name));
  const std::string report = RemovalReport(name, removal);
  if (removal.removedNames.empty()) Fail(platform::Utf8FromCp437(report));
  Say(platform::Utf8FromCp437(report) + "\n");
  platform::Halt(0);
}

// The value of an option given as --option=VALUE or --option VALUE; the
// command line must end there.
std::string OptionValue(const std::string& argument, const std::string& option) {
  if (argument.size() > option.size()) {
    if (platform::ArgumentCount() > 1) Fail("too many arguments; --help lists them.", kUsageError);
    return argument.substr(option.size() + 1);
  }
  if (platform::ArgumentCount() > 2) Fail("too many arguments; --help lists them.", kUsageError);
  return platform::Argument(2);
}

bool IsOption(const std::string& argument, const std::string& option) {
  return argument == option || argument.rfind(option + "=", 0) == 0;
}

}  // namespace

void MarkCommandExplained() { Command().explained = true; }

// A file operation that failed ends a command with its DOS-style code, as
// it ends the menu; the code is named since there is no error screen here.
void CommandExitProcedure(int exitCode) {
  // A run-time error says itself, with the file, when the program ends.
  if (exitCode != 0 && !Command().explained && platform::RunErrorText().empty())
    Complain("a file operation failed (DOS error code " + std::to_string(exitCode) + ").");
}

void RunSysopCommand() {
  const std::string argument = platform::Argument(1);
  if (argument == "--help") {
    Say(kUsage);
    platform::Halt(0);
  }
  if (argument == "--version") {
    Say(kVersion);
    platform::Halt(0);
  }
  if (argument == "--check") {
    if (platform::ArgumentCount() > 1) Fail("too many arguments; --help lists them.", kUsageError);
    const bool ready = CheckDoorDirectory();
    Command().explained = true;
    platform::Halt(ready ? 0 : kCommandFailed);
  }
  if (IsLeagueOption(argument)) RunLeagueCommand(argument);
  if (IsOption(argument, "--new-door")) NewDoor(OptionValue(argument, "--new-door"));
  if (IsOption(argument, "--watch")) WatchNode(OptionValue(argument, "--watch"));
  if (IsOption(argument, "--remove-player"))
    RemoveNamedPlayer(OptionValue(argument, "--remove-player"));
  if (platform::ArgumentCount() == 1) {
    if (argument == "--players" || argument == "--players=table") ListPlayers(false);
    if (argument == "--players=csv") ListPlayers(true);
    if (argument == "--who") ShowWhoIsPlaying();
  }
  Fail("unknown option '" + argument + "'; --help lists them.", kUsageError);
}

std::vector<PlayerRecord> PlayersByCash(const store::PlayerList& list) {
  std::vector<PlayerRecord> players = list.players;
  std::stable_sort(players.begin(), players.end(),
                   [](const PlayerRecord& a, const PlayerRecord& b) { return a.Cash > b.Cash; });
  return players;
}

std::vector<std::string> PlayerTableLines(const std::vector<PlayerRecord>& players) {
  auto row = [](const std::string& name, const std::string& cash, const std::string& last,
                const std::string& plays, const std::string& makeup) {
    auto right = [](const std::string& text, size_t width) {
      return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
    };
    // NUL bytes and the other control codes are glyphs here, never
    // controls: FitText keeps them, and the console and UTF-8 show them.
    return FitText(name, static_cast<int>(kPlayerNameSize)) + "  " + right(cash, 18) + "  " +
           FitText(last, 11) + "  " + right(plays, 10) + "  " + right(makeup, 11);
  };
  std::vector<std::string> lines = {
      row("Name", "Cash", "Last played", "Plays left", "Makeup days")};
  for (const PlayerRecord& p : players)
    lines.push_back(row(p.Name, ShownMoney(p.Cash), p.LastPlayed, std::to_string(p.PlaysLeft),
                        std::to_string(p.MakeupDays)));
  return lines;
}

std::string PlayerCsv(const std::vector<PlayerRecord>& players) {
  auto field = [](const std::string& cp437) {
    const std::string text = platform::Utf8FromCp437(cp437);
    if (text.find_first_of(",\"") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
  };
  std::string csv = "name,cash,last_played,plays_left,makeup_days\n";
  for (const PlayerRecord& p : players)
    csv += field(p.Name) + "," + std::to_string(p.Cash) + "," + field(p.LastPlayed) + "," +
           std::to_string(p.PlaysLeft) + "," + std::to_string(p.MakeupDays) + "\n";
  return csv;
}

std::string RemovalReport(const std::string& name, const store::PlayerRemoval& removal) {
  if (removal.filesBusy)
    return "Another node kept the game's files locked; nothing was removed. Try again.";
  if (removal.removedNames.empty())
    return "No player named \"" + name + "\" in " + kPlayerFileName + "; nothing was removed.";
  return "Removed \"" + removal.removedNames.front() + "\" from " + kPlayerFileName +
         (removal.removedFromTopTen ? " and from the top ten." : ".");
}
