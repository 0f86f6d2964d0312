#include "cli/Runner.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "base/AppFolder.h"
#include "engine/Hint.h"
#include "engine/Interpreter.h"
#include "turtle/ImageSurface.h"
#include "turtle/Png.h"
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
              {"store", store},
              {"hint", FindHint(panel.Text(Field::display), key, store).text}};
}

bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  return bool(file.flush());
}

// Writes the drawing as PNG at `path`; false when it cannot.
bool writePng(const std::string& path, const PixelImage& image) {
  std::optional<std::string> png = EncodePng(image);
  return png && writeFile(path, *png);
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

// Starts the run of the program named; "-" is standard input, read whole.
Key startRun(Interpreter& run, const RunnerOptions& options) {
  if (options.program == "-") return run.Start(Program::Read(STDIN_FILENO), options.program);
  return run.Start(ResolveProgramName(options.program, ApplicationFolder()), options.program);
}

RunnerStatus statusOf(Key key) {
  if (key == Key::none || key == Key::end) return RunnerStatus::finished;
  if (key == Key::stopped) return RunnerStatus::stopped;
  return RunnerStatus::failed;
}

}  // namespace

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

  Key key = startRun(run, options);
  if (key == Key::none) key = runToEnd(run, options);

  if (IsFailure(key))
    err << options.program << ":" << run.Line() << ": " << lineEnds(KeyMessage(key, run.ProgramName())) << "\n";
  if (options.json)
    out << resultJson(panel, key, run, recorder.Lines(), store.Contents())
               .dump(-1, ' ', false, Json::error_handler_t::replace)
        << "\n";
  bool written = true;
  if (!options.png.empty() && !writePng(options.png, image.Image())) {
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
