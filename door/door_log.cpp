#include "door/door_log.h"

#include <cstdio>

#include "door/caller_info.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"

namespace {

// What the DOS-style codes of a failed file operation mean.
struct FileErrorName {
  int Code;
  const char* Name;
};

constexpr FileErrorName kFileErrors[] = {
    {2, "file not found"},   {3, "path not found"}, {4, "too many open files"},
    {5, "access denied"},    {100, "read error"},   {101, "write error"},
    {106, "invalid numeric format"},
};

// An end with another code than 0: a failed file operation's, or the
// operator's break (255).
std::string ExitCodeText(int code) {
  for (const FileErrorName& error : kFileErrors)
    if (error.Code == code)
      return "file error " + std::to_string(code) + " (" + error.Name + ")";
  return "exit code " + std::to_string(code);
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
