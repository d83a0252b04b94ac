// The drop-file readers: each takes the caller's details from the file its
// BBS writes in DoorConfig.DropFilePath into CallerInfo, or ends the program
// with a start-up error when the file is missing or cannot be read.
#pragma once

#include <string>
#include <vector>

#include "door/caller_info.h"

// True when the name is not empty and names a file that can be opened for
// reading (whatever the case of its name); a directory is no file.
bool DropFileExists(const std::string& name);

void ReadDoorSys();      // GAP: DOOR.SYS
void ReadDorinfoDef();   // RBBS: DORINFO1.DEF, or the node's own with --node
// The names node 1..255's DORINFO file may have, in the order they are
// looked for (whatever their case): the node in hex as Synchronet writes it
// (DORINFOA.DEF for 10, DORINFO10.DEF for 16), then ENiGMA's spelling
// (DORINFO0.DEF for 10, DORINFOa.DEF for 11, b for 12 and so on), then
// DORINFO1.DEF, which most BBSes write whatever the node. Without a node
// (0): DORINFO1.DEF alone.
std::vector<std::string> DorinfoFileNames(int node);
// The first of those that is there, or the node's own when none is.
std::string DorinfoFileName();
void ReadCallinfoBbs();  // WC: CALLINFO.BBS
void ReadSfdoorsDat();   // SF: SFDOORS.DAT
void ReadPcboardSys();   // PCB: PCBOARD.SYS and USERS
void ReadChainTxt();     // WWIV: CHAIN.TXT
void ReadTribbsSys();    // TRIBBS: TRIBBS.SYS
void ReadDoor32Sys();    // DOOR32: DOOR32.SYS

// Reads DOOR32.SYS from the directory (ending in "/") into the record
// without a message: false when it is missing or cannot be read. Start-up
// uses it to choose the caller's line before the local console is set up.
bool PeekDoor32Sys(const std::string& directory, CallerInfoRecord& caller);
