// Texts for the user in the encoding of the user's locale. pz-run and pz make
// their texts in UTF-8; under a locale whose character set is another one
// (such as ja_JP.eucJP) they are converted through iconv before they are
// written.
#pragma once

#include <cstdio>
#include <iconv.h>
#include <ostream>
#include <streambuf>
#include <string>

namespace pz {

// The character set the texts are to be written in ("EUC-JP"), or "" when
// they stay UTF-8: a UTF-8 locale, or the C locale, where bytes pass as they
// are. Reads the locale of the environment (LC_ALL, LC_CTYPE, LANG) as it
// is now; the process's own locale is left as it was.
std::string LocaleCharset();

// `text` (UTF-8) in `charset`: a character the charset lacks becomes "?",
// bytes that are not UTF-8 (a Shift_JIS file name) pass as they are.
std::string ToCharset(const std::string& text, const std::string& charset);

// Writes `text` (UTF-8) to `stream` in `charset` and flushes it; false when
// it could not be written whole.
bool WriteText(std::FILE* stream, const std::string& text, const std::string& charset);

// A stream buffer that converts what it is given to `charset` and passes it
// on to `target`. A character split between two writes waits for its rest.
class LocaleTextBuf : public std::streambuf {
 public:
  LocaleTextBuf(std::streambuf* target, std::string charset) : target_(target), charset_(std::move(charset)) {}
  // Passes on what is left, an incomplete character as it is.
  ~LocaleTextBuf() override;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  std::streambuf* target_;
  std::string charset_;
  std::string pending_;  // bytes not yet converted
};

}  // namespace pz
