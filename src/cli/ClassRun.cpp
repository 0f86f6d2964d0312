// Invariant: each run has its own RunnerOptions, store folder, summary and
// JSON file; the runs share only the interrupt flag, the counter of the
// next program and the folders their outputs went into (synced once, when
// the reports are there too), so the rows do not depend on the order in
// which the runs end.
#include "cli/ClassRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <pthread.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sched.h>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "base/FastPaths.h"
#include "base/OutputFile.h"
#include "base/PrivateFolder.h"
#include "cli/ClassReport.h"

namespace pz {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The .txt files of a folder (not hidden ones), in natural order; nothing
// when it cannot be read.
std::optional<std::vector<std::string>> folderPrograms(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name.empty() || name[0] == '.' || name.size() < 5) continue;
    std::string end = name.substr(name.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (end != ".txt") continue;
    std::string path = folder + (folder.back() == '/' ? "" : "/") + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return NaturalLess(a, b) || (!NaturalLess(b, a) && a < b);
  });
  for (std::string& name : names) name = folder + (folder.back() == '/' ? "" : "/") + name;
  return names;
}

// The number of cores this process may use.
unsigned coreCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return unsigned(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// The runs a class makes at once for `count` programs: two for each core
// (plain: one), never more than there are programs. No program's length is
// known before it runs; with a run a core, a long program taken late runs
// on alone while the other cores have nothing left to do. With two, the
// system shares each core between two runs as they go, so the long ones
// are under way from the start and the cores stay busy to the end. Each
// run keeps the memory of a single run, so the class holds at most twice
// the cores' number of runs' memory.
unsigned workerCount(std::size_t count) {
  constexpr unsigned kRunsPerCore = IsPlain(FastPath::twoRunsPerCore) ? 1 : 2;
  return unsigned(std::min<std::size_t>(std::size_t(coreCount()) * kRunsPerCore, count));
}

std::string numbered(std::size_t number, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "%03zu%s", number, extension);
  return name;
}

bool interrupted(const RunnerOptions& limits) { return limits.interrupt != nullptr && *limits.interrupt != 0; }

// What the runs share while they go on.
struct Shared {
  Shared(const ClassRequest& r, const std::string& w, std::vector<ClassRow>& rs) : request(r), work(w), rows(rs) {}
  const ClassRequest& request;
  const std::string& work;  // the folder of the JSON files
  std::vector<ClassRow>& rows;
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t done = 0;     // rows whose runs have ended
  unsigned exited = 0;      // workers that have stopped taking rows
  std::vector<std::size_t> order;  // the rows in the order their runs ended
  std::string errors;              // the outputs that could not be written, a line each
  PendingFolders folders;          // of the outputs put in place, synced once at the end
  int cancel = -1;                 // readable once a signal stopped the class
  int cancelWrite = -1;            // the other end of `cancel`
};

// Runs the program of one row, with its store in a private folder made in
// `storeBase`, and writes its picture and JSON.
void runRow(Shared& shared, ClassRow& row, const std::string& storeBase) {
  const ClassRequest& request = shared.request;
  RunnerOptions options = request.limits;
  options.storeBase = storeBase;
  options.program = row.file;
  options.json = true;
  options.png = request.folder + "/" + numbered(row.number, ".png");
  if (request.svg) options.svg = request.folder + "/" + numbered(row.number, ".svg");
  options.file = ShownName(row.file);
  options.summary = &row.summary;
  options.keepPicture = options.scale != 1;
  options.pendingFolders = &shared.folders;
  options.cancel = shared.cancel;
  std::ofstream json(shared.work + "/" + numbered(row.number, ".json"), std::ios::binary);
  std::ostringstream messages;
  RunProgram(options, json, messages);
  row.ran = !row.summary.interrupted;
  std::string errors;
  if (row.ran) {
    // Only the outputs' own failures are told: the run's message is in the results.
    std::istringstream lines(messages.str());
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("pz-run: ", 0) == 0) errors += line + "\n";
    row.picture = row.summary.status == RunnerStatus::outputFailed ? "" : numbered(row.number, ".png");
    row.shown = row.picture;
    if (options.keepPicture && !row.summary.picture.empty()) {
      std::string shown = "1x/" + numbered(row.number, ".png");
      int error = WriteOutputFile(request.folder + "/" + shown, row.summary.picture, ClassOutputLimit(shared.cancel),
                                  &shared.folders);
      if (error == 0) row.shown = shown;
      else errors += "pz-run: cannot write " + request.folder + "/" + shown + ": " + std::strerror(error) + "\n";
      row.summary.picture.clear();
    }
  }
  std::lock_guard lock(shared.mutex);
  shared.errors += errors;
  shared.order.push_back(row.number - 1);
  ++shared.done;
  shared.changed.notify_all();
}

