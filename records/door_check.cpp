#include "records/door_check.h"

#include <string>
#include <string_view>
#include <utility>

#include "platform/file_error.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "records/data_files.h"
#include "utility/door_config_file.h"
#include "utility/drop_file_types.h"
#include "utility/strings.h"

namespace {

std::string DoorDirectory() { return platform::CurrentDirectory(); }

// The door reads the drop file from the directory with a "/" added.
std::string DropDirectory(const DoorSetup& setup) {
  return WithTrailingSlash(setup.dropFileDirectory);
}

bool SameName(const std::string& a, const std::string& b) { return UpperText(a) == UpperText(b); }

// The names the door finds in its own directory.
std::vector<std::string> DoorDirectoryNames() {
  std::vector<std::string> names = {kPlayerFileName,     kTopTenFileName,    kHighScoreFileName,
                                    kResetFileName,      kSettingsFileName,  kGameScreenFileName,
                                    kWelcomeScreenFileName, kDoorConfigFileName,
                                    kPlayerKeysFileName};
  for (int day = 1; day <= 7; ++day) names.push_back(TopHandFileName(day));
  return names;
}

std::string DirectoryPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

std::string BulletinWhere(const char* which, int line, const std::string& path) {
  return std::string("the ") + which + " bulletin \"" + path + "\" (Sysop.cfg line " +
         std::to_string(line) + ")";
}

// A bulletin that names a door file: the finding, and the path emptied.
bool RefuseDoorFile(const char* which, int line, std::string& path, const DoorSetup& setup,
                    SetupFindings& findings) {
  const std::string named = DoorFileNamedBy(path, setup);
  if (named.empty()) return false;
  findings.push_back({true, BulletinWhere(which, line, path) + " is the door's own " + named +
                                "; the bulletin is not written. Give it a file of its own "
                                "(pokerutil, choice 2)."});
  path.clear();
  return true;
}

void CheckBulletin(const char* which, int line, std::string& path, const DoorSetup& setup,
                   SetupFindings& findings) {
  if (path.empty() || RefuseDoorFile(which, line, path, setup, findings)) return;
  const std::string where = BulletinWhere(which, line, path);
  if (platform::ResolvePath(path).directory.empty()) {
    findings.push_back({true, where + ": the directory " + DirectoryPart(path) +
                                  " does not exist; make it or correct the path (pokerutil, "
                                  "choice 2)."});
  } else if (platform::IsDirectory(path)) {
    findings.push_back({true, where +
                                  " is a directory; name a file in it (pokerutil, choice 2)."});
  } else if (!platform::MayWriteFile(path)) {
    findings.push_back({true, where +
                                  " cannot be written by this user; give the door's user the "
                                  "right to write it, or choose another path."});
  }
}

}  // namespace

DoorSetup ReadDoorSetup(const std::string& doorConfigPath) {
  DoorSetup setup;
  setup.doorConfigPath = doorConfigPath;
  std::string contents;
  if (platform::ReadWholeFile(doorConfigPath, contents) != platform::kDosOk) return setup;
  DoorConfigFile file = ReadDoorConfigFile(contents);
  setup.bbsType = std::move(file.BbsType);
  setup.dropFileDirectory = std::move(file.DropFilePath);
  return setup;
}

