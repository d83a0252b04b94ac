// The door log (--log=FILE): one line per event of a call, with the date,
// the time, the node and the caller, appended with one write so that every
// node can share the file.
#pragma once

#include <string>

// Opens the log; every warning of the program goes to it from then on.
// Returns false when the file cannot be opened.
bool DoorLogOpen(const std::string& path);
// One event; nothing when no log is open.
void DoorLogEvent(const std::string& event);
// The call has started: the drop file was read, or the local logon is done.
void DoorLogStart(const std::string& how);
// Says why the call ends, for the log's end line; the first reason given
// counts.
void DoorSetEndReason(const std::string& reason);
// The call's end with its reason, once, when its start was logged; a
// run-time error's end names the file error.
void DoorLogEnd(int exitCode, bool carrierLost);
