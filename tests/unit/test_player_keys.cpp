#include "records/player_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PlayerKeys, LinesInFormAndOut) {
  EXPECT_TRUE(PlayerKeysWellFormed(""));
  // LF alone and a last line without its end read as well.
  EXPECT_TRUE(PlayerKeysWellFormed("a-key\tAnn Caller\r\nb\xC3\xA9\tBob\nc\tC"));
  for (const std::string contents :
       {"no tab\r\n", "\tName\r\n", "key\t\r\n", "key\tName\x01\r\n", "k\x7f\tName\r\n",
        "key\tA name longer than 20\r\n", "a\tAnn\r\n\r\n"})
    EXPECT_FALSE(PlayerKeysWellFormed(contents)) << contents;
}

TEST(PlayerKeys, AKeyIsFoundAtTheStartOfItsLine) {
  const std::string file = "xk1\tNot me\r\nk1\tAnn\r\nk10\tTen\r\nk1\tSecond\r\nbroken\tk2\r\n";
  std::string name;
  ASSERT_TRUE(FindPlayerKey(file, "k1", name));
  EXPECT_EQ(name, "Ann");  // the first line of a key given twice
  ASSERT_TRUE(FindPlayerKey(file, "k10", name));
  EXPECT_EQ(name, "Ten");
  EXPECT_FALSE(FindPlayerKey(file, "K1", name));  // a key is compared exactly
  EXPECT_FALSE(FindPlayerKey(file, "k2", name));
  EXPECT_FALSE(FindPlayerKey(file, "", name));
  EXPECT_FALSE(FindPlayerKey("k1\tA name longer than 20\r\n", "k1", name));
}

TEST(PlayerKeys, KeysFollowTheirNames) {
  std::string file = WithKeyName("", "k1", "Ann");
  file = WithKeyName(file, "k2", "Bob");
  file = WithKeyName(file + "k3\tANN", "k1", "Ann");
  EXPECT_EQ(file, "k1\tAnn\r\nk2\tBob\r\nk3\tANN\r\n");
  // The names compare as player names do: in any case.
  file = WithKeysRenamed(file, "ann", "Annie");
  EXPECT_EQ(file, "k1\tAnnie\r\nk2\tBob\r\nk3\tAnnie\r\n");
  bool removed = false;
  EXPECT_EQ(WithoutKeysOf(file, "ANNIE", removed), "k2\tBob\r\n");
  EXPECT_TRUE(removed);
  EXPECT_EQ(WithoutKeysOf(file, "Nobody", removed), file);
  EXPECT_FALSE(removed);
  EXPECT_FALSE(UsableKey(""));
  EXPECT_FALSE(UsableKey("tab\there"));
  EXPECT_TRUE(UsableKey("550e8400-e29b-41d4-a716-446655440000"));
}

}  // namespace
