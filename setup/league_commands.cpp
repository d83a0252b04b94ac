#include "setup/league_commands.h"

#include "platform/diagnostics.h"
#include "platform/process.h"
#include "setup/sysop_commands.h"

#if TALVO_LEAGUE_BUILT
#include "league/config.h"
#include "league/export.h"
#include "league/import.h"
#include "league/keys.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/spool.h"
#endif

namespace {

[[noreturn]] void Fail(const std::string& text, int code = kCommandFailed) {
  platform::WarnLine("pokerutil: " + text);
  MarkCommandExplained();
  platform::Halt(code);
}

#if TALVO_LEAGUE_BUILT

// The key file league.cfg names, or the default one when there is no
// league.cfg yet (a board makes its key before the coordinator lists it).
std::string KeyFilePath() {
  if (!league::LeagueConfigured()) return league::kDefaultKeyFile;
  league::Config config;
  std::string error;
  if (!league::ReadConfig(config, error)) Fail(error + ".");
  return config.keyFile;
}

[[noreturn]] void MakeKey() {
  const std::string path = KeyFilePath();
  league::SecretKey secretKey;
  std::string error;
  if (platform::EntryExists(path)) {
    // A key is never overwritten: the league knows this board by it.
    if (!league::ReadSecretKey(path, secretKey, error)) Fail(error + ".");
    const league::PublicKey publicKey = league::PublicKeyOf(secretKey);
    platform::WriteStandardOutput(league::Hex(publicKey.data(), publicKey.size()) + "\n");
    platform::WarnLine("pokerutil: " + path + " is there already; that is its public key. "
                       "Remove the file first to make a new one.");
    platform::Halt(0);
  }
  league::PublicKey publicKey{};
  league::MakeKeyPair(publicKey, secretKey);
  if (const int code = platform::ReplacePrivateFile(path, league::SecretKeyFileText(secretKey));
      code != platform::kDosOk)
    Fail("cannot write " + path + " (DOS error code " + std::to_string(code) + ").");
  platform::WriteStandardOutput(league::Hex(publicKey.data(), publicKey.size()) + "\n");
  platform::WarnLine("pokerutil: the secret key is in " + path +
                     " (only you may read it); send the public key above to the league's "
                     "coordinator.");
  platform::Halt(0);
}

league::Config ConfigOrFail() {
  if (!league::LeagueConfigured())
    Fail(std::string("there is no ") + league::kConfigFileName +
         " here; the league's coordinator hands it out (see docs/league.md).");
  league::Config config;
  std::string error;
  if (!league::ReadConfig(config, error)) Fail(error + ".");
  return config;
}

#endif

}  // namespace

bool IsLeagueOption(const std::string& argument) {
  return argument == "--league-key" || argument == "--league-export" ||
         argument == "--league-import";
}

void RunLeagueCommand(const std::string& argument) {
  if (platform::ArgumentCount() > 1) Fail("too many arguments; --help lists them.", kUsageError);
#if TALVO_LEAGUE_BUILT
  if (argument == "--league-key") MakeKey();
  const league::Config config = ConfigOrFail();
  const platform::DateTime now = platform::GetDateTime();
  MarkCommandExplained();
  if (argument == "--league-export") platform::Halt(league::ExportLeague(config, now));
  platform::Halt(league::ImportLeague(config, now));
#else
  Fail(argument + ": the league is not built into this pokerutil (it needs libsodium and "
       "nlohmann-json when it is built; see docs/league.md).");
#endif
}
