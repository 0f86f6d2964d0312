/*
 * Builds the table of extreme programs, pairing each text with the key its run must end with.
 * Small texts stand as literals, while the huge ones are assembled in memory from repeated
 * characters, a generated list of declarations or seeded random bytes. Nothing is read from disk
 * or kept between calls, so every call rebuilds the same table, including a row of about 20 MB.
 */
#include "support/HostilePrograms.h"

#include <random>

namespace pz::test {
namespace {

// A megabyte of random bytes, the same every time.
std::string garbage() {
  // The fixed seed makes a failure repeatable: the standard defines this generator's sequence
  // exactly.
  std::mt19937 random(7);
  std::string bytes(1 << 20, '\0');
  // Each 32-bit draw gives one byte, its low eight bits, so NULs and line breaks turn up too.
  for (char& c : bytes) c = char(random());
  return bytes;
}

// 3,000 declarations and a change of the last variable.
std::string manyVariables() {
  std::string program;
  // The names run from v0 to v2999, so the assignment below reaches the variable declared last.
  for (int i = 0; i < 3000; ++i) program += "dim v" + std::to_string(i) + "\n";
  return program + "let v2999 = 1\n";
}

}  // namespace

std::string Repeat(const std::string& s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

std::vector<HostileProgram> HostilePrograms() {
  const std::string longName(100000, 'v');
  // The NUL row passes its length, 17 (8 bytes up to the first line break, then 9), because a
  // string built from the bare literal would stop at the NUL and leave just "dim a".
  return {
      {"binary garbage", garbage(), Key::nocom},
      {"NUL bytes", std::string("dim a\0b\nlet a = 1", 17), Key::nodim},
      {"invalid UTF-8 and Shift_JIS", "dim \xFF\xFE\nlet \xFF\xFE = 2\nrun \x81", Key::nodim},
      {"10 MB lines", "' " + std::string(10'000'000, 'c') + "\nrun " + std::string(10'000'000, '9'), Key::overflow},
      {"a 100,000-character label",
       "dim n\n:" + longName + "\nlet n = n + 1\nif n = 3 then :e\ngoto :" + longName + "\n:e", Key::none},
      {"a 100,000-character name", "dim " + longName + "\nlet " + longName + " = 5", Key::none},
      {"many variables", manyVariables(), Key::none},
      {"the largest double", "dim x\nlet x = 1e308", Key::overflow},
      {"beyond the double range", "dim x\nlet x = 1e309 - 1", Key::overflow},
      {"a subnormal and minus zero", "dim x\nlet x = -0\npoint -0 1e-320\nif 1e-320 = 0 then :x\n:x", Key::none},
      {"an exponent split by let", "dim x\nlet x = 1e-5", Key::nodim},  // the scan takes "-" as the operator
      {"an exponent without digits", "dim x\nlet x = 1e", Key::nodim},
      {"a sign after a sign", "dim x\nlet x = +-5", Key::nodim},
      {"a deep chain of pluses", "dim x\nlet x = " + std::string(50000, '+') + "5", Key::nodim},
      {"a deep chain of minuses", "rot " + std::string(50000, '-') + "5", Key::nodim},
      {"a heading far out", "rot 3e38\npen 1\nrun 1e38", Key::none},
      {"a position beyond single range", "point 3e38 0\nrot 90\nrun 3e38", Key::overflow},
      {"lines far beyond the area",
       "pen 1\npoint -3e38 1\nrot 89.99\nrun 3e38\nrot 45\nrun -1e38\npoint 1 1\nrot 0.001\nrun 1e38", Key::none},
  };
}

}  // namespace pz::test
