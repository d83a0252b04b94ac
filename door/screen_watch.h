// The local screen shown to watchers (pokerutil --watch): a socket in the
// door's directory that a sysop's program connects to, read-only, served
// within the door's one wait. Each watcher gets the whole screen when it
// connects and whenever the screen has changed at a flush; one that does not
// read is skipped and gets the newest screen when it reads again, so that
// the caller never waits for it.
#pragma once

#include <string>

// Listens on the socket of that name in the current directory; a warning
// says why when it cannot (the call goes on unwatched).
void DoorWatchStart(const std::string& socketName);
// Lets every watcher go and removes the socket.
void DoorWatchStop();
