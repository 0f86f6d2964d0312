// The help page beside the window program explains the messages that only
// the window shows, word for word.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ui/mainwindow/FileTransfer.h"

namespace pz::test {
namespace {

QString helpPage() {
  QFile page(QFileInfo(PZ_BINARY).dir().filePath("Help/DORuzaViraz.html"));
  if (!page.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(page.readAll());
}

TEST(HelpPage, ShowsTheSaveFailureMessage) {
  QString page = helpPage();
  ASSERT_FALSE(page.isEmpty());
  QString firstLine = SaveFailureMessage("/nowhere/d.png").section('\n', 0, 0);
  EXPECT_TRUE(page.contains("<pre class=\"msg\">" + firstLine + "\n")) << firstLine.toStdString();
}

}  // namespace
}  // namespace pz::test
