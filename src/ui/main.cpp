// pz: the window program. `pz FILE` starts with FILE as the program file.
#include <QApplication>

#include "ui/EmergencyExit.h"
#include "ui/Form1.h"
#include "ui/QtTranslation.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Q_INIT_RESOURCE(pz);
  pz::InstallQtTranslation(app);
  pz::EmergencyExit emergencyExit;
  pz::Form1 window(pz::StartupSetup(QApplication::arguments()));
  window.show();
  return app.exec();
}
