// pz: the window program. `pz FILE` starts with FILE as the program file;
// `pz --help` and `pz --version` print and end before any display is opened.
#include <QApplication>
#include <cstdio>

#include "ui/app/CommandLine.h"
#include "ui/app/EmergencyExit.h"
#include "ui/mainwindow/Form1.h"
#include "ui/app/QtTranslation.h"

namespace {

// Prints a text on standard output; the exit status: 0, or 4 when it could
// not be written.
int print(const std::string& text) {
  bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  return written && std::fflush(stdout) == 0 ? 0 : 4;
}

// What the command line asks before the window exists: a text printed and
// its exit status, or nothing when the window is to open.
std::optional<int> answered(const pz::WindowArguments& arguments) {
  using Action = pz::WindowArguments::Action;
  if (arguments.action == Action::help) return print(pz::WindowHelp(pz::MessageLanguage()));
  if (arguments.action == Action::version) return print(pz::WindowVersion());
  if (arguments.action != Action::bad) return std::nullopt;
  std::fprintf(stderr, "pz: %s (usage: pz [FILE]; see pz --help)\n", arguments.error.toLocal8Bit().constData());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> status = answered(pz::ReadWindowArguments(argc, argv, false))) return *status;
  QApplication app(argc, argv);  // takes Qt's own options out of argv
  pz::WindowArguments arguments = pz::ReadWindowArguments(argc, argv, true);
  if (std::optional<int> status = answered(arguments)) return *status;
  Q_INIT_RESOURCE(pz);
  pz::InstallQtTranslation(app);
  pz::EmergencyExit emergencyExit;
  pz::Form1 window(pz::StartupSetup(arguments.file));
  window.show();
  return app.exec();
}
