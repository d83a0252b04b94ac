#include <gtest/gtest.h>

#include <string>

#include "utility/drop_file_types.h"

namespace {

// The names a type's drop file goes by, in any case: DORINFO's for every
// node spelling the BBSes use.
TEST(DropFileKinds, NamesOfEachTypeInAnyCase) {
  struct Case {
    const char* keyword;
    const char* name;
    bool matches;
  } cases[] = {
      {"gap", "door.sys", true},         {"GAP", "DOOR.SYS.bak", false},
      {"Door32", "DOOR32.SYS", true},    {"DOOR32", "DOOR.SYS", false},
      {"RBBS", "DORINFO1.DEF", true},    {"RBBS", "dorinfo0.def", true},
      {"RBBS", "DORINFOa.DEF", true},    {"RBBS", "DORINFO10.DEF", true},
      {"RBBS", "DORINFOFF.DEF", true},   {"RBBS", "DORINFO.DEF", false},
      {"RBBS", "DORINFO100.DEF", false}, {"RBBS", "DORINFO-.DEF", false},
      {"WWIV", "chain.txt", true},       {"PCB", "PCBOARD.SYS", true},
      {"bbsdev", "bbsdev.drp", true},    {"BBSDEV", "BBSDEV.DRP.old", false},
  };
  for (const Case& c : cases) {
    const DropFileKind* kind = FindDropFileKind(c.keyword);
    ASSERT_NE(kind, nullptr) << c.keyword;
    EXPECT_EQ(IsDropFileOf(*kind, c.name), c.matches) << c.keyword << " " << c.name;
  }
  EXPECT_EQ(FindDropFileKind("PCBoard"), nullptr);
  EXPECT_EQ(FindDropFileKind(""), nullptr);
}

}  // namespace
