#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "door/keyboard.h"
#include "door/screen.h"
#include "door/serial.h"
#include "door/show_file.h"
#include "game/cards.h"
#include "game/deck.h"
#include "game/driver.h"
#include "game/evaluate.h"
#include "game/game_state.h"
#include "game/screen_helpers.h"
#include "game/table.h"
#include "platform/files.h"
#include "records/money.h"
#include "records/player.h"
#include "records/settings.h"
#include "support/data_dir.h"

namespace {

std::string Sgr(int fg, int bg) { return AnsiColorSequence(static_cast<uint8_t>(fg | bg << 4)); }
std::string At(int x, int y) { return "\x1b[" + std::to_string(y) + ";" + std::to_string(x) + "H"; }
std::string Blank(int n) { return std::string(static_cast<size_t>(n), ' '); }

// The sysop's screen files as the repository holds them.
std::string InstallFile(const char* name) {
  return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "install" /
          name)
      .string();
}

std::vector<platform::Cell> Rows(int from, int to) {
  std::vector<platform::Cell> cells;
  for (int row = from; row <= to; ++row)
    for (int x = 1; x <= 80; ++x) cells.push_back(platform::ScreenCell(x, row));
  return cells;
}

bool SameCells(const std::vector<platform::Cell>& a, const std::vector<platform::Cell>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].ch != b[i].ch || a[i].attr != b[i].attr) return false;
  return true;
}

// The game on the fake line in a scratch directory of its own (a turn that
// beats the top hand writes the day's file), with the same deals every run.
class Table : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    DeckState.ShuffleSeed = [] { return FixedShuffleSeed(20250306); };
    Remote();
    TakeStartTime();
    GameState = GameStateRecord{};
    GameSettings.LowPairNumber = 1;
    InitDeck();
    DeckState.DealPosition = 1;
  }
  void TearDown() override {
    DeckState.ShuffleSeed = SystemShuffleSeed;
    DataDirTest::TearDown();
  }
  void Remember(const std::string& digits) {
    GameState.LastWagerDigits = digits;
    GameState.LastWagerText = GroupedDollars(digits);
  }
  std::string Sent() {
    std::string sent = FakeComSent();
    FakeComSent().clear();
    return sent;
  }
};

TEST(MoneyTexts, GroupedDollarsAndThePayoffText) {
  EXPECT_EQ(GroupedDollars("5"), "$5");
  EXPECT_EQ(GroupedDollars("999"), "$999");
  EXPECT_EQ(GroupedDollars("1000"), "$1,000");
  EXPECT_EQ(GroupedDollars("000123"), "$000,123");
  EXPECT_EQ(GroupedDollars("123456"), "$123,456");
  EXPECT_EQ(GroupedDollars("1234567"), "$1,234,567");
  EXPECT_EQ(PayoffText(0), "$ 0");
  EXPECT_EQ(PayoffText(5), "$ 5");
  EXPECT_EQ(PayoffText(999), "$ 999");
  EXPECT_EQ(PayoffText(1000), "$1,000");
  EXPECT_EQ(PayoffText(1234567), "$1,234,567");
  EXPECT_EQ(PayoffText(499999500), "$499,999,500");
}

