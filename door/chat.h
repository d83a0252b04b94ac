// Sysop chat mode: the sysop and the caller type to each other, in a split
// screen with ANSI or in one running text without; the screen the caller had
// is rebuilt on both ends afterwards. DoorState.ChatActive is true while it
// runs.
#pragma once

#include <string>

void SysopChat();
void ScrollChatPane(int colour);
void WrapChatWord(const std::string& line, std::string& carry, char c);
void LineChatPutChar(char c);
