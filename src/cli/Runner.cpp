#include "cli/Runner.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "base/AppFolder.h"
#include "base/OutputFile.h"
#include "base/PrivateFolder.h"
#include "engine/Hint.h"
#include "engine/Interpreter.h"
#include "engine/Warnings.h"
#include "turtle/ImageSurface.h"
#include "turtle/Png.h"
#include "turtle/LineFile.h"
#include "turtle/Svg.h"
#include "vars/VariableStore.h"

namespace pz {
namespace {

// JSON whose floating numbers are single precision, so each coordinate is
// written in the shortest form that reads back as the same value.
using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// The warnings of the program that ran, after its run. They are advice:
// when memory runs out finding them, the run is told without them rather
// than not at all.
std::vector<Warning> warningsOf(Key key, const Interpreter& run) {
  try {
    return FindWarnings(run.ProgramText(), key, run.Drawing());
  } catch (const std::bad_alloc&) {
    return {};
  }
}

Json warningsJson(const std::vector<Warning>& warnings) {
  Json list = Json::array();
  for (const Warning& w : warnings) list.push_back(Json{{"line", w.line}, {"text", w.text}});
  return list;
}

// A file name in a message: a line end in it is written as \n or \r, so
// the message stays one line that says where it comes from.
std::string shownPath(const std::string& path) {
  std::string shown;
  for (char c : path) {
    if (c == '\n') shown += "\\n";
    else if (c == '\r') shown += "\\r";
    else shown += c;
  }
  return shown;
}

// What a failed run tells on standard error: "FILE:LINE: " ("FILE: "
// without a line) and the key's short text, then the statement that failed
// and the hint when there is one, each on a line of its own; then each
// warning as "FILE:LINE: 注意: TEXT".
void tellRun(std::ostream& err, const RunnerOptions& options, Key key, const Interpreter& run,
             const std::string& statement, const std::string& hint, const std::vector<Warning>& warnings) {
  std::string file = shownPath(options.program);
  if (IsFailure(key)) {
    err << file << ":";
    if (run.Line() > 0) err << run.Line() << ":";
    err << " " << KeyShortText(key, options.language) << "\n";
    if (!statement.empty()) err << "  " << statement << "\n";
    if (!hint.empty()) err << "  " << hint << "\n";
  }
  for (const Warning& w : warnings) err << file << ":" << w.line << ": 注意: " << w.text << "\n";
}

// Every member of the JSON but "display" and "lines", which are streamed:
// the one may be as long as the program, the other as long as the drawing.
Json resultJson(const TextPanel& panel, Key key, const Interpreter& run, const std::string& store,
                const std::string& hint, const std::vector<Warning>& warnings) {
  Json json{{"key", std::string(KeyName(key))},
            {"message", KeyMessage(key, run.ProgramName())},
            {"steps", run.Steps()},
            {"line", run.Line()},
            {"store", store},
            {"hint", hint},
            {"warnings", warningsJson(warnings)}};
  for (const FieldRow& f : kFields)  // "x", "y", ...; "display" is streamed
    if (f.field != Field::display) json[std::string(f.name)] = panel.Text(f.field);
  return json;
}

std::string dumped(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Where a piece of a UTF-8 text may end so that the library's escaping of
// the pieces, put together, is its escaping of the whole: before a byte
// that does not continue a sequence (a sequence cut short is one
// replacement character either way). At or after `at`; the text's size
// when there is no such byte.
std::size_t pieceEnd(std::string_view text, std::size_t at) {
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return std::min(at, text.size());
}

// Writes the JSON object through `sink`, its members in the order of their
// names as the library sorts them: those of `members`, "display" with the
// text `display`, and, unless `lines` is null, "lines" read from it. The
// text is the library's dump of the whole object, made a piece at a time,
// so that neither the display nor the lines are ever held whole.
int streamJson(const Json& members, std::string_view display, const LineSource* lines, const ByteSink& sink) {
  constexpr std::size_t kChunkBytes = 64 * 1024;
  std::string chunk = "{";
  bool sinkOk = true, firstMember = true;
  auto spill = [&] {
    if (chunk.size() < kChunkBytes) return true;
    sinkOk = sink(chunk);
    chunk.clear();
    return sinkOk;
  };
  auto name = [&](const std::string& n) {
    if (!firstMember) chunk += ',';
    firstMember = false;
    chunk += dumped(Json(n)) + ':';
  };
  auto streamDisplay = [&]() {
    name("display");
    chunk += '"';
    for (std::size_t at = 0; at < display.size() && sinkOk;) {
      std::size_t end = pieceEnd(display, at + kChunkBytes);
      std::string piece = dumped(Json(std::string(display.substr(at, end - at))));
      chunk.append(piece, 1, piece.size() - 2);  // without its quotes
      at = end;
      spill();
    }
    chunk += '"';
    return sinkOk ? 0 : EIO;
  };
  auto streamLines = [&]() {
    name("lines");
    chunk += '[';
    bool first = true;
    int error = (*lines)([&](const Line& l) {
      if (!first) chunk += ',';
      first = false;
      chunk += dumped(Json::array({l[0], l[1], l[2], l[3]}));
      return spill();
    });
    chunk += ']';
    return sinkOk ? error : EIO;
  };
  std::map<std::string, std::function<int()>> streamed{{"display", streamDisplay}};
  if (lines != nullptr) streamed.emplace("lines", streamLines);
  auto next = streamed.begin();
  for (const auto& [key, value] : members.items()) {
    for (; next != streamed.end() && next->first < key; ++next)
      if (int error = next->second(); error != 0) return error;
    name(key);
    chunk += dumped(value);
    if (!spill()) return EIO;
  }
  for (; next != streamed.end(); ++next)
    if (int error = next->second(); error != 0) return error;
  chunk += "}\n";
  return sink(chunk) ? 0 : EIO;
}

// Runs the loaded program to its end, to a failure, to the step limit, to
// the time limit or to an interrupt. The clock is read every kClockSteps
// statements, which keeps its cost out of sight of the statements' own.
Key runToEnd(Interpreter& run, const RunnerOptions& options) {
  using Clock = std::chrono::steady_clock;
  constexpr long kClockSteps = 256;
  std::optional<Clock::time_point> deadline;
  if (options.timeout)
    deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                  std::min(*options.timeout, 1e9)));
  while (run.Pending()) {
    bool late = deadline && run.Steps() % kClockSteps == 0 && Clock::now() >= *deadline;
    if ((options.maxSteps && run.Steps() >= *options.maxSteps) || (options.interrupt && *options.interrupt) || late) {
      run.Stop();
      return Key::stopped;
    }
    if (Key key = run.Step(); key != Key::none) return key;
  }
  return Key::none;
}

RunnerStatus statusOf(Key key) {
  if (key == Key::none || key == Key::end) return RunnerStatus::finished;
  if (key == Key::stopped) return RunnerStatus::stopped;
  return RunnerStatus::failed;
}

// Starts the run of the program named; "-" is standard input, read whole.
// Input past the size a program may have is refused with the limit named,
// which is then all that standard error tells of the failure (`told`).
Key startRun(Interpreter& run, const std::string& path, const RunnerOptions& options, std::ostream& err,
             bool& told) {
  if (options.program == "-") {
    errno = 0;
    std::optional<Program> program = Program::Read(STDIN_FILENO, 0, options.interrupt);
    if (!program && options.interrupt != nullptr && *options.interrupt) return Key::stopped;
    told = !program && errno == EFBIG;
    if (told)
      err << "pz-run: "
          << (options.language == Language::japanese ? "標準入力のプログラムが、プログラムの大きさの上限（"
                                                     : "the program on standard input is larger than a program may be (")
          << (Program::kMaxProgramBytes >> 20) << " MB" << (options.language == Language::japanese ? "）を超えています" : ")")
          << "\n";
    return run.Start(std::move(program), options.program);
  }
  return run.Start(path, options.program);
}

// Starts the program and runs it to its end; a failed allocation anywhere
// in it ends the run with nomem.
Key runWithinMemory(Interpreter& run, const std::string& path, const RunnerOptions& options, std::ostream& err,
                    bool& told) {
  try {
    Key key = startRun(run, path, options, err, told);
    return key == Key::none ? runToEnd(run, options) : key;
  } catch (const std::bad_alloc&) {
    return run.StopForLackOfMemory();
  }
}

// True when `a` and `b` name the same existing file.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The option and path of an output that would overwrite the program file
// itself; "" when there is none.
std::string outputOntoProgram(const RunnerOptions& options, const std::string& program) {
  if (!options.png.empty() && sameFile(options.png, program)) return "--png " + options.png;
  if (!options.svg.empty() && sameFile(options.svg, program)) return "--svg " + options.svg;
  return {};
}

// Writes all of `bytes` to `out`: 0, or the errno value its failing write left.
int writeTo(std::ostream& out, std::string_view bytes) {
  errno = 0;
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.flush();
  if (out) return 0;
  return errno != 0 ? errno : EIO;
}

// Writes `writer`'s bytes at `path`, or to `out` for "-".
int writeOutputTo(const std::string& path, std::ostream& out, const RunnerOptions& options, const ByteWriter& writer) {
  if (path != "-" && options.cancel >= 0)
    return WriteOutputFile(path, writer, ClassOutputLimit(options.cancel), options.pendingFolders);
  if (path != "-") return WriteOutputFile(path, writer, OutputFile::Fifo::wait, options.pendingFolders);
  int streamError = 0;
  int error = writer([&](std::string_view bytes) {
    streamError = writeTo(out, bytes);
    return streamError == 0;
  });
  return streamError != 0 ? streamError : error;
}

// Writes the drawing area as PNG at `path` (standard output for "-"), each
// pixel a block of the options' scale: 0 or an errno value.
int writePng(const std::string& path, std::ostream& out, const RunnerOptions& options, const ImageSurface& image) {
  std::optional<std::string> png = EncodePng(image.Image(), options.scale);
  if (!png) return ENOMEM;  // encoding into memory fails only for want of it
  return writeOutputTo(path, out, options, [&](const ByteSink& sink) { return sink(*png) ? 0 : EIO; });
}

// True when a pixel of the drawing area is not white.
bool drewSomething(const PixelImage& image) {
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint32_t* row = image.Row(y);
    if (std::any_of(row, row + image.Width(), [](std::uint32_t p) { return p != PixelImage::kWhite; })) return true;
  }
  return false;
}

