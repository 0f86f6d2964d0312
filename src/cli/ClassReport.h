// The reports of a class's runs: a gallery page of cards, a table that a
// spreadsheet opens, and the mark of each run. Texts are UTF-8; every text
// from a program or a file name reaches the page through the template
// library's escaping and the table through the CSV library's quoting.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Runner.h"

namespace pz {

// One row of the reports: a program of the class and how its run went.
struct ClassRow {
  std::size_t number = 0;  // from 1, in the order of the files
  std::string file;        // the file as named, for reading (UTF-8 or not)
  bool ran = false;        // false: a signal came before the run was done
  RunSummary summary;
  std::string picture;     // the picture's file name in the folder ("001.png"); "" when none
  std::string shown;       // the picture the gallery shows, at scale 1; "" when none
};

// The mark of a row: "○" a run that ended without a message and drew,
// "×" one that ended with a message, "注意" one that drew nothing or was
// stopped at a limit, "未実行" one that did not run.
std::string RowMark(const ClassRow& row);

// How the run ended, in the short Japanese text of its key.
std::string RowOutcome(const ClassRow& row);

// A file name as the reports show it: UTF-8 as it is, Shift_JIS decoded,
// other bytes as U+FFFD.
std::string ShownName(std::string_view name);

// The table: UTF-8 with a byte order mark, CRLF line ends, every cell quoted
// (RFC 4180), and a cell that begins with = + - @ (or a tab or CR) prefixed
// with ' so that no spreadsheet takes it for a formula.
std::string ClassCsv(const std::vector<ClassRow>& rows);

// The gallery page: one card for each row, in the order of the rows; it
// needs nothing but the pictures beside it.
std::string ClassGallery(const std::vector<ClassRow>& rows);

}  // namespace pz
