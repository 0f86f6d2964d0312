// The variables of a run as the store file holds them: each name, and its
// value as the fields write a number ("#0.00") with the slot as stored in
// the row's tooltip; read through the store itself (its head) whenever the
// file has changed and the list is refreshed. The list keeps only what it
// shows.
#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <string>

namespace pz {

class VariableModel;
class VariableStore;

class VariableList : public QWidget {
  Q_OBJECT

 public:
  // Records shown at most; a store with more says so below the list.
  static constexpr int kShownRecords = 10'000;
  // The least time between two readings of the store: about 60 a second.
  static constexpr int kReadingMilliseconds = 16;

  explicit VariableList(QWidget* parent = nullptr);

  // Reads the head of `store` (VariableStore::ReadHead) when its file has
  // changed since the last reading. A refresh that comes sooner than
  // kReadingMilliseconds after the last reading is made when that time is
  // up, so the last state is always shown; `store` must live until then.
  void Refresh(const VariableStore& store);

  // Readings of the store made so far, for a host that wants to know.
  long Readings() const { return readings_; }
  const QTableView& Table() const { return *table_; }
  const QLabel& Note() const { return *note_; }

 private:
  struct Stamp {
    long long size = -1, inode = -1, modified = -1, changed = -1;
    bool operator==(const Stamp&) const = default;
  };
  static Stamp stampOf(const std::string& path);
  void readNow();

  VariableModel* model_;
  QTableView* table_;
  QLabel* note_;
  QTimer later_;          // a refresh that came too soon
  QElapsedTimer sinceRead_;
  const VariableStore* store_ = nullptr;
  std::string path_;
  Stamp stamp_;
  bool settled_ = false;  // the last reading came well after the file's last change
  long readings_ = 0;
};

}  // namespace pz