std::string DoorFileNamedBy(const std::string& path, const DoorSetup& setup) {
  if (path.empty()) return "";
  const platform::PathTarget target = platform::ResolvePath(path);
  if (target.directory.empty()) return "";
  const std::string door = platform::ResolvePath("./" + std::string(kPlayerFileName)).directory;
  // The file the path names, and the door's files that are there now, in
  // any case of their names: one listing of the door's directory, not one
  // for each name looked for.
  const platform::FileIdentity named = platform::IdentityOf(path);
  const std::vector<std::string> present = platform::ListFiles(".");
  for (const std::string& name : DoorDirectoryNames()) {
    if (target.directory == door && SameName(target.name, name))
      return platform::ResolveFileName(name);
    if (!named.exists) continue;
    for (const std::string& there : present)
      if (SameName(there, name) && platform::IdentityOf(there) == named)
        return platform::ResolveFileName(name);
  }
  const platform::PathTarget config = platform::ResolvePath(setup.doorConfigPath);
  if ((target.directory == config.directory && SameName(target.name, config.name)) ||
      (named.exists && named == platform::IdentityOf(setup.doorConfigPath)))
    return "configuration " + setup.doorConfigPath;
  const std::string drop = platform::ResolvePath(DropDirectory(setup) + "x").directory;
  if (!drop.empty() && target.directory == drop) {
    const DropFileKind* kind = FindDropFileKind(setup.bbsType);
    for (const DropFileKind& each : kDropFileKinds)
      if ((kind == nullptr || kind == &each) && IsDropFileOf(each, target.name))
        return "drop file " + target.name;
  }
  return "";
}

void RefuseDoorFileBulletins(GameSettingsRecord& settings, const DoorSetup& setup,
                             SetupFindings* findings) {
  SetupFindings found;
  RefuseDoorFile("ANSI", 3, settings.AnsiBulletinPath, setup, found);
  RefuseDoorFile("mono", 4, settings.MonoBulletinPath, setup, found);
  if (findings != nullptr) findings->insert(findings->end(), found.begin(), found.end());
}

SetupFindings CheckSettingsFile(const DoorSetup& setup, bool withNotes) {
  SetupFindings findings;
  const std::string door = DoorDirectory();
  if (!platform::FileExists(kSettingsFileName)) {
    findings.push_back({true, std::string("no ") + kSettingsFileName +
                                  " in the door's directory " + door +
                                  "; the game plays with its default settings; pokerutil "
                                  "writes one."});
    return findings;
  }
  std::string contents;
  if (const int error = platform::ReadWholeFile(kSettingsFileName, contents);
      error != platform::kDosOk) {
    findings.push_back({true, platform::ResolveFileName(kSettingsFileName) + " in " + door +
                                  " cannot be read (" + platform::DosErrorDescription(error) +
                                  "); give the door's user the right to read it."});
    return findings;
  }
  std::vector<SettingsProblem> problems;
  GameSettingsRecord settings = ParseGameSettings(contents, &problems);
  for (const SettingsProblem& problem : problems)
    findings.push_back({true, problem.text +
                                  " Mend it with pokerutil (choice 2) or an editor."});
  CheckBulletin("ANSI", 3, settings.AnsiBulletinPath, setup, findings);
  CheckBulletin("mono", 4, settings.MonoBulletinPath, setup, findings);
  if (!settings.AnsiBulletinPath.empty() && !settings.MonoBulletinPath.empty() &&
      !platform::ResolvePath(settings.AnsiBulletinPath).directory.empty()) {
    const platform::PathTarget ansi = platform::ResolvePath(settings.AnsiBulletinPath);
    const platform::PathTarget mono = platform::ResolvePath(settings.MonoBulletinPath);
    if (ansi.directory == mono.directory && SameName(ansi.name, mono.name))
      findings.push_back({true, "the ANSI and the mono bulletin (Sysop.cfg lines 3 "
                                "and 4) are one file: the mono one replaces the other. Give each "
                                "a file of its own."});
  }
  if (withNotes)
    for (SettingId id : {kPlaysPerDaySetting, kBetsPerPlaySetting, kLowPairSetting})
      if (const std::string note = SettingNote(settings, id); !note.empty())
        findings.push_back({false, "Note: " + note});
  return findings;
}

