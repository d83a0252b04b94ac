// The game's state for the whole run, in a few global records: the current
// caller's game, the settings and what sign-on learnt.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/evaluate.h"
#include "records/money.h"
#include "records/settings.h"
#include "records/sign_on.h"

struct ColorPair {
  int Foreground = 7;
  int Background = 0;
};

// How far the call has come, for what its end, whichever it is, saves.
enum class CallPhase {
  kSigningOn,  // nothing of the call is saved yet
  kSignedOn,   // the caller is signed on; no round has started
  kInPlay,     // a round is being played
  kSaved,      // the closing sequence has saved the caller and the scores
  kDone,       // the bulletins are written too: nothing is left to save
};

struct GameStateRecord {
  CallPhase Phase = CallPhase::kSigningOn;
  Money Cash = 0;
  Money Wager = 0;
  Money Payoff = 0;
  // For the log's line of the call's end: the cash at sign-on, the hands
  // played, the best of them, and the wager of a hand not yet paid.
  Money CashAtSignOn = 0;
  int HandsPlayed = 0;
  Money BestPayoff = 0;
  std::string BestHandName;
  Money WagerOnTable = 0;
  int16_t TurnsLeft = 0;
  int16_t TurnsPerRound = 0;
  int16_t RoundsToday = 0;
  int16_t RoundsLeft = 0;
  // Today's top hand: the day's best as far as this call knows it.
  Money TopHandPayoff = 0;
  std::string TopHandName;
  std::array<std::string, 5> TopHandCards;
  // The top hand above is this call's, and another node kept the lock when
  // it was to be recorded: the call's end records it.
  bool TopHandUnrecorded = false;
  std::array<std::string, 5> HandCards;
  std::string HandRanks;
  std::string HandSuits;
  // The rank and suit letters of each position, kept for the rebuild of
  // HandRanks and HandSuits after the draw.
  std::array<std::string, 5> PositionRanks;
  std::array<std::string, 5> PositionSuits;
  std::array<bool, 5> Held{};
  std::string HandName;
  // The evaluation of the hand last evaluated; PayTurn pays it.
  HandEvaluationRecord HandEvaluation;

  // The last wager accepted: the digits R repeats (forgotten by any other
  // key) and the text shown beside the field.
  std::string LastWagerDigits;
  std::string LastWagerText;

  // The one colour pair SaveColor remembers (not a stack).
  ColorPair SavedColor;
};

extern GameStateRecord GameState;
extern GameSettingsRecord GameSettings;
extern SignOnStateRecord SignOnState;
