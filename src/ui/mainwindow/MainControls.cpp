#include "ui/mainwindow/MainControls.h"

#include <QWidget>
#include <algorithm>
#include <optional>
#include <string_view>

#include "engine/FieldMemo.h"
#include "ui/common/FieldPaste.h"
#include "ui/common/FitText.h"

namespace pz {
namespace {

// A rectangle given in twips, in logical pixels at 15 twips a pixel.
constexpr QRect Twips(int left, int top, int width, int height) {
  return QRect(left / 15, top / 15, width / 15, height / 15);
}

// The empty margin along the window's edges: the controls keep out of it.
constexpr int kEdgeMargin = 120 / 15;

struct ButtonLayout {
  const char* name;
  const char* caption;
  QRect place;
  const char* tooltip;
};

struct FieldLayout {
  const char* name;
  std::string_view text;
  QRect place;
  const char* tooltip;
  bool right;  // right-aligned number field
};

struct LabelLayout {
  const char* name;
  const char* text;
  QRect place;
};

// A number field shows the widest value of the drawing range whole.
void fitNumbers(QLineEdit& field) {
  constexpr int kFrameAndMargins = 8;
  FitFont(field, QString::fromUtf8(field.width() > 20 ? "-3000.00" : " 1"), field.width() - kFrameAndMargins);
}

QPushButton* makeButton(QWidget& window, const ButtonLayout& control) {
  auto* button = new QPushButton(QString::fromUtf8(control.caption), &window);
  button->setObjectName(control.name);
  button->setGeometry(control.place);
  button->setToolTip(QString::fromUtf8(control.tooltip));
  button->setAutoDefault(false);
  FitButton(*button, {button->text()});
  return button;
}

QLineEdit* makeField(QWidget& window, const FieldLayout& control) {
  auto* field = new QLineEdit(QString::fromUtf8(control.text.data(), qsizetype(control.text.size())), &window);
  field->setObjectName(control.name);
  field->setGeometry(control.place);
  field->setToolTip(QString::fromUtf8(control.tooltip));
  field->setAlignment(control.right ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
  if (control.right) fitNumbers(*field);
  // The window has no status line: a paste that failed says so at the field.
  FieldPaste::Guard(*field, [field](const QString& why) { ShowFieldNote(*field, why); });
  return field;
}

QLabel* makeLabel(QWidget& window, const LabelLayout& control) {
  auto* label = new QLabel(QString::fromUtf8(control.text), &window);
  label->setObjectName(control.name);
  label->setGeometry(control.place);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setTextFormat(Qt::PlainText);
  FitLabel(*label, label->text(), kMainWidth - kEdgeMargin);
  return label;
}

DrawingArea* makeDrawingArea(QWidget& window, LoggedSurface& drawing) {
  auto* area = new DrawingArea(drawing, &window);
  area->setObjectName("Picture1");
  area->setGeometry(Twips(120, 120, 6495, 3015));
  area->setToolTip(QString::fromUtf8("描画エリア"));
  return area;
}

// A popup item whose shortcut works while the drawing area has the focus
// (a field keeps Ctrl+C for its own text) and is shown beside the item.
QAction* addPopupItem(MainControls& c, const char* name, const char* text, QKeyCombination key) {
  QAction* item = c.mnPic->addAction(QString::fromUtf8(text));
  item->setObjectName(name);
  item->setShortcut(QKeySequence(key));
  item->setShortcutContext(Qt::WidgetShortcut);
  item->setShortcutVisibleInContextMenu(true);
  c.picture1->addAction(item);
  return item;
}

// The popup menu of the drawing area, never shown in a menu bar.
void makePopup(QWidget& window, MainControls& c) {
  c.mnPic = new QMenu(QString::fromUtf8("描画エリア右クリック"), &window);
  c.mnPic->setObjectName("MnPic");
  c.mnPicCopy = addPopupItem(c, "MnPicCopy", "コピー", Qt::CTRL | Qt::Key_C);
  c.mnPicSave = addPopupItem(c, "MnPicSave", "名前を付けて保存...", Qt::CTRL | Qt::Key_S);
  c.mnPicProgram = c.mnPic->addAction(QString::fromUtf8("プログラムを表示..."));
  c.mnPicProgram->setObjectName("MnPicProgram");
  c.mnPicProgram->setShortcut(QKeySequence(Qt::Key_F2));
  c.mnPicProgram->setShortcutContext(Qt::WindowShortcut);
  c.mnPicProgram->setShortcutVisibleInContextMenu(true);
  window.addAction(c.mnPicProgram);
}

void makeButtons(QWidget& window, MainControls& c) {
  c.command1 = makeButton(window, {"Command1", "開く(&O)", Twips(120, 3240, 855, 375), "ファイルを開く"});
  c.command2 = makeButton(window, {"Command2", kRunCaption, Twips(1080, 3240, 855, 375), "描画プログラムを実行"});
  FitButton(*c.command2, {QString::fromUtf8(kRunCaption), QString::fromUtf8(kStopCaption)});
  c.command3 = makeButton(window, {"Command3", "クリア(&C)", Twips(2040, 3240, 855, 375), "描画エリアを初期化"});
  c.command4 = makeButton(window, {"Command4", "単実行", Twips(5760, 3240, 855, 375), "命令１つを実行"});
  c.command7 = makeButton(window, {"Command7", "情報", Twips(120, 3720, 855, 375), "バージョン情報"});
  c.command6 = makeButton(window, {"Command6", "ヘルプ", Twips(1080, 3720, 855, 375), "ヘルプの表示"});
  c.command5 = makeButton(window, {"Command5", "終了(&X)", Twips(2040, 3720, 855, 375), "ＰＺを終了"});
}

// The text a run starts a panel field with, as the engine's table gives it.
constexpr std::string_view startText(Field field) { return kFields[static_cast<std::size_t>(field)].start; }

void makeFields(QWidget& window, MainControls& c) {
  c.text1 = makeField(window, {"Text1", startText(Field::display), Twips(3000, 3240, 2655, 375), "命令表示部", false});
  c.text2 = makeField(window, {"Text2", startText(Field::x), Twips(3960, 3720, 855, 270), "横軸", true});
  c.text3 = makeField(window, {"Text3", startText(Field::y), Twips(5760, 3720, 855, 270), "縦軸", true});
  c.text4 = makeField(window, {"Text4", startText(Field::r), Twips(3960, 4080, 855, 270), "進行方向", true});
  c.text6 = makeField(window, {"Text6", startText(Field::pen), Twips(6360, 4080, 255, 270), "鉛筆の状態", true});
  c.text5 = makeField(window, {"Text5", "demo1.txt", Twips(960, 4440, 5655, 270), "選択されているファイル", false});
}

void makeLabels(QWidget& window, MainControls& c) {
  c.label3 = makeLabel(window, {"Label3", "x", Twips(3720, 3720, 135, 255)});
  c.label4 = makeLabel(window, {"Label4", "y", Twips(5520, 3720, 135, 255)});
  c.label5 = makeLabel(window, {"Label5", "r", Twips(3720, 4080, 135, 255)});
  c.label6 = makeLabel(window, {"Label6", "pen", Twips(5400, 4080, 255, 255)});
  c.label7 = makeLabel(window, {"Label7", "file name", Twips(120, 4440, 735, 255)});
  c.label1 = makeLabel(window, {"Label1",
                                "座標範囲　（ｘ，ｙ）＝左上（－３０００，１５００）－右下（３０００，－１５００）",
                                Twips(1200, 4800, 5415, 255)});
}

// Tab moves through the controls that take focus in the order of their tab
// indexes: the drawing area, the buttons of the top row, the state fields,
// the command display, single step, the file name and the bottom row from
// right to left.
void setTabOrder(const MainControls& c) {
  QWidget* order[] = {c.picture1, c.command1, c.command2, c.command3, c.text2, c.text3, c.text4,
                      c.text6,    c.text1,    c.command4, c.text5,    c.command5, c.command6, c.command7};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
}

void makeShortcuts(QWidget& window, MainControls& c) {
  c.runKey = new QShortcut(QKeySequence(Qt::Key_F5), &window);
  c.stopKey = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
  c.stopKey->setEnabled(false);
}

}  // namespace

MainControls BuildMainControls(QWidget& window, LoggedSurface& drawing) {
  MainControls c;
  c.picture1 = makeDrawingArea(window, drawing);
  makeButtons(window, c);
  makeFields(window, c);
  makeLabels(window, c);
  makePopup(window, c);
  makeShortcuts(window, c);
  setTabOrder(c);
  return c;
}


// Only the beginning of a long text is decoded: a character takes at most
// four bytes, so that many bytes hold more characters than are shown.
QString ShownText(const std::string& text) {
  constexpr std::size_t kDecodedBytes = 4 * std::size_t(kShownChars);
  QString shown = QString::fromUtf8(text.data(), qsizetype(std::min(text.size(), kDecodedBytes)));
  if (shown.size() <= kShownChars) return shown;
  shown.truncate(shown.at(kShownChars - 1).isHighSurrogate() ? kShownChars - 1 : kShownChars);
  return shown + QChar(0x2026);
}

namespace {

// The field's text when the user has edited it; none while it still shows
// its panel text.
std::optional<std::string> editedText(const MainControls& controls, const Panel& panel, const FieldEdit& f) {
  QString text = (controls.*f.edit)->text();
  if (text == ShownText(panel.Text(f.field))) return std::nullopt;
  return text.toStdString();
}

}  // namespace

void ReadFields(const MainControls& controls, Panel& panel) {
  for (const FieldEdit& f : kFieldEdits)
    if (std::optional<std::string> text = editedText(controls, panel, f)) panel.SetText(f.field, *text);
}

bool NextState(const MainControls& controls, const Panel& panel, TurtleState& state) {
  TextPanel next;
  for (const FieldEdit& f : kFieldEdits) {
    if (f.field == Field::display) continue;
    std::optional<std::string> text = editedText(controls, panel, f);
    next.SetText(f.field, text ? *text : panel.Text(f.field));
  }
  return ReadFields(next, state);
}

void ShowChangedFields(const MainControls& controls, TextPanel& panel) {
  for (const FieldEdit& f : kFieldEdits)
    if (panel.TakeChanged(f.field)) (controls.*f.edit)->setText(ShownText(panel.Text(f.field)));
}

void ShowRunState(const MainControls& c, bool running) {
  c.command2->setText(QString::fromUtf8(running ? kStopCaption : kRunCaption));
  for (QPushButton* b : {c.command1, c.command3, c.command4, c.command5, c.command6, c.command7})
    b->setEnabled(!running);
  for (QLineEdit* f : {c.text1, c.text2, c.text3, c.text4, c.text5, c.text6}) f->setReadOnly(running);
  c.mnPic->setEnabled(!running);
  for (QAction* item : {c.mnPicCopy, c.mnPicSave}) item->setEnabled(!running);
  c.runKey->setEnabled(!running);
  c.stopKey->setEnabled(running);
}

}  // namespace pz
