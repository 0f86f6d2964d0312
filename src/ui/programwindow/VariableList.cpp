#include "ui/programwindow/VariableList.h"

#include <QAbstractTableModel>
#include <QFontDatabase>
#include <QHeaderView>
#include <QVBoxLayout>
#include <sys/stat.h>
#include <vector>

#include "base/NumberReading.h"
#include "base/NumberWriting.h"
#include "vars/VariableStore.h"

namespace pz {

// The shown records as texts, two columns: name and value. The value reads
// as the language writes a number ("#0.00", as the fields show it); the
// row's tooltip holds the slot as the store holds it.
class VariableModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  struct Row {
    QString name, value, slot;
    bool operator==(const Row&) const = default;
  };

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const Row& row = rows_[std::size_t(index.row())];
    if (role == Qt::ToolTipRole) return row.slot;
    if (role == Qt::TextAlignmentRole && index.column() == 1) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    return index.column() == 0 ? row.name : row.value;
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return QString::fromUtf8(section == 0 ? "変数" : "値");
  }

  // Takes the rows just read: rows that are the same stay, changed ones are
  // repainted, new ones are added at the end; a store that lost records (a
  // new run) is shown anew.
  void Take(std::vector<Row> rows) {
    if (rows.size() < rows_.size()) {
      beginResetModel();
      rows_ = std::move(rows);
      endResetModel();
      return;
    }
    updateKept(rows);
    if (rows.size() == rows_.size()) return;
    beginInsertRows({}, int(rows_.size()), int(rows.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin() + long(rows_.size())),
                 std::make_move_iterator(rows.end()));
    endInsertRows();
  }

 private:
  // Repaints the span of kept rows whose texts changed.
  void updateKept(std::vector<Row>& rows) {
    std::size_t first = rows_.size(), last = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i] == rows[i]) continue;
      rows_[i] = std::move(rows[i]);
      first = std::min(first, i);
      last = i;
    }
    if (first <= last && first < rows_.size()) emit dataChanged(index(int(first), 0), index(int(last), 1));
  }

  std::vector<Row> rows_;
};

namespace {

// A slot's value as the fields write a number: the slot's text read as a
// run reads it, then "#0.00"; a slot that reads as no single is shown as
// it stands.
QString shownValue(std::string_view slot) {
  float value = 0;
  if (!ToSingle(NumVal(slot), value)) return QString::fromUtf8(slot.data(), qsizetype(slot.size()));
  return QString::fromStdString(FormatNum(value));
}

long long nanoseconds(const struct timespec& t) { return (long long)t.tv_sec * 1'000'000'000 + t.tv_nsec; }

// A file's change time within this of the reading may still be that of a
// later change: file times tick more coarsely than a run writes.
constexpr long long kTimeGrain = 50'000'000;

long long wallNow() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return nanoseconds(now);
}

}  // namespace

VariableList::VariableList(QWidget* parent)
    : QWidget(parent), model_(new VariableModel(this)), table_(new QTableView(this)), note_(new QLabel(this)) {
  setObjectName("variableList");
  table_->setObjectName("variableTable");
  table_->setModel(model_);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The list is set in the fixed font, values to the right so that their
  // points line up, one line to a record, the names as wide as the widest
  // one in view.
  table_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setResizeContentsPrecision(0);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setWordWrap(false);
  table_->setMinimumWidth(table_->fontMetrics().horizontalAdvance(QString(24, 'M')));
  note_->setObjectName("variableNote");
  note_->setWordWrap(true);
  note_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(table_);
  layout->addWidget(note_);
  later_.setSingleShot(true);
  connect(&later_, &QTimer::timeout, this, &VariableList::readNow);
}

VariableList::Stamp VariableList::stampOf(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {};
  return {info.st_size, (long long)info.st_ino, nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

void VariableList::Refresh(const VariableStore& store) {
  std::string path = store.Path();
  if (&store != store_ || path != path_) settled_ = false;
  store_ = &store;
  path_ = std::move(path);
  if (later_.isActive()) return;
  if (settled_ && stampOf(path_) == stamp_) return;
  qint64 since = sinceRead_.isValid() ? sinceRead_.elapsed() : kReadingMilliseconds;
  if (since < kReadingMilliseconds) return later_.start(int(kReadingMilliseconds - since));
  readNow();
}

// Reads the store and shows it; a file changed just before the reading is
// read again at the next refresh even if it seems unchanged then.
void VariableList::readNow() {
  stamp_ = stampOf(path_);
  settled_ = stamp_.modified >= 0 && wallNow() - stamp_.changed > kTimeGrain;
  StoreHead head = store_->ReadHead(kShownRecords);
  std::vector<VariableModel::Row> rows;
  rows.reserve(head.Records().size());
  for (const StoreRecord& record : head.Records())
    rows.push_back({QString::fromUtf8(record.name), shownValue(record.value), QString::fromUtf8(record.value)});
  ++readings_;
  sinceRead_.start();
  model_->Take(std::move(rows));
  note_->setVisible(head.More());
  if (head.More()) note_->setText(QString::fromUtf8("最初の %1 個だけを表示しています。").arg(kShownRecords));
}

}  // namespace pz
