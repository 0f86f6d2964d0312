#include "cli/Arguments.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include "base/Version.h"

namespace pz {
namespace {

// The values the command line fills in.
struct Values {
  RunnerOptions options;
  std::string maxSteps;
  bool help = false, version = false;
};

// The parser of pz-run's options. Its own help flag is replaced by ours,
// whose text is written in the user's language.
std::unique_ptr<CLI::App> makeParser(Values& v) {
  auto app = std::make_unique<CLI::App>("", "pz-run");
  app->set_help_flag();
  for (auto [names, flag] : {std::pair{"-h,--help", &v.help}, std::pair{"--version", &v.version},
                              std::pair{"--json", &v.options.json}})
    app->add_flag(names, *flag)->disable_flag_override();  // a flag takes no value: --json=1 is bad usage
  app->add_option("--png", v.options.png);
  app->add_option("--svg", v.options.svg);
  app->add_option("--max-steps", v.maxSteps);
  app->add_option("PROGRAM", v.options.program);
  return app;
}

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

// A whole number of 0 or more, digits only.
bool parseCount(const std::string& text, long& value) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// An explanation on one line: the parser's own may hold line ends.
std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

Arguments bad(std::string text) { return Arguments{Arguments::Action::bad, {}, oneLine(std::move(text))}; }

// The checks the parser does not make: a program named, a step count, output
// files that can be written.
Arguments checked(Values& v, const CLI::App& app) {
  if (app.count("PROGRAM") == 0) return bad("no program named");
  if (app.count("--max-steps") > 0) {
    long n = 0;
    if (!parseCount(v.maxSteps, n)) return bad("--max-steps takes a whole number of 0 or more, not " + v.maxSteps);
    v.options.maxSteps = n;
  }
  for (auto [name, path] : {std::pair{"--png", &v.options.png}, std::pair{"--svg", &v.options.svg}}) {
    if (app.count(name) == 0) continue;
    if (path->empty()) return bad(std::string(name) + " needs a file name");
    if (!writablePath(*path)) return bad("cannot write " + *path);
  }
  return Arguments{Arguments::Action::run, std::move(v.options), {}};
}

// The help text in English.
constexpr const char* kHelpEnglish =
    "Usage: pz-run [OPTION]... PROGRAM\n"
    "Runs the PZ program file PROGRAM without a window, exactly as the window's\n"
    "run button does, and tells how the run ended. With PROGRAM \"-\" the program\n"
    "is read from standard input. A bare file name that is not in the current\n"
    "folder is looked up among the installed example programs.\n"
    "\n"
    "Options:\n"
    "      --json           print the outcome as one JSON object on standard output\n"
    "      --png FILE       write the drawing area (429 x 197 pixels) to FILE as PNG\n"
    "      --svg FILE       write the lines drawn to FILE as SVG\n"
    "      --max-steps N    stop before statement N+1 (status 3)\n"
    "      --               end of the options: what follows is PROGRAM\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "An option's value may also follow an equals sign: --png=FILE.\n"
    "\n"
    "Exit status:\n"
    "  0  the run ended at the end of the program or at \"end\"\n"
    "  1  the run ended with a message, printed as PROGRAM:LINE: message\n"
    "  2  bad usage (an output file that cannot be written, or is the program)\n"
    "  3  stopped by --max-steps or by a signal (SIGINT, SIGTERM, SIGHUP)\n"
    "  4  an output (--png, --svg, standard output) could not be written\n";

// The help text in Japanese.
constexpr const char* kHelpJapanese =
    "使い方: pz-run [オプション]... PROGRAM\n"
    "PZ のプログラムファイル PROGRAM を、ウィンドウの実行ボタンと同じように、\n"
    "ウィンドウを開かずに実行し、どう終わったかを知らせます。PROGRAM が「-」の\n"
    "ときは、プログラムを標準入力から読みます。今のフォルダーにないファイル名\n"
    "（フォルダーを含まない名前）は、インストールされたサンプルの中から探します。\n"
    "\n"
    "オプション:\n"
    "      --json           結果を一つの JSON オブジェクトとして標準出力に書く\n"
    "      --png FILE       描画領域（429 × 197 ピクセル）を PNG で FILE に書く\n"
    "      --svg FILE       描いた線を SVG で FILE に書く\n"
    "      --max-steps N    N 個の命令を実行したところで止める（終了状態 3）\n"
    "      --               オプションの終わり（後に続くのは PROGRAM）\n"
    "  -h, --help           この説明を表示して終わる\n"
    "      --version        版を表示して終わる\n"
    "オプションの値は等号の後にも書けます: --png=FILE\n"
    "\n"
    "終了状態:\n"
    "  0  プログラムの終わりか end 命令で実行が終わった\n"
    "  1  メッセージで実行が終わった（PROGRAM:LINE: メッセージ の形で表示）\n"
    "  2  使い方の誤り（書けない出力ファイルや、プログラム自身への出力）\n"
    "  3  --max-steps またはシグナル（SIGINT、SIGTERM、SIGHUP）で止まった\n"
    "  4  出力（--png、--svg、標準出力）を書けなかった\n";

}  // namespace

Arguments ParseArguments(const std::vector<std::string>& args) {
  Values v;
  std::unique_ptr<CLI::App> app = makeParser(v);
  try {
    app->parse(std::vector<std::string>(args.rbegin(), args.rend()));  // the parser reads from the back
  } catch (const CLI::ParseError& e) {
    return bad(e.what());
  }
  if (v.help) return Arguments{Arguments::Action::help, {}, {}};
  if (v.version) return Arguments{Arguments::Action::version, {}, {}};
  return checked(v, *app);
}

std::string RunnerHelp(Language language) {
  return language == Language::japanese ? kHelpJapanese : kHelpEnglish;
}

std::string RunnerVersion() { return std::string("pz-run (PZ) ") + kVersion + "\n"; }

std::vector<std::string> RunnerOptionNames() {
  Values v;
  std::unique_ptr<CLI::App> app = makeParser(v);
  std::vector<std::string> names;
  for (const CLI::Option* option : app->get_options()) {
    if (option->get_positional()) continue;
    for (const std::string& s : option->get_snames()) names.push_back("-" + s);
    for (const std::string& l : option->get_lnames()) names.push_back("--" + l);
  }
  return names;
}

}  // namespace pz
