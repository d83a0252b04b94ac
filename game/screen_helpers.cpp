#include "game/screen_helpers.h"

#include <cstdint>
#include <string>

#include "door/keyboard.h"
#include "door/screen.h"
#include "game/game_state.h"
#include "utility/strings.h"

namespace {

constexpr int kCashRow = 17;
constexpr int kCashEndColumn = 68;

}  // namespace

void ShowCash() {
  SaveColor();
  DoorSetColor(14, 1);
  const std::string shown = ShownMoney(GameState.Cash);
  DoorGotoXY(kCashEndColumn + 1 - static_cast<int>(shown.size()), kCashRow);
  DoorWrite(shown);
  RestoreColor();
}

void DebitCash(Money amount) {
  SaveColor();
  DoorSetColor(14, 1);
  GameState.Cash = AddMoney(GameState.Cash, -amount);
  DoorGotoXY(35, kCashRow);
  DoorWrite(Spaces(35));
  DoorGotoXY(69, kCashRow);
  ShowCash();
}

void CreditCash(Money amount) {
  GameState.Cash = AddMoney(GameState.Cash, amount);
  DoorGotoXY(35, kCashRow);
  DoorWrite(Spaces(35));
  DoorGotoXY(69, kCashRow);
  ShowCash();
}

void CenterText(int row, const std::string& text) {
  // 16-bit unsigned, as the column always was: a text longer than the
  // screen wraps the difference.
  const uint16_t width = static_cast<uint16_t>(80u - static_cast<uint16_t>(text.size()));
  DoorGotoXY(width / 2, row);
  DoorWrite(text);
}

void SaveColor() { GameState.SavedColor = {DoorGetForeground(), DoorGetBackground()}; }

void RestoreColor() {
  DoorSetColor(GameState.SavedColor.Foreground, GameState.SavedColor.Background);
}

void ShowEnterPrompt(int x, int y) {
  DoorSetColor(12, 0);
  DoorGotoXY(x, y);
  DoorWrite("Press (");
  DoorSetColor(15, 0);
  DoorWrite("Enter");
  DoorSetColor(12, 0);
  DoorWrite(") to Continue");
  DoorSetColor(14, 0);
}

void PressEnter() {
  ShowEnterPrompt(28, 23);
  while (DoorReadKey() != '\r') {
  }
  DoorGotoXY(1, 23);
  DoorWrite(Spaces(78));
}
