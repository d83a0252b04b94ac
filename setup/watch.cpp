#include "setup/who.h"

#include "platform/diagnostics.h"
#include "platform/process.h"

void WatchNode(const std::string&) {
  platform::WarnLine("pokerutil: --watch is not available.");
  platform::Halt(1);
}
