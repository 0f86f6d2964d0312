// The command line is read by the C library's getopt_long, which gives the
// GNU forms (abbreviations, "--name=value", "--", options after operands)
// and never takes the next argument as the value of "--name=". Its own
// messages are turned off; each bad usage is explained here, in the user's
// language, naming the option as it was written.
#include "cli/Arguments.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Version.h"

namespace pz {
namespace {

namespace fs = std::filesystem;

// The ids start at 1000 to stay clear of the character codes getopt_long also returns, among them
// '?' and ':'. kHelp is the letter 'h' itself, so "-h" and "--help" arrive as one id and share one
// case.
enum Id { kJson = 1000, kPng, kSvg, kMaxSteps, kTimeout, kScale, kNoLines, kClass, kVersionFlag, kHelp = 'h' };

// The option table. In class mode --svg is a flag: the pictures are named
// after the rows, so it takes no file.
std::vector<option> optionTable(bool classMode) {
  // The null third field makes getopt_long return a row's id instead of storing it somewhere. The
  // row of zeros is where its search ends, so a new option has to go above that row.
  return {{"json", no_argument, nullptr, kJson},
          {"png", required_argument, nullptr, kPng},
          {"svg", classMode ? no_argument : required_argument, nullptr, kSvg},
          {"max-steps", required_argument, nullptr, kMaxSteps},
          {"timeout", required_argument, nullptr, kTimeout},
          {"scale", required_argument, nullptr, kScale},
          {"no-lines", no_argument, nullptr, kNoLines},
          {"class", required_argument, nullptr, kClass},
          {"help", no_argument, nullptr, kHelp},
          {"version", no_argument, nullptr, kVersionFlag},
          {nullptr, 0, nullptr, 0}};
}

// Explanations in the two languages: English first, then Japanese. %1 and
// %2 stand for the option or value named.
struct Text {
  // A new message needs both wordings: said() takes the one for the language and has no fallback
  // to the other.
  const char* english;
  const char* japanese;
};

constexpr Text kUnknown{"unrecognized option '%1'", "'%1' というオプションはありません"};
constexpr Text kNeedsValue{"option '%1' requires a value", "オプション '%1' には値が必要です"};
// Separate from kNeedsValue because getopt_long accepts "--png=" and "--png ''" as having a value;
// ParseArguments finds the empty one itself.
constexpr Text kEmptyValue{"option '%1' requires a value, not an empty one", "オプション '%1' の値が空です"};
constexpr Text kTakesNoValue{"option '%1' doesn't allow a value", "オプション '%1' は値をとりません"};
constexpr Text kTwice{"option '%1' is given twice", "オプション '%1' が２度指定されています"};
constexpr Text kNoProgram{"no program named", "プログラムが指定されていません"};
constexpr Text kExtra{"extra operand '%1'", "余分な引数 '%1' があります"};
constexpr Text kCount{"option '%1' takes a whole number of 0 or more, not '%2'",
                      "オプション '%1' には 0 以上の整数を指定してください（'%2' は使えません）"};
constexpr Text kSeconds{"option '%1' takes a number of seconds above 0, not '%2'",
                        "オプション '%1' には 0 より大きい秒数を指定してください（'%2' は使えません）"};
constexpr Text kScaleRange{"option '%1' takes a whole number from 1 to 8, not '%2'",
                           "オプション '%1' には 1 から 8 までの整数を指定してください（'%2' は使えません）"};
// Here %2 is a reason from reasonText(). The message serves output files as well as an existing
// folder that takes no new files.
constexpr Text kCannotWrite{"cannot write '%1': %2", "'%1' に書き込めません: %2"};
constexpr Text kBothStdout{"'%1' and '%2' both write to standard output",
                           "'%1' と '%2' が両方とも標準出力に書こうとしています"};
constexpr Text kNotWithClass{"option '%1' cannot be used with '--class'",
                             "オプション '%1' は '--class' といっしょには使えません"};
constexpr Text kClassStdout{"'--class' writes a folder, not standard output '-'",
                            "'--class' はフォルダーに書きます（標準出力 '-' には書けません）"};
constexpr Text kClassStdin{"'--class' cannot read a program from standard input '-'",
                           "'--class' では標準入力 '-' からプログラムを読めません"};
constexpr Text kNotFolder{"'%1' is not a folder", "'%1' はフォルダーではありません"};
constexpr Text kNoFolder{"cannot make the folder '%1': %2", "フォルダー '%1' を作れません: %2"};

// The reasons a file cannot be written, in the user's language.
std::string reasonText(int error, Language language) {
  if (language == Language::english) return std::strerror(error);
  switch (error) {
    case ENOENT: return "フォルダーがありません";
    case EACCES: case EPERM: return "書き込みが許可されていません";
    case EISDIR: return "フォルダーです";
    case ENAMETOOLONG: return "名前が長すぎます";
    case ENOTDIR: return "途中の名前がフォルダーではありません";
    case ELOOP: return "シンボリックリンクが多すぎます";
    case EROFS: return "読み込み専用のファイルシステムです";
    // A code without a translation still gets the system's own wording, so the message never lacks
    // a reason.
    default: return std::strerror(error);
  }
}

// A text without a mark skips that replacement, so callers pass only the values their text names.
std::string said(const Text& text, Language language, const std::string& a = {}, const std::string& b = {}) {
  std::string s = language == Language::japanese ? text.japanese : text.english;
  if (auto at = s.find("%1"); at != std::string::npos) s.replace(at, 2, a);
  if (auto at = s.find("%2"); at != std::string::npos) s.replace(at, 2, b);
  std::replace(s.begin(), s.end(), '\n', ' ');  // one line, whatever a name holds
  return s;
}

// Wraps a finished explanation as the result for bad usage. The other members keep their defaults
// and carry nothing of what the user asked for.
Arguments bad(std::string text) {
  Arguments a;
  a.action = Arguments::Action::bad;
  a.text = std::move(text);
  return a;
}

// A whole number of 0 or more, digits only.
bool parseCount(const std::string& text, long& value) {
  // The empty text is tested by itself because all_of is true for it. Checking for digits first
  // also refuses "-5", which from_chars would read into a long.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  // Digits alone can still exceed a long; from_chars then reports an error and the text is refused
  // rather than cut short. Leading zeros are fine: "007" gives 7.
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// A number of seconds above 0, in decimal digits with an optional fraction.
bool parseSeconds(const std::string& text, double& value) {
  // Letting through only digits and points keeps out forms from_chars would take, such as "1e3",
  // "inf" and "-1".
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
    return false;
  // The end of the reading must be the end of the text: "1.2.3" stops after "1.2" and is refused.
  // A lone "." gives an error, and "0.0" reads well but fails the last test.
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(value) && value > 0;
}

// 0 when a file can be written at `path`, else the reason: its folder must
// exist and take writes, it must not be a folder, and its last name must fit.
// A link counts for the file it leads to, however many links lead there.
int unwritable(std::string path) {
  // Each pass either follows one link or returns, so links that lead in a circle end after 40
  // passes with ELOOP.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    // lstat looks at the link itself, which lets a link to a file not yet made be followed by
    // hand. With stat alone, such a link would look like a missing file, and the link's folder
    // would be checked instead of the target's.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      std::error_code ec;
      fs::path target = fs::read_symlink(path, ec);
      if (ec) return ec.value();
      // A relative target counts from the folder holding the link: "out/a.png" leading to "b.png"
      // continues with "out/b.png".
      path = target.is_absolute() ? target.string() : (fs::path(path).parent_path() / target).string();
      continue;
    }
    if (::stat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return EISDIR;
      return ::access(path.c_str(), W_OK) == 0 ? 0 : errno;
    }
    // Only a missing file may go on to the checks of its folder. Other failures, such as a folder
    // on the way that cannot be searched, are already the answer.
    if (errno != ENOENT) return errno;
    fs::path p(path);
    // A bare name has an empty parent path, which stands for the current folder.
    std::string folder = p.parent_path().empty() ? "." : p.parent_path().string();
    if (::stat(folder.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    // The limit belongs to the file system holding the folder, so it is asked for there; a result
    // of 0 or less sets no limit. With a limit of 255, a name of 247 bytes passes and one of 248
    // is refused.
    long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // The temporary file beside the target adds a few bytes to its name.
    if (nameMax > 0 && long(p.filename().string().size()) + 8 > nameMax) return ENAMETOOLONG;
    if (path.size() + 8 >= PATH_MAX) return ENAMETOOLONG;
    // Making a file in a folder takes permission both to write in it and to search it.
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
  }
  return ELOOP;
}

// 0 when `folder` is a folder that takes files, or none that can be made.
int unusableFolder(const std::string& folder, Language language, std::string& why) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) {
      why = said(kNotFolder, language, folder);
      return ENOTDIR;
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
      why = said(kCannotWrite, language, folder, reasonText(errno, language));
      return errno;
    }
    return 0;
  }
  std::string parent = fs::path(folder).parent_path().string();
  // For a bare name such as "results" the parent is the current folder. Only this one level is
  // checked, so a path whose parent is missing as well is refused.
  if (parent.empty()) parent = ".";
  int error = errno == ENOENT ? (::access(parent.c_str(), W_OK | X_OK) == 0 ? 0 : errno) : errno;
  if (error != 0) why = said(kNoFolder, language, folder, reasonText(error, language));
  return error;
}

