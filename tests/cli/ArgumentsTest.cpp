// pz-run's command line through the real executable: GNU option forms, the
// program from standard input, --help and --version, bad usage.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iconv.h>
#include <sys/wait.h>
#include <tuple>

#include <nlohmann/json.hpp>

#include "base/Key.h"
#include "base/Version.h"
#include "cli/Arguments.h"
#include "cli/PzRunProcess.h"

namespace pz {
namespace {

namespace fs = std::filesystem;

using Result = test::ProcessResult;

// Gives each test its own pair of folders, so no file carries over from one test to the next. Run
// starts the executable with them and returns its exit status, standard output and standard error,
// and Exists looks in the work folder for what a run wrote. Tests that need pipes, signals or a
// special device build their own shell command around the same folders instead.
class CommandLine : public testing::Test {
 protected:
  test::TempFolder work, tmp;

  // The arguments are shell text, so callers quote odd names and may add a redirection such as
  // "<utf8.txt". The default locale makes the messages English, which the tests that look for
  // English wording depend on.
  Result Run(const std::string& args, const std::string& env = "LC_ALL=C") {
    return test::RunPzRun(work, tmp, args, env);
  }
  bool Exists(const std::string& name) const { return fs::exists(work.Path() + "/" + name); }
};

TEST_F(CommandLine, TakesOptionsInEveryGnuForm) {
  work.Write("p.txt", "pen 1\nrun 10\n");
  // This name and the next look like options, so the cases below reach these files only after
  // "--".
  work.Write("-p.txt", "run 5\n");
  work.Write("--json", "run 5\n");
  struct Case { const char* args; const char* written; } cases[] = {
      {"--png a.png p.txt", "a.png"},
      {"--png=b.png p.txt", "b.png"},
      {"--svg=c.svg --max-steps=5 p.txt", "c.svg"},
      {"p.txt --png d.png", "d.png"},          // options may follow the program
      {"--png e.png -- -p.txt", "e.png"},      // a program whose name starts with a dash
      {"--png=--f.png p.txt", "--f.png"},      // a value that looks like an option
      {"--png g.png -- --json", "g.png"},      // after "--" an option's name is a program's
  };
  // The cases share one folder, so each writes a name of its own; otherwise Exists could be
  // satisfied by the output of an earlier case.
  for (const Case& c : cases) {
    Result r = Run(c.args);
    EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
    EXPECT_TRUE(Exists(c.written)) << c.args;
  }
}

TEST_F(CommandLine, ReadsTheProgramFromStandardInput) {
  struct Case { std::string name, bytes; std::size_t line; std::string display; } cases[] = {
      {"utf8.txt", "dim 角\r\nlet 角 = 90\r\nrot 角\r\nrun 10\r\nq 1\r\n", 5, "q 1"},
      {"sjis.txt", "dim \x8a\x70\nlet \x8a\x70 = 90\nrot \x8a\x70\nrun 10\nq 1\n", 5, "q 1"},
      {"bom-cr.txt", "\xEF\xBB\xBFrun 1\rrun 2\r\rq\r", 4, "q"},
      {"long.txt", std::string(100000 * 4, '\0'), 100001, "q"},  // past one read's chunk
  };
  std::string lines;
  for (int i = 0; i < 100000; ++i) lines += "' c\n";
  cases[3].bytes = lines + "q\n";
  for (const Case& c : cases) {
    work.Write(c.name, c.bytes);
    Result r = Run("--json - <" + c.name);
    ASSERT_EQ(r.status, 1) << c.name << ": " << r.err;
    nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["key"], "nocom") << c.name;
    EXPECT_EQ(j["line"], c.line) << c.name;
    EXPECT_EQ(j["display"], c.display) << c.name;
    // Standard input has no file name, so the error line carries "-" in its place.
    EXPECT_EQ(r.err.rfind("-:" + std::to_string(c.line) + ": ", 0), 0u) << r.err;
  }
  // The same program from a file and from standard input gives the same run.
  Result file = Run("--json utf8.txt"), piped = Run("--json -- - <utf8.txt");
  // The whole JSON is compared, so no field may tell where the program came from. The piped run
  // also shows that "-" still means standard input after "--", where an option's name becomes a
  // file name.
  nlohmann::json a = nlohmann::json::parse(file.out), b = nlohmann::json::parse(piped.out);
  EXPECT_EQ(a, b);
  Result empty = Run("--json - </dev/null");  // empty input: an empty program
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(nlohmann::json::parse(empty.out)["steps"], 0);
}

// A program on standard input past the size a program may have is refused,
// the limit named; that one line is all standard error says (no second
// line that the file could not be opened).
TEST_F(CommandLine, StandardInputPastTheSizeLimitNamesIt) {
  for (auto [env, text] : {std::pair{"LC_ALL=C", "larger than a program may be (256 MB)"},
                           std::pair{"LC_ALL=ja_JP.UTF-8", "上限（256 MB）を超えています"}}) {
    // 268435457 is 256 * 1024 * 1024 + 1, one byte past the limit. The status of a pipeline is
    // that of its last command, so the check below sees pz-run's status and not that of head.
    std::string command = "cd '" + work.Path() + "' && head -c 268435457 /dev/zero | env " + env + " TMPDIR='" +
                          tmp.Path() + "' '" PZ_RUN "' --json - >out.txt 2>err.txt";
    int raw = std::system(command.c_str());
    // std::system returns a wait status, whose exit code counts only after a normal exit. A
    // process ended by a signal gives -1 here, which no expected status equals.
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    std::string err = work.Read("err.txt");
    EXPECT_EQ(err.rfind("pz-run: ", 0), 0u) << err;
    EXPECT_NE(err.find(text), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(nlohmann::json::parse(work.Read("out.txt"))["key"], "nofile");
  }
}

// A pipe that stays open and gives nothing: an interrupt still ends the wait
// (status 3, key "stopped") and the private folder is removed.
TEST_F(CommandLine, AnInterruptEndsTheWaitForStandardInput) {
  // Opening the pipe for both reading and writing as descriptor 3 keeps a writer alive, so pz-run
  // neither blocks on opening it nor sees its end. The loop waits up to 100 * 0.05 = 5 seconds for
  // the private folder, so that the interrupt comes once the run has begun. A shell without job
  // control starts background commands with SIGINT ignored, so pz-run must set its own handling
  // for the signal to count. The final wait passes its status on.
  std::string command = "cd '" + work.Path() + "' && export TMPDIR='" + tmp.Path() +
                        "' && mkfifo in && exec 3<>in && ('" PZ_RUN "' --json - <in >out.txt 2>err.txt & pid=$!; "
                        "for i in $(seq 100); do ls -d \"$TMPDIR\"/pz-run-* >/dev/null 2>&1 && break; sleep 0.05; done; "
                        "kill -INT $pid; wait $pid)";
  int raw = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 3);
  nlohmann::json j = nlohmann::json::parse(work.Read("out.txt"));
  EXPECT_EQ(j["key"], "stopped");
  EXPECT_EQ(j["steps"], 0);
  // TMPDIR points here, so a private folder left behind would show.
  EXPECT_TRUE(fs::is_empty(tmp.Path()));
}

TEST_F(CommandLine, KeepsFileNamesAsBytes) {
  const std::string program = "\x83\x65\x83\x58\x83\x67.txt";  // Shift_JIS, not valid UTF-8
  work.Write(program, "pen 1\nrun 10\nq\n");
  Result r = Run("--svg 'out\xff.svg' '" + program + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind(program + ":3: ", 0), 0u) << r.err;
  EXPECT_TRUE(Exists("out\xff.svg"));
}

TEST_F(CommandLine, HelpNamesEveryOptionAndStatusInTheUsersLanguage) {
  // LC_ALL goes before LC_MESSAGES, and that before LANG; an empty variable counts as unset. So
  // LC_ALL=C beats a Japanese LANG, while an empty LC_ALL lets LANG decide.
  struct Case { const char* env; const char* first; } cases[] = {
      {"LC_ALL=C LANG=ja_JP.UTF-8", "Usage: pz-run"},
      {"LC_ALL= LC_MESSAGES= LANG=en_US.UTF-8", "Usage: pz-run"},
      {"LC_ALL= LC_MESSAGES= LANG=ja_JP.UTF-8", "使い方: pz-run"},
      {"LC_ALL=ja_JP.UTF-8 LANG=C", "使い方: pz-run"},
      {"LC_ALL= LC_MESSAGES=ja_JP.eucJP LANG=C", "使い方: pz-run"},
  };
  for (const Case& c : cases) {
    // No p.txt exists in this test, so status 0 in the last form shows that --help answers before
    // the program is opened.
    for (const char* args : {"--help", "-h", "--json --help p.txt"}) {
      Result r = Run(args, c.env);
      EXPECT_EQ(r.status, 0) << args;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out.rfind(c.first, 0), 0u) << c.env << "\n" << r.out;
      // The names come from the option list itself, so an option added there without a help text
      // in both languages fails here.
      for (const std::string& option : RunnerOptionNames())
        EXPECT_NE(r.out.find(option), std::string::npos) << c.env << ": " << option << " is not explained";
      for (const char* status : {"\n  0  ", "\n  1  ", "\n  2  ", "\n  3  ", "\n  4  ", "--png=FILE", " -- "})
        EXPECT_NE(r.out.find(status), std::string::npos) << c.env << ": " << status;
    }
  }
}

