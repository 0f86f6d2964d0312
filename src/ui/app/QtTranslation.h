// Qt's own texts (its file dialogs, a field's context menu, message-box
// buttons) in Japanese, like the rest of the window, whatever the locale.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace pz {

// The folder where Qt keeps its translations on this system.
QString QtTranslationFolder();

// Loads Qt's Japanese translation (qtbase_ja) from `folder` and installs it
// in `app`, which keeps it for its lifetime. False, with a warning on
// standard error, when it cannot be loaded; Qt's texts then stay English.
// A dialog that the desktop itself supplies speaks the session's language.
bool InstallQtTranslation(QCoreApplication& app, const QString& folder = QtTranslationFolder());

}  // namespace pz
