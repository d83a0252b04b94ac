#include "door/chat.h"

bool ChatActive = false;

// The chat with the caller is not built yet: F10 does nothing.
void SysopChat() {}