// True when the arguments before "--" ask for a class: then --svg is a flag.
bool asksForClass(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    // What follows "--" is an operand, so a program file called "--class" there must not change
    // the mode.
    if (a == "--") break;
    if (a == "--class" || a.rfind("--class=", 0) == 0) return true;
  }
  return false;
}

// The option as written, without a value after "=".
std::string written(const std::string& arg) { return arg.substr(0, arg.find('=')); }

// What the reading loop of ParseArguments collects and checked() then judges. given and givenNames
// run in parallel: the entry at an index of one belongs to the same index of the other, so they
// must be appended to together.
struct Parsed {
  RunnerOptions options;
  std::vector<std::string> programs;
  std::optional<std::string> classFolder;
  std::vector<int> given;               // the options given, as their ids
  std::vector<std::string> givenNames;  // and as written
  // Kept as text until the whole command line is read. Empty means not given, since ParseArguments
  // refuses empty values.
  std::string maxSteps, timeout, scale;
  bool help = false, version = false, svgFlag = false;
};

// The option `id` as the user wrote it.
std::string writtenAs(const Parsed& p, int id) {
  // The first match is the only one, because an option given twice is refused before it is
  // recorded here.
  for (std::size_t i = 0; i < p.given.size(); ++i)
    if (p.given[i] == id) return p.givenNames[i];
  return {};
}

