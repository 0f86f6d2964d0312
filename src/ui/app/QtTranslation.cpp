/*
 * Finds the folder of Qt's translations and gives the application the Japanese one, or names the
 * folder in a warning and lets the program go on.
 */
#include "ui/app/QtTranslation.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

#include "base/LocaleText.h"

namespace pz {

QString QtTranslationFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool InstallQtTranslation(QCoreApplication& app, const QString& folder) {
  auto* translator = new QTranslator(&app);
  if (!translator->load("qtbase_ja", folder) || !QCoreApplication::installTranslator(translator)) {
    WriteText(stderr, "pz: Qt's Japanese translation (qtbase_ja.qm) is missing in " + folder.toStdString() + "\n",
              LocaleCharset());
    // A translator that loaded but could not be installed ends here too.
    delete translator;
    return false;
  }
  return true;
}

}  // namespace pz
