#include "game/driver.h"

#include "door/caller_info.h"
#include "door/door_log.h"
#include "door/door_state.h"
#include "door/keyboard.h"
#include "door/screen.h"
#include "door/show_file.h"
#include "game/call_end.h"
#include "game/cards.h"
#include "game/deck.h"
#include "game/evaluate.h"
#include "game/game_state.h"
#include "game/node_status.h"
#include "game/score_screens.h"
#include "game/screen_helpers.h"
#include "game/sign_on.h"
#include "game/table.h"
#include "game/top_hand.h"
#include "platform/process.h"
#include "records/bulletins.h"
#include "records/data_files.h"
#include "records/call_end.h"
#include "records/store.h"
#if TALVO_LEAGUE_BUILT
#include "game/league_screen.h"
#endif
#include "utility/strings.h"

namespace {

const char* const kBrokeMessage = "BankAccount 0. Try again Monday                    ";
const char* const kTooSmallMessage = "BankAccount to Small. Try Again                       ";
constexpr int kWagerLength = 6;

// The box that asks for another round: four rows of 41 characters at
// column 21.
const char* const kAnotherRoundBox[] = {
    "                                         ",
    "  Would you like to Play Another Round   ",
    "                  Y/n                    ",
    "                                         ",
};

void ShowTurnsLeft() {
  SaveColor();
  DoorGotoXY(4, 14);
  DoorSetColor(3, 1);
  DoorWrite("  ");
  DoorGotoXY(4, 14);
  DoorWriteInt(GameState.TurnsLeft);
  RestoreColor();
}

void ShowRoundsLeft() {
  SaveColor();
  DoorSetColor(3, 1);
  DoorGotoXY(61, 14);
  DoorWrite("Rounds Left:");
  DoorGotoXY(74, 14);
  DoorWrite("  ");
  DoorGotoXY(74, 14);
  DoorWriteInt(GameState.RoundsLeft);
}

// Erases the last result line, the last wager and the hold prompt; restores
// the colour ShowRoundsLeft remembered.
void ClearMessageLines() {
  DoorSetColor(1, 1);
  DoorGotoXY(15, 16);
  DoorWrite(Spaces(55));
  DoorGotoXY(5, 15);
  DoorWrite(Spaces(73));
  RestoreColor();
}

Money DigitsValue(const std::string& digits) {
  Money value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// Asks for the wager until one the bank covers comes; false on Q.
bool TakeWager() {
  for (;;) {
    SaveColor();
    DoorSetColor(15, 1);
    const std::string entry = ReadWager(13, 16, kWagerLength);
    if (entry == "Q") return false;
    GameState.Wager = DigitsValue(entry);
    if (GameState.Wager <= GameState.Cash) return true;
    DoorBeep();
    DoorGotoXY(13, 16);
    SaveColor();
    DoorSetColor(15, 9);
    DoorWrite(kTooSmallMessage);
    PressEnter();
    DoorSetColor(1, 1);
    DoorGotoXY(13, 16);
    DoorWrite(Spaces(53));
    RestoreColor();
  }
}

void AskAnotherRound() {
  SaveColor();
  DoorSetColor(14, 5);
  int row = 9;
  for (const char* line : kAnotherRoundBox) {
    DoorGotoXY(21, row++);
    DoorWrite(line);
  }
  // The shadow, right of and below the box.
  DoorSetColor(0, 0);
  for (int shadowRow = 10; shadowRow <= 12; ++shadowRow) {
    DoorGotoXY(62, shadowRow);
    DoorWrite(" ");
  }
  DoorGotoXY(23, 13);
  DoorWrite(Spaces(40));
  RestoreColor();
}

// The game's screens are drawn with cursor moves and colours. A caller
// whose drop file says the terminal has no ANSI is asked once: a terminal
// that answers plays in ANSI; one that does not is told so and sent back
// before anything of the player is read or changed.
void RequireAnsiTerminal() {
  if (CallerInfo.AnsiEnabled) return;
  if (AnsiDetect()) {
    CallerInfo.AnsiEnabled = true;
    return;
  }
  DoorWriteLn("Talvo Poker needs an ANSI terminal.");
  DoorSetEndReason("no ANSI terminal");
  platform::Halt(0);
}

}  // namespace

void ProgramMain() {
  DoorState.ProgramName = "Talvo Poker";
  // Whatever another node could not save is applied as soon as this one
  // holds the lock.
  store::SetLockTakenHook(ApplyPendingResults);
  RequireAnsiTerminal();
  DoorClearScreen();
  SignOn();
  GameState.CashAtSignOn = GameState.Cash;
  // From here an end saves the call (SaveAtAnyEnd).
  GameState.Phase = CallPhase::kSignedOn;
  NodeStatusStart();
  ShowYesterdaysTopHand(LoadYesterdaysTopHand());
  // Today's top hand (GameState's) starts at nothing: the first turn that
  // pays is compared with today's file as it is then.
  GameState.TurnsPerRound = GameState.TurnsLeft;
  GameState.RoundsLeft = static_cast<int16_t>(GameState.RoundsToday - 1);
  // The first round starts with the table: from here an end uses it up.
  GameState.Phase = CallPhase::kInPlay;
  DoorShowFile(kGameScreenFileName, false);
  InitDeck();
  RunGame();
}

void RunGame() {
  PlayRounds();
  CloseGame();
}

void PlayRounds() {
  for (;;) {
    // The top-hand check comes first, so the last turn of a round counts.
    CheckTopHand();
    if (PlayTurn()) continue;
    if (!StartAnotherRound()) return;
  }
}

void CheckTopHand() {
  if (GameState.Payoff <= GameState.TopHandPayoff) return;
  GameState.TopHandPayoff = GameState.Payoff;
  GameState.TopHandName = CallerInfo.UserName;
  GameState.TopHandCards = GameState.HandCards;
  SaveTopHand();
}

bool PlayTurn() {
  if (GameState.TurnsLeft == 0) return false;
  if (GameState.Cash <= 0) {
    DoorBeep();
    SaveColor();
    DoorSetColor(15, 9);
    DoorGotoXY(13, 16);
    DoorWrite(kBrokeMessage);
    RestoreColor();
    PressEnter();
    return false;
  }
  DeckState.DealPosition = 1;
  ShowTurnsLeft();
  ShowRoundsLeft();
  ClearMessageLines();
  ShuffleDeck();
  ShowCash();
  if (!TakeWager()) return false;
  DebitCash(GameState.Wager);
  GameState.WagerOnTable = GameState.Wager;
  GameState.TurnsLeft = static_cast<int16_t>(GameState.TurnsLeft - 1);
  ShowTurnsLeft();
  DealHand();
  EvaluateHand();
  SelectHoldsAndDraw();
  EvaluateHand();
  PayTurn();
  GameState.WagerOnTable = 0;
  ++GameState.HandsPlayed;
  if (GameState.Payoff > GameState.BestPayoff) {
    GameState.BestPayoff = GameState.Payoff;
    GameState.BestHandName = GameState.HandName;
  }
  ShowResult();
  NodeStatusUpdate();
  PressEnter();
  ResetHoldMarkers();
  for (int place = 0; place < 5; ++place) ClearCard(CardColumn(place), kCardRow);
  return true;
}

bool StartAnotherRound() {
  if (GameState.RoundsLeft <= 0) return false;
  if (GameState.Cash <= 0) return false;
  AskAnotherRound();
  const uint8_t key = DoorReadKey();
  if (key != 'Y' && key != 'y') return false;
  GameState.RoundsLeft = static_cast<int16_t>(GameState.RoundsLeft - 1);
  GameState.RoundsToday = static_cast<int16_t>(GameState.RoundsToday - 1);
  GameState.TurnsLeft = GameState.TurnsPerRound;
  ShowTurnsLeft();
  DoorShowFile(kGameScreenFileName, false);
  return true;
}

void CloseGame() {
  const HighScore high = SaveAtClose();
  GameState.Phase = CallPhase::kSaved;
  ShowHighScore(high);
  WriteBulletins(GameSettings);
#if TALVO_LEAGUE_BUILT
  WriteLeagueWebBulletins(GameSettings);
#endif
  GameState.Phase = CallPhase::kDone;
  ShowGoodbye();
}

void SaveAtAnyEnd(int exitCode) {
  const CallPhase phase = GameState.Phase;
  // A failure while saving ends the program without coming here again.
  GameState.Phase = CallPhase::kDone;
  // A run-time error is no end of a call: what failed is not tried again.
  if (exitCode != 0 && exitCode != 255) return;
  if (phase == CallPhase::kSignedOn || phase == CallPhase::kInPlay) {
    // The last paid hand, when the call ended before its top-hand check.
    CheckTopHand();
    // The round in play is used up, as at the closing sequence; before the
    // first round none is.
    SaveTheCall(phase == CallPhase::kInPlay ? static_cast<int16_t>(GameState.RoundsToday - 1)
                                            : GameState.RoundsToday);
  }
  if (phase != CallPhase::kSigningOn && phase != CallPhase::kDone) {
    WriteBulletins(GameSettings);
#if TALVO_LEAGUE_BUILT
    WriteLeagueWebBulletins(GameSettings);
#endif
  }
}
