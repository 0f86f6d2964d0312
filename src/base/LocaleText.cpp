// Invariant: what reaches the target is `pending_` converted up to its last
// whole character; an incomplete UTF-8 sequence at the end stays pending.
#include "base/LocaleText.h"

#include <cerrno>
#include <clocale>
#include <langinfo.h>

namespace pz {
namespace {

// The length of the UTF-8 sequence that starts at `s[i]`, or 0 when it is
// not a whole valid one.
std::size_t sequenceLength(const std::string& s, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

// Converts `text` from its start; returns how many bytes were taken (all but
// an incomplete sequence at the end when `partial` allows one to wait).
std::size_t convert(const std::string& text, const std::string& charset, std::string& out, bool partial) {
  iconv_t cd = ::iconv_open(charset.c_str(), "UTF-8");
  if (cd == iconv_t(-1)) {
    out += text;
    return text.size();
  }
  std::size_t at = 0;
  char buffer[4096];
  while (at < text.size()) {
    char* in = const_cast<char*>(text.data() + at);
    std::size_t inLeft = text.size() - at;
    char* o = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t r = ::iconv(cd, &in, &inLeft, &o, &outLeft);
    int error = r == std::size_t(-1) ? errno : 0;
    out.append(buffer, std::size_t(o - buffer));
    at = text.size() - inLeft;
    if (error == 0 || error == E2BIG) continue;
    if (error == EINVAL && partial) break;  // the rest of a character is still to come
    // A valid character the charset lacks becomes "?"; a byte that is not
    // UTF-8 passes as it is.
    std::size_t n = sequenceLength(text, at);
    out += n > 0 ? std::string("?") : text.substr(at, 1);
    at += n > 0 ? n : 1;
  }
  ::iconv_close(cd);
  return at;
}

}  // namespace

// The process's locale is the environment's only for the moment of the
// reading, then what it was again: the C library's plain one in pz-run, the
// UTF-8 one that Qt sets in the window. (A locale object of its own would
// be neater, but glibc's newlocale leaks the search path it reads.)
std::string LocaleCharset() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  std::string kept = current ? current : "C";
  if (std::setlocale(LC_CTYPE, "") == nullptr) return {};
  std::string charset = ::nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, kept.c_str());
  if (charset == "UTF-8" || charset == "ANSI_X3.4-1968" || charset.empty()) return {};
  return charset;
}

bool WriteText(std::FILE* stream, const std::string& text, const std::string& charset) {
  std::string shown = ToCharset(text, charset);
  bool written = std::fwrite(shown.data(), 1, shown.size(), stream) == shown.size();
  return std::fflush(stream) == 0 && written;
}

std::string ToCharset(const std::string& text, const std::string& charset) {
  if (charset.empty()) return text;
  std::string out;
  convert(text, charset, out, false);
  return out;
}

LocaleTextBuf::~LocaleTextBuf() {
  std::string out;
  convert(pending_, charset_, out, false);
  target_->sputn(out.data(), std::streamsize(out.size()));
  target_->pubsync();
}

LocaleTextBuf::int_type LocaleTextBuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  pending_ += traits_type::to_char_type(c);
  return c;
}

std::streamsize LocaleTextBuf::xsputn(const char* s, std::streamsize n) {
  pending_.append(s, std::size_t(n));
  return n;
}

int LocaleTextBuf::sync() {
  std::string out;
  std::size_t taken = convert(pending_, charset_, out, true);
  pending_.erase(0, taken);
  if (target_->sputn(out.data(), std::streamsize(out.size())) != std::streamsize(out.size())) return -1;
  return target_->pubsync();
}

}  // namespace pz
