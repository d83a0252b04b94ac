#include "utility/drop_file_types.h"

#include <string_view>

#include "utility/strings.h"

const DropFileKind* FindDropFileKind(const std::string& keyword) {
  const std::string upper = UpperText(keyword);
  for (const DropFileKind& kind : kDropFileKinds)
    if (upper == kind.keyword) return &kind;
  return nullptr;
}

bool IsDropFileOf(const DropFileKind& kind, const std::string& name) {
  const std::string upper = UpperText(name);
  if (std::string_view(kind.keyword) != "RBBS") return upper == kind.fileName;
  const std::string_view prefix = "DORINFO", suffix = ".DEF";
  if (upper.size() < prefix.size() + suffix.size() + 1 ||
      upper.size() > prefix.size() + suffix.size() + 2)
    return false;
  if (upper.compare(0, prefix.size(), prefix) != 0 ||
      upper.compare(upper.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  for (size_t i = prefix.size(); i < upper.size() - suffix.size(); ++i) {
    const char c = upper[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

std::string DropFileKeywords() {
  std::string text;
  for (const DropFileKind& kind : kDropFileKinds)
    text += std::string(text.empty() ? "" : ", ") + kind.keyword;
  return text;
}