// What the run leaves for the outputs to write.
struct RunResult {
  Key key;
  const TextPanel& panel;
  const Interpreter& run;
  VariableStore& store;
  const ImageSurface& image;
  LineFile& lines;
  const std::string& hint;  // for the statement that failed, or ""
  const std::vector<Warning>& warnings;
};

// Writes one output through `write`, reporting a failure on `err` as one
// line; a broken pipe is not reported, as the process is to die of it.
bool writeOutput(const std::string& what, const std::function<int()>& write, const RunnerOptions& options,
                 std::ostream& err) {
  const std::string& shown = what == "-" ? std::string("standard output") : what;
  int error = 0;
  try {
    error = write();
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
  }
  if (error == 0) return true;
  bool brokenPipe = options.interrupt && *options.interrupt == SIGPIPE;
  if (!brokenPipe) err << "pz-run: cannot write " << shown << ": " << std::strerror(error) << "\n";
  return false;
}

// The run's lines, given up with EINTR once a second stopping signal has come:
// writing millions of lines can take minutes, and a user who stops pz-run
// again wants out without waiting for them.
LineSource abandonable(LineSource lines, const RunnerOptions& options) {
  return [lines = std::move(lines), &options](const LineVisitor& visit) {
    bool abandoned = false;
    int error = lines([&](const Line& line) {
      abandoned = options.stops != nullptr && *options.stops >= 2;
      return !abandoned && visit(line);
    });
    return abandoned ? EINTR : error;
  };
}

