// The door program's game: start-up after the door layer, and the game loop.
#pragma once

[[noreturn]] void ProgramMain();
// The rounds, then the closing sequence.
[[noreturn]] void RunGame();

// The pieces of the game loop, in the order RunGame uses them.
// Plays rounds until the game is over; returns when the closing sequence is
// due.
void PlayRounds();
// A finished turn that beats the top hand becomes it and is saved at once.
void CheckTopHand();
// One pass after the top-hand check: true when a turn was played, false
// when the round is over (no turns left, no money, or Q).
bool PlayTurn();
// The end of a round: true when the caller starts another one.
bool StartAnotherRound();
// Saves the caller, the scores and the bulletins, says goodbye and ends.
[[noreturn]] void CloseGame();
// What the closing sequence writes, without a screen or a key, for a call
// that ends any other way (a hang-up, the time limit, inactivity, the
// sysop's F9): the caller's record as the cash and plays stand (a wager on
// the table is lost), the day's top hand, the top ten, the high score and
// both bulletins. Nothing before sign-on is done, nothing twice, and
// nothing after a run-time error. The door's exit step.
void SaveAtAnyEnd(int exitCode);
