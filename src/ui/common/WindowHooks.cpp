/*
 * Supplies the window's real dialogs as plain functions gathered in one table of hooks. Each run
 * function builds its dialog with the matching Make function, blocks in exec() and turns the
 * outcome into a value, so the caller sees a name or nothing. Building is kept apart from running,
 * so a dialog can be had without being shown.
 */
#include "ui/common/WindowHooks.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>

#include "ui/common/AboutBox.h"

namespace pz {
namespace {

std::optional<QString> runOpenDialog(QWidget* parent, const QString& last) {
  std::unique_ptr<QFileDialog> dialog = MakeOpenDialog(parent, last);
  // An accepted dialog with no file selected counts as a cancel, which also keeps first() off an
  // empty list.
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
  return dialog->selectedFiles().first();
}

// Asks where to save the drawing; the chosen filter decides the format of a
// name without extension.
std::optional<QString> runSaveDialog(QWidget* parent) {
  std::unique_ptr<QFileDialog> dialog = MakeSaveDialog(parent);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
  return SaveNameFor(dialog->selectedFiles().first(), dialog->selectedNameFilter() == kSvgFilter);
}

// The temporary pointer lives to the end of the statement, so the box outlasts exec() and is
// deleted right after.
void runMessageBox(QWidget* parent, const QString& message) { MakeMessageBox(message, parent)->exec(); }

}  // namespace

QString SaveNameFor(const QString& chosen, bool svgChosen) {
  // Only what follows the last dot counts: "plan.v2" has the suffix "v2" and becomes "plan.v2.png"
  // under the PNG filter, while "a.SVG" stays as it is.
  QString suffix = QFileInfo(chosen).suffix();
  if (suffix.compare("png", Qt::CaseInsensitive) == 0 || suffix.compare("svg", Qt::CaseInsensitive) == 0)
    return chosen;
  return chosen + (svgChosen ? ".svg" : ".png");
}

WindowHooks StandardHooks() {
  WindowHooks hooks;
  hooks.chooseProgram = runOpenDialog;
  hooks.chooseSaveName = runSaveDialog;
  hooks.showMessage = runMessageBox;
  hooks.showAbout = [] { ShowAboutBox(); };
  hooks.beep = [] { QApplication::beep(); };
  hooks.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  return hooks;
}

QString MessageText(std::string_view message) {
  // The length is passed along because a string_view need not end in a null.
  QString text = QString::fromUtf8(message.data(), qsizetype(message.size()));
  text.replace(QChar('\r'), QChar('\n'));
  return text;
}

std::unique_ptr<QMessageBox> MakeMessageBox(const QString& message, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, "PZ", message, QMessageBox::Ok, parent);
  // Otherwise Qt guesses the format, and a message that looks like HTML would be shown as markup.
  box->setTextFormat(Qt::PlainText);
  return box;
}

std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent) {
  auto dialog = std::make_unique<QFileDialog>(parent);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setNameFilters({kPngFilter, kSvgFilter});
  return dialog;
}

std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const QString& last) {
  auto dialog = std::make_unique<QFileDialog>(parent);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilter(QString::fromUtf8(kProgramFilter));
  if (!last.isEmpty()) dialog->selectFile(last);
  return dialog;
}

}  // namespace pz
