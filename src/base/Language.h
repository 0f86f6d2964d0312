// The language of the texts a program prints for the user on a terminal
// (--help): Japanese when the locale names Japanese, else English.
#pragma once

namespace pz {

enum class Language { english, japanese };

// The language of messages for these locale settings, read as the C library
// does: the first one set and not empty of LC_ALL, LC_MESSAGES and LANG
// decides. A null pointer stands for a setting that is not there.
Language MessageLanguage(const char* lcAll, const char* lcMessages, const char* lang);

// The same for this process's environment.
Language MessageLanguage();

}  // namespace pz
