// pz: the window program. `pz FILE` starts with FILE as the program file;
// `pz --help`, `pz --version` and bad usage print and end before any display
// is opened.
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
std::optional<int> answered(const pz::WindowArguments& arguments, pz::Language language) {
  using Action = pz::WindowArguments::Action;
  if (arguments.action == Action::help) return print(pz::WindowHelp(language));
  if (arguments.action == Action::version) return print(pz::WindowVersion());
  if (arguments.action != Action::bad) return std::nullopt;
  std::string text = "pz: " + arguments.error.toStdString() + "\n" + pz::WindowUsage(language);
  std::fwrite(text.data(), 1, text.size(), stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  pz::Language language = pz::MessageLanguage();
  if (std::optional<int> status = answered(pz::ReadWindowArguments(argc, argv, false, language), language))
    return *status;
  QApplication app(argc, argv);  // takes Qt's own options out of argv
  pz::WindowArguments arguments = pz::ReadWindowArguments(argc, argv, true, language);
  if (std::optional<int> status = answered(arguments, language)) return *status;
  Q_INIT_RESOURCE(pz);
  pz::InstallQtTranslation(app);
  pz::EmergencyExit emergencyExit;
  pz::Form1 window(pz::StartupSetup(arguments.file));
  window.show();
  return app.exec();
}