// The checks after the options are read: values, programs, outputs.
Arguments checked(Parsed& p, Language language) {
  // A reference into `p`: moving from `o` below empties p.options, so `p` is spent once this
  // function returns.
  RunnerOptions& o = p.options;
  if (!p.maxSteps.empty()) {
    long n = 0;
    if (!parseCount(p.maxSteps, n)) return bad(said(kCount, language, writtenAs(p, kMaxSteps), p.maxSteps));
    o.maxSteps = n;
  }
  if (!p.timeout.empty()) {
    double seconds = 0;
    if (!parseSeconds(p.timeout, seconds)) return bad(said(kSeconds, language, writtenAs(p, kTimeout), p.timeout));
    o.timeout = seconds;
  }
  if (!p.scale.empty()) {
    long k = 0;
    // parseCount has no upper bound of its own short of a long, so the range is tested here,
    // before the narrowing to int.
    if (!parseCount(p.scale, k) || k < 1 || k > 8) return bad(said(kScaleRange, language, writtenAs(p, kScale), p.scale));
    o.scale = int(k);
  }
  if (p.programs.empty()) return bad(said(kNoProgram, language));

  if (p.classFolder) {
    // Going through the options in the order given names the first offending one as the user wrote
    // it, even when abbreviated.
    for (std::size_t i = 0; i < p.given.size(); ++i)
      if (p.given[i] == kJson || p.given[i] == kPng) return bad(said(kNotWithClass, language, p.givenNames[i]));
    if (*p.classFolder == "-") return bad(said(kClassStdout, language));
    for (const std::string& program : p.programs)
      if (program == "-") return bad(said(kClassStdin, language));
    std::string why;
    // `why` already holds the full sentence in the user's language, so it is passed on without
    // another said().
    if (unusableFolder(*p.classFolder, language, why) != 0) return bad(why);
    // Fills in the class default only where no limit was set above; a limit from the user stays.
    if (!o.maxSteps) o.maxSteps = kClassMaxSteps;
    o.examples = false;
    Arguments a;
    a.action = Arguments::Action::runClass;
    a.options = std::move(o);
    a.classFolder = *p.classFolder;
    a.programs = std::move(p.programs);
    a.classSvg = p.svgFlag;
    return a;
  }

  // Only class mode takes several programs. The message names the second operand, the first one
  // too many.
  if (p.programs.size() > 1) return bad(said(kExtra, language, p.programs[1]));
  o.program = p.programs[0];
  std::vector<std::string> toStdout;
  // Gathers the outputs bound for standard output under the names the message shows. "--json" with
  // "--png -" makes two entries, and the run is refused because the two would mix in one stream.
  if (o.json) toStdout.push_back("--json");
  // The pairs hold pointers to the options' own strings, so the paths are examined in place.
  for (auto [name, path] : {std::pair{"--png", &o.png}, std::pair{"--svg", &o.svg}}) {
    if (*path == "-") {
      toStdout.push_back(std::string(name) + " -");
      continue;
    }
    // An empty path means the option was not given.
    if (path->empty()) continue;
    // Checked while the arguments are still being judged, so a hopeless path is refused before a
    // result asking for a run is returned.
    if (int error = unwritable(*path); error != 0)
      return bad(said(kCannotWrite, language, *path, reasonText(error, language)));
  }
  // Three entries are possible; the message names the first two.
  if (toStdout.size() > 1) return bad(said(kBothStdout, language, toStdout[0], toStdout[1]));
  Arguments a;
  a.action = Arguments::Action::run;
  a.options = std::move(o);
  return a;
}

