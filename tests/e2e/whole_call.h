// What the whole-program tests of the door share: a door installed in a
// directory of its own, the data files' bytes, the screens the door waits
// on as the caller sees them, and a call on the caller's line.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/caller_screen.h"
#include "tests/harness/harness.h"

namespace e2e {

using harness::Screen;
using harness::TempDir;

inline const std::string kPlayer = "Ann Caller";
inline const std::string kBbs = "Test BBS";


// A door installed in a directory of its own: the sysop's screen files from
// the source tree, Poker.cfg, the caller's DOOR.SYS, and Sysop.cfg with 2
// plays a day of 3 bets, the bulletins in the same directory, tens and
// better paying, and at most 2 makeup days.
class Install {
 public:
  Install() {
    for (const char* name : {"ptable.dat", "wpoker.dat"})
      std::filesystem::copy_file(std::filesystem::path(TALVO_SOURCE_DIR) / "install" / name,
                                 dir.File(name));
    dir.Write("Poker.cfg", "GAP\r\n" + dir.Path() + "\r\n" + kBbs + "\r\nSysop\r\n0\r\n");
    dir.Write("Sysop.cfg",
              "2\r\n3\r\n" + AnsiBulletin() + "\r\n" + MonoBulletin() + "\r\n9\r\n2\r\n");
    Caller(kPlayer);
  }

  // The BBS's drop file for the next caller: COM1 at 19200, an hour left,
  // ANSI graphics.
  void Caller(const std::string& name) const { dir.Write("DOOR.SYS", DoorSys(name)); }

  // A node of its own: the configuration file nodeN.cfg naming the
  // directory nodeN/ with that node's caller in its DOOR.SYS.
  std::string Node(int node, const std::string& name) const {
    const std::string where = "node" + std::to_string(node);
    std::filesystem::create_directories(dir.File(where));
    dir.Write(where + "/DOOR.SYS", DoorSys(name));
    dir.Write(where + ".cfg", "GAP\r\n" + dir.File(where) + "\r\n" + kBbs + "\r\nSysop\r\n0\r\n");
    return where + ".cfg";
  }

  static std::string DoorSys(const std::string& name) {
    return "COM1:\r\n19200\r\n8\r\n1\r\nY\r\nY\r\nY\r\nY\r\n" + name + "\r\n" + name +
           "\r\nSpringfield\r\n555-0100\r\n555-0101\r\nsecret\r\n30\r\n"
           "12\r\n01-01-26\r\n3600\r\n60\r\nGR\r\n";
  }

  std::string AnsiBulletin() const { return dir.File("poker.ans"); }
  std::string MonoBulletin() const { return dir.File("poker.asc"); }

