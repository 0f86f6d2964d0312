#include "ui/app/QtTranslation.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

namespace pz {

QString QtTranslationFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool InstallQtTranslation(QCoreApplication& app, const QString& folder) {
  auto* translator = new QTranslator(&app);
  if (!translator->load("qtbase_ja", folder) || !QCoreApplication::installTranslator(translator)) {
    std::fprintf(stderr, "pz: Qt's Japanese translation (qtbase_ja.qm) is missing in %s\n", qPrintable(folder));
    delete translator;
    return false;
  }
  return true;
}

}  // namespace pz
