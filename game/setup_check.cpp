#include "game/setup_check.h"

#include "platform/diagnostics.h"
#include "platform/files.h"
#include "records/data_files.h"

namespace {

struct SetupFile {
  const char* name;
  const char* consequence;
};

const SetupFile kSetupFiles[] = {
    {kSettingsFileName, "the game plays with its default settings; pokerutil writes one"},
    {kGameScreenFileName, "callers get no game screen; pokerutil --new-door copies the installed one"},
    {kWelcomeScreenFileName, "callers get no welcome screen; pokerutil --new-door copies the installed one"},
};

}  // namespace

void WarnAboutMissingSetup() {
  for (const SetupFile& file : kSetupFiles)
    if (!platform::FileExists(file.name))
      platform::WarnLine(std::string("Talvo Poker: no ") + file.name + " in the door's directory " +
                         platform::CurrentDirectory() + "; " + file.consequence + ".");
}
