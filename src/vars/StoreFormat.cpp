/*
 * Parses, searches and builds the quoted records of the variable store. FindRecord locates a
 * record by name, with vector scans that hand their position on to a plain loop, and
 * ParseNamedRecord reads the record found; ParseRecords and IsWellFormedStore walk from the first
 * record instead. Parsed names and values are views into the caller's bytes, which must outlive
 * them.
 */
#include "vars/StoreFormat.h"

#include "base/Bytes.h"
#include "base/FastPaths.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <set>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pz {

namespace {

// The rest of the record at `pos` whose name closes with the quote at `q`.
bool parseFromNameEnd(std::string_view data, std::size_t& pos, std::size_t q, StoreRecord& record) {
  std::size_t valueBegin = q + 3;
  std::size_t end = valueBegin + kValueWidth + 3;
  // This one bound covers the reads below. For "A","000000.00" at pos 0, q is 2, the value fills
  // bytes 5 to 13, end is 17 and slot is 5.
  if (end > data.size()) return false;
  std::string_view tail = data.substr(valueBegin + kValueWidth, 3);
  if (data[q + 1] != ',' || data[q + 2] != '"' || tail != "\"\r\n") return false;
  static_assert(kValueWidth == 9, "a value is one word and one byte");
  const char* value = data.data() + valueBegin;
  if (BytesEqual(LoadWord(value), '"') != 0 || value[8] == '"') return false;
  // Nothing is changed before this point, so a failed parse leaves pos and record as they were;
  // ParseRecords relies on that to return the end of the last good record.
  record.name = data.substr(pos + 1, q - pos - 1);
  record.value = data.substr(valueBegin, kValueWidth);
  record.slot = q + 3;  // 0-based offset of the opening quote is q + 2
  pos = end;
  return true;
}

}  // namespace

bool ParseRecord(std::string_view data, std::size_t& pos, StoreRecord& record) {
  if (pos >= data.size() || data[pos] != '"') return false;
  const void* close = std::memchr(data.data() + pos + 1, '"', data.size() - pos - 1);
  if (close == nullptr) return false;
  return parseFromNameEnd(data, pos, std::size_t(static_cast<const char*>(close) - data.data()), record);
}

std::size_t ParseRecords(std::string_view data, std::size_t count, std::vector<StoreRecord>& records) {
  records.clear();
  std::size_t pos = 0;
  StoreRecord record;
  while (records.size() < count && ParseRecord(data, pos, record)) records.push_back(record);
  return pos;
}

bool ParseNamedRecord(std::string_view data, std::size_t pos, std::string_view name, StoreRecord& record) {
  bool plain = true;  // a name without quotes closes right after itself
  for (char c : name) plain = plain && c != '"';
  if (!plain) return ParseRecord(data, pos, record);
  // Neither the opening quote nor the name is compared again, so pos must come from FindRecord for
  // this same name.
  return parseFromNameEnd(data, pos, pos + 1 + name.size(), record);
}

namespace {

// Whether the record starting at `p` is named `name` (not empty).
bool namedAt(std::string_view d, std::size_t p, std::string_view name) {
  std::size_t l = name.size();
  // The bound guards the reads after it. The comma rules out a value, whose closing quote is
  // followed by CR, and the last character is a cheap test before memcmp.
  return p + l + 2 < d.size() && d[p] == '"' && d[p + l + 1] == '"' && d[p + l + 2] == ',' &&
         d[p + l] == name.back() && std::memcmp(d.data() + p + 1, name.data(), l) == 0;
}

// Records start after line feeds; only a line feed that is followed by the
// name's first character and, right after a name of its length, by a quote
// and a comma can start the record sought. The scans below rule out 32 or 16
// such places at once and return where they stopped, or the record's start.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PZ_WIDE_SCAN 1
// With the line feed at i, the name begins at i + 2 and its closing quote lies at i + l + 2. Built
// for AVX2, this may run only after hasWideScan returns true. On a miss, i is left at the first
// place not yet tested.
__attribute__((target("avx2"))) std::size_t scanWide(std::string_view data, std::string_view name, std::size_t& i) {
  const char* d = data.data();
  const std::size_t l = name.size(), n = data.size();
  const __m256i lineFeed = _mm256_set1_epi8('\n'), quote = _mm256_set1_epi8('"');
  const __m256i comma = _mm256_set1_epi8(','), first = _mm256_set1_epi8(name[0]);
  // l + 35 <= n is checked first because n - l - 35 could wrap around, being unsigned. With l = 1
  // and n = 100, i takes 0, 32 and 64, and the places from 96 are left to the later scans.
  for (; l + 35 <= n && i <= n - l - 35; i += 32) {  // the last load ends at i + l + 35
    const __m256i* at0 = reinterpret_cast<const __m256i*>(d + i);
    const __m256i* at2 = reinterpret_cast<const __m256i*>(d + i + 2);
    const __m256i* atQuote = reinterpret_cast<const __m256i*>(d + i + l + 2);
    const __m256i* atComma = reinterpret_cast<const __m256i*>(d + i + l + 3);
    __m256i starts = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(at0), lineFeed),
                                      _mm256_cmpeq_epi8(_mm256_loadu_si256(at2), first));
    __m256i ends = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(atQuote), quote),
                                    _mm256_cmpeq_epi8(_mm256_loadu_si256(atComma), comma));
    // Clearing the lowest set bit takes the candidates in rising order, so the earliest match
    // wins, as in the plain loop. The opening quote and the rest of the name are still for namedAt
    // to check.
    for (unsigned m = unsigned(_mm256_movemask_epi8(_mm256_and_si256(starts, ends))); m != 0; m &= m - 1) {
      std::size_t at = i + std::size_t(std::countr_zero(m));
      if (namedAt(data, at + 1, name)) return at + 1;
    }
  }
  return std::string_view::npos;
}

