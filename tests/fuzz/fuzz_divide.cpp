// Divide on arbitrary text: the first word holds no blank or tab, the rest
// no tab; without tabs, the rest has no leading blank and no two blanks in a
// row (a tab hides the blank before it); no other character is lost or added.
#include <algorithm>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "base/Divide.h"

namespace {

std::string withoutBlanks(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t') out.push_back(c);
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  std::string head, rest;
  pz::Divide(all, head, rest);
  FUZZ_CHECK(head.find_first_of(" \t") == std::string::npos);
  FUZZ_CHECK(rest.find('\t') == std::string::npos);
  if (all.find('\t') == std::string_view::npos) {
    FUZZ_CHECK(rest.empty() || rest[0] != ' ');
    FUZZ_CHECK(rest.find("  ") == std::string::npos);
  }
  FUZZ_CHECK(withoutBlanks(head + rest) == withoutBlanks(all));
  std::string refHead, refRest;
  pz::PlainDivide(all, refHead, refRest);
  FUZZ_CHECK(head == refHead && rest == refRest);
  std::string head2 = "x", rest2 = "w";
  pz::Divide(all, head2, rest2);
  FUZZ_CHECK(head2 == "x" + head && rest2 == "w" + rest);
  std::string_view headView, restView;
  bool inPlace = pz::DivideInPlace(all, headView, restView);
  std::size_t word = std::min(all.find_first_not_of(' '), all.size());
  std::size_t from = std::min(all.find_first_not_of(' ', std::min(all.find(' ', word), all.size())), all.size());
  bool plain = all.find('\t') == std::string_view::npos && all.substr(from).find("  ") == std::string_view::npos;
  if (inPlace) FUZZ_CHECK(headView == head && restView == rest);
  if (plain) FUZZ_CHECK(inPlace);
  return 0;
}
