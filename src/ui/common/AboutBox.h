// The version-information window frmAbout and the program icon it shares with
// the main window.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QPixmap>

namespace pz {

// Client size and designed screen position of the about box, in logical pixels.
inline constexpr int kAboutWidth = 233;
inline constexpr int kAboutHeight = 134;
inline constexpr int kAboutLeft = 153;
inline constexpr int kAboutTop = 116;

// The program icon in its 16, 32, 48, 64 and 128 pixel forms, for title bars
// and switchers at any scale.
QIcon ProgramIcon();

class AboutBox : public QDialog {
 public:
  // A tool window without owner at its designed place on the primary screen;
  // OK is its default and its cancel button, so Enter and Esc close it.
  explicit AboutBox(QWidget* parent = nullptr);
};

// Shows a new about box modally and destroys it when it closes.
void ShowAboutBox();

}  // namespace pz
