#include <charconv>

#include "platform/console.h"
#include "platform/diagnostics.h"
#include "platform/local_socket.h"
#include "platform/process.h"
#include "platform/screen_frame.h"
#include "platform/terminal.h"
#include "platform/wait.h"
#include "records/node_status.h"
#include "setup/sysop_commands.h"
#include "setup/who.h"

namespace {

struct WatchRecord {
  platform::UniqueFd socket;
  bool ended = false;
  bool framed = false;
};

WatchRecord& Watching() {
  static WatchRecord watching;
  return watching;
}

[[noreturn]] void Refuse(const std::string& text, int code) {
  platform::WarnLine("pokerutil: " + text);
  platform::Halt(code);
}

int ListSocket(platform::ServedFd* slots) {
  if (!Watching().socket) return 0;
  slots[0] = {Watching().socket.Get(), true, false};
  return 1;
}

// Takes the screens that have come and shows the newest.
void TakeFrames(int, bool, bool, bool hungUp) {
  WatchRecord& watching = Watching();
  std::string packet;
  platform::ScreenFrame frame;
  bool fresh = false;
  for (;;) {
    const platform::ReceiveResult received = platform::ReceivePacket(watching.socket.Get(), packet);
    if (received == platform::ReceiveResult::kNone) break;
    if (received == platform::ReceiveResult::kClosed) {
      watching.ended = true;
      watching.socket.Reset();
      break;
    }
    if (platform::DecodeScreenFrame(packet, frame)) fresh = true;
  }
  // A socket that reports its end without reading as ended is let go too,
  // so that the wait never spins on it.
  if (hungUp && watching.socket) {
    watching.ended = true;
    watching.socket.Reset();
  }
  if (!fresh) return;
  platform::ShowFrameOnConsole(frame);
  watching.framed = true;
}

}  // namespace

void WatchNode(const std::string& text) {
  int node = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), node);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || node < 1 ||
      node > 255)
    Refuse("--watch needs a node from 1 to 255.", kUsageError);
  const std::string name = NodeScreenSocketName(node);
  std::string reason;
  WatchRecord& watching = Watching();
  watching.socket = platform::ConnectLocalSocket(name, reason);
  if (!watching.socket)
    Refuse("node " + std::to_string(node) + " is not in play here: no door answers on " + name +
               " (" + reason + ").",
           kCommandFailed);
  if (!platform::TerminalAttach(0, 1)) Refuse("--watch needs a terminal to show the screen on.", kCommandFailed);
  platform::SetServedHooks({ListSocket, TakeFrames, nullptr});
  // Any key ends the watch; nothing typed goes to the node.
  for (;;) {
    const unsigned events = platform::WaitForEvents(-1, false);
    if ((events & platform::kWaitKeyboard) != 0 && platform::ConsoleKeyPressed()) break;
    if (platform::ConsoleKeyWaitMs() >= 0) break;
    if (platform::HangupSignalled() || platform::BreakSignalled() || watching.ended) break;
  }
  platform::TerminalPresent();
  platform::TerminalRestore();
  if (watching.ended)
    platform::WriteStandardOutput(watching.framed
                                      ? "\r\nThe call on node " + std::to_string(node) + " has ended.\r\n"
                                      : "\r\nNode " + std::to_string(node) +
                                            " takes no more watchers now.\r\n");
  platform::Halt(0);
}