TEST_F(CommandLine, VersionComesFromTheProject) {
  Result r = Run("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind(std::string("pz-run (PZ) ") + kVersion + "\n", 0), 0u) << r.out;
  for (const char* line : {"\nCopyright (c) ", "\nLicense MIT"}) EXPECT_NE(r.out.find(line), std::string::npos) << line;
  EXPECT_NE(std::string(kVersion), "");
  for (const char* args : {" --help", " --version"}) {  // an answer that cannot be written is no success
    // Every write to /dev/full fails for lack of space. Output may sit in a buffer until it is
    // flushed, so the failure can surface as late as the end, and must still turn the status into
    // 4.
    int raw = std::system(("'" PZ_RUN "'" + std::string(args) + " >/dev/full").c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 4) << args;
  }
}

// Bad usage: "pz-run: " and one line that names the option as written, then
// where to read more, in the user's language; status 2, nothing run, nothing
// written.
TEST_F(CommandLine, BadUsageExplainsItselfInTheUsersLanguage) {
  work.Write("p.txt", "run 1\n");
  // An empty value after "=" is an error and does not take the next argument, as "--png= x.png
  // p.txt" shows. A repeated option is refused instead of the last one winning, and the blank in '
  // 3' is not skipped as strtol would do.
  struct Case { const char* args; const char* english; const char* japanese; } cases[] = {
      {"--png=", "option '--png=' requires a value, not an empty one", "オプション '--png=' の値が空です"},
      {"--png= x.png p.txt", "option '--png=' requires a value", "'--png='"},
      {"--svg '' p.txt", "option '--svg' requires a value", "'--svg'"},
      {"--max-steps= p.txt", "option '--max-steps=' requires a value", "'--max-steps='"},
      {"p.txt --png", "option '--png' requires a value", "オプション '--png' には値が必要です"},
      {"-x p.txt", "unrecognized option '-x'", "'-x' というオプションはありません"},
      {"--bogus p.txt", "unrecognized option '--bogus'", "'--bogus' というオプションはありません"},
      {"--max-steps=1.5 p.txt", "option '--max-steps' takes a whole number of 0 or more, not '1.5'", "'1.5'"},
      {"--max=abc p.txt", "option '--max' takes a whole number", "'--max'"},  // an abbreviation, as written
      {"--max-steps ' 3' p.txt", "not ' 3'", "' 3'"},
      {"--png a.png --png b.png p.txt", "option '--png' is given twice", "'--png' が２度"},
      {"--json", "no program named", "プログラムが指定されていません"},
      {"p.txt q.txt", "extra operand 'q.txt'", "余分な引数 'q.txt'"},
      {"--version=1", "option '--version' doesn't allow a value", "'--version' は値をとりません"},
      {"--json=1 p.txt", "option '--json' doesn't allow a value", "'--json'"},
      {"--scale 9 p.txt", "option '--scale' takes a whole number from 1 to 8, not '9'", "1 から 8"},
      {"--scale=0 p.txt", "from 1 to 8, not '0'", "'0'"},
      {"--timeout 0 p.txt", "option '--timeout' takes a number of seconds above 0, not '0'", "秒数"},
      {"--timeout=-1 p.txt", "not '-1'", "'-1'"},
      {"--json --png - p.txt", "'--json' and '--png -' both write to standard output", "標準出力"},
      {"--png - --svg - p.txt", "'--png -' and '--svg -' both", "標準出力"},
      {"--png nofolder/x.png p.txt", "cannot write 'nofolder/x.png': No such file or directory",
       "'nofolder/x.png' に書き込めません: フォルダーがありません"},
      {"--png dangling p.txt", "cannot write 'dangling': No such file or directory", "フォルダーがありません"},
      {"--svg . p.txt", "cannot write '.': Is a directory", "フォルダーです"},
      {"--class - p.txt", "'--class' writes a folder, not standard output '-'", "標準出力 '-'"},
      {"--class out -", "'--class' cannot read a program from standard input '-'", "標準入力 '-'"},
      {"--class out --png x.png p.txt", "option '--png' cannot be used with '--class'", "'--png' は '--class'"},
      {"--class out --json p.txt", "option '--json' cannot be used with '--class'", "'--json'"},
      {"--class p.txt p.txt", "'p.txt' is not a folder", "'p.txt' はフォルダーではありません"},
      {"--class nofolder/out p.txt", "cannot make the folder 'nofolder/out'", "フォルダー 'nofolder/out' を作れません"},
  };
  // The link itself exists but the folder it points into does not, so a check of the link's own
  // folder alone would accept this output.
  fs::create_symlink("missing-folder/target.png", work.Path() + "/dangling");
  // With its ending the name has 304 bytes, past the 255 that Linux file systems commonly allow.
  const std::string longName = std::string(300, 'n') + ".png";
  for (const Case& c : cases) {
    // Each case runs once in each language in the same folder, so a refused run must leave nothing
    // behind that would change the second answer.
    for (auto [env, text, tryHelp] : {std::tuple{"LC_ALL=C", c.english, "Try 'pz-run --help' for more information.\n"},
                                      std::tuple{"LC_ALL=ja_JP.UTF-8", c.japanese,
                                                 "詳しくは 'pz-run --help' を見てください。\n"}}) {
      Result r = Run(c.args, env);
      EXPECT_EQ(r.status, 2) << c.args;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << c.args << ": " << r.err;
      EXPECT_EQ(r.err.rfind("pz-run: ", 0), 0u) << r.err;
      EXPECT_NE(r.err.find(text), std::string::npos) << c.args << " in " << env << ": " << r.err;
      EXPECT_TRUE(r.err.ends_with(tryHelp)) << r.err;
      EXPECT_EQ(r.out, "") << c.args;
    }
  }
  Result tooLong = Run("--png " + longName + " p.txt");
  EXPECT_EQ(tooLong.status, 2);
  EXPECT_NE(tooLong.err.find("File name too long"), std::string::npos) << tooLong.err;
  // Checked after all the cases, so one file left by a single refused run is enough to fail. "out"
  // would be the folder of --class, and "-" a file made by taking the dash for a name.
  for (const char* name : {"a.png", "b.png", "x.png", "out", "-"}) EXPECT_FALSE(Exists(name)) << name;
}

// Under a locale whose character set is not UTF-8 (ja_JP.eucJP, made here
// with localedef), the texts for the user are in that set; the JSON stays UTF-8.
TEST_F(CommandLine, TextsFollowTheLocalesEncoding) {
  test::TempFolder locales;
  ASSERT_EQ(std::system(("localedef -i ja_JP -f EUC-JP '" + locales.Path() + "/ja_JP.eucJP' 2>/dev/null").c_str()), 0)
      << "localedef cannot make ja_JP.eucJP (Debian package locales)";
  // Converts the expected texts. Twice the UTF-8 size is ample room, and iconv lowers outLeft by
  // what it writes, so the last resize cuts the text to its real length. The const_cast is needed
  // because iconv takes a non-const pointer, though it does not change the input.
  auto eucJp = [](const std::string& utf8) {
    iconv_t cd = iconv_open("EUC-JP", "UTF-8");
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* o = out.data();
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
  };
  // LOCPATH makes the C library look for its locales in this folder, so the one made above is
  // found without being installed on the system.
  const std::string env = "LOCPATH='" + locales.Path() + "' LC_ALL=ja_JP.eucJP";
  Result bad = Run("--bogus", env);
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, eucJp("pz-run: '--bogus' というオプションはありません\n詳しくは 'pz-run --help' を見てください。\n"));
  work.Write("p.txt", "dim 角\nrun 角\nq\n");
  Result failed = Run("--json p.txt", env);
  // The program file is UTF-8 although the locale is not, so the locale sets the encoding of the
  // messages and not that of the source.
  EXPECT_EQ(failed.err, eucJp("p.txt:3: " + std::string(KeyShortText(Key::nocom, Language::japanese)) + "\n  q\n"));
  // The JSON parser throws on ill-formed UTF-8, so a Japanese message left in EUC-JP would already
  // fail here.
  EXPECT_EQ(nlohmann::json::parse(failed.out)["display"], "q");
  Result help = Run("--help", env);
  EXPECT_EQ(help.out.rfind(eucJp("使い方: pz-run"), 0), 0u);
}

// "-" as an output is standard output, where the bytes are what a file would get.
TEST_F(CommandLine, AnOutputNamedDashIsStandardOutput) {
  work.Write("p.txt", "pen 1\nrun 50\n");
  for (const char* option : {"--png", "--svg"}) {
    // Both runs must give the same bytes, so an output may hold nothing that changes between runs,
    // such as a time.
    Result file = Run(std::string(option) + " file.out p.txt");
    Result piped = Run(std::string(option) + " - p.txt");
    EXPECT_EQ(piped.status, 0) << option << ": " << piped.err;
    EXPECT_EQ(piped.out, work.Read("file.out")) << option;
    EXPECT_FALSE(piped.out.empty());
    EXPECT_FALSE(Exists("-")) << option;
  }
  // The drawing itself succeeds and only writing it fails, which is status 4 and not the 1 of a
  // failing program.
  int raw = std::system(("cd '" + work.Path() + "' && '" PZ_RUN "' --png - p.txt >/dev/full 2>/dev/null").c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 4);
}

}  // namespace
}  // namespace pz