  void Write(const std::string& name, std::string_view bytes) const { dir.Write(name, bytes); }
  bool Has(const std::string& name) const { return std::filesystem::exists(dir.File(name)); }
  std::string Read(const std::string& name) const {
    std::ifstream file(dir.File(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }
  // The names of the files in the directory.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir;
};

// The data files' contents.

struct Record {
  std::string name;
  std::string lastPlayed;
  int64_t cash = 0;
  int16_t playsLeft = 0;
  uint16_t makeupDays = 0;
};

inline void PutLittleEndian(std::string& bytes, size_t at, uint64_t value, size_t count) {
  for (size_t i = 0; i < count; ++i, value >>= 8) bytes[at + i] = static_cast<char>(value & 0xFF);
}

// A 43-byte record of poker.dat as the game writes it: the unused bytes of
// the texts and the reserved byte are 0.
inline std::string RecordBytes(const Record& r) {
  std::string bytes(43, '\0');
  bytes[0] = static_cast<char>(r.name.size());
  bytes.replace(1, r.name.size(), r.name);
  bytes[21] = static_cast<char>(r.lastPlayed.size());
  bytes.replace(22, r.lastPlayed.size(), r.lastPlayed);
  PutLittleEndian(bytes, 30, static_cast<uint64_t>(r.cash), 8);
  PutLittleEndian(bytes, 38, static_cast<uint16_t>(r.playsLeft), 2);
  PutLittleEndian(bytes, 41, r.makeupDays, 2);
  return bytes;
}

inline const std::string kSentinel = RecordBytes({"KOV", "", 0, 0, 0});

// An amount as the score files hold it: sign, 15 significant digits in
// scientific notation, a four-digit exponent.
inline std::string ScoreText(int64_t amount) {
  const std::string digits = std::to_string(amount < 0 ? -amount : amount);
  const std::string exponent = std::to_string(amount == 0 ? 0 : digits.size() - 1);
  std::string mantissa = digits + std::string(15 - digits.size(), '0');
  return std::string(amount < 0 ? "-" : " ") + mantissa[0] + "." + mantissa.substr(1) + "E+" +
         std::string(4 - exponent.size(), '0') + exponent;
}

inline std::string Grouped(const std::string& digits) {
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

// An amount as the screens show it: $1,234 and $-500.
inline std::string Dollars(int64_t amount) {
  return std::string("$") + (amount < 0 ? "-" : "") +
         Grouped(std::to_string(amount < 0 ? -amount : amount));
}

// ---------------------------------------------------------------------------
// The screens the door waits on, each recognised by its last write and where
// that leaves the cursor, so that the whole screen has arrived.

inline bool AtEnterPrompt(const Screen& s) {
  return s.HasText(28, 23, "Press (Enter) to Continue") && s.cursorX == 53 && s.cursorY == 23;
}
inline bool WelcomeShown(const Screen& s) { return AtEnterPrompt(s) && s.RowContains(14, "Version 2.01"); }
inline bool YesterdayShown(const Screen& s) {
  return AtEnterPrompt(s) && s.RowContains(2, "Yesterday's Top  Hand");
}
inline bool MakeupOfferShown(const Screen& s) { return s.RowContains(7, "Would you like to use "); }
inline bool WagerPromptShown(const Screen& s) {
  return s.cursorX == 13 && s.cursorY == 16 && s.RowContains(14, "Rounds Left:") &&
         !s.RowContains(19, "Shuffling");
}
// The dealt hand's name is the last thing written before the hold keys.
inline bool DealShown(const Screen& s) {
  return s.RowContains(15, "Select Cards to Hold") && s.cursorX == 73 && s.cursorY == 19;
}
inline bool ResultShown(const Screen& s) { return AtEnterPrompt(s) && s.HasText(17, 16, "You Drew "); }
// The odds gone again: the panel is drawn anew, without the rounds left.
inline bool PanelRedrawn(const Screen& s) {
  return s.cursorX == 13 && s.cursorY == 16 && s.RowContains(18, "Options:") &&
         !s.RowContains(14, "Payoff Odds");
}
inline bool OddsShown(const Screen& s) { return AtEnterPrompt(s) && s.RowContains(14, "Payoff Odds"); }
inline bool RoundBoxShown(const Screen& s) {
  return s.HasText(21, 10, "  Would you like to Play Another Round   ") && s.cursorX == 63 &&
         s.cursorY == 13;
}
inline bool HighScoreShown(const Screen& s) {
  return s.HasText(27, 15, "View Top Ten Players? Y/N ") && s.cursorX == 53 && s.cursorY == 15;
}
inline bool TopTenShown(const Screen& s) {
  return s.HasText(27, 20, "Press (Enter) to Continue") && s.cursorX == 52 && s.cursorY == 20;
}
inline bool GoodbyeShown(const Screen& s) {
  return s.HasText(21, 5, "Please wait while " + kBbs + " Reloads...");
}

// Waits until the caller's screen, rendered from the line's bytes, is the
// one named.
inline testing::AssertionResult WaitForCallerScreen(e2e::CallerScreen& screen,
                                             const std::function<std::string()>& bytes,
                                             const std::function<bool()>& running,
                                             const std::string& what,
                                             const std::function<bool(const Screen&)>& shown) {
  const auto deadline = std::chrono::steady_clock::now() + harness::kTimeout;
  for (;;) {
    const bool ended = !running() || std::chrono::steady_clock::now() >= deadline;
    screen.Catch(bytes());
    if (shown(screen.Get())) return testing::AssertionSuccess();
    if (ended)
      return testing::AssertionFailure()
             << "the caller never saw " << what << "; the caller's screen:\n"
             << screen.Get().Dump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// ---------------------------------------------------------------------------
// A call on the caller's line as Linux BBS software hands it over (--stdio).

// How the door is started for a call: the configuration file named, and
// anything the test adds to its environment.
struct CallStart {
  CallStart() = default;
  CallStart(std::string configFile, std::vector<std::pair<std::string, std::string>> environment = {})
      : config(std::move(configFile)), env(std::move(environment)) {}

  std::string config = "Poker.cfg";
  std::vector<std::pair<std::string, std::string>> env;
  // A shell command run before the door in the same process (e.g. a ulimit).
  std::string shellFirst;
  // Options after --stdio (e.g. --log=FILE).
  std::vector<std::string> options;
};

class Call {
 public:
  Call(const Install& install, const std::string& when, const CallStart& start = {})
      : door_(Options(install, when, start)) {}

  testing::AssertionResult WaitFor(const std::string& what,
                                   const std::function<bool(const Screen&)>& shown) {
    testing::AssertionResult result = WaitForCallerScreen(
        screen_, [this] { return door_.LineOutput(); }, [this] { return door_.Running(); }, what,
        shown);
    if (!result) result << "standard error: " << door_.ErrorOutput();
    return result;
  }

  // The caller's screen now.
  Screen Shown() {
    screen_.Catch(door_.LineOutput());
    return screen_.Get();
  }
  void Keys(std::string_view keys) { door_.SendLine(keys); }
  void HangUp() { door_.CloseLineInput(); }
  std::optional<int> Exit() { return door_.WaitExit(); }
  std::string Bytes() { return door_.LineOutput(); }
  std::string Errors() { return door_.ErrorOutput(); }
  harness::Process& Door() { return door_; }

 private:
  static harness::Options Options(const Install& install, const std::string& when,
                                  const CallStart& start) {
    harness::Options options;
    options.program = POKERDOOR_PATH;
    options.args = {start.config, "--stdio"};
    if (!start.shellFirst.empty()) {
      options.program = "/bin/sh";
      options.args = {"-c", start.shellFirst + " && exec \"$0\" \"$@\"", POKERDOOR_PATH,
                      start.config, "--stdio"};
    }
    options.args.insert(options.args.end(), start.options.begin(), start.options.end());
    options.env = start.env;
    options.stdio = harness::Stdio::kLinePipes;
    options.workdir = install.dir.Path();
    options.clock = harness::FakeClock{when, 1};
    return options;
  }

  harness::Process door_;
  e2e::CallerScreen screen_;
};

// Steps of a short call, each waiting for its screen before it answers.
#define STEP(call, what, shown, keys)             \
  do {                                            \
    ASSERT_TRUE((call).WaitFor((what), (shown))); \
    (call).Keys(keys);                            \
  } while (0)

// What a short call meets on its way: the makeup offer (answered with the
// key, when one is expected), the round box (when rounds are left).
struct ShortCall {
  std::string makeupKey;
  bool roundBox = true;
};

// Signs on, quits at the first wager and leaves, saying no to every
// question; the caller's screens are handed to check() on the way.
inline void PlayShortCall(Call& call, const ShortCall& plan,
                   const std::function<void(const std::string&, const Screen&)>& check = {}) {
  auto look = [&](const std::string& what) {
    if (check) check(what, call.Shown());
  };
  ASSERT_TRUE(call.WaitFor("the welcome screen", WelcomeShown));
  look("welcome");
  call.Keys("\r");
  if (!plan.makeupKey.empty()) {
    ASSERT_TRUE(call.WaitFor("the makeup offer", MakeupOfferShown));
    look("makeup");
    call.Keys(plan.makeupKey);
  }
  ASSERT_TRUE(call.WaitFor("yesterday's top hand", YesterdayShown));
  look("yesterday");
  call.Keys("\r");
  ASSERT_TRUE(call.WaitFor("the wager prompt", WagerPromptShown));
  look("wager");
  call.Keys("Q");
  if (plan.roundBox) STEP(call, "the round box", RoundBoxShown, "N");
  ASSERT_TRUE(call.WaitFor("the high score", HighScoreShown));
  look("high score");
  call.Keys("N");
  ASSERT_TRUE(call.WaitFor("the goodbye", GoodbyeShown));
  EXPECT_EQ(call.Exit(), 0);
}

}  // namespace e2e
