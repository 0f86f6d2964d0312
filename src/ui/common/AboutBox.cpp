#include "ui/common/AboutBox.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "ui/common/FitText.h"

namespace pz {
namespace {

constexpr QRect Twips(int left, int top, int width, int height) {
  return QRect(left / 15, top / 15, width / 15, height / 15);
}

void addLabel(QDialog& box, const char* name, const char* text, QRect place) {
  auto* label = new QLabel(QString::fromUtf8(text), &box);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(place);
  constexpr int kEdgeMargin = 240 / 15;  // as far from the right edge as the icon from the left
  FitLabel(*label, label->text(), kAboutWidth - kEdgeMargin);
}

// The 32 pixel picture of the icon inside a sunken border.
void addIcon(QDialog& box) {
  auto* icon = new QLabel(&box);
  icon->setObjectName("picIcon");
  icon->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  icon->setPixmap(QPixmap(":/icons/pz-32.png"));
  icon->setAlignment(Qt::AlignCenter);
  icon->setGeometry(Twips(240, 240, 540, 540));
}

QRect designedPlace() {
  QPoint screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().topLeft() : QPoint();
  return QRect(screen + QPoint(kAboutLeft, kAboutTop), QSize(kAboutWidth, kAboutHeight));
}

}  // namespace

// Every size a title bar, task bar or switcher asks for, on ordinary and on
// high-DPI screens, is drawn for that size rather than blown up.
QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128}) icon.addFile(QString(":/icons/pz-%1.png").arg(size), QSize(size, size));
  return icon;
}

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("frmAbout");
  setWindowTitle(QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報"));
  setWindowIcon(ProgramIcon());
  setModal(true);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("cmdOK");
  ok->setGeometry(Twips(1080, 1560, 1310, 345));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  addIcon(*this);
  addLabel(*this, "Label2", "davo・zevozi", Twips(1080, 240, 1695, 255));
  addLabel(*this, "Label4", "NAME      PZ.EXE", Twips(1320, 480, 1695, 255));
  addLabel(*this, "Label5", "Version     1.10", Twips(1320, 720, 1575, 255));
  addLabel(*this, "Label3", "DATE       1998.01.10", Twips(1320, 960, 1815, 255));
  setFixedSize(kAboutWidth, kAboutHeight);
  setGeometry(designedPlace());
  ok->setFocus();
}

void ShowAboutBox() {
  AboutBox box;
  box.exec();
}

}  // namespace pz
