#include "records/player_keys.h"

#include <algorithm>
#include <string_view>

#include "records/player.h"

namespace {

bool HasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace

bool UsableKey(const std::string& key) { return !key.empty() && !HasControl(key); }

bool ParsePlayerKeys(const std::string& contents, PlayerKeyTable& table) {
  table.clear();
  std::string_view rest = contents;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return false;
    PlayerKeyEntry entry{std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))};
    if (!UsableKey(entry.Key) || entry.Name.empty() || HasControl(entry.Name) ||
        entry.Name.size() > kPlayerNameSize || NameOfKey(table, entry.Key) != nullptr)
      return false;
    table.push_back(std::move(entry));
  }
  return true;
}

std::string PlayerKeysContents(const PlayerKeyTable& table) {
  std::string text;
  for (const PlayerKeyEntry& entry : table) text += entry.Key + "\t" + entry.Name + "\r\n";
  return text;
}

const std::string* NameOfKey(const PlayerKeyTable& table, const std::string& key) {
  for (const PlayerKeyEntry& entry : table)
    if (entry.Key == key) return &entry.Name;
  return nullptr;
}

void SetKeyName(PlayerKeyTable& table, const std::string& key, const std::string& name) {
  for (PlayerKeyEntry& entry : table)
    if (entry.Key == key) {
      entry.Name = name;
      return;
    }
  table.push_back({key, name});
}

void RenameKeys(PlayerKeyTable& table, const std::string& name, const std::string& newName) {
  for (PlayerKeyEntry& entry : table)
    if (SameName(entry.Name, name)) entry.Name = newName;
}

bool ForgetKeysOf(PlayerKeyTable& table, const std::string& name) {
  const auto end = std::remove_if(table.begin(), table.end(), [&](const PlayerKeyEntry& entry) {
    return SameName(entry.Name, name);
  });
  const bool forgotten = end != table.end();
  table.erase(end, table.end());
  return forgotten;
}
