#include "cli/Runner.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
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

std::string lineEnds(std::string message) {
  for (char& c : message)
    if (c == '\r') c = '\n';
  return message;
}

// The warnings of the program that ran, after its run: each with its line
// and text. They are advice: when memory runs out finding them, the JSON
// goes without them rather than not at all.
Json warningsJson(Key key, const Interpreter& run) {
  try {
    Json list = Json::array();
    for (const Warning& w : FindWarnings(run.ProgramText(), key, run.Drawing()))
      list.push_back(Json{{"line", w.line}, {"text", w.text}});
    return list;
  } catch (const std::bad_alloc&) {
    return Json::array();
  }
}

// Every member of the JSON but "lines", which is streamed from the line file.
Json resultJson(const TextPanel& panel, Key key, const Interpreter& run, const std::string& store) {
  return Json{{"display", panel.Text(Field::display)},
              {"x", panel.Text(Field::x)},
              {"y", panel.Text(Field::y)},
              {"r", panel.Text(Field::r)},
              {"pen", panel.Text(Field::pen)},
              {"key", std::string(KeyName(key))},
              {"message", KeyMessage(key, run.ProgramName())},
              {"steps", run.Steps()},
              {"line", run.Line()},
              {"store", store},
              {"hint", FindHint(panel.Text(Field::display), key, store).text},
              {"warnings", warningsJson(key, run)}};
}

