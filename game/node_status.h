// The node's status file for the sysop's list of who is playing
// (pokerutil --who): written when the caller has signed on and after each
// hand, removed when the door ends. It also opens the node's screen to
// watchers (pokerutil --watch).
#pragma once

// Once, when the caller has signed on.
void NodeStatusStart();
// After each hand: the caller's cash now.
void NodeStatusUpdate();
// The door's exit step: the watchers' socket closed and the status file
// removed; nothing when none was started.
void NodeStatusEnd(int exitCode);
