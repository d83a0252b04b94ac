// Text file display on both ends, optionally page by page.
#pragma once

#include <string>

void DoorShowFile(const std::string& name, bool pause);
