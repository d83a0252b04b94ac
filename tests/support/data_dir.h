// A test of the game's records: a fresh directory of data files made the
// current directory, as the door runs in its own, and removed afterwards;
// the game's records (the game, its settings, sign-on's and the deck's)
// start afresh, after the door's (DoorTest).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "door/door_config.h"
#include "door/keyboard.h"
#include "game/call_end.h"
#include "game/deck.h"
#include "game/game_state.h"
#include "game/score_screens.h"
#include "game/screen_helpers.h"
#include "game/sign_on.h"
#include "game/top_hand.h"
#include "records/daily.h"
#include "records/player.h"
#include "records/settings.h"
#include "records/store.h"
#include "support/door_fixture.h"

class DataDirTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    std::string pattern = ::testing::TempDir() + "talvo.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    home_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    GameState = GameStateRecord{};
    GameSettings = GameSettingsRecord{};
    SignOnState = SignOnStateRecord{};
    DeckState = DeckStateRecord{};
  }
  void TearDown() override {
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(dir_);
  }
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }
  std::filesystem::path home_, dir_;
};

// Sign-on's tests: a remote caller on the fake line at a BBS, with this
// week's Monday reset (6 March 1995) already done.
class SignOnTest : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    DoorConfig.BbsName = "Night Owl BBS";
    Remote();
    TakeStartTime();
    CallerInfo.UserName = "Jane Caller";
    Write("reset.dat", "03/06/95");
  }
};
