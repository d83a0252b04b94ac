/*
 * Pins how amounts of money turn into text and back, and how the cash field and nearby screen
 * helpers draw them. An amount goes through ScoreText into a fixed-width scientific text, from
 * which FormatMoney makes the dollar form and ReadScoreAmount the number again; AddMoney is
 * checked apart for its limits. The CashField tests set GameState.Cash or a colour, call a helper,
 * then look at the screen rows, the colour attribute and the bytes sent to a remote caller. Cash
 * and colour are shared state, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "door/keyboard.h"
#include "door/screen.h"
#include "game/game_state.h"
#include "game/screen_helpers.h"
#include "records/money.h"
#include "support/door_fixture.h"

namespace {

TEST(ScoreText, AndItsShownFormForTheAmountsOfTheGame) {
  struct Case {
    Money amount;
    const char* score;
    const char* shown;
  } cases[] = {
      {0, " 0.00000000000000E+0000", "$0"},
      {5, " 5.00000000000000E+0000", "$5"},
      {999, " 9.99000000000000E+0002", "$999"},
      {1000, " 1.00000000000000E+0003", "$1,000"},
      {10000, " 1.00000000000000E+0004", "$10,000"},
      {100000, " 1.00000000000000E+0005", "$100,000"},
      {1000000, " 1.00000000000000E+0006", "$1,000,000"},
      {-1500, "-1.50000000000000E+0003", "$-1,500"},
      {-5, "-5.00000000000000E+0000", "$-5"},
      {1234567, " 1.23456700000000E+0006", "$1,234,567"},
      {123456789012345, " 1.23456789012345E+0014", "$123,456,789,012,345"},
      {999999999999999, " 9.99999999999999E+0014", "$999,999,999,999,999"},
      {-999999999999999, "-9.99999999999999E+0014", "$-999,999,999,999,999"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScoreText(c.amount), c.score) << c.amount;
    EXPECT_EQ(FormatMoney(ScoreText(c.amount)), c.shown) << c.amount;
    // Starts at a value that no case expects, so the row for 0 passes only if the reader really
    // stores its result.
    Money back = -1;
    EXPECT_TRUE(ReadScoreAmount(c.score, back));
    EXPECT_EQ(back, c.amount);
  }
}

TEST(ScoreText, ReadsBackExactlyBelowTenToTheFifteen) {
  // The fixed seed makes each run test the same amounts; the unsigned product wraps modulo 2^64,
  // which is well defined.
  uint64_t seed = 12345;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    // Amounts of every width from 1 to 15 digits, both signs.
    const Money limit = [&] {
      Money p = 1;
      // Gives 10 to the power i % 15 + 1: i = 0 stops at 10 and i = 14 at 10^15, so the remainder
      // taken below has at most 15 digits, as many as the score text holds exactly.
      for (int d = 0; d <= i % 15; ++d) p *= 10;
      return p;
    }();
    Money amount = static_cast<Money>((seed >> 1) % static_cast<uint64_t>(limit));
    if (i % 2 == 1) amount = -amount;
    Money back = 0;
    ASSERT_TRUE(ReadScoreAmount(ScoreText(amount), back)) << amount;
    ASSERT_EQ(back, amount);
    std::string plain = FormatMoney(ScoreText(amount));
    std::erase(plain, ',');
    // Not "$" + ...: GCC 12 at -O3 warns falsely (-Wrestrict) on that inlined insert.
    std::string dollars = "$";
    dollars += std::to_string(amount);
    ASSERT_EQ(plain, dollars);
  }
}

// The sixteenth digit decides the rounding: 1234567890123454 goes down to ...345, 1234567890123455
// goes up to ...346, and 9999999999999999 carries all the way to 1E+0016.
TEST(ScoreText, RoundsToFifteenDigitsFromTenToTheFifteen) {
  struct Case {
    Money amount;
    const char* score;
  } cases[] = {
      {1000000000000000, " 1.00000000000000E+0015"},
      {1234567890123454, " 1.23456789012345E+0015"},
      {1234567890123455, " 1.23456789012346E+0015"},
      {9999999999999999, " 1.00000000000000E+0016"},
      {INT64_MAX, " 9.22337203685478E+0018"},
      {INT64_MIN, "-9.22337203685478E+0018"},
  };
  for (const Case& c : cases) {
    const std::string score = ScoreText(c.amount);
    EXPECT_EQ(score, c.score) << c.amount;
    // One sign column, 16 characters of mantissa and 6 of exponent; a carry or a negative amount
    // must not change the width.
    EXPECT_EQ(score.size(), 23u);
  }
  Money back = 0;
  ASSERT_TRUE(ReadScoreAmount(ScoreText(INT64_MAX), back));
  EXPECT_EQ(back, INT64_MAX);  // 9.22337203685478E18 is beyond: held at the end
  ASSERT_TRUE(ReadScoreAmount(ScoreText(INT64_MIN), back));
  EXPECT_EQ(back, INT64_MIN);
}

TEST(ReadScoreAmount, TakesWholeDecimalNumbersOnly) {
  struct Case {
    const char* text;
    bool ok;
    Money amount;
  } cases[] = {
      {"0", true, 0},
      {"   42", true, 42},
      {"+7", true, 7},
      {"-1.5E+0003", true, -1500},
      {"1.5e3", true, 1500},
      {"2.5", true, 3},
      {"-2.5", true, -3},
      {"2.4999", true, 2},
      {"1E30", true, INT64_MAX},
      {"-1E30", true, INT64_MIN},
      {"1E400", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"12 ", false, 0},
      {"12abc", false, 0},
      {"1.", false, 0},
      {".5", false, 0},
      {"1E", false, 0},
      {"+-5", false, 0},
      {"nan", false, 0},
      {"inf", false, 0},
      {"0x10", false, 0},
  };
  for (const Case& c : cases) {
    // Preset to 99 to show that a refused text still stores 0 instead of leaving the caller's
    // value alone.
    Money amount = 99;
    EXPECT_EQ(ReadScoreAmount(c.text, amount), c.ok) << c.text;
    EXPECT_EQ(amount, c.amount) << c.text;
  }
}

// Wins and losses stay inside the limits however large the amounts.
TEST(AddMoney, SaturatesAtTheLimitsNeverOverflows) {
  struct Case {
    Money amount, change, sum;
  } cases[] = {
      {1000, -250, 750},
      {kMoneyLimit - 5, 10, kMoneyLimit},
      {-kMoneyLimit + 5, -10, -kMoneyLimit},
      {INT64_MAX, INT64_MAX, kMoneyLimit},
      {INT64_MIN, INT64_MIN, -kMoneyLimit},
      {INT64_MAX, INT64_MIN, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(AddMoney(c.amount, c.change), c.sum) << c.amount << " " << c.change;
}

TEST(FormatMoney, OddTextsGiveWhatTheStepsMakeOfThem) {
  struct Case {
    std::string text;
    const char* shown;
  } cases[] = {
      {"", "$"},
      {"0", "$0"},
      {"1500", "$15"},  // no exponent: taken as 10^0
      {" 1.00000000000000E+00", "$1"},
      {" 1.00000000000000E+0xx3", "$1"},
      {std::string(300, '9'), "$9,999,999,999,999,999"},  // cut held at 17
      {"....", "$.."},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatMoney(c.text), c.shown) << c.text;
}

class CashField : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    // Attribute 0x13 differs from the field's own 0x1E, so a restored colour can be told from one
    // left behind.
    DoorSetColor(3, 1);
  }
  static std::string Field() { return RowText(17).substr(34, 35); }  // columns 35..69
};

TEST_F(CashField, ShowCashEndsAtColumn68InYellowOnBlue) {
  GameState.Cash = 1000;
  ShowCash();
  EXPECT_EQ(RowText(17).substr(62, 7), "$1,000 ");
  EXPECT_EQ(RowText(17)[61], ' ');
  for (int x = 63; x <= 68; ++x) EXPECT_EQ(AttrAt(x, 17), 0x1E);
  EXPECT_EQ(platform::ConsoleTextAttr(), 0x13);  // the colour is restored

  GameState.Cash = 1234567;
  ShowCash();
  EXPECT_EQ(RowText(17).substr(58, 10), "$1,234,567");
}

TEST_F(CashField, DebitAndCreditBlankTheFieldAndRedraw) {
  GameState.Cash = 1234567;
  ShowCash();
  // The old amount filled columns 59 to 68 and $1,000 needs only 63 to 68, so without the blanking
  // "$1,2" would stay in front of it.
  DebitCash(1233567);
  EXPECT_EQ(GameState.Cash, 1000);
  EXPECT_EQ(Field(), std::string(28, ' ') + "$1,000 ");
  EXPECT_EQ(AttrAt(35, 17), 0x1E);
  EXPECT_EQ(platform::ConsoleTextAttr(), 0x1E);  // yellow on blue stays

  DoorSetColor(7, 0);
  CreditCash(-1500);  // a credit takes the colour in effect for the blanks
  EXPECT_EQ(GameState.Cash, -500);
  EXPECT_EQ(Field(), std::string(29, ' ') + "$-500 ");
  EXPECT_EQ(AttrAt(35, 17), 0x07);
  EXPECT_EQ(AttrAt(65, 17), 0x1E);
  EXPECT_EQ(platform::ConsoleTextAttr(), 0x07);
}

// The column is (80 - length) / 2 with the difference taken as an unsigned 16-bit number: 21 gives
// 59 / 2 = 29, while 81 gives 65535 / 2 = 32767 instead of a negative column.
TEST_F(CashField, CenterTextColumnsWrapIn16Bits) {
  Remote();
  struct Case {
    size_t length;
    const char* move;
  } cases[] = {
      {0, "\x1b[5;40H"}, {21, "\x1b[5;29H"}, {79, "\x1b[5;0H"},
      {80, "\x1b[5;0H"}, {81, "\x1b[5;32767H"}, {82, "\x1b[5;32767H"}, {83, "\x1b[5;32766H"},
  };
  for (const Case& c : cases) {
    FakeComSent().clear();
    const std::string text(c.length, 'x');
    CenterText(5, text);
    EXPECT_EQ(FakeComSent(), c.move + text) << c.length;
  }
}

TEST_F(CashField, RestoreColorBringsBackTheLastSavedPair) {
  DoorSetColor(14, 5);
  SaveColor();
  DoorSetColor(2, 3);
  SaveColor();
  DoorSetColor(7, 0);
  RestoreColor();
  EXPECT_EQ(platform::ConsoleTextAttr(), 0x32);
  // One pair is held: the second save replaced 14 on 5, and restoring does not use the pair up, so
  // 2 on 3 comes back again.
  RestoreColor();
  EXPECT_EQ(platform::ConsoleTextAttr(), 0x32);
}

TEST_F(CashField, PressEnterWaitsForEnterOnlyAndBlanksTheRow) {
  Remote();
  FakeComSent().clear();
  FakeComReceive("y q\rz");
  PressEnter();
  const std::string prompt = "\x1b[0;1;31;40m\x1b[23;28HPress (\x1b[0;1;37;40mEnter"
                             "\x1b[0;1;31;40m) to Continue\x1b[0;1;33;40m";
  EXPECT_EQ(FakeComSent(), prompt + "\x1b[23;1H" + std::string(78, ' '));
  EXPECT_EQ(RowText(23), Row(""));
  EXPECT_EQ(platform::ConsoleTextAttr(), 0x0E);
  EXPECT_EQ(DoorReadKey(), 'z');  // nothing after Enter was taken
}

}  // namespace