// Gives the calling worker a table of open files of its own, a copy of the
// process's, so that its runs' opens and closes (a few thousand a run, one
// of each for every operation of the store) do not wait on the lock of the
// table that all threads share. Plain version: the threads share the table.
// Where the system refuses (a sandbox that forbids unshare), the worker
// keeps the shared one, which is slower and otherwise the same. Every file
// a run opens is its own and closed by the same worker, so no descriptor is
// ever needed in another thread's table.
void ownFileTable() {
  if constexpr (IsPlain(FastPath::workerFiles)) return;
  ::unshare(CLONE_FILES);
}

// The calling thread takes no signal: they go to the main thread.
void leaveSignalsToMain() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

// The folder in which worker `index` makes the store folders of its runs:
// one of its own inside the class's private folder. A run makes, locks,
// names and removes its store folder, and a single run first looks through
// the temporary folder for the folders of killed runs; in a folder that all
// runs share, each of these steps waits for the others' (the system locks a
// folder while it reads or changes its names). The class looks for killed
// runs' folders once, before it starts. Where the worker's folder cannot be
// made, its runs make theirs in the temporary folder, as a single run does.
std::string storeFolder(const Shared& shared, unsigned index) {
  std::string folder = shared.work + "/stores/" + std::to_string(index);
  return ::mkdir(folder.c_str(), 0700) == 0 ? folder : std::string();
}

// A worker takes no signal: they go to the main thread, which waits, so no
// write of a run is cut short by one (the flag stops the runs all the same).
void work(Shared& shared, unsigned index) {
  leaveSignalsToMain();
  ownFileTable();
  const std::string stores = storeFolder(shared, index);
  for (;;) {
    std::size_t i = interrupted(shared.request.limits) ? shared.rows.size() : shared.next.fetch_add(1);
    if (i >= shared.rows.size()) break;
    runRow(shared, shared.rows[i], stores);
  }
  if (!stores.empty()) ::rmdir(stores.c_str());
  std::lock_guard lock(shared.mutex);
  ++shared.exited;
  shared.changed.notify_all();
}

// Progress on a terminal: one line of a bar, redrawn.
void drawBar(std::ostream& err, std::size_t done, std::size_t count) {
  constexpr std::size_t kWidth = 30;
  std::size_t filled = count == 0 ? kWidth : done * kWidth / count;
  err << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << done << "/" << count
      << std::flush;
}

