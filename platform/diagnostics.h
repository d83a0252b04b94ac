// Lines for the sysop on standard error (the BBS's log), whatever the
// console shows, and the door log that every node may share.
#pragma once

#include <string>

namespace platform {

// One line of code page 437 text written to standard error as UTF-8 with
// one write, so that lines of several nodes sharing a log do not mix;
// nothing when standard error is the terminal the console is shown on. A
// warning also goes to the warning sink, when one is set.
void WarnLine(const std::string& text);

using WarnSink = void (*)(const std::string& text);
void SetWarnSink(WarnSink sink);

// One line of code page 437 text on standard error, with one write. When
// standard error is the caller's own terminal (see NoteCallerOnStandardInput)
// it is written as the caller's terminal reads it, ended with CR LF;
// otherwise as UTF-8 with LF. Control codes are left out.
void StandardErrorLine(const std::string& text);
// The caller's line is standard input, and the caller's terminal takes
// UTF-8 (or code page 437): a standard error that is the same terminal as
// standard input is the caller's.
void NoteCallerOnStandardInput(bool utf8);

// The door log: opened for appending (created when missing), each line
// added with one write, so that nodes sharing the file never mix or lose
// lines. Returns false when it cannot be opened.
bool LogOpen(const std::string& path);
bool LogIsOpen();
// Adds one line of code page 437 text, as UTF-8 with a line end; nothing
// when the log is not open.
void LogAppend(const std::string& text);

}  // namespace platform
