// The drop-file types the door reads, as the keyword of Poker.cfg's first
// line names them: the door's readers are a table in this order, and
// pokerutil asks for the keyword and checks the drop file by it.
#pragma once

#include <string>

struct DropFileKind {
  const char* keyword;
  // The file the BBS writes (DORINFO's name also depends on the node).
  const char* fileName;
  // How pokerutil's question names it: "PCB - PCboard".
  const char* shownAs;
};

inline constexpr DropFileKind kDropFileKinds[] = {
    {"GAP", "DOOR.SYS", "Door.Sys"},      {"PCB", "PCBOARD.SYS", "PCboard"},
    {"SF", "SFDOORS.DAT", "Spitfire"},     {"RBBS", "DORINFO1.DEF", "RBBS"},
    {"WC", "CALLINFO.BBS", "WildCat"},     {"TRIBBS", "TRIBBS.SYS", "TRIBBS"},
    {"WWIV", "CHAIN.TXT", "WWIV CHAIN.TXT"}, {"DOOR32", "DOOR32.SYS", "Door32.Sys"},
    {"BBSDEV", "BBSDEV.DRP", "BBSDEV.DRP"},
};

// The type a keyword names, whatever its case; nullptr for none.
const DropFileKind* FindDropFileKind(const std::string& keyword);
// The name is one of the files of that type, whatever its case: DORINFO's
// files are DORINFO and one or two characters of the node, then ".DEF".
bool IsDropFileOf(const DropFileKind& kind, const std::string& name);
// "GAP, PCB, SF, RBBS, WC, TRIBBS, WWIV, DOOR32, BBSDEV".
std::string DropFileKeywords();