// Runs every row on the cores, telling the progress as runs end, until every
// worker has stopped: at the last row, or at a signal, which leaves the rows
// not taken as not run.
void runAll(Shared& shared, std::ostream& err) {
  std::size_t count = shared.rows.size();
  unsigned workers = workerCount(count);
  // Where it cannot be made, the runs make their store folders in the
  // temporary folder.
  ::mkdir((shared.work + "/stores").c_str(), 0700);
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < workers; ++i) threads.emplace_back(work, std::ref(shared), i);
  bool bar = shared.request.terminal;
  if (bar) drawBar(err, 0, count);
  std::size_t told = 0, ran = 0;  // a run that a signal cut short is not done
  std::size_t shown = 0;          // the count the bar shows
  bool cancelled = false;
  std::unique_lock lock(shared.mutex);
  for (;;) {
    // A signal wakes no condition variable: the flag is looked at a few
    // times a second, and once it is set, outputs that wait are let go.
    shared.changed.wait_for(lock, std::chrono::milliseconds(100),
                            [&] { return shared.done > told || shared.exited == workers; });
    if (!cancelled && interrupted(shared.request.limits)) {
      cancelled = true;
      [[maybe_unused]] ssize_t n = ::write(shared.cancelWrite, "x", 1);
    }
    for (; told < shared.done; ++told) {
      const ClassRow& row = shared.rows[shared.order[told]];
      if (!row.ran) continue;
      ++ran;
      if (!bar) err << "[" << ran << "/" << count << "] " << row.file << ": " << RowMark(row) << "\n";
    }
    if (bar && ran != shown) drawBar(err, ran, count);
    shown = ran;
    err.flush();
    if (shared.exited == workers) break;
  }
  lock.unlock();
  for (std::thread& t : threads) t.join();
  if (bar) err << "\n" << std::flush;
}

// Joins the JSON of every row into one file, a line each; a row not run is
// a line of its file and a status of null.
int writeJsonLines(const ByteSink& sink, const std::vector<ClassRow>& rows, const std::string& work) {
  for (const ClassRow& row : rows) {
    if (!row.ran) {
      nlohmann::json line{{"file", ShownName(row.file)}, {"status", nullptr}};
      if (!sink(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n")) return EIO;
      continue;
    }
    std::ifstream in(work + "/" + numbered(row.number, ".json"), std::ios::binary);
    char buffer[64 * 1024];
    bool any = false;
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      any = true;
      if (!sink(std::string_view(buffer, std::size_t(in.gcount())))) return EIO;
    }
    if (!any) return EIO;  // the run's JSON was not written
  }
  return 0;
}

// One of the class's reports, written through `write`.
struct Report {
  Report(const char* n, ByteWriter w) : name(n), write(std::move(w)) {}
  const char* name;
  ByteWriter write;
  std::unique_ptr<OutputFile> file;
  int error = 0;
};

// Writes the reports into `folder`, telling each that failed on `err`:
// false when any did; their folders are left in `folders` to be synced. Each is written here in turn, where a signal can end
// a write that blocks (a FIFO in the folder), and then put in place side by
// side with the others, as each waits for its own file to reach the disk
// and none needs another.
bool writeReports(std::vector<Report>& reports, const std::string& folder, PendingFolders& folders,
                  std::ostream& err) {
  for (Report& report : reports) {
    report.file = std::make_unique<OutputFile>(folder + "/" + report.name, OutputFile::Fifo::wait, &folders);
    try {
      if (!report.file->Open()) {
        report.error = report.file->Error();
        continue;
      }
      int error = report.write([&report](std::string_view bytes) { return report.file->Write(bytes); });
      report.error = report.file->Error() != 0 ? report.file->Error() : error;
    } catch (const std::bad_alloc&) {
      report.error = ENOMEM;
    }
  }
  auto commit = [](Report& report) {
    if (!report.file->Commit()) report.error = report.file->Error();
  };
  std::vector<std::thread> commits;
  for (Report& report : reports) {
    if (report.error != 0) continue;
    try {
      commits.emplace_back([&report, &commit] {
        leaveSignalsToMain();
        commit(report);
      });
    } catch (const std::system_error&) {  // no thread to be had: here, then
      commit(report);
    }
  }
  for (std::thread& t : commits) t.join();
  bool ok = true;
  for (const Report& report : reports) {
    if (report.error == 0) continue;
    err << "pz-run: cannot write " << folder << "/" << report.name << ": " << std::strerror(report.error) << "\n";
    ok = false;
  }
  return ok;
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      std::size_t si = i, sj = j;
      while (si < a.size() && a[si] == '0') ++si;
      while (sj < b.size() && b[sj] == '0') ++sj;
      std::size_t ei = si, ej = sj;
      while (ei < a.size() && isDigit(a[ei])) ++ei;
      while (ej < b.size() && isDigit(b[ej])) ++ej;
      std::string_view na = a.substr(si, ei - si), nb = b.substr(sj, ej - sj);
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ei;
      j = ej;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  return a.size() - i < b.size() - j;
}

std::vector<std::string> ClassPrograms(const std::vector<std::string>& given) {
  std::vector<std::string> programs;
  for (const std::string& name : given) {
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      if (std::optional<std::vector<std::string>> files = folderPrograms(name)) {
        programs.insert(programs.end(), files->begin(), files->end());
        continue;
      }
    }
    programs.push_back(name);
  }
  return programs;
}

