// pz: the window program. `pz FILE` starts with FILE as the program file;
// `pz --help`, `pz --version` and bad usage print and end before any display
// is opened, in the character set of the user's locale.
#include <QApplication>
#include <cstdio>

#include "base/LocaleText.h"

#include "ui/app/CommandLine.h"
#include "ui/app/EmergencyExit.h"
#include "ui/mainwindow/Form1.h"
#include "ui/app/QtTranslation.h"

namespace {

// How the texts for the user are written: in which language, and in which
// character set ("" for UTF-8 as they are made).
struct TextForm {
  pz::Language language;
  std::string charset;
};

// What the command line asks before the window exists: a text printed and
// its exit status (4 when it could not be written), or nothing when the
// window is to open.
std::optional<int> answered(const pz::WindowArguments& arguments, const TextForm& form) {
  using Action = pz::WindowArguments::Action;
  if (arguments.action == Action::help) return pz::WriteText(stdout, pz::WindowHelp(form.language), form.charset) ? 0 : 4;
  if (arguments.action == Action::version) return pz::WriteText(stdout, pz::WindowVersion(), form.charset) ? 0 : 4;
  if (arguments.action != Action::bad) return std::nullopt;
  pz::WriteText(stderr, "pz: " + arguments.error.toStdString() + "\n" + pz::WindowUsage(form.language), form.charset);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const TextForm form{pz::MessageLanguage(), pz::LocaleCharset()};
  if (std::optional<int> status = answered(pz::ReadWindowArguments(argc, argv, false, form.language), form))
    return *status;
  QApplication app(argc, argv);  // takes Qt's own options out of argv
  pz::WindowArguments arguments = pz::ReadWindowArguments(argc, argv, true, form.language);
  if (std::optional<int> status = answered(arguments, form)) return *status;
  Q_INIT_RESOURCE(pz);
  pz::InstallQtTranslation(app);
  pz::EmergencyExit emergencyExit;
  pz::Form1 window(pz::StartupSetup(arguments.file));
  window.show();
  return app.exec();
}
