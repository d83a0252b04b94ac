#include "records/player_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PlayerKeys, TheFileBothWays) {
  PlayerKeyTable table;
  ASSERT_TRUE(ParsePlayerKeys("", table));
  EXPECT_TRUE(table.empty());
  // LF alone and a last line without its end read as well.
  ASSERT_TRUE(ParsePlayerKeys("a-key\tAnn Caller\r\nb\xC3\xA9\tBob\nc\tC", table));
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[1].Key, "b\xC3\xA9");
  EXPECT_EQ(table[2].Name, "C");
  EXPECT_EQ(PlayerKeysContents(table), "a-key\tAnn Caller\r\nb\xC3\xA9\tBob\r\nc\tC\r\n");
}

TEST(PlayerKeys, LinesOutOfFormRefuseTheFile) {
  for (const std::string contents :
       {"no tab\r\n", "\tName\r\n", "key\t\r\n", "key\tName\x01\r\n", "k\x7f\tName\r\n",
        "key\tA name longer than 20\r\n", "key\tAnn\r\nkey\tBob\r\n", "a\tAnn\r\n\r\n"}) {
    PlayerKeyTable table;
    EXPECT_FALSE(ParsePlayerKeys(contents, table)) << contents;
  }
}

TEST(PlayerKeys, KeysFollowTheirNames) {
  PlayerKeyTable table;
  SetKeyName(table, "k1", "Ann");
  SetKeyName(table, "k2", "Bob");
  SetKeyName(table, "k3", "ANN");
  SetKeyName(table, "k1", "Ann");
  ASSERT_EQ(table.size(), 3u);
  ASSERT_NE(NameOfKey(table, "k2"), nullptr);
  EXPECT_EQ(*NameOfKey(table, "k2"), "Bob");
  EXPECT_EQ(NameOfKey(table, "K2"), nullptr);  // a key is compared exactly
  // The names compare as player names do: in any case.
  RenameKeys(table, "ann", "Annie");
  EXPECT_EQ(*NameOfKey(table, "k1"), "Annie");
  EXPECT_EQ(*NameOfKey(table, "k3"), "Annie");
  EXPECT_TRUE(ForgetKeysOf(table, "ANNIE"));
  EXPECT_FALSE(ForgetKeysOf(table, "Nobody"));
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].Key, "k2");
  EXPECT_FALSE(UsableKey(""));
  EXPECT_FALSE(UsableKey("tab\there"));
  EXPECT_TRUE(UsableKey("550e8400-e29b-41d4-a716-446655440000"));
}

}  // namespace