RunnerStatus RunClass(const ClassRequest& request, std::ostream& err) {
  if (::mkdir(request.folder.c_str(), 0777) != 0 && errno != EEXIST) {
    err << "pz-run: cannot make the folder " << request.folder << ": " << std::strerror(errno) << "\n";
    return RunnerStatus::outputFailed;
  }
  if (request.limits.scale != 1 && ::mkdir((request.folder + "/1x").c_str(), 0777) != 0 && errno != EEXIST) {
    err << "pz-run: cannot make the folder " << request.folder << "/1x: " << std::strerror(errno) << "\n";
    return RunnerStatus::outputFailed;
  }
  // The folders of runs that were killed (SIGKILL, the OOM killer) go
  // first, once for the whole class. The JSON of each run waits in a private
  // folder of the class's own, beside the folders of the runs' stores.
  RemoveStaleFolders(TemporaryBase(), "pz-run");
  PrivateFolder work = PrivateFolder::Make(TemporaryBase(), "pz-run");
  if (work.Path().empty()) {
    err << "pz-run: cannot make a temporary folder for the results\n";
    return RunnerStatus::outputFailed;
  }
  std::vector<ClassRow> rows;
  for (const std::string& file : ClassPrograms(request.programs)) {
    ClassRow row;
    row.number = rows.size() + 1;
    row.file = file;
    rows.push_back(std::move(row));
  }
  Shared shared(request, work.Path(), rows);
  // Made before the workers, whose tables of open files are copies of the
  // process's as they start.
  int cancel[2];
  if (::pipe2(cancel, O_CLOEXEC) != 0) {
    err << "pz-run: cannot make a pipe: " << std::strerror(errno) << "\n";
    return RunnerStatus::outputFailed;
  }
  shared.cancel = cancel[0];
  shared.cancelWrite = cancel[1];
  runAll(shared, err);
  ::close(cancel[0]);
  ::close(cancel[1]);

  bool ok = shared.errors.empty();
  err << shared.errors;
  std::vector<Report> reports;
  reports.emplace_back("results.jsonl", [&](const ByteSink& sink) { return writeJsonLines(sink, rows, work.Path()); });
  reports.emplace_back("results.csv", [&](const ByteSink& sink) { return sink(ClassCsv(rows)) ? 0 : EIO; });
  reports.emplace_back("index.html", [&](const ByteSink& sink) { return sink(ClassGallery(rows)) ? 0 : EIO; });
  ok &= writeReports(reports, request.folder, shared.folders, err);
  // The renames of every picture and report made durable, a folder at a time.
  shared.folders.SyncAll();
  if (!ok) return RunnerStatus::outputFailed;
  bool allRan = std::all_of(rows.begin(), rows.end(), [](const ClassRow& r) { return r.ran; });
  return allRan ? RunnerStatus::finished : RunnerStatus::stopped;
}

}  // namespace pz
