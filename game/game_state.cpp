#include "game/game_state.h"

GameStateRecord GameState;
GameSettingsRecord GameSettings;
SignOnStateRecord SignOnState;