// The help text in English.
constexpr const char* kHelpEnglish =
    "Usage: pz-run [OPTION]... PROGRAM\n"
    "  or:  pz-run --class OUTDIR [OPTION]... PROGRAM...\n"
    "Runs the PZ program file PROGRAM without a window, exactly as the window's\n"
    "run button does, and tells how the run ended. With PROGRAM \"-\" the program\n"
    "is read from standard input. A bare file name that is not in the current\n"
    "folder is looked up among the installed example programs.\n"
    "With --class, runs every PROGRAM (a folder stands for its .txt files) as a\n"
    "run of its own, on every core, and writes into OUTDIR a gallery\n"
    "(index.html), a table (results.csv), one JSON object a line (results.jsonl)\n"
    "and the pictures 001.png, 002.png, ...; the example programs are never used.\n"
    "\n"
    "Options:\n"
    "      --json           print the outcome as one JSON object on standard output\n"
    "      --png FILE       write the drawing area (429 x 197 pixels) to FILE as PNG\n"
    "      --svg FILE       write the lines drawn to FILE as SVG (with --class: also\n"
    "                       write 001.svg, 002.svg, ...)\n"
    "                       FILE \"-\" is standard output, for one output at most\n"
    "      --max-steps N    stop before statement N+1 (status 3); with --class\n"
    "                       1000000 unless given\n"
    "      --timeout SECONDS  stop a run after SECONDS (status 3)\n"
    "      --scale K        write each pixel of the PNG as a K x K block (1 to 8)\n"
    "      --no-lines       leave \"lines\" out of the JSON\n"
    "      --class OUTDIR   run many programs and write their results into OUTDIR\n"
    "      --               end of the options: what follows is PROGRAM\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "An option's value may also follow an equals sign: --png=FILE.\n"
    "\n"
    "Exit status:\n"
    "  0  the run ended at the end of the program or at \"end\" (with --class:\n"
    "     every program ran, whatever it did)\n"
    "  1  the run ended with a message, printed as PROGRAM:LINE: message\n"
    "  2  bad usage (an output file that cannot be written, or is the program)\n"
    "  3  stopped by --max-steps, --timeout or a signal (SIGINT, SIGTERM, SIGHUP)\n"
    "  4  an output (--png, --svg, standard output) could not be written\n";

