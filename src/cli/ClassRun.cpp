// Invariant: each run has its own RunnerOptions, store folder, summary and
// JSON file; the runs share only the interrupt flag, the counter of the
// next program and the folders their outputs went into (synced once, when
// the reports are there too), so the rows do not depend on the order in
// which the runs end, nor on whether the workers are processes or threads.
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
#include <new>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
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
#include "cli/RowPacket.h"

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
// `storeBase`, and writes its picture and JSON. Returns the failures of its
// outputs, a line each.
std::string runRow(Shared& shared, ClassRow& row, const std::string& storeBase) {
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
  return errors;
}

// Counts the row as done, with the failures of its outputs.
void rowDone(Shared& shared, std::size_t index, const std::string& errors) {
  shared.errors += errors;
  shared.order.push_back(index);
  ++shared.done;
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

// A worker takes no signal: they go to the main thread, which waits, so no
// write of a run is cut short by one (the flag stops the runs all the same).
void work(Shared& shared, unsigned index) {
  leaveSignalsToMain();
  ownFileTable();
  const std::string stores = storeFolder(shared, index);
  for (;;) {
    std::size_t i = interrupted(shared.request.limits) ? shared.rows.size() : shared.next.fetch_add(1);
    if (i >= shared.rows.size()) break;
    std::string errors = runRow(shared, shared.rows[i], stores);
    std::lock_guard lock(shared.mutex);
    rowDone(shared, i, errors);
    shared.changed.notify_all();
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

// The progress told on standard error as the runs end.
class Progress {
 public:
  Progress(const Shared& shared, std::ostream& err) : shared_(shared), err_(err), bar_(shared.request.terminal) {
    if (bar_) drawBar(err_, 0, shared_.rows.size());
  }
  // Tells the rows that are done and not told yet.
  void Tell() {
    std::size_t count = shared_.rows.size();
    for (; told_ < shared_.done; ++told_) {
      const ClassRow& row = shared_.rows[shared_.order[told_]];
      if (!row.ran) continue;
      ++ran_;
      if (!bar_) err_ << "[" << ran_ << "/" << count << "] " << row.file << ": " << RowMark(row) << "\n";
    }
    if (bar_ && ran_ != shown_) drawBar(err_, ran_, count);
    shown_ = ran_;
    err_.flush();
  }
  std::size_t Told() const { return told_; }
  void End() {
    if (bar_) err_ << "\n" << std::flush;
  }

 private:
  const Shared& shared_;
  std::ostream& err_;
  bool bar_;
  std::size_t told_ = 0, ran_ = 0;  // a run that a signal cut short is not done
  std::size_t shown_ = 0;           // the count the bar shows
};

// Once a signal has come: the outputs that wait are let go.
void cancelOnSignal(Shared& shared, bool& cancelled) {
  if (cancelled || !interrupted(shared.request.limits)) return;
  cancelled = true;
  [[maybe_unused]] ssize_t n = ::write(shared.cancelWrite, "x", 1);
}

// What the class and its worker processes share, in memory mapped into all
// of them: the next row to take, and the signals that came to the class
// (the workers take none of their own), so that the runs stop just as
// threads of one process would.
struct Board {
  std::atomic<std::size_t> next{0};
  std::atomic<int> interrupt{0};
  std::atomic<int> stops{0};
};
static_assert(std::atomic<std::size_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the board is shared between processes");

// A worker process: takes rows until none is left or a signal came, and
// tells the class of each on `out`, first that it took it, then its
// outcome. It ends with the class (it is killed when the class process
// dies) and never returns: nothing of the class's own is undone here.
[[noreturn]] void workerProcess(const Shared& shared, Board& board, int out, pid_t parent, unsigned index) {
  leaveSignalsToMain();
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(0);  // the class ended before the worker could hear of it
  const std::string stores = storeFolder(shared, index);
  ClassRequest request = shared.request;
  request.limits.interrupt = &board.interrupt;
  request.limits.stops = &board.stops;
  Shared own(request, shared.work, shared.rows);
  own.cancel = shared.cancel;
  for (;;) {
    std::size_t i = board.interrupt != 0 ? own.rows.size() : board.next.fetch_add(1);
    if (i >= own.rows.size()) break;
    RowPacket packet;
    packet.kind = RowPacket::Kind::taken;
    packet.index = i;
    if (!WriteAll(out, EncodeRowPacket(packet))) break;
    packet.kind = RowPacket::Kind::result;
    packet.errors = runRow(own, own.rows[i], stores);
    packet.row = std::move(own.rows[i]);
    packet.folders = own.folders.Take();
    if (!WriteAll(out, EncodeRowPacket(packet))) break;
  }
  if (!stores.empty()) ::rmdir(stores.c_str());
  ::_exit(0);
}

struct WorkerProcess {
  pid_t pid = -1;
  int fd = -1;                       // what it tells, a packet at a time
  std::string buffer;                // read and not yet taken
  std::optional<std::size_t> taken;  // the row it runs
};

// Takes what a worker told; false when it told something that is no packet.
bool takePackets(Shared& shared, WorkerProcess& worker) {
  RowPacket packet;
  for (;;) {
    PacketTake take = TakeRowPacket(worker.buffer, packet);
    if (take == PacketTake::waiting) return true;
    if (take == PacketTake::bad || packet.index >= shared.rows.size()) return false;
    if (packet.kind == RowPacket::Kind::taken) {
      worker.taken = packet.index;
      continue;
    }
    ClassRow& row = shared.rows[packet.index];
    row.ran = packet.row.ran;
    row.summary = std::move(packet.row.summary);
    row.picture = std::move(packet.row.picture);
    row.shown = std::move(packet.row.shown);
    for (const std::string& folder : packet.folders) shared.folders.Add(folder);
    worker.taken.reset();
    rowDone(shared, packet.index, packet.errors);
  }
}

// A worker that ended, or told what is no packet: a row it took and did not
// finish is not run, and said so.
void workerGone(Shared& shared, WorkerProcess& worker) {
  ::close(worker.fd);
  worker.fd = -1;
  ::kill(worker.pid, SIGKILL);  // when it told nonsense; an ended one takes no notice
  while (::waitpid(worker.pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (!worker.taken) return;
  ClassRow& row = shared.rows[*worker.taken];
  row.ran = false;
  rowDone(shared, *worker.taken, "pz-run: " + row.file + ": the run ended without telling its outcome\n");
  worker.taken.reset();
}

// Runs every row in worker processes, two for each core, telling the
// progress as runs end; false when no process could be started (then
// nothing was run). The threads of one process share its address space
// and its credentials: each growth or return of a thread's heap takes the
// one lock of the address space, which every other thread's first touch of
// a page also takes, and each of a store's opens and closes counts the same
// credentials up and down. Processes have their own of each.
bool runInProcesses(Shared& shared, std::ostream& err) {
  std::size_t count = shared.rows.size();
  unsigned workers = workerCount(count);
  void* memory = ::mmap(nullptr, sizeof(Board), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return false;
  Board* board = new (memory) Board;
  pid_t self = ::getpid();
  std::vector<WorkerProcess> live;
  for (unsigned i = 0; i < workers; ++i) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) break;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ends[0]);
      workerProcess(shared, *board, ends[1], self, i);
    }
    ::close(ends[1]);
    if (pid < 0) {
      ::close(ends[0]);
      break;
    }
    live.push_back({pid, ends[0], {}, {}});
  }
  if (live.empty()) {
    ::munmap(memory, sizeof(Board));
    return false;
  }
  Progress progress(shared, err);
  bool cancelled = false;
  std::vector<pollfd> waits;
  std::vector<char> chunk(64 * 1024);
  while (!live.empty()) {
    waits.clear();
    for (const WorkerProcess& worker : live) waits.push_back({worker.fd, POLLIN, 0});
    // A signal ends the wait at once (the handlers restart no call).
    int ready = ::poll(waits.data(), waits.size(), 100);
    if (const RunnerOptions& limits = shared.request.limits; interrupted(limits)) {
      if (limits.stops != nullptr) board->stops = limits.stops->load();
      board->interrupt = limits.interrupt->load();
    }
    cancelOnSignal(shared, cancelled);
    if (ready <= 0) continue;
    for (std::size_t w = 0; w < live.size(); ++w) {
      if (waits[w].revents == 0) continue;
      WorkerProcess& worker = live[w];
      ssize_t got = ::read(worker.fd, chunk.data(), chunk.size());
      if (got < 0 && errno == EINTR) continue;
      if (got > 0) worker.buffer.append(chunk.data(), std::size_t(got));
      if (got <= 0 || !takePackets(shared, worker)) workerGone(shared, worker);
    }
    std::erase_if(live, [](const WorkerProcess& worker) { return worker.fd < 0; });
    progress.Tell();
  }
  progress.End();
  ::munmap(memory, sizeof(Board));
  return true;
}

// Runs every row on the cores, telling the progress as runs end, until every
// worker has stopped: at the last row, or at a signal, which leaves the rows
// not taken as not run. Plain version: the workers are threads of this
// process.
void runAll(Shared& shared, std::ostream& err) {
  // Where it cannot be made, the runs make their store folders in the
  // temporary folder.
  ::mkdir((shared.work + "/stores").c_str(), 0700);
  if constexpr (!IsPlain(FastPath::workerProcesses)) {
    if (runInProcesses(shared, err)) return;
  }
  std::size_t count = shared.rows.size();
  unsigned workers = workerCount(count);
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < workers; ++i) threads.emplace_back(work, std::ref(shared), i);
  Progress progress(shared, err);
  bool cancelled = false;
  std::unique_lock lock(shared.mutex);
  for (;;) {
    // A signal wakes no condition variable: the flag is looked at a few
    // times a second, and once it is set, outputs that wait are let go.
    shared.changed.wait_for(lock, std::chrono::milliseconds(100),
                            [&] { return shared.done > progress.Told() || shared.exited == workers; });
    cancelOnSignal(shared, cancelled);
    progress.Tell();
    if (shared.exited == workers) break;
  }
  lock.unlock();
  for (std::thread& t : threads) t.join();
  progress.End();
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
