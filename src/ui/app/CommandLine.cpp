#include "ui/app/CommandLine.h"

#include <QCommandLineParser>
#include <QFile>

#include "base/Version.h"

namespace pz {
namespace {

// The window's options. A single dash starts a long name as well (-help), as
// Qt's own options (-platform, -style) do, so none of theirs reads as ours.
struct Parser {
  QCommandLineParser parser;
  QCommandLineOption help{{"h", "help"}};
  QCommandLineOption version{{"v", "version"}};

  Parser() {
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument("FILE", {}, "[FILE]");
  }
};

// The arguments as Qt decodes file names; the bytes stay in argv.
QStringList decoded(int argc, char** argv) {
  QStringList list;
  for (int i = 0; i < argc; ++i) list << QFile::decodeName(argv[i]);
  return list;
}

// The argument of argv that reads as `text`: the last of them, as the file
// name comes after the options.
QByteArray bytesOf(int argc, char** argv, const QString& text) {
  for (int i = argc - 1; i > 0; --i)
    if (QFile::decodeName(argv[i]) == text) return QByteArray(argv[i]);
  return QFile::encodeName(text);
}

WindowArguments bad(QString error) {
  error.replace('\n', ' ');
  return {WindowArguments::Action::bad, std::nullopt, error.trimmed()};
}

constexpr const char* kHelpEnglish =
    "Usage: pz [OPTION]... [FILE]\n"
    "Opens the PZ window, an interpreter for a small turtle-graphics language.\n"
    "FILE is the program file named in the window's file name field (demo1.txt,\n"
    "one of the examples, when none is given); 実行 (Alt+R or F5) runs it.\n"
    "\n"
    "Options:\n"
    "  -h, --help       show this help and exit\n"
    "  -v, --version    show the version and exit\n"
    "Qt's own options, such as -platform NAME or -style NAME, are taken too.\n"
    "\n"
    "Exit status: 0 when the window was closed, 2 for bad usage, 4 when this\n"
    "text could not be written.\n"
    "Headless runs and their outputs: see pz-run --help.\n";

constexpr const char* kHelpJapanese =
    "使い方: pz [オプション]... [FILE]\n"
    "PZ のウィンドウを開きます（小さなタートルグラフィックス言語のインタープリター）。\n"
    "FILE は、ウィンドウのファイル名の欄に入るプログラムファイルです（省略すると\n"
    "サンプルの demo1.txt）。実行（Alt+R か F5）で実行します。\n"
    "\n"
    "オプション:\n"
    "  -h, --help       この説明を表示して終わる\n"
    "  -v, --version    版を表示して終わる\n"
    "-platform NAME や -style NAME など、Qt 自身のオプションも使えます。\n"
    "\n"
    "終了状態: ウィンドウを閉じたとき 0、使い方の誤りのとき 2、この文を書けな\n"
    "かったとき 4。\n"
    "ウィンドウなしの実行とその出力については pz-run --help を見てください。\n";

}  // namespace

WindowArguments ReadWindowArguments(int argc, char** argv, bool qtTaken) {
  Parser p;
  bool parsed = p.parser.parse(decoded(argc, argv));
  if (p.parser.isSet(p.help)) return {WindowArguments::Action::help, std::nullopt, {}};
  if (p.parser.isSet(p.version)) return {WindowArguments::Action::version, std::nullopt, {}};
  if (!qtTaken) return {};
  if (!parsed) return bad(p.parser.errorText());
  QStringList files = p.parser.positionalArguments();
  if (files.size() > 1) return bad("only one program file can be opened: " + files.at(1));
  WindowArguments arguments;
  if (!files.isEmpty()) arguments.file = ProgramFileName::FromBytes(bytesOf(argc, argv, files.first()));
  return arguments;
}

std::string WindowHelp(Language language) { return language == Language::japanese ? kHelpJapanese : kHelpEnglish; }

std::string WindowVersion() { return std::string("pz (PZ) ") + kVersion + "\n"; }

QStringList WindowOptionNames() {
  Parser p;
  QStringList names;
  for (const QCommandLineOption& option : {p.help, p.version})
    for (const QString& name : option.names()) names << (name.size() == 1 ? "-" : "--") + name;
  return names;
}

}  // namespace pz
