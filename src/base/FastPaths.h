// The fast paths of the interpreter and of pz-run, each beside its plain
// version, and the build option that builds the plain version in its place.
// Every fast path gives exactly what its plain version gives; it only gets
// there sooner. A build with PZ_PLAIN_PATHS (cmake -DPZ_PLAIN_PATHS=ON)
// runs every plain version instead, and a test holds its pz-run against the
// fast one on the repository's programs and on random ones.
// PZ_PLAIN_PATH_MASK=<bits> (a compiler definition) makes only the paths of
// those bits plain, to measure one path at a time.
//
// The gains below are what turning one path off (PZ_PLAIN_PATH_MASK of its
// bit alone) costs the Release pz-run, in instructions counted by callgrind
// (load does not change them), on the workloads of bench/run: W1u (100,000
// segments unrolled), and at 20,000 turns W2 (a counting loop), W3 (W2 with
// run and rot in each turn), W4 (W2 behind 10,000 comments and labels) and
// W5 (W2 behind 1,000 declared variables). Wall time gains less on the
// loops, whose store calls cost most of a turn; where CPU time was measured
// too it is given.
//
// numberReading — NumVal (PlainNumVal) reads a plain decimal of up to 15
//   significant digits, or a short mantissa with a small exponent, in one
//   correctly rounded operation instead of handing its extent to the
//   standard library's reader; ReadNumText (IsNumText, then NumVal) reads
//   digits alone and plain decimals in one pass. Without it: W1u +28.9%, W2
//   +24.6%, W3 +30.5%, W4 +22.8%, W5 +2.3%.
//
// numberWriting — NumStr (PlainNumStr) writes a single's seven digits and
//   whole numbers without the general formatter; FormatNum (PlainFormatNum)
//   writes a single's seven digits and a double that is the nearest to a
//   whole number of hundredths as those hundredths; RoundToDigits
//   (NumVal(NumStr(value, digits))) knows what the text reads as without
//   making it. Without it: W1u +78.3%, W2 +95.4%, W3 +101.2%, W4 +88.2%, W5
//   +9.0%.
//
// twoDecimals — FormatSingle, ReadTwoDecimals and FormatNumRead
//   (PlainFormatNumRead: FormatNum, then NumVal of the text) write the
//   hundredths of a single or of a double that is a whole number of
//   hundredths straight into a fixed buffer and know what it reads as.
//   Without it: W1u +36.1%, W2 +8.2%, W3 +23.6%, W4 +7.6%, W5 +0.8%.
//
// divide — Divide (PlainDivide, one character at a time) splits a text
//   without tabs with two searches and copies whole runs; DivideInPlace
//   splits a statement without tabs or doubled blanks without copying at all
//   (plain: it declines, and Divide copies). Without it: W1u +13.2%, W2
//   +109.5%, W3 +91.5%, W4 +101.3%, W5 +10.3%.
//
// jumpTargets — Program::Find (PlainFind, the items read from the first)
//   looks each target up once and remembers it, and knows the target looked
//   up last by its place in the text. Without it: W2 +19.1%, W3 +14.2%, W4
//   about 370 times the instructions (each goto reads the 10,000 items
//   before the loop again), W5 +340% (the 1,000 declarations); W1u has no
//   jumps. The memo of the last target alone gave W5 +14.6% in CPU time.
//
// storeScan — FindRecord (PlainFindRecord, every line end in turn) rules out
//   16 record starts at a time with SSE2, 32 with AVX2, by the name's first
//   character and the quote and comma after a name of its length. Without
//   it: W5 11 times the instructions (+8.3% in CPU time for the AVX2 scan
//   alone); on the one-record store of W1u to W4 the plain scan is 0.4%
//   cheaper, which the scan's set-up costs.
//
// valueCache — VariableStore remembers what the value texts met lately read
//   as (plain: ToSingle(NumVal(slot)) every time); the text just written is
//   the one read next. Without it: W2 +11.7%, W3 +7.5%, W4 +10.8%, W5 +1.1%
//   (W3 +9.3% in CPU time); W1u reads no variable.
//
// ifSplit — `if` splits its words in place, without copies, when the
//   statement holds no tab and no doubled blank (plain: four Divides).
//   Without it: W2 +37.7%, W3 +24.4%, W4 +34.9%, W5 +3.5%; W1u has no if.
//
// headings — Headings remembers the sine and cosine of whole-degree headings
//   (plain: worked out for every move). Without it: W1u +3.1%, W3 +1.5% (W3
//   +4.2% in CPU time); the loops without moves are unchanged.
//
// panelTexts — TextPanel makes the texts of x, y, r and of the statement on
//   display only when they are read (plain: Panel's own SetTwoDecimals and
//   ShowStatement, which make them at once). Without it: W1u +29.4%, W2
//   +6.1%, W3 +19.0%, W4 +5.7%, W5 +0.6%.
//
// statementCache — the run loop remembers the statement, its split and its
//   command at each place of the program it reads again (plain: read on,
//   split and look the command up every time, Interpreter::findNext).
//   Without it: W2 +34.3%, W3 +35.1%, W4 +31.7%, W5 +3.2%; on W1u, which
//   never reads a place twice, the plain path is 1.8% cheaper (no slot to
//   look for).
//
// fieldMemo — FieldMemo reads the four state fields again only when their
//   texts changed and leaves a field that already shows its value's text
//   (plain: ReadFields and WriteFields around every statement). Without it:
//   W1u +104%, W2 +88.8%, W3 +144%, W4 +82.1%, W5 +8.5%.
//
// pixelFloor — FloorOf (std::floor) floors pixel coordinates without the
//   library's care for rounding modes and the sign of zero. Without it: W1u
//   +2.3%, W3 +1.2%; on lines of about 430 pixels 10% more instructions and
//   5-15% more wall time.
//
// warningsScan — FindWarnings answers a program without a label, a tab or
//   any of the words its rules look at (if, goto, let, cal, dim) with one
//   search of the text per word, and reads any other program from its first
//   label or ruled statement on (plain: PlainFindWarnings, every item of every
//   program). Without it, pz-run's W1u, which tells its warnings after every
//   run, takes 341 million instructions instead of 256 million (+33%).
//
// workerFiles — (with threads as the class's workers, the plain version
//   of workerProcesses) each worker thread of pz-run's class mode gives itself a
//   table of open files of its own (unshare CLONE_FILES; plain: the
//   threads share the process's table, ClassRun's ownFileTable). Every
//   operation of a store opens and closes its file, and on a shared table
//   each open and each close takes the table's one lock. On bench/class's
//   30 programs with two runs a core (30 threads on 15 cores), at real-time
//   priority (chrt -f 1, which keeps the shared machine's other work off
//   the cores), that lock took 22% of the class's CPU time (perf) and none
//   with tables of their own; wall time 0.67 of the plain version's, 21
//   interleaved rounds. At normal priority at a load of 13 (few cores
//   free), with a run a core: 0.93.
//
// twoRunsPerCore — pz-run's class mode makes two runs at once for each core
//   (plain: one, ClassRun's workerCount). How long a program runs is not
//   known before it runs: with a run a core, a long program taken late runs
//   on alone while the other cores have nothing left, and a core waits idle
//   while its run waits for the disk (each picture is flushed before it is
//   put in place). bench/class's 30 programs on 15 cores, interleaved over
//   15 rounds at real-time priority (chrt -f 1, which keeps the other work
//   of a shared machine off the cores): 0.80 of the plain version's wall
//   time; 0.122 of the loop of single calls against 0.153. At normal
//   priority on a machine at load 13-22, where the system already shares
//   the cores among far more threads, no difference shows (1.04, 21 rounds).
//
// workerProcesses — pz-run's class mode runs its programs in worker
//   processes, each forked once, that take the next program from a counter
//   in memory they share with the class and hand each outcome back on a
//   pipe (cli/RowPacket); plain: threads of the class's own process
//   (ClassRun's runAll). A thread's heap grows and shrinks through the one
//   lock of the process's address space, which every other thread's first
//   touch of a page also takes, and every open and close of a store counts
//   the process's one set of credentials up and down: with thirty runs at
//   once, perf saw 6.8 of the 15 cores busy, the threads asleep on that lock
//   longer than they ran, and the runs' file calls a quarter dearer than on
//   one core. On bench/class's 30 programs on 15 cores, 21 interleaved
//   rounds at normal priority, load 6.2: 0.85 of the threads' wall time
//   (104.8 ms against 123.1 ms); 0.119 of the loop of single calls against
//   0.137.
#pragma once

#include <cstdint>

namespace pz {

enum class FastPath : unsigned {
  numberReading,
  numberWriting,
  twoDecimals,
  divide,
  jumpTargets,
  storeScan,
  valueCache,
  ifSplit,
  headings,
  panelTexts,
  statementCache,
  fieldMemo,
  pixelFloor,
  warningsScan,
  workerFiles,
  twoRunsPerCore,
  workerProcesses,
};

#if defined(PZ_PLAIN_PATHS)
inline constexpr std::uint32_t kPlainPaths = ~std::uint32_t(0);
#elif defined(PZ_PLAIN_PATH_MASK)
inline constexpr std::uint32_t kPlainPaths = PZ_PLAIN_PATH_MASK;
#else
inline constexpr std::uint32_t kPlainPaths = 0;
#endif

// True when this build runs the plain version of `path`.
constexpr bool IsPlain(FastPath path) { return (kPlainPaths >> static_cast<unsigned>(path)) & 1u; }

}  // namespace pz
