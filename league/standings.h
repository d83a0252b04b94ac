// The league's standings: from every board's kept packet of the current
// week, the league's top ten ("name (board)"), the leading board (the
// highest total of its week's top ten) and the league's all-time high
// score (the best of every board's latest); and the bulletins made of them.
#pragma once

#include <string>
#include <vector>

#include "league/config.h"
#include "league/packet.h"
#include "platform/clock.h"
#include "records/money.h"
#include "records/settings.h"

namespace league {

// A score table as the bulletins show it, the door's own or the league's.
// Every text is UTF-8.
struct ScoreBoard {
  std::string title;
  std::string league;  // empty for the door's own
  std::string week;    // YYYY-MM-DD, empty for the door's own
  struct Row {
    std::string name;
    std::string board;  // empty for the door's own
    Money amount = 0;
  };
  std::vector<Row> top;  // best first, at most ten
  struct {
    std::string name;
    std::string board;
    std::string date;
    Money amount = 0;
  } high;
  std::string leadingBoard;  // empty when no board has a score
  Money leadingTotal = 0;
  int boards = 0;  // boards whose week is counted
};

// The standings of the week of `today` from the kept packets.
ScoreBoard ComputeStandings(const Config& config, int32_t today);

// The standings file the door reads (league/standings.json), which is the
// JSON bulletin's text.
inline constexpr char kStandingsFile[] = "league/standings.json";
std::string JsonBulletin(const ScoreBoard& board);
// Reads the standings file's text; false when it is no standings.
bool ParseStandings(const std::string& text, ScoreBoard& board);

// Reads the standings file; false when there is none or it is damaged.
bool ReadStandingsFile(ScoreBoard& board);
// UTF-8 as code page 437, for the door's screen and the text bulletins: a
// character without a glyph there is '?', and no control code comes through.
std::string Cp437FromUtf8(const std::string& utf8);
// A row's name as the standings show it: "name (board)".
std::string RowName(const ScoreBoard::Row& row);

// The HTML bulletin: the header, the table and the footer (the sysop's
// files' text, or plain ones when empty).
std::string HtmlBulletin(const ScoreBoard& board, const std::string& header,
                         const std::string& footer);
// The league's ANSI and plain bulletins, in code page 437 as the door's.
std::string LeagueAnsiBulletin(const ScoreBoard& board);
std::string LeagueMonoBulletin(const ScoreBoard& board);

// The door's own scores as a score board, from its files.
ScoreBoard DoorScoreBoard();

// The door's own HTML and JSON bulletins beside its ANSI one (or its plain
// one; none when both paths are empty), in league.cfg's HTML frame; the
// door writes them at the end of each call when a league is configured.
void WriteDoorWebBulletins(const GameSettingsRecord& settings, const Config& config);
// The same with league.cfg read here (its HTML frame left out when it
// cannot be read).
void WriteDoorWebBulletins(const GameSettingsRecord& settings);

// Writes the standings file and the league's four bulletins, and the
// door's own HTML and JSON bulletins beside its ANSI one.
void WriteStandings(const Config& config, const platform::DateTime& now);

// "league" beside the door's ANSI bulletin (or plain one), or league.cfg's
// bulletins path: where the league's bulletins go, without an extension.
std::string LeagueBulletinBase(const Config& config, const std::string& ansiPath,
                               const std::string& monoPath);

}  // namespace league
