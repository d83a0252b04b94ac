#include "game/game_state.h"

GameStateRecord GameState;

std::string WagerDigits;
std::string LastWagerDigits;
std::string LastWagerText;
bool RepeatShown = false;
