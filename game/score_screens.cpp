#include "game/score_screens.h"

#include <cstdint>
#include <string>

#include "door/keyboard.h"
#include "door/screen.h"
#include "game/game_state.h"
#if TALVO_LEAGUE_BUILT
#include "game/league_screen.h"
#endif
#include "game/screen_helpers.h"
#include "records/store.h"
#include "utility/strings.h"

void ShowHighScore(const HighScore& high) {
  DoorSetColor(15, 0);
  if (high.Amount == 0) return;

  struct Line {
    int row, color;
    std::string text;
  };
  const Line lines[] = {
      {3, 14, "Alltime High Score By"},
      {4, 5, high.Holder},
      {5, 14, "On"},
      {6, 5, high.Date},
      {7, 14, "With a Score of:"},
      {8, 5, FormatMoney(high.AmountText)},
      {15, 12, "View Top Ten Players? Y/N "},
  };
  DoorClearScreen();
  for (const Line& line : lines) {
    DoorSetColor(line.color, 0);
    CenterText(line.row, line.text);
  }
  const uint8_t key = DoorReadKey();
  if (key == 'Y' || key == 'y') ShowTopTen();
#if TALVO_LEAGUE_BUILT
  OfferLeagueStandings();
#endif
  DoorClearScreen();
}

void ShowTopTen() {
  if (!store::TopTenExists()) return;
  const TopTenList list = store::ReadTopTen();
  const size_t w = ShownMoney(list[0].Amount).size();

  DoorClearScreen();
  DoorSetColor(14, 0);
  CenterText(2, "Top Ten Players  ");
  DoorSetColor(2, 0);
  for (size_t k = 1; k <= list.size(); ++k) {
    const std::string amount = ShownMoney(list[k - 1].Amount);
    const std::string pad = amount.size() < w ? Spaces(static_cast<int>(w - amount.size())) : "";
    // Entry 10 starts a column early so that its "10." lines up.
    DoorGotoXY(k == 10 ? 17 : 18, 5 + static_cast<int>(k));
    DoorWrite(std::to_string(k) + ". " + FitText(list[k - 1].Name, 30) + pad + amount);
  }
  ShowEnterPrompt(27, 20);
  DoorReadKey();
}
