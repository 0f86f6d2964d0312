#include "vars/StoreFormat.h"

#include <cstring>
#include <set>

namespace pz {

bool ParseRecord(std::string_view data, std::size_t& pos, StoreRecord& record) {
  if (pos >= data.size() || data[pos] != '"') return false;
  const void* close = std::memchr(data.data() + pos + 1, '"', data.size() - pos - 1);
  if (close == nullptr) return false;
  std::size_t q = std::size_t(static_cast<const char*>(close) - data.data());
  std::size_t valueBegin = q + 3;
  std::size_t end = valueBegin + kValueWidth + 3;
  if (end > data.size()) return false;
  std::string_view tail = data.substr(valueBegin + kValueWidth, 3);
  if (data[q + 1] != ',' || data[q + 2] != '"' || tail != "\"\r\n") return false;
  if (data.substr(valueBegin, kValueWidth).find('"') != std::string_view::npos) return false;
  record.name = data.substr(pos + 1, q - pos - 1);
  record.value = data.substr(valueBegin, kValueWidth);
  record.slot = q + 3;  // 0-based offset of the opening quote is q + 2
  pos = end;
  return true;
}

bool IsWellFormedStore(std::string_view data) {
  std::set<std::string_view> names;
  std::size_t pos = 0;
  StoreRecord record;
  while (pos < data.size()) {
    if (!ParseRecord(data, pos, record) || record.name.empty()) return false;
    if (!names.insert(record.name).second) return false;
  }
  return true;
}

std::string MakeRecord(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 16);
  out.push_back('"');
  out.append(name);
  out.append("\",\"");
  out.append(kDeclaredValue);
  out.append("\"\r\n");
  return out;
}

}  // namespace pz