// Writes the JSON to `out`, checking that the stream took all of it; with
// "lines" unless `withLines` is false.
int writeJsonTo(std::ostream& out, const RunResult& result, const RunnerOptions& options, RunnerStatus status,
                bool withLines) {
  if (withLines && result.lines.Error() != 0) return result.lines.Error();  // lines were lost: write nothing
  Json members = resultJson(result.panel, result.key, result.run, result.store.Contents(), result.hint, result.warnings);
  if (options.file) {
    members["file"] = *options.file;
    members["status"] = int(status);
  }
  // A stream keeps no errno of its own: the one its failing write left is the
  // best account of why (ENOSPC on a full disk, EPIPE on a closed pipe).
  int streamError = 0;
  auto checked = [&out, &streamError] {
    if (!out && streamError == 0) streamError = errno != 0 ? errno : EIO;
    return bool(out);
  };
  errno = 0;
  LineSource lines = abandonable(result.lines.Source(), options);
  const std::string& display = result.panel.Text(Field::display);
  int error = streamJson(members, display, withLines ? &lines : nullptr, [&](std::string_view bytes) {
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return checked();
  });
  out.flush();
  checked();
  return streamError != 0 ? streamError : error;
}

// Why the lines cannot be written whole, or "" when they can: a line file
// that lost lines (its disk full), or a drawing past the lines that are kept.
std::string linesLost(const LineFile& lines) {
  if (lines.Error() != 0)
    return "cannot keep the drawing's lines in " + lines.Path() + ": " + std::strerror(lines.Error());
  if (lines.Overflowed())
    return "the drawing has more than " + std::to_string(lines.MaxLines()) + " lines, the most that are kept";
  return {};
}