// The help text in Japanese.
constexpr const char* kHelpJapanese =
    "使い方: pz-run [オプション]... PROGRAM\n"
    "  または: pz-run --class OUTDIR [オプション]... PROGRAM...\n"
    "PZ のプログラムファイル PROGRAM を、ウィンドウの実行ボタンと同じように、\n"
    "ウィンドウを開かずに実行し、どう終わったかを知らせます。PROGRAM が「-」の\n"
    "ときは、プログラムを標準入力から読みます。今のフォルダーにないファイル名\n"
    "（フォルダーを含まない名前）は、インストールされたサンプルの中から探します。\n"
    "--class のときは、PROGRAM（フォルダーはその中の .txt ファイル）をひとつずつ\n"
    "別々に、すべての CPU コアで実行し、OUTDIR に一覧のページ（index.html）、表\n"
    "（results.csv）、1 行に 1 つの JSON（results.jsonl）と絵 001.png、002.png …\n"
    "を書きます。サンプルのプログラムは探しません。\n"
    "\n"
    "オプション:\n"
    "      --json           結果を一つの JSON オブジェクトとして標準出力に書く\n"
    "      --png FILE       描画領域（429 × 197 ピクセル）を PNG で FILE に書く\n"
    "      --svg FILE       描いた線を SVG で FILE に書く（--class のときは値をとらず、\n"
    "                       001.svg、002.svg … も書く）\n"
    "                       FILE が「-」なら標準出力（標準出力に書ける出力は一つだけ）\n"
    "      --max-steps N    N 個の命令を実行したところで止める（終了状態 3）。\n"
    "                       --class のときは指定しなければ 1000000\n"
    "      --timeout SECONDS  SECONDS 秒たったら止める（終了状態 3）\n"
    "      --scale K        PNG の 1 ピクセルを K × K の四角で書く（1 から 8）\n"
    "      --no-lines       JSON に \"lines\" を入れない\n"
    "      --class OUTDIR   たくさんのプログラムを実行し、結果を OUTDIR に書く\n"
    "      --               オプションの終わり（後に続くのは PROGRAM）\n"
    "  -h, --help           この説明を表示して終わる\n"
    "      --version        版を表示して終わる\n"
    "オプションの値は等号の後にも書けます: --png=FILE\n"
    "\n"
    "終了状態:\n"
    "  0  プログラムの終わりか end 命令で実行が終わった（--class のときは、\n"
    "     どう終わったかによらず、すべてのプログラムを実行した）\n"
    "  1  メッセージで実行が終わった（PROGRAM:LINE: メッセージ の形で表示）\n"
    "  2  使い方の誤り（書けない出力ファイルや、プログラム自身への出力）\n"
    "  3  --max-steps、--timeout またはシグナル（SIGINT、SIGTERM、SIGHUP）で止まった\n"
    "  4  出力（--png、--svg、標準出力）を書けなかった\n";

}  // namespace