SetupFindings CheckScreens() {
  struct Screen {
    const char* name;
    const char* consequence;
  };
  const Screen screens[] = {
      {kGameScreenFileName, "callers get no game screen; pokerutil --new-door copies the installed one"},
      {kWelcomeScreenFileName,
       "callers get no welcome screen; pokerutil --new-door copies the installed one"},
  };
  SetupFindings findings;
  for (const Screen& screen : screens)
    if (!platform::FileExists(screen.name))
      findings.push_back({true, std::string("no ") + screen.name +
                                    " in the door's directory " + DoorDirectory() + "; " +
                                    screen.consequence + "."});
  return findings;
}

SetupFindings CheckDoorConfig(const std::string& doorConfigPath) {
  SetupFindings findings;
  auto problem = [&](const std::string& text) { findings.push_back({true, text}); };
  if (!platform::FileExists(doorConfigPath)) {
    problem("no " + doorConfigPath + " in the door's directory " + DoorDirectory() +
            "; the BBS's command line names it and the door stops without it: pokerutil "
            "writes one (choice 3).");
    return findings;
  }
  std::string contents;
  if (const int error = platform::ReadWholeFile(doorConfigPath, contents);
      error != platform::kDosOk) {
    problem(platform::ResolveFileName(doorConfigPath) + " cannot be read (" +
            platform::DosErrorDescription(error) + "); give the door's user the right to read it.");
    return findings;
  }
  const DoorConfigFile file = ReadDoorConfigFile(contents);
  const std::string& keyword = file.BbsType;
  DoorSetup setup = ReadDoorSetup(doorConfigPath);
  const SettingRange& speed = kSettingRanges[kLockedSpeedSetting];
  const int64_t locked = file.LockedBaudRate;
  if (!file.speedIsNumber)
    problem(doorConfigPath + " line 5 is no number; the door stops with \"Error in "
            "configuration file\". It is " + speed.what + ", " + RangeText(speed) +
            " (0: not locked): pokerutil (choice 3) or an editor.");
  else if (!InRange(speed, locked))
    problem(doorConfigPath + " line 5 (" + std::to_string(locked) + "): " + speed.what +
            " must be " + RangeText(speed) +
            " (0: not locked): pokerutil (choice 3) or an editor.");
  const DropFileKind* kind = FindDropFileKind(keyword);
  if (kind == nullptr) {
    problem(doorConfigPath + " line 1 (" + QuotedLine(keyword) +
            ") is no drop-file type the door reads; it is one of " + DropFileKeywords() +
            " (pokerutil, choice 3).");
    return findings;
  }
  // A BBS that writes BBSDEV.DRP names it in BBSDEV_DRP for each call:
  // line 2 is only where the door looks without it.
  if (std::string_view(kind->keyword) == "BBSDEV") {
    findings.push_back({false, "Note: the BBSDEV type reads the file BBSDEV_DRP names for each "
                               "call, or else BBSDEV.DRP in Poker.cfg line 2's directory."});
    return findings;
  }
  const std::string directory = DropDirectory(setup);
  if (!platform::IsDirectory(directory)) {
    problem(doorConfigPath + " line 2: the drop-file directory " + directory +
            " does not exist; name the directory the BBS writes " + kind->fileName +
            " to (pokerutil, choice 3).");
    return findings;
  }
  std::string other;
  for (const std::string& name : platform::ListFiles(directory)) {
    if (IsDropFileOf(*kind, name)) return findings;
    for (const DropFileKind& each : kDropFileKinds)
      if (&each != kind && other.empty() && IsDropFileOf(each, name))
        other = name + " (the " + each.keyword + " type)";
  }
  if (!other.empty())
    problem(directory + " holds " + other + ", not the " + kind->fileName + " of the " +
            kind->keyword + " type that " + doorConfigPath +
            " line 1 names: set line 1 to the type the BBS writes, or have it write " +
            kind->fileName + ".");
  else
    problem("no " + std::string(kind->fileName) + " in the drop-file directory " + directory +
            " (" + doorConfigPath +
            " line 2): the BBS writes it there for each call; check the directory and the "
            "BBS's drop-file type.");
  return findings;
}
