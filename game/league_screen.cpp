#include "game/league_screen.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "door/keyboard.h"
#include "door/screen.h"
#include "game/screen_helpers.h"
#include "league/config.h"
#include "league/standings.h"
#include "records/money.h"
#include "utility/strings.h"

namespace {

void ShowLeagueStandings() {
  league::ScoreBoard board;
  const bool have = league::ReadStandingsFile(board);
  DoorClearScreen();
  DoorSetColor(14, 0);
  CenterText(2, have ? league::Cp437FromUtf8("League Top Ten: " + board.league) : "League Top Ten");
  DoorSetColor(2, 0);
  if (!have || board.top.empty()) {
    CenterText(6, have ? "No scores this week yet." : "No standings yet.");
  } else {
    size_t w = 0;
    for (const league::ScoreBoard::Row& row : board.top) w = std::max(w, ShownMoney(row.amount).size());
    for (size_t k = 1; k <= board.top.size(); ++k) {
      const league::ScoreBoard::Row& row = board.top[k - 1];
      const std::string amount = ShownMoney(row.amount);
      DoorGotoXY(k == 10 ? 9 : 10, 4 + static_cast<int>(k));
      DoorWrite(std::to_string(k) + ". " + FitText(league::Cp437FromUtf8(league::RowName(row)), 40) +
                Spaces(static_cast<int>(w - amount.size())) + amount);
    }
  }
  if (have) {
    DoorSetColor(11, 0);
    if (!board.leadingBoard.empty())
      CenterText(16, league::Cp437FromUtf8("Leading board: " + board.leadingBoard + " with " +
                                           ShownMoney(board.leadingTotal)));
    if (!board.high.name.empty()) {
      DoorSetColor(14, 0);
      CenterText(17, league::Cp437FromUtf8("League High Score: " + board.high.name + " (" +
                                           board.high.board + ") " + ShownMoney(board.high.amount)));
    }
  }
  ShowEnterPrompt(27, 20);
  DoorReadKey();
}

}  // namespace

void OfferLeagueStandings() {
  if (!league::LeagueConfigured()) return;
  DoorClearScreen();
  DoorSetColor(12, 0);
  CenterText(15, "View League Standings? Y/N ");
  const uint8_t key = DoorReadKey();
  if (key == 'Y' || key == 'y') ShowLeagueStandings();
}

void WriteLeagueWebBulletins(const GameSettingsRecord& settings) {
  if (league::LeagueConfigured()) league::WriteDoorWebBulletins(settings);
}