// The field after each key sequence, and what its last key did.
TEST(WagerEntryStep, KeySequences) {
  using K = WagerKey;
  struct Case {
    const char* name;
    const char* repeatable;  // the last accepted wager, "" for none
    const char* keys;
    const char* digits;
    bool repeatShown;
    const char* repeatableAfter;
    WagerKey last;
    bool repeatDropped;
  } cases[] = {
      {"a digit", "", "5", "5", false, "", K::kTyped, false},
      {"the field is full", "", "1234567", "123456", false, "", K::kRefused, false},
      {"Enter takes the digits", "", "000123\r", "000123", false, "000123", K::kAccepted, false},
      {"Enter on an empty field", "", "\r", "", false, "", K::kRefused, false},
      {"Backspace erases the last digit", "", "12\b", "1", false, "", K::kErased, false},
      {"Backspace on an empty field", "", "\b", "", false, "", K::kRefused, false},
      {"letters and P are refused", "", "9aP", "9", false, "", K::kRefused, false},
      {"Q quits whatever was typed", "", "12Q", "12", false, "", K::kQuit, false},
      {"q keeps the last wager", "1000", "q", "", false, "1000", K::kQuit, false},
      {"R with nothing to repeat", "", "R", "", false, "", K::kRefused, false},
      {"R shows the last wager", "1000", "R", "1000", true, "1000", K::kRepeated, false},
      {"R twice", "1000", "RR", "1000", true, "1000", K::kRepeated, false},
      {"Enter takes the repeat", "1000", "R\r", "1000", false, "1000", K::kAccepted, false},
      {"r repeats once", "1000", "r", "1000", true, "", K::kRepeated, false},
      {"r then r drops it", "1000", "rr", "", false, "", K::kRefused, true},
      {"a digit drops the repeat and is typed", "1000", "R5", "5", false, "", K::kTyped, true},
      {"Backspace drops the repeat", "1000", "R\b", "", false, "", K::kRefused, true},
      {"a digit first forgets the last wager", "1000", "5R", "5", false, "", K::kRefused, false},
      {"P forgets the last wager", "1000", "PR", "", false, "", K::kRefused, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WagerEntry entry{6, "", false, c.repeatable};
    WagerStep step;
    for (const char* key = c.keys; *key; ++key) step = StepWager(entry, static_cast<uint8_t>(*key));
    EXPECT_EQ(entry.digits, c.digits);
    EXPECT_EQ(entry.repeatShown, c.repeatShown);
    EXPECT_EQ(entry.repeatable, c.repeatableAfter);
    EXPECT_EQ(step.result, c.last);
    EXPECT_EQ(step.repeatDropped, c.repeatDropped);
  }
}

TEST_F(Table, ReadWagerKeySequences) {
  struct Case {
    const char* name;
    const char* remembered;  // the last accepted wager, "" for none
    const char* keys;
    const char* result;
    const char* rememberedAfter;
  } cases[] = {
      {"digits", "", "5\r", "5", "5"},
      {"leading zeros kept", "", "000123\r", "000123", "000123"},
      {"seventh digit ignored", "", "1234567\r", "123456", "123456"},
      {"backspace", "", "12\b3\r", "13", "13"},
      {"backspace and Enter on an empty field", "", "\b\r5\r", "5", "5"},
      {"other keys refused", "", "a .,-9\r", "9", "9"},
      {"Q after digits", "", "12Q", "Q", ""},
      {"q keeps the memory", "1000", "q", "Q", "1000"},
      {"R with nothing to repeat", "", "R5\r", "5", "5"},
      {"R repeats", "1000", "R\r", "1000", "1000"},
      {"R twice", "1000", "RR\r", "1000", "1000"},
      {"R then a digit starts anew", "1000", "R5\r", "5", "5"},
      {"a digit then R", "1000", "5R\r", "5", "5"},
      {"r then Enter", "1000", "r\r", "1000", "1000"},
      {"r repeats once", "1000", "rr7\r", "7", "7"},
      {"R then Backspace empties the field", "1000", "R\b\r4\r", "4", "4"},
      {"P forgets the last wager", "1000", "P\rR7\r", "7", "7"},
      {"digits survive P", "", "12P\r3\r", "123", "123"},
  };
  for (const Case& c : cases) {
    if (*c.remembered) {
      Remember(c.remembered);
    } else {
      GameState.LastWagerDigits.clear();
      GameState.LastWagerText.clear();
    }
    FakeComReceive(c.keys);
    EXPECT_EQ(ReadWager(13, 16, 6), c.result) << c.name;
    EXPECT_EQ(GameState.LastWagerDigits, c.rememberedAfter) << c.name;
    EXPECT_FALSE(ComCharReady()) << c.name << ": keys left over";
    while (ComCharReady()) ComReadChar();
  }
}

TEST_F(Table, AcceptedWagerIsRememberedAsShown) {
  FakeComReceive("000123\r");
  EXPECT_EQ(ReadWager(13, 16, 6), "000123");
  EXPECT_EQ(GameState.LastWagerText, "$000,123");
  FakeComReceive("Q");
  ReadWager(13, 16, 6);
  EXPECT_EQ(RowText(16).substr(23, 18), Blank(18));  // shown, then erased at the key
}

TEST_F(Table, ReadWagerBytesOnTheFirstTurn) {
  DoorSetColor(15, 1);
  Sent();
  FakeComReceive("5\r");
  EXPECT_EQ(ReadWager(13, 16, 6), "5");
  EXPECT_EQ(Sent(), At(13, 16) + Sgr(15, 1) + At(13, 16) + "5" + At(14, 16) + Sgr(15, 1) +
                        At(13, 16) + Blank(6));
}

TEST_F(Table, ReadWagerBytesOfTheLastWagerAndARepeat) {
  Remember("1000");
  DoorSetColor(15, 1);
  Sent();
  FakeComReceive("R5\b7\r");
  EXPECT_EQ(ReadWager(13, 16, 6), "7");
  const std::string erase = At(24, 16) + Blank(12) + Blank(11);
  EXPECT_EQ(Sent(),
            At(24, 16) + "Last Wager: $1,000" +
                // R shows the remembered digits
                At(13, 16) + erase + At(13, 16) + Sgr(15, 1) + At(13, 16) + "1000" +
                // 5 discards them, one column left of the field, and is typed
                At(13, 16) + erase + At(13, 16) + Sgr(15, 1) + At(12, 16) + Blank(6) +
                At(13, 16) + At(13, 16) + "5" +
                // Backspace
                At(14, 16) + erase + At(14, 16) + Sgr(15, 1) + At(13, 16) + " " +
                // 7, then Enter
                At(13, 16) + erase + At(13, 16) + Sgr(15, 1) + At(13, 16) + "7" + At(14, 16) +
                erase + At(14, 16) + Sgr(15, 1) + At(13, 16) + Blank(6));
  EXPECT_EQ(GameState.LastWagerText, "$7");
}

TEST_F(Table, PayoffOddsOverlayThenThePanelRedrawn) {
  GameState.TurnsLeft = 17;
  GameState.Cash = 1234567;
  Remember("250");
  DoorSetColor(15, 1);
  Sent();
  FakeComReceive("12P\r\r");
  EXPECT_EQ(ReadWager(13, 16, 6), "12");
  std::string odds;
  for (int row = 14; row <= 20; ++row) odds += At(2, row) + Sgr(0, 0) + Blank(78);
  odds += Sgr(14, 0) + At(34, 14) + "Payoff Odds" + Sgr(13, 0) + At(4, 15) +
          "        One Pair.............1:1        Two Pair.............5:1 " + At(4, 16) +
          "       Three of a Kind......15:1        Straight............35:1" + At(4, 17) +
          "                 Flush......50:1        Full House.........100:1 " + At(4, 18) +
          "        Four of a Kind.....200:1        Straight Flush.... 300:1 " + At(4, 19) +
          "                          Royal Flush....500:1";
  EXPECT_NE(FakeComSent().find(odds), std::string::npos);
  // The panel redrawn ends with the last wager, which the next key erases.
  EXPECT_NE(FakeComSent().find(At(49, 20) + "\xC0" + std::string(25, '\xC4') + "\xD9" +
                               Sgr(15, 1) + At(24, 16) + "Last Wager: $250"),
            std::string::npos);
  EXPECT_EQ(RowText(14).substr(1, 78), "  17 Turns Left" + Blank(63));
  EXPECT_EQ(RowText(16).substr(1, 78), "  Wager -> " + Blank(67));
  EXPECT_EQ(RowText(17).substr(57, 22), " $1,234,567 Cash Left ");
  EXPECT_EQ(RowText(18).substr(1, 78), "   Options: 'R'  to Repeat Last Wager" + Blank(10) +
                                          "\xDA" + std::string(25, '\xC4') + "\xBF" + Blank(4));
  EXPECT_EQ(RowText(19).substr(1, 78), Blank(12) + "'Q'  to Quit to BBS" + Blank(16) + "\xB3" +
                                          Blank(25) + "\xB3" + Blank(4));
  EXPECT_EQ(RowText(20).substr(1, 78), Blank(12) + "'P'  PayOff Odds" + Blank(19) + "\xC0" +
                                          std::string(25, '\xC4') + "\xD9" + Blank(4));
  EXPECT_EQ(AttrAt(5, 18), 0x1C);
  EXPECT_EQ(AttrAt(14, 18), 0x1D);
  EXPECT_EQ(AttrAt(18, 18), 0x1E);
  EXPECT_EQ(AttrAt(17, 19), 0x1B);
  EXPECT_EQ(AttrAt(4, 16), 0x1B);
  EXPECT_EQ(AttrAt(70, 17), 0x1A);
  EXPECT_EQ(AttrAt(49, 18), 0x13);
}

TEST_F(Table, PayoffOddsRedrawShowsTheDigitsTypedSoFar) {
  FakeComReceive("\r");
  ShowPayoffOdds("42");
  EXPECT_EQ(RowText(16).substr(3, 11), "Wager -> 42");
  EXPECT_EQ(AttrAt(13, 16), 0x1F);
}

TEST_F(Table, DealHandDealsFiveCardsAndShowsTheHoldPrompt) {
  Sent();
  DealHand();
  EXPECT_EQ(DeckState.DealPosition, 6);
  EXPECT_EQ(GameState.HandCards, (std::array<std::string, 5>{"2", "3", "4", "5", "6"}));
  EXPECT_EQ(GameState.HandRanks, "34567");
  EXPECT_EQ(GameState.HandSuits, "HHHHH");
  const std::string sent = Sent();
  const std::string blankName = Sgr(14, 1) + At(51, 19) + Blank(23);
  EXPECT_EQ(sent.substr(0, blankName.size()), blankName);
  const std::string prompt = Sgr(14, 1) + At(12, 15) +
                             "Select Cards to Hold (   ), Then Press   or       to Draw" +
                             Sgr(12, 1) + At(34, 15) + "1-5" + At(51, 15) + "D" + At(56, 15) +
                             "Enter" + At(1, 1);
  ASSERT_GE(sent.size(), prompt.size());
  EXPECT_EQ(sent.substr(sent.size() - prompt.size()), prompt);
  for (int p = 0; p < 5; ++p)
    EXPECT_EQ(RowText(4).substr(static_cast<size_t>(7 + 14 * p), 11), CardFace(p + 2)[0]);
  EXPECT_EQ(RowText(15).substr(11, 57), "Select Cards to Hold (1-5), Then Press D or Enter to Draw");
  EXPECT_EQ(AttrAt(34, 15), 0x1C);
  EXPECT_EQ(AttrAt(33, 15), 0x1E);
  EXPECT_EQ(platform::ConsoleTextAttr(), 0x1C);
}

TEST_F(Table, HoldKeysToggleAndTheDrawReplacesTheRest) {
  DealHand();
  FakeComReceive("133x9d");
  SelectHoldsAndDraw();
  EXPECT_EQ(GameState.Held, (std::array<bool, 5>{true, false, false, false, false}));
  EXPECT_EQ(GameState.HandCards, (std::array<std::string, 5>{"2", "7", "8", "9", "10"}));
  EXPECT_EQ(GameState.HandRanks, "389TJ");
  EXPECT_EQ(GameState.HandSuits, "HHHHH");
  EXPECT_EQ(DeckState.DealPosition, 10);
  EXPECT_EQ(RowText(12).substr(10, 4), "Hold");
  EXPECT_EQ(AttrAt(11, 12), 0x9E);  // yellow on blinking blue
  EXPECT_EQ(RowText(12).substr(38, 4), "Hold");
  EXPECT_EQ(AttrAt(39, 12), 0x13);  // pressed twice: released
  EXPECT_EQ(RowText(15).substr(8, 68), Blank(68));
  EXPECT_EQ(RowText(4).substr(7, 11), CardFace(2)[0]);
  EXPECT_EQ(RowText(4).substr(63, 11), CardFace(10)[0]);
}

TEST_F(Table, HoldingAllDrawsNothingAndEnterEndsTheSelection) {
  DealHand();
  FakeComReceive("12345\r");
  Sent();
  SelectHoldsAndDraw();
  EXPECT_EQ(DeckState.DealPosition, 6);
  EXPECT_EQ(GameState.HandCards, (std::array<std::string, 5>{"2", "3", "4", "5", "6"}));
  EXPECT_EQ(GameState.HandRanks, "34567");
  EXPECT_EQ(Sent().find(Sgr(3, 1)), std::string::npos);  // no card cleared
}

TEST_F(Table, HoldingNoneReplacesAllFiveInPositionOrder) {
  DealHand();
  FakeComReceive("D");
  SelectHoldsAndDraw();
  EXPECT_EQ(GameState.HandCards, (std::array<std::string, 5>{"7", "8", "9", "10", "11"}));
  EXPECT_EQ(GameState.HandRanks, "89TJQ");
  EXPECT_EQ(DeckState.DealPosition, 11);
}

TEST_F(Table, ShowResultBytes) {
  GameState.HandName = HandRankName(HandRank::OnePair);
  GameState.Payoff = 5;
  DoorSetColor(12, 1);
  Sent();
  ShowResult();
  EXPECT_EQ(Sent(), Sgr(15, 1) + At(17, 16) + "You Drew " + Sgr(13, 1) + "One Pair" +
                        Sgr(15, 1) + " and it paid " + Sgr(14, 1) + "$ 5" + Sgr(12, 1));
  EXPECT_EQ(RowText(16).substr(16, 33), "You Drew One Pair and it paid $ 5");
  GameState.HandName = HandRankName(HandRank::ThreeOfAKind);
  GameState.Payoff = 15000;
  ShowResult();
  EXPECT_EQ(RowText(16).substr(16, 44), "You Drew Three of a Kind and it paid $15,000");
}

// The sysop's game screen leaves the layout the game writes into.
TEST_F(Table, GameScreenFileMatchesTheLayoutAndThePanel) {
  const std::string ptable = InstallFile("ptable.dat");
  std::string contents;
  ASSERT_EQ(platform::ReadWholeFile(ptable, contents), platform::kDosOk);
  size_t lines = 0, start = 0;
  for (size_t end; (end = contents.find("\r\n", start)) != std::string::npos; start = end + 2) {
    EXPECT_LT(end - start, 255u) << "line " << lines + 1;
    ++lines;
  }
  EXPECT_EQ(start, contents.size()) << "every line ends with CR LF";
  EXPECT_LE(lines, 22u);

  GameState.TurnsLeft = 25;
  GameState.Cash = 1000;
  DoorShowFile(ptable, false);
  for (int row = 4; row <= 10; ++row)
    for (int x = 8; x <= 74; ++x) EXPECT_EQ(AttrAt(x, row) >> 4, 1) << x << "," << row;
  for (int x : {11, 25, 39, 53, 67}) {
    EXPECT_EQ(RowText(12).substr(static_cast<size_t>(x - 1), 4), "Hold");
    EXPECT_EQ(AttrAt(x, 12), 0x13);
  }
  for (int x = 5; x <= 77; ++x) EXPECT_EQ(AttrAt(x, 15) >> 4, 1) << x;
  for (int x = 13; x <= 69; ++x) EXPECT_EQ(AttrAt(x, 16) >> 4, 1) << x;
  // What the game writes itself, then the panel as ShowPayoffOdds leaves it.
  DoorGotoXY(4, 14);
  DoorSetColor(3, 1);
  DoorWriteInt(GameState.TurnsLeft);
  ShowCash();
  const std::vector<platform::Cell> shown = Rows(1, 22);
  FakeComReceive("\r");
  ShowPayoffOdds("");
  EXPECT_TRUE(SameCells(Rows(14, 20), std::vector<platform::Cell>(shown.begin() + 13 * 80,
                                                                  shown.begin() + 20 * 80)));
  // Shown again over the "Play Another Round" box, it paints the same screen.
  FakeComReceive("n");
  GameState.RoundsLeft = 1;
  StartAnotherRound();
  DoorShowFile(ptable, false);
  EXPECT_TRUE(SameCells(Rows(1, 13), std::vector<platform::Cell>(shown.begin(), shown.begin() + 13 * 80)));
}

TEST_F(Table, WelcomeScreenFileLeavesTheProgramsRowsBlackAndDoesNotScroll) {
  const std::string wpoker = InstallFile("wpoker.dat");
  std::string contents;
  ASSERT_EQ(platform::ReadWholeFile(wpoker, contents), platform::kDosOk);
  for (size_t start = 0, end; (end = contents.find("\r\n", start)) != std::string::npos; start = end + 2)
    EXPECT_LT(end - start, 255u);
  DoorClearScreen();
  DoorShowFile(wpoker, false);
  for (int row : {11, 14, 15, 16, 17, 23})
    for (int x = 1; x <= 79; ++x) {
      EXPECT_EQ(AttrAt(x, row) >> 4, 0) << x << "," << row;
      EXPECT_EQ(platform::ScreenCell(x, row).ch, ' ') << x << "," << row;
    }
  EXPECT_NE(RowText(1), Row(""));  // the top row still holds the picture
}

class GameLoop : public Table {
 protected:
  void SetUp() override {
    Table::SetUp();
    GameState.Cash = 1000;
    GameState.TurnsLeft = 5;
    GameState.TurnsPerRound = 5;
    GameState.RoundsToday = 2;
    GameState.RoundsLeft = 1;
  }
};

TEST_F(GameLoop, NoMoneyShowsTheBrokeMessageAndEndsPlay) {
  GameState.Cash = 0;
  FakeComReceive("\r");
  Sent();
  EXPECT_FALSE(PlayTurn());
  const std::string sent = Sent();
  EXPECT_EQ(sent.substr(0, 1), "\x07");
  EXPECT_NE(sent.find(Sgr(15, 9) + At(13, 16) + "BankAccount 0. Try again Monday" + Blank(20)),
            std::string::npos);
  EXPECT_FALSE(StartAnotherRound());  // no question asked
  EXPECT_EQ(Sent(), "");
}

TEST_F(GameLoop, WagerAboveTheBankIsRefusedWithoutUsingATurn) {
  GameState.Cash = 100;
  FakeComReceive("101\r\r100\rd\r");
  Sent();
  EXPECT_TRUE(PlayTurn());
  const std::string sent = Sent();
  EXPECT_NE(sent.find("\x07" + At(13, 16) + Sgr(15, 9) + "BankAccount to Small. Try Again" +
                      Blank(23)),
            std::string::npos);
  EXPECT_NE(sent.find(Sgr(1, 1) + At(13, 16) + Blank(53)), std::string::npos);
  EXPECT_EQ(GameState.Wager, 100);
  EXPECT_EQ(GameState.TurnsLeft, 4);
  EXPECT_EQ(GameState.Cash, GameState.Payoff);
  EXPECT_EQ(DeckState.DealPosition, 11);  // nothing held: five cards drawn
}

TEST_F(GameLoop, ZeroWagerUsesATurnAndNoTurnsLeftEndsTheRound) {
  FakeComReceive("0\rd\r");
  EXPECT_TRUE(PlayTurn());
  EXPECT_EQ(GameState.TurnsLeft, 4);
  EXPECT_EQ(GameState.Payoff, 0);
  EXPECT_EQ(GameState.Cash, 1000);
  GameState.TurnsLeft = 0;
  Sent();
  EXPECT_FALSE(PlayTurn());
  EXPECT_EQ(Sent(), "");
}

TEST_F(GameLoop, AnotherRoundBoxAndItsAnswers) {
  DoorSetColor(3, 1);
  for (int row = 8; row <= 14; ++row) {
    DoorGotoXY(1, row);
    DoorWrite(Blank(80));
  }
  FakeComReceive("y");
  GameState.TurnsLeft = 2;
  EXPECT_TRUE(StartAnotherRound());
  EXPECT_EQ(GameState.RoundsLeft, 0);
  EXPECT_EQ(GameState.RoundsToday, 1);
  EXPECT_EQ(GameState.TurnsLeft, 5);
  EXPECT_EQ(RowText(10).substr(20, 42), "  Would you like to Play Another Round    ");
  EXPECT_EQ(RowText(11).substr(20, 41), Blank(18) + "Y/n" + Blank(20));
  EXPECT_EQ(AttrAt(21, 9), 0x5E);
  EXPECT_EQ(AttrAt(61, 12), 0x5E);
  for (int row = 10; row <= 12; ++row) EXPECT_EQ(AttrAt(62, row), 0x00);
  EXPECT_EQ(AttrAt(61, 9) , 0x5E);
  EXPECT_EQ(AttrAt(62, 9) >> 4, 1);  // no shadow beside the top row
  EXPECT_EQ(AttrAt(22, 13) >> 4, 1);
  for (int x = 23; x <= 62; ++x) EXPECT_EQ(AttrAt(x, 13), 0x00);
  EXPECT_EQ(platform::ConsoleTextAttr(), 0x13);

  GameState.RoundsLeft = 1;
  FakeComReceive("\r");
  EXPECT_FALSE(StartAnotherRound());  // Enter ends the game
  GameState.RoundsLeft = 0;
  Sent();
  EXPECT_FALSE(StartAnotherRound());  // no rounds left: no question
  EXPECT_EQ(Sent(), "");
}

TEST_F(GameLoop, RoundsUntilTheCallerQuits) {
  GameState.TurnsLeft = 1;
  GameState.TurnsPerRound = 1;
  // One turn, the next round, then Q there: the last round is over.
  FakeComReceive("10\rd\ryQ");
  PlayRounds();
  EXPECT_EQ(GameState.RoundsLeft, 0);
  EXPECT_EQ(GameState.RoundsToday, 1);
  EXPECT_EQ(GameState.TurnsLeft, 1);  // Q forfeits the round's turns
  EXPECT_EQ(GameState.Cash, 990 + GameState.Payoff);
  EXPECT_FALSE(ComCharReady());
}

TEST_F(GameLoop, TopHandOnlyWhenStrictlyHigherAndSavedAtOnce) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("talvo-top-hand-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string previous = platform::CurrentDirectory();
  ASSERT_EQ(platform::ChangeDirectory(dir.string()), platform::kDosOk);
  SignOnState.WeekdayNumber = 3;
  CallerInfo.UserName = "Jane Caller";
  GameState.TopHandPayoff = 500;
  GameState.TopHandName = "Earlier";
  GameState.HandCards = {"9", "10", "11", "12", "13"};
  GameState.Payoff = 500;
  CheckTopHand();
  EXPECT_EQ(GameState.TopHandName, "Earlier");
  EXPECT_FALSE(platform::FileExists("3.dat"));
  GameState.Payoff = 501;
  CheckTopHand();
  EXPECT_EQ(GameState.TopHandPayoff, 501);
  EXPECT_EQ(GameState.TopHandName, "Jane Caller");
  EXPECT_EQ(GameState.TopHandCards, GameState.HandCards);
  std::string contents;
  EXPECT_EQ(platform::ReadWholeFile("3.dat", contents), platform::kDosOk);
  EXPECT_EQ(contents.substr(0, 13), "Jane Caller\r\n");
  platform::ChangeDirectory(previous);
  std::filesystem::remove_all(dir);
}

}  // namespace
