#include "cli/Runner.h"

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "base/AppFolder.h"
#include "engine/Interpreter.h"
#include "turtle/ImageSurface.h"
#include "turtle/RecordingSurface.h"
#include "turtle/Svg.h"
#include "vars/VariableStore.h"

namespace pz {
namespace {

// JSON whose floating numbers are single precision, so each coordinate is
// written in the shortest form that reads back as the same value.
using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// A folder of its own for the store, removed with everything in it.
class PrivateFolder {
 public:
  PrivateFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/pz-run.XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~PrivateFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// True when a file can be written at `path`: its folder exists and takes
// writes, and it is not a folder itself.
bool writablePath(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p(path);
  if (fs::is_directory(p, ec)) return false;
  if (fs::exists(p, ec)) return ::access(path.c_str(), W_OK) == 0;
  fs::path folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  return fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool parseCount(const std::string& text, long& value) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size() && value >= 0;
}

std::string lineEnds(std::string message) {
  for (char& c : message)
    if (c == '\r') c = '\n';
  return message;
}

Json resultJson(const TextPanel& panel, Key key, const Interpreter& run, const std::vector<Line>& lines,
                const std::string& store) {
  Json lineArray = Json::array();
  for (const Line& l : lines) lineArray.push_back(Json::array({l[0], l[1], l[2], l[3]}));
  return Json{{"display", panel.Text(Field::display)},
              {"x", panel.Text(Field::x)},
              {"y", panel.Text(Field::y)},
              {"r", panel.Text(Field::r)},
              {"pen", panel.Text(Field::pen)},
              {"key", std::string(KeyName(key))},
              {"message", KeyMessage(key, run.ProgramName())},
              {"steps", run.Steps()},
              {"line", run.Line()},
              {"lines", std::move(lineArray)},
              {"store", store}};
}

bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  return bool(file.flush());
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

}  // namespace

const char* RunnerUsage() {
  return "usage: pz-run [--json] [--png FILE] [--svg FILE] [--max-steps N] PROGRAM";
}

std::optional<RunnerOptions> ParseRunnerArguments(const std::vector<std::string>& args, std::string& error) {
  RunnerOptions options;
  bool haveProgram = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool takesValue = a == "--png" || a == "--svg" || a == "--max-steps";
    if (takesValue && i + 1 == args.size()) {
      error = a + " needs a value";
      return std::nullopt;
    }
    if (a == "--json") {
      options.json = true;
    } else if (a == "--png" || a == "--svg") {
      std::string& target = a == "--png" ? options.png : options.svg;
      target = args[++i];
      if (!writablePath(target)) {
        error = "cannot write " + target;
        return std::nullopt;
      }
    } else if (a == "--max-steps") {
      long n = 0;
      if (!parseCount(args[++i], n)) {
        error = "--max-steps takes a whole number of 0 or more, not " + args[i];
        return std::nullopt;
      }
      options.maxSteps = n;
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a;
      return std::nullopt;
    } else if (haveProgram) {
      error = "only one program can be run at a time";
      return std::nullopt;
    } else {
      options.program = a;
      haveProgram = true;
    }
  }
  if (!haveProgram) {
    error = "no program named";
    return std::nullopt;
  }
  return options;
}

RunnerStatus RunProgram(const RunnerOptions& options, std::ostream& out, std::ostream& err) {
  PrivateFolder folder;
  if (folder.Path().empty()) {
    err << "pz-run: cannot make a temporary folder for the variable store\n";
    return RunnerStatus::failed;
  }
  VariableStore store(folder.Path());
  ImageSurface image;
  RecordingSurface recorder(&image);
  bool record = options.json || !options.svg.empty();
  Surface& surface = record ? static_cast<Surface&>(recorder) : image;
  TextPanel panel;
  Interpreter run(panel, surface, store);

  std::string path = ResolveProgramName(options.program, ApplicationFolder());
  Key key = run.Start(path, options.program);
  if (key == Key::none) key = runToEnd(run, options);

  if (IsFailure(key))
    err << options.program << ":" << run.Line() << ": " << lineEnds(KeyMessage(key, run.ProgramName())) << "\n";
  if (options.json)
    out << resultJson(panel, key, run, recorder.Lines(), store.Contents())
               .dump(-1, ' ', false, Json::error_handler_t::replace)
        << "\n";
  bool written = true;
  if (!options.png.empty() && !image.Image().save(QString::fromStdString(options.png), "PNG")) {
    err << "pz-run: cannot write " << options.png << "\n";
    written = false;
  }
  if (!options.svg.empty() && !writeFile(options.svg, LinesToSvg(recorder.Lines()))) {
    err << "pz-run: cannot write " << options.svg << "\n";
    written = false;
  }
  store.Remove();
  return written ? statusOf(key) : RunnerStatus::usage;
}

}  // namespace pz
