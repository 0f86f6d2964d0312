// The widget tests run inside one application object, with Qt's texts in
// Japanese as in the window program.
#include <QApplication>
#include <gtest/gtest.h>

#include "ui/app/QtTranslation.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Q_INIT_RESOURCE(pz);
  pz::InstallQtTranslation(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
