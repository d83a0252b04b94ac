// Sysop chat mode.
#pragma once

extern bool ChatActive;

void SysopChat();