bool hasWideScan() {
  static const bool supported = __builtin_cpu_supports("avx2");  // a fact of the processor
  return supported;
}
#endif

#if defined(__SSE2__)
std::size_t scanNarrow(std::string_view data, std::string_view name, std::size_t& i) {
  const char* d = data.data();
  const std::size_t l = name.size(), n = data.size();
  auto load = [](const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  const __m128i lineFeed = _mm_set1_epi8('\n'), quote = _mm_set1_epi8('"'), comma = _mm_set1_epi8(',');
  const __m128i first = _mm_set1_epi8(name[0]);
  for (; l + 19 <= n && i <= n - l - 19; i += 16) {  // the last load ends at i + l + 19
    __m128i starts = _mm_and_si128(_mm_cmpeq_epi8(load(d + i), lineFeed), _mm_cmpeq_epi8(load(d + i + 2), first));
    __m128i ends = _mm_and_si128(_mm_cmpeq_epi8(load(d + i + l + 2), quote), _mm_cmpeq_epi8(load(d + i + l + 3), comma));
    for (unsigned m = unsigned(_mm_movemask_epi8(_mm_and_si128(starts, ends))); m != 0; m &= m - 1) {
      std::size_t at = i + std::size_t(std::countr_zero(m));
      if (namedAt(data, at + 1, name)) return at + 1;
    }
  }
  return std::string_view::npos;
}
#endif

}  // namespace

std::size_t FindRecord(std::string_view data, std::string_view name) {
  if constexpr (IsPlain(FastPath::storeScan)) return PlainFindRecord(data, name);
  // namedAt and the scans read the name's first or last character, which an empty name lacks.
  if (name.empty()) return std::string_view::npos;
  // The first record has no line feed before it, so the scans would miss it.
  if (namedAt(data, 0, name)) return 0;
  std::size_t i = 0;
#if defined(PZ_WIDE_SCAN)
  if (hasWideScan())
    if (std::size_t found = scanWide(data, name, i); found != std::string_view::npos) return found;
#endif
#if defined(__SSE2__)
  if (std::size_t found = scanNarrow(data, name, i); found != std::string_view::npos) return found;
#endif
  // Takes up the tail from the i the scans left, or the whole store where neither is compiled in.
  for (; i < data.size(); ++i)
    if (data[i] == '\n' && namedAt(data, i + 1, name)) return i + 1;
  return std::string_view::npos;
}

std::size_t PlainFindRecord(std::string_view data, std::string_view name) {
  if (name.empty()) return std::string_view::npos;
  if (namedAt(data, 0, name)) return 0;
  for (std::size_t i = 0; i < data.size(); ++i)
    if (data[i] == '\n' && namedAt(data, i + 1, name)) return i + 1;
  return std::string_view::npos;
}

bool IsWellFormedStore(std::string_view data) {
  std::set<std::string_view> names;
  std::size_t pos = 0;
  StoreRecord record;
  while (pos < data.size()) {
    if (!ParseRecord(data, pos, record) || record.name.empty()) return false;
    // insert reports false for a name already in the set. Empty data passes, as the loop does not
    // run.
    if (!names.insert(record.name).second) return false;
  }
  return true;
}

std::string MakeRecord(std::string_view name) {
  std::string out;
  // The 16 bytes are the opening quote, three between name and value, nine of the value, and the
  // closing quote with CR LF: 1 + 3 + 9 + 3.
  out.reserve(name.size() + 16);
  out.push_back('"');
  out.append(name);
  out.append("\",\"");
  out.append(kDeclaredValue);
  out.append("\"\r\n");
  return out;
}

}  // namespace pz