std::string dumped(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Writes the JSON object through `sink`, its members in the order of their
// names as the library sorts them, "lines" among them read from `lines`. The
// text is the library's dump of the whole object, made a piece at a time.
int streamJson(const Json& members, const LineSource& lines, const ByteSink& sink) {
  constexpr std::size_t kChunkBytes = 64 * 1024;
  std::string chunk = "{";
  bool sinkOk = true, firstMember = true;
  auto name = [&](const std::string& n) {
    if (!firstMember) chunk += ',';
    firstMember = false;
    chunk += dumped(Json(n)) + ':';
  };
  auto streamLines = [&]() {
    name("lines");
    chunk += '[';
    bool first = true;
    int error = lines([&](const Line& l) {
      if (!first) chunk += ',';
      first = false;
      chunk += dumped(Json::array({l[0], l[1], l[2], l[3]}));
      if (chunk.size() < kChunkBytes) return true;
      sinkOk = sink(chunk);
      chunk.clear();
      return sinkOk;
    });
    chunk += ']';
    return sinkOk ? error : EIO;
  };
  bool linesDone = false;
  for (const auto& [key, value] : members.items()) {
    if (!linesDone && key > std::string("lines")) {
      if (int error = streamLines(); error != 0) return error;
      linesDone = true;
    }
    name(key);
    chunk += dumped(value);
  }
  if (!linesDone)
    if (int error = streamLines(); error != 0) return error;
  chunk += "}\n";
  return sink(chunk) ? 0 : EIO;
}

// Runs the loaded program to its end, to a failure, to the step limit or to
// an interrupt.
Key runToEnd(Interpreter& run, const RunnerOptions& options) {
  while (run.Pending()) {
    if ((options.maxSteps && run.Steps() >= *options.maxSteps) || (options.interrupt && *options.interrupt)) {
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
Key startRun(Interpreter& run, const std::string& path, const RunnerOptions& options) {
  if (options.program == "-") {
    std::optional<Program> program = Program::Read(STDIN_FILENO, 0, options.interrupt);
    if (!program && options.interrupt != nullptr && *options.interrupt) return Key::stopped;
    return run.Start(std::move(program), options.program);
  }
  return run.Start(path, options.program);
}

// Starts the program and runs it to its end; a failed allocation anywhere
// in it ends the run with nomem.
Key runWithinMemory(Interpreter& run, const std::string& path, const RunnerOptions& options) {
  try {
    Key key = startRun(run, path, options);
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

// Writes the drawing area as PNG at `path`: 0 or an errno value.
int writePng(const std::string& path, const ImageSurface& image) {
  std::optional<std::string> png = EncodePng(image.Image());
  if (!png) return ENOMEM;  // encoding into memory fails only for want of it
  return WriteOutputFile(path, *png);
}

// What the run leaves for the outputs to write.
struct RunResult {
  Key key;
  const TextPanel& panel;
  const Interpreter& run;
  VariableStore& store;
  const ImageSurface& image;
  LineFile& lines;
};

// Writes one output through `write`, reporting a failure on `err` as one
// line; a broken pipe is not reported, as the process is to die of it.
bool writeOutput(const std::string& what, const std::function<int()>& write, const RunnerOptions& options,
                 std::ostream& err) {
  int error = 0;
  try {
    error = write();
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
  }
  if (error == 0) return true;
  bool brokenPipe = options.interrupt && *options.interrupt == SIGPIPE;
  if (!brokenPipe) err << "pz-run: cannot write " << what << ": " << std::strerror(error) << "\n";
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

// Writes the JSON to `out`, checking that the stream took all of it.
int writeJsonTo(std::ostream& out, const RunResult& result, const RunnerOptions& options) {
  if (result.lines.Error() != 0) return result.lines.Error();  // lines were lost: write nothing
  Json members = resultJson(result.panel, result.key, result.run, result.store.Contents());
  // A stream keeps no errno of its own: the one its failing write left is the
  // best account of why (ENOSPC on a full disk, EPIPE on a closed pipe).
  int streamError = 0;
  auto checked = [&out, &streamError] {
    if (!out && streamError == 0) streamError = errno != 0 ? errno : EIO;
    return bool(out);
  };
  errno = 0;
  int error = streamJson(members, abandonable(result.lines.Source(), options), [&](std::string_view bytes) {
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return checked();
  });
  out.flush();
  checked();
  return streamError != 0 ? streamError : error;
}

// Writes every output asked for; false when any of them failed. Files come
// first, standard output last, so a closed pipe loses nothing else.
bool writeOutputs(const RunnerOptions& options, const RunResult& result, std::ostream& out, std::ostream& err) {
  bool ok = true;
  if (!options.png.empty())
    ok &= writeOutput(options.png, [&] { return writePng(options.png, result.image); }, options, err);
  if (!options.svg.empty())
    ok &= writeOutput(options.svg, [&] {
      return WriteOutputFile(options.svg, [&](const ByteSink& sink) {
        return WriteSvg(abandonable(result.lines.Source(), options), sink);
      });
    }, options, err);
  if (options.json)
    ok &= writeOutput("standard output", [&] { return writeJsonTo(out, result, options); }, options, err);
  return ok;
}

// Runs the program with its store in `folder` and writes the outputs.
RunnerStatus runAndWrite(const RunnerOptions& options, const std::string& path, const std::string& folder,
                         std::ostream& out, std::ostream& err) {
  VariableStore store(folder);
  ImageSurface image;
  LineFile lines(folder + "/PzLines.bin", &image);
  bool record = options.json || !options.svg.empty();
  if (record) lines.Open();
  TextPanel panel;
  Interpreter run(panel, record ? static_cast<Surface&>(lines) : image, store);

  Key key = runWithinMemory(run, path, options);
  if (IsFailure(key))
    err << options.program << ":" << run.Line() << ": " << lineEnds(KeyMessage(key, run.ProgramName())) << "\n";
  bool written = writeOutputs(options, {key, panel, run, store, image, lines}, out, err);
  store.Remove();
  return written ? statusOf(key) : RunnerStatus::outputFailed;
}

}  // namespace

RunnerStatus RunProgram(const RunnerOptions& options, std::ostream& out, std::ostream& err) {
  // The folders of runs that were killed (SIGKILL, the OOM killer) go first.
  RemoveStaleFolders(TemporaryBase(), "pz-run");
  PrivateFolder folder = PrivateFolder::Make(TemporaryBase(), "pz-run");
  if (folder.Path().empty()) {
    err << "pz-run: cannot make a temporary folder for the variable store\n";
    return RunnerStatus::failed;
  }
  std::string path = options.program == "-" ? "-" : ResolveProgramName(options.program, ApplicationFolder());
  if (std::string output = outputOntoProgram(options, path); options.program != "-" && !output.empty()) {
    err << "pz-run: " << output << " is the program file itself\n";
    return RunnerStatus::usage;
  }
  try {
    return runAndWrite(options, path, folder.Path(), out, err);
  } catch (const std::bad_alloc&) {
    // Memory ran out outside the run and its outputs (setting them up): the
    // message, no outputs, and the folder still removed.
    err << options.program << ":0: " << lineEnds(KeyMessage(Key::nomem)) << "\n";
    return RunnerStatus::failed;
  }
}

}  // namespace pz
