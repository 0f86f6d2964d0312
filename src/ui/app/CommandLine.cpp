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

// Qt's documented options (QGuiApplication's and QApplication's), which Qt
// takes out of argv once the application object exists: the ones that take
// a value and the ones that do not. Either may be written with one dash or
// two, a value also after "=".
const QStringList kQtWithValue{"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                               "qwindowicon", "qwindowtitle", "session", "display", "geometry", "style",
                               "stylesheet", "qmljsdebugger"};
const QStringList kQtFlags{"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// The arguments without Qt's own options, as they will be once Qt has taken
// them: what the window's parser must read before any display is opened.
QStringList withoutQtOptions(const QStringList& arguments) {
  QStringList kept;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments.at(i);
    if (a == "--") {
      kept << arguments.mid(i);
      break;
    }
    QString name = a.startsWith("--") ? a.mid(2) : a.startsWith('-') ? a.mid(1) : QString();
    bool withValue = name.contains('=');
    name = name.section('=', 0, 0);
    if (i > 0 && kQtFlags.contains(name)) continue;
    if (i > 0 && kQtWithValue.contains(name)) {
      if (!withValue) ++i;  // its value follows
      continue;
    }
    kept << a;
  }
  return kept;
}

// An explanation of bad usage in the user's language.
QString explained(const char* english, const char* japanese, const QString& what, Language language) {
  return QString::fromUtf8(language == Language::japanese ? japanese : english).arg(what);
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

WindowArguments ReadWindowArguments(int argc, char** argv, bool qtTaken, Language language) {
  Parser p;
  QStringList arguments = decoded(argc, argv);
  bool parsed = p.parser.parse(qtTaken ? arguments : withoutQtOptions(arguments));
  if (p.parser.isSet(p.help)) return {WindowArguments::Action::help, std::nullopt, {}};
  if (p.parser.isSet(p.version)) return {WindowArguments::Action::version, std::nullopt, {}};
  if (!parsed) {
    QStringList unknown = p.parser.unknownOptionNames();
    if (unknown.isEmpty()) return bad(p.parser.errorText());
    // The option as written: the first argument that names it.
    QString written = unknown.first();
    for (const QString& a : arguments.mid(1))
      if (a.section('=', 0, 0) == "-" + written || a.section('=', 0, 0) == "--" + written) {
        written = a.section('=', 0, 0);
        break;
      }
    return bad(explained("unrecognized option '%1'", "'%1' というオプションはありません", written, language));
  }
  QStringList files = p.parser.positionalArguments();
  if (files.size() > 1)
    return bad(explained("only one program file can be opened, not also '%1'",
                         "開けるプログラムファイルは一つだけです（'%1' は開けません）", files.at(1), language));
  if (!qtTaken) return {};
  WindowArguments read;
  if (!files.isEmpty()) read.file = ProgramFileName::FromBytes(bytesOf(argc, argv, files.first()));
  return read;
}

std::string WindowUsage(Language language) {
  return language == Language::japanese ? "使い方: pz [オプション]... [FILE]\n詳しくは 'pz --help' を見てください。\n"
                                        : "Usage: pz [OPTION]... [FILE]\nTry 'pz --help' for more information.\n";
}

std::string WindowHelp(Language language) { return language == Language::japanese ? kHelpJapanese : kHelpEnglish; }

std::string WindowVersion() {
  return std::string("pz (PZ) ") + kVersion +
         "\n"
         "Copyright (c) The PZ authors\n"
         "License MIT: <https://opensource.org/licenses/MIT>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

QStringList WindowOptionNames() {
  Parser p;
  QStringList names;
  for (const QCommandLineOption& option : {p.help, p.version})
    for (const QString& name : option.names()) names << (name.size() == 1 ? "-" : "--") + name;
  return names;
}

}  // namespace pz
