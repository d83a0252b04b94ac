#include "door/screen_watch.h"

#include <array>
#include <utility>

#include "door/door_log.h"
#include "platform/diagnostics.h"
#include "platform/local_socket.h"
#include "platform/screen_frame.h"
#include "platform/wait.h"

namespace {

constexpr int kMaxWatchers = 8;
// A watcher's socket holds a few screens unread at most: one that falls
// further behind is not sent stale screens, only the newest when it reads
// again.
constexpr int kWatcherBufferBytes = 3 * 4096;

struct Watcher {
  platform::UniqueFd fd;
  // The last screen sent did not fit: it is to have the newest.
  bool behind = false;
  // Waiting for room to send it; off after a try that still found none,
  // until the screen changes (so that the wait never spins on it).
  bool waitForRoom = false;
};

struct ScreenWatchRecord {
  platform::UniqueFd listener;
  std::string socketName;
  std::array<Watcher, kMaxWatchers> watchers;
  // The screen last sent to the watchers that are not behind.
  std::string lastFrame;
};

ScreenWatchRecord& Watch() {
  static ScreenWatchRecord watch;
  return watch;
}

void Send(Watcher& watcher, const std::string& frame) {
  switch (platform::SendPacket(watcher.fd.Get(), frame)) {
    case platform::SendResult::kSent:
      watcher.behind = watcher.waitForRoom = false;
      return;
    case platform::SendResult::kFull:
      watcher.behind = true;
      return;
    case platform::SendResult::kGone:
      watcher = Watcher{};
      return;
  }
}

std::string CurrentFrame() { return platform::EncodeScreenFrame(platform::ConsoleFrame()); }

void AcceptWatchers() {
  ScreenWatchRecord& watch = Watch();
  for (;;) {
    bool failed = false;
    platform::UniqueFd fd = platform::AcceptLocalSocket(watch.listener.Get(), kWatcherBufferBytes, failed);
    if (failed) {
      // A listener that cannot accept stays readable: it goes, so that the
      // wait does not spin on it.
      platform::WarnLine("the node's screen can no longer be watched: no connection accepted");
      watch.listener.Reset();
      return;
    }
    if (!fd) return;
    Watcher* free = nullptr;
    for (Watcher& watcher : watch.watchers)
      if (!watcher.fd && free == nullptr) free = &watcher;
    // Beyond the most watchers the connection is closed at once.
    if (free == nullptr) continue;
    free->fd = std::move(fd);
    Send(*free, CurrentFrame());
  }
}

int ListWatchFds(platform::ServedFd* slots) {
  ScreenWatchRecord& watch = Watch();
  int count = 0;
  if (watch.listener) slots[count++] = {watch.listener.Get(), true, false};
  for (const Watcher& watcher : watch.watchers)
    if (watcher.fd)
      slots[count++] = {watcher.fd.Get(), true, watcher.behind && watcher.waitForRoom};
  return count;
}

void ServeWatchFd(int fd, bool readable, bool writable, bool hungUp) {
  ScreenWatchRecord& watch = Watch();
  if (watch.listener && fd == watch.listener.Get()) {
    AcceptWatchers();
    return;
  }
  for (Watcher& watcher : watch.watchers) {
    if (!watcher.fd || watcher.fd.Get() != fd) continue;
    // A watcher sends nothing the door uses: what comes is read and
    // dropped, and its end lets it go.
    std::string ignored;
    platform::ReceiveResult received = platform::ReceiveResult::kNone;
    if (readable || hungUp) {
      while ((received = platform::ReceivePacket(fd, ignored)) == platform::ReceiveResult::kPacket) {
      }
    }
    if (received == platform::ReceiveResult::kClosed || hungUp) {
      watcher = Watcher{};
      return;
    }
    if (writable && watcher.behind) {
      Send(watcher, CurrentFrame());
      if (watcher.fd && watcher.behind) watcher.waitForRoom = false;
    }
    return;
  }
}

void FlushWatchers() {
  ScreenWatchRecord& watch = Watch();
  bool any = false;
  for (const Watcher& watcher : watch.watchers) any = any || watcher.fd;
  if (!any) return;
  std::string frame = CurrentFrame();
  if (frame == watch.lastFrame) return;
  for (Watcher& watcher : watch.watchers) {
    if (!watcher.fd) continue;
    Send(watcher, frame);
    if (watcher.fd && watcher.behind) watcher.waitForRoom = true;
  }
  watch.lastFrame = std::move(frame);
}

}  // namespace

void DoorWatchStart(const std::string& socketName) {
  ScreenWatchRecord& watch = Watch();
  platform::ListenResult listening = platform::ListenLocalSocket(socketName);
  if (listening.taken) {
    // Another door runs on this node number here (a BBS whose drop files
    // all name one node): that one is watched. Said in the log only, as
    // the call itself is not the worse for it.
    DoorLogEvent("warning: the node's screen is not watched here: another door listens on " +
                 socketName + " (give each node its --node)");
    return;
  }
  if (!listening.fd) {
    platform::WarnLine("the node's screen cannot be watched: " + listening.reason);
    return;
  }
  watch.listener = std::move(listening.fd);
  watch.socketName = socketName;
  platform::SetServedHooks({ListWatchFds, ServeWatchFd, FlushWatchers});
}

void DoorWatchStop() {
  ScreenWatchRecord& watch = Watch();
  platform::SetServedHooks({});
  for (Watcher& watcher : watch.watchers) watcher = Watcher{};
  if (watch.listener) {
    watch.listener.Reset();
    platform::RemoveLocalSocket(watch.socketName);
  }
}