// Writes every output asked for; false when any of them failed. Files come
// first, standard output last, so a closed pipe loses nothing else. Past the
// lines that are kept, the SVG is not written and the JSON goes without
// "lines", each said on `err`. The JSON tells the status of the outputs
// before it.
bool writeOutputs(const RunnerOptions& options, const RunResult& result, std::ostream& out, std::ostream& err) {
  bool ok = true;
  std::string lost = linesLost(result.lines);
  if (!options.png.empty())
    ok &= writeOutput(options.png, [&] { return writePng(options.png, out, options, result.image); }, options,
                      err);
  if (!options.svg.empty() && !lost.empty()) {
    err << "pz-run: cannot write " << options.svg << ": " << lost << "\n";
    ok = false;
  } else if (!options.svg.empty()) {
    ok &= writeOutput(options.svg, [&] {
      return writeOutputTo(options.svg, out, options, [&](const ByteSink& sink) {
        return WriteSvg(abandonable(result.lines.Source(), options), sink);
      });
    }, options, err);
  }
  if (options.json && options.lines && result.lines.Error() != 0) {
    err << "pz-run: cannot write standard output: " << lost << "\n";
    ok = false;
  } else if (options.json) {
    bool withLines = options.lines && lost.empty();
    if (options.lines && !withLines) {
      err << "pz-run: \"lines\" left out of the JSON: " << lost << "\n";
      ok = false;
    }
    RunnerStatus status = ok ? statusOf(result.key) : RunnerStatus::outputFailed;
    ok &= writeOutput("standard output", [&] { return writeJsonTo(out, result, options, status, withLines); }, options,
                      err);
  }
  return ok;
}

// Tells the summary how the run ended.
void summarize(const RunnerOptions& options, const RunResult& result, RunSummary& summary) {
  summary.key = result.key;
  summary.message = KeyMessage(result.key, result.run.ProgramName());
  summary.line = result.run.Line();
  summary.statement = result.panel.Text(Field::display);
  summary.hint = result.hint;
  summary.warnings = result.warnings;
  summary.steps = result.run.Steps();
  summary.drew = drewSomething(result.image.Image());
  summary.interrupted = result.key == Key::stopped && options.interrupt != nullptr && *options.interrupt != 0;
  if (options.keepPicture) summary.picture = EncodePng(result.image.Image()).value_or(std::string());
}

