// The widget tests run inside one application object.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Q_INIT_RESOURCE(pz);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
