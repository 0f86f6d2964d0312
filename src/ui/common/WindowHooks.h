// The window's ways out to the user and the desktop: dialogs, message boxes,
// the beep and the help viewer. A test replaces them with its own.
#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace pz {

inline const char* const kProgramFilter = "テキスト ファイル (*.txt)";
// The save dialog's filters for the drawing.
inline const QString kPngFilter = QString::fromUtf8("PNG 画像 (*.png)");
inline const QString kSvgFilter = QString::fromUtf8("SVG 画像 (*.svg)");

struct WindowHooks {
  // The open-file dialog, starting at the last confirmed choice: the chosen
  // file's full path, or nothing when the user cancels.
  std::function<std::optional<QString>(QWidget* parent, const QString& last)> chooseProgram;
  // The save dialog for the drawing: the chosen name, or nothing.
  std::function<std::optional<QString>(QWidget* parent)> chooseSaveName;
  // A message box titled "PZ" with an OK button, shown modally.
  std::function<void(QWidget* parent, const QString& message)> showMessage;
  // The about box, shown modally.
  std::function<void()> showAbout;
  std::function<void()> beep;
  // Opens a local file in the user's default viewer.
  std::function<void(const QUrl& url)> openUrl;
};

// The real dialogs, boxes and desktop services.
WindowHooks StandardHooks();

// A message's text for the screen: its carriage returns become line breaks.
QString MessageText(std::string_view message);

// The message box: title "PZ", no icon, an OK button only, the text as plain text.
std::unique_ptr<QMessageBox> MakeMessageBox(const QString& message, QWidget* parent);

// The save dialog for the drawing: PNG and SVG filters, no default suffix
// (the chosen filter supplies it, see SaveNameFor).
std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent);

// The name to save under for the name chosen in the save dialog: a name
// ending in ".png" or ".svg" (any case) keeps it, and its format; any other
// gets the chosen filter's extension (".svg" when `svgChosen`).
QString SaveNameFor(const QString& chosen, bool svgChosen);

// The open-file dialog with its single filter entry for text files.
std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const QString& last);

}  // namespace pz
