// The program's text as the editor holds it. A QTextDocument takes U+2029
// (paragraph separator), U+FDD0 and U+FDD1 (its frame marks) for breaks
// between its blocks and lays out U+2028 (line separator) as a second line
// of its block; a run reads all four as characters of their line, as it
// ends a line only at LF, CR LF and CR. In the editor each of the four
// stands as a character of the Private Use Area of its own, and a character
// of that small set found in the program itself is held with an escape
// before it, so that the editor's blocks are the run's lines and every text
// comes back exactly.
//
// Invariant: RealText(ShownText(t)) == t for every text t; ShownText never
// gives one of the four characters and keeps LF and CR as they are; both
// change nothing in a text without any character of the set (the usual case,
// found in one pass without a copy).
#pragma once

#include <QString>
#include <QStringView>

namespace pz {

// The characters the editor holds in place of U+2028, U+2029, U+FDD0 and
// U+FDD1, in that order, and the escape before one of them (or before the
// escape itself) that the program holds as it is.
inline constexpr char16_t kShownEscape = 0xF8F0;
inline constexpr char16_t kStandIns[] = {0xF8F1, 0xF8F2, 0xF8F3, 0xF8F4};

// The editor's form of a piece of program text.
QString ShownText(const QString& real);
// The program's text of a piece of the editor's text: a stand-in is its
// character, an escape followed by the escape or a stand-in is that
// character as it is, an escape followed by anything else stays an escape.
QString RealText(const QString& shown);
// Whether ShownText would change `real`.
bool NeedsStandIns(QStringView real);
// Whether `shown` holds a stand-in or an escape: a text to mark as such.
bool HoldsStandIns(QStringView shown);

}  // namespace pz