// Runs the program with its store in `folder` and writes the outputs.
RunnerStatus runAndWrite(const RunnerOptions& options, const std::string& path, const std::string& folder,
                         std::ostream& out, std::ostream& err) {
  VariableStore store(folder);
  ImageSurface image;
  LineFile lines(folder + "/PzLines.bin", &image);
  bool record = (options.json && options.lines) || !options.svg.empty();
  if (record) lines.Open();
  TextPanel panel;
  Interpreter run(panel, record ? static_cast<Surface&>(lines) : image, store);

  bool told = false;  // the failure was told on standard error as it happened
  Key key = runWithinMemory(run, path, options, err, told);
  std::vector<Warning> warnings = warningsOf(key, run);
  const std::string& statement = panel.Text(Field::display);  // as long as the program may be: not copied
  // Found once, for standard error, the JSON and a class's summary alike; the
  // store is read only for a key that some slip causes.
  const std::string hint = FindHint(statement, key, store, run.ProgramText()).text;
  if (!told) tellRun(err, options, key, run, statement, hint, warnings);
  RunResult result{key, panel, run, store, image, lines, hint, warnings};
  if (options.summary != nullptr) {
    summarize(options, result, *options.summary);
    if (options.summary->interrupted) {  // a run of a class that a signal cut short writes nothing
      store.Remove();
      return RunnerStatus::stopped;
    }
  }
  bool written = writeOutputs(options, result, out, err);
  store.Remove();
  RunnerStatus status = written ? statusOf(key) : RunnerStatus::outputFailed;
  if (options.summary != nullptr) options.summary->status = status;
  return status;
}

// A run that could not be made: the summary tells the key of its failure.
RunnerStatus notRun(const RunnerOptions& options, Key key) {
  if (options.summary != nullptr) {
    options.summary->key = key;
    options.summary->status = RunnerStatus::failed;
    options.summary->message = KeyMessage(key, options.program);
  }
  return RunnerStatus::failed;
}

}  // namespace

RunnerStatus RunProgram(const RunnerOptions& options, std::ostream& out, std::ostream& err) {
  // The folders of runs that were killed (SIGKILL, the OOM killer) go first.
  if (options.storeBase.empty()) RemoveStaleFolders(TemporaryBase(), "pz-run");
  PrivateFolder folder =
      PrivateFolder::Make(options.storeBase.empty() ? TemporaryBase() : options.storeBase, "pz-run");
  if (folder.Path().empty()) {
    err << "pz-run: cannot make a temporary folder for the variable store\n";
    return notRun(options, Key::fumei);
  }
  std::string path = options.program == "-" || !options.examples
                         ? options.program
                         : ResolveProgramName(options.program, ApplicationFolder());
  if (std::string output = outputOntoProgram(options, path); options.program != "-" && !output.empty()) {
    err << "pz-run: " << output << " is the program file itself\n";
    return RunnerStatus::usage;
  }
  try {
    return runAndWrite(options, path, folder.Path(), out, err);
  } catch (const std::bad_alloc&) {
    // Memory ran out outside the run and its outputs (setting them up): the
    // message, no outputs, and the folder still removed.
    err << shownPath(options.program) << ": " << KeyShortText(Key::nomem, options.language) << "\n";
    return notRun(options, Key::nomem);
  }
}

OutputFile::Limit ClassOutputLimit(int cancel) {
  // A deadline far enough away to be none, and far from the clock's end.
  constexpr auto kNoDeadline = std::chrono::hours(24 * 365 * 100);
  return {std::chrono::steady_clock::now() + kNoDeadline, cancel};
}

}  // namespace pz
