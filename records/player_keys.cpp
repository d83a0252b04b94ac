#include "records/player_keys.h"

#include <algorithm>
#include <functional>

#include "records/player.h"

namespace {

bool HasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

struct KeyLine {
  std::string_view key;
  std::string_view name;
  bool inForm = false;
};

// One line without its line end, taken apart.
KeyLine Parts(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  const size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return {};
  KeyLine parts{line.substr(0, tab), line.substr(tab + 1)};
  parts.inForm = UsableKey(parts.key) && !parts.name.empty() && !HasControl(parts.name) &&
                 parts.name.size() <= kPlayerNameSize;
  return parts;
}

// Calls each line of the text, its line end left out.
void EachLine(std::string_view contents, const std::function<void(std::string_view)>& use) {
  while (!contents.empty()) {
    const size_t end = contents.find('\n');
    use(contents.substr(0, end));
    contents.remove_prefix(end == std::string_view::npos ? contents.size() : end + 1);
  }
}

std::string Line(std::string_view key, std::string_view name) {
  std::string line(key);
  line += '\t';
  line += name;
  line += "\r\n";
  return line;
}

// The text with each line's name replaced by what `rename` gives (the line
// as it was when it gives nothing, or it is out of form); a line for which
// `drop` holds goes.
std::string Rewritten(std::string_view contents,
                      const std::function<bool(const KeyLine&, std::string& name)>& rename,
                      const std::function<bool(const KeyLine&)>& drop = {}) {
  std::string text;
  text.reserve(contents.size());
  EachLine(contents, [&](std::string_view line) {
    const KeyLine parts = Parts(line);
    if (parts.inForm && drop && drop(parts)) return;
    std::string name;
    if (parts.inForm && rename(parts, name)) {
      text += Line(parts.key, name);
      return;
    }
    text += line;
    if (!line.ends_with('\r')) text += '\r';
    text += '\n';
  });
  return text;
}

}  // namespace

bool UsableKey(std::string_view key) { return !key.empty() && !HasControl(key); }

bool PlayerKeysWellFormed(std::string_view contents) {
  bool inForm = true;
  EachLine(contents, [&](std::string_view line) { inForm = inForm && Parts(line).inForm; });
  return inForm;
}

bool FindPlayerKey(std::string_view contents, std::string_view key, std::string& name) {
  if (key.empty()) return false;
  // The key at the start of a line, then its tab.
  const std::string wanted = std::string(key) + '\t';
  for (size_t at = contents.find(wanted); at != std::string_view::npos;
       at = contents.find(wanted, at + 1)) {
    if (at != 0 && contents[at - 1] != '\n') continue;
    const size_t end = contents.find('\n', at);
    const KeyLine parts = Parts(contents.substr(at, end == std::string_view::npos ? end : end - at));
    if (!parts.inForm) return false;
    name = parts.name;
    return true;
  }
  return false;
}

std::string WithKeyName(std::string_view contents, std::string_view key, std::string_view name) {
  bool found = false;
  std::string text = Rewritten(contents, [&](const KeyLine& line, std::string& newName) {
    if (found || line.key != key) return false;
    found = true;
    newName = name;
    return true;
  });
  if (!found) text += Line(key, name);
  return text;
}

std::string WithKeysRenamed(std::string_view contents, std::string_view name,
                            std::string_view newName) {
  return Rewritten(contents, [&](const KeyLine& line, std::string& renamed) {
    if (!SameName(line.name, name)) return false;
    renamed = newName;
    return true;
  });
}

std::string WithoutKeysOf(std::string_view contents, std::string_view name, bool& removed) {
  removed = false;
  return Rewritten(
      contents, [](const KeyLine&, std::string&) { return false; },
      [&](const KeyLine& line) {
        const bool gone = SameName(line.name, name);
        removed = removed || gone;
        return gone;
      });
}
