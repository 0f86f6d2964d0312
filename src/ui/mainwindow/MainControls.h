// The controls of the main window at their places, and the plain helpers that
// move texts between them and the interpreter's panel.
#pragma once

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QString>
#include <array>
#include <string>

#include "engine/Panel.h"
#include "turtle/Turtle.h"
#include "ui/mainwindow/DrawingArea.h"

namespace pz {

// Client size of the main window in logical pixels.
inline constexpr int kMainWidth = 451;
inline constexpr int kMainHeight = 376;

inline const char* const kMainTitle = "davo・zevoziス　ＰＺ";
inline const char* const kRunCaption = "実行(&R)";
inline const char* const kStopCaption = "停止(&R)";

struct MainControls {
  DrawingArea* picture1 = nullptr;
  QPushButton *command1 = nullptr, *command2 = nullptr, *command3 = nullptr, *command4 = nullptr;
  QPushButton *command5 = nullptr, *command6 = nullptr, *command7 = nullptr;
  QLineEdit *text1 = nullptr, *text2 = nullptr, *text3 = nullptr, *text4 = nullptr;
  QLineEdit *text5 = nullptr, *text6 = nullptr;
  QLabel *label1 = nullptr, *label3 = nullptr, *label4 = nullptr, *label5 = nullptr;
  QLabel *label6 = nullptr, *label7 = nullptr;
  QMenu* mnPic = nullptr;  // the drawing area's popup menu
  QAction* mnPicCopy = nullptr;  // also Ctrl+C while the drawing area has the focus
  QAction* mnPicSave = nullptr;  // also Ctrl+S while the drawing area has the focus
  QAction* mnPicProgram = nullptr;  // opens the program window; also F2 anywhere in the window
  QShortcut* runKey = nullptr;   // F5: starts a run
  QShortcut* stopKey = nullptr;  // Esc: stops a run
};

// Creates every control of the main window in `window`, at its place and size,
// with its caption, tooltip and tab order. The drawing area shows `drawing`.
MainControls BuildMainControls(QWidget& window, LoggedSurface& drawing);

// The field that shows each panel text, by name: the command display is
// Text1; x, y, r and the pen are Text2, Text3, Text4 and Text6.
struct FieldEdit {
  Field field;
  QLineEdit* MainControls::*edit;
};
inline constexpr FieldEdit kFieldEdits[] = {
    {Field::display, &MainControls::text1}, {Field::x, &MainControls::text2},   {Field::y, &MainControls::text3},
    {Field::r, &MainControls::text4},       {Field::pen, &MainControls::text6},
};

// Characters of a panel text that a field shows at most: a field holding
// millions of characters takes seconds for every repaint.
inline constexpr qsizetype kShownChars = 10'000;

// What a field shows of a panel text: the whole text, or the first
// kShownChars characters of a longer one and "…".
QString ShownText(const std::string& text);

// Copies the fields' texts, as the user may have edited them, into the panel.
// A field that still shows its panel text leaves that text as it is, so a
// statement shown shortened is kept whole for the single step.
void ReadFields(const MainControls& controls, Panel& panel);

// The state the next statement reads: the fields' texts as ReadFields would
// copy them into the panel, read as the dispatcher reads them (ReadFields of
// the engine), a value typed into a field included. The panel is left as it
// is. False when a field holds a value beyond its type.
bool NextState(const MainControls& controls, const Panel& panel, TurtleState& state);

// Shows the panel's texts that changed since they were last shown.
void ShowChangedFields(const MainControls& controls, TextPanel& panel);

// While a run goes on the run button reads "停止(&R)", Esc stops, every other
// button, the popup menu and its keys (Ctrl+C, Ctrl+S) are disabled and the
// fields are read-only.
void ShowRunState(const MainControls& controls, bool running);

}  // namespace pz