// Works in two stages. The loop lets getopt_long split the command line and collects the pieces in
// a Parsed, returning at once on a malformed option. After it, help and version are answered, and
// only then does checked() judge values, programs and outputs. So "--scale 9 --help" shows the
// help, while an unknown option beside --help is still an error.
Arguments ParseArguments(const std::vector<std::string>& args, Language language) {
  // Has to be known before the table is built, since it decides whether --svg takes the next
  // argument as its value.
  bool classMode = asksForClass(args);
  std::vector<option> table = optionTable(classMode);
  // getopt_long wants writable char pointers, and reorders them, so it works on copies and leaves
  // `args` as it was.
  std::vector<std::string> copies = args;
  // getopt_long skips the first entry as the program's name; without this one, the first real
  // argument would be lost.
  copies.insert(copies.begin(), "pz-run");
  std::vector<char*> argv;
  // These pointers lead into the strings of `copies`, which must not grow or change from here on.
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = int(copies.size());

  Parsed p;
  opterr = 0;  // the explanations are ours
  optind = 0;  // reads from the start again, whatever an earlier call left
  for (;;) {
    int longIndex = -1;
    // The leading ":" makes a missing value come back as ':' instead of '?', so the two mistakes
    // can be told apart. The "h" is the only short option.
    int id = ::getopt_long(argc, argv.data(), ":h", table.data(), &longIndex);
    if (id == -1) break;
    // The option as the user wrote it: getopt_long has stepped past it, and
    // past its value when that came in the next argument.
    const char* at = optind >= 1 && optind <= argc ? argv[std::size_t(optind - 1)] : "";
    // For "--png out.png" the last argument passed is the value, the very pointer in optarg, so
    // the option stands one earlier. For "--png=out.png" optarg points inside the same argument
    // and `at` is already right. Comparing the pointers, not the characters, is what tells the
    // forms apart.
    if (optarg != nullptr && optarg == at && optind >= 2) at = argv[std::size_t(optind - 2)];
    // Cuts at the first "=", so "--png=a=b" is named "--png" in messages.
    std::string option = written(at);
    if (id == '?') {
      // An unknown letter is left in optopt, which gives the right name even inside a group such
      // as "-xy".
      if (optopt > 0 && optopt < 256) return bad(said(kUnknown, language, std::string("-") + char(optopt)));
      // For a long option given a value it doesn't take, optopt holds its id from the table, such
      // as kJson for "--json=1". A long name that matches no row leaves 0 and falls to the next
      // line.
      if (optopt != 0) return bad(said(kTakesNoValue, language, option));
      return bad(said(kUnknown, language, option));
    }
    if (id == ':') {
      if (optopt > 0 && optopt < 256) return bad(said(kNeedsValue, language, std::string("-") + char(optopt)));
      return bad(said(kNeedsValue, language, option));
    }
    // longIndex stays -1 for "-h", which has no row of its own, so the table must not be indexed
    // without this test.
    bool takesValue = longIndex >= 0 && table[std::size_t(longIndex)].has_arg == required_argument;
    std::string value = takesValue && optarg != nullptr ? optarg : "";
    // "--png=" gives an empty value, never the next argument; "--png ''" too.
    if (takesValue && value.empty())
      return bad(said(kEmptyValue, language, option + (std::strchr(at, '=') != nullptr ? "=" : "")));
    // Help and version may be repeated and are not recorded, so they never count as given twice.
    if (id != kHelp && id != kVersionFlag) {
      // Compares ids, not spellings, so "--png a --pn b" is caught as well.
      if (std::find(p.given.begin(), p.given.end(), id) != p.given.end()) return bad(said(kTwice, language, option));
      p.given.push_back(id);
      p.givenNames.push_back(option);
    }
    switch (id) {
      case kHelp: p.help = true; break;
      case kVersionFlag: p.version = true; break;
      case kJson: p.options.json = true; break;
      case kPng: p.options.png = value; break;
      case kSvg:
        if (classMode) p.svgFlag = true;
        else p.options.svg = value;
        break;
      // The three numbers are only stored here; checked() reads them, which lets a later --help
      // win over a bad value.
      case kMaxSteps: p.maxSteps = value; break;
      case kTimeout: p.timeout = value; break;
      case kScale: p.scale = value; break;
      case kNoLines: p.options.lines = false; break;
      case kClass: p.classFolder = value; break;
      default: break;
    }
  }
  // By now getopt_long has moved the operands behind the options, so they begin at optind. A lone
  // "-" counts as an operand and arrives here too.
  for (int i = optind; i < argc; ++i) p.programs.push_back(argv[std::size_t(i)]);  // as getopt_long ordered them
  // Help wins when both are asked for. These results are filled by position, so they depend on the
  // order of the members of Arguments.
  if (p.help) return Arguments{Arguments::Action::help, {}, {}, {}, false, {}};
  if (p.version) return Arguments{Arguments::Action::version, {}, {}, {}, false, {}};
  return checked(p, language);
}

// One line without a newline at its end, unlike the texts of RunnerHelp and RunnerVersion.
std::string RunnerTryHelp(Language language) {
  return language == Language::japanese ? "詳しくは 'pz-run --help' を見てください。"
                                        : "Try 'pz-run --help' for more information.";
}

std::string RunnerHelp(Language language) {
  return language == Language::japanese ? kHelpJapanese : kHelpEnglish;
}

std::string RunnerVersion() {
  return std::string("pz-run (PZ) ") + kVersion +
         "\n"
         "Copyright (c) The PZ authors\n"
         "License MIT: <https://opensource.org/licenses/MIT>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::vector<std::string> RunnerOptionNames() {
  // The table knows only long names, so the one short option is added by hand.
  std::vector<std::string> names{"-h"};
  // Either mode would do: the names are the same, and only whether --svg takes a value differs.
  // The closing row has a null name and is passed over.
  for (const option& o : optionTable(false))
    if (o.name != nullptr) names.push_back("--" + std::string(o.name));
  return names;
}

}  // namespace pz
