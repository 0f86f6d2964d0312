// NumStr's rules applied to printf's "%.*G": an oracle for the number texts
// that shares no code with them.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace pz::test {

inline std::string OracleNumStr(double v, int digits) {
  if (v == 0) v = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*G", digits, std::fabs(v));
  std::string s = buf;
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  return (v < 0 ? "-" : " ") + s;
}

}  // namespace pz::test
