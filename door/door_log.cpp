#include "door/door_log.h"

#include <cstdio>

#include "door/caller_info.h"
#include "door/door_config.h"
#include "door/door_state.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/process.h"

namespace {

// An end with another code than 0: a run-time error's, with the file that
// failed and why, or the operator's break (255).
std::string ExitCodeText(int code) {
  const std::string runError = platform::RunErrorText();
  return runError.empty() ? "exit code " + std::to_string(code) : runError;
}

int LogNode() { return DoorConfig.Node != 0 ? DoorConfig.Node : CallerInfo.NodeNumber; }

void LogWarning(const std::string& text) { DoorLogEvent("warning: " + text); }

}  // namespace

bool DoorLogOpen(const std::string& path) {
  if (!platform::LogOpen(path)) return false;
  platform::SetWarnSink(LogWarning);
  return true;
}

void DoorLogEvent(const std::string& event) {
  if (!platform::LogIsOpen()) return;
  const platform::DateTime now = platform::GetDateTime();
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d node %d ", now.year,
                now.month, now.day, now.hour, now.minute, now.second, LogNode());
  const std::string& caller = CallerInfo.UserName;
  platform::LogAppend(stamp + (caller.empty() ? std::string("-") : caller) + ": " + event);
}

void DoorLogStart(const std::string& how) {
  DoorLogEvent("start, " + how);
  DoorState.CallStartLogged = true;
}

void DoorSetEndReason(const std::string& reason) {
  if (DoorState.EndReason.empty()) DoorState.EndReason = reason;
}

void DoorLogEnd(int exitCode, bool carrierLost) {
  if (!DoorState.CallStartLogged) return;
  DoorState.CallStartLogged = false;
  std::string reason = DoorState.EndReason;
  if (exitCode != 0)
    reason = ExitCodeText(exitCode);
  else if (reason.empty())
    reason = carrierLost ? "carrier loss" : "normal";
  DoorLogEvent("end, " + reason);
}
