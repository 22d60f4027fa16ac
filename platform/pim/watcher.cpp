#include "pim/watcher.h"
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <algorithm>
#include <thread>
#include <vector>
#include "kernel/settings.h"

namespace pim {

namespace {

constexpr int kFirstLookUs = 500;          // after a writer was found at work
constexpr int kWritingLookMaxUs = 8000;    // while it goes on writing

// The idle poll of data_version, for what no wake-up shows.
int BackstopMs() {
  static const auto backstop =
      tivvel::kernel::MillisecondsSetting("TIVVEL_WATCH_BACKSTOP_MS", std::chrono::milliseconds(250));
  return static_cast<int>(backstop.count());
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

struct ChangeWatcher::State {
  std::shared_ptr<Store> store;
  Callback callback;
  Descriptor inotify{inotify_init1(IN_NONBLOCK | IN_CLOEXEC)};
  Descriptor stop{eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)};
  std::string folder, fileName, walName, journalName;   // the store's files, in its folder
  int folderWatch = -1;
  int64_t lastSequence = 0;
  int64_t dataVersion = 0;
  std::thread thread;

  // Reports what was committed since the last look. False when the store
  // could not be read (busy a moment): the version stays unseen, to be
  // looked at again.
  bool Deliver() {
    int64_t version = 0;
    if (FAILED(store->DataVersion(&version))) return false;
    if (version == dataVersion) return true;
    std::vector<Change> changes;
    if (FAILED(store->ChangesSince(lastSequence, &changes))) return false;
    dataVersion = version;
    for (const Change& change : changes) {
      lastSequence = change.sequence;
      callback(change);
    }
    return true;
  }

  // Writes to the store's file and its -wal wake the watcher; of the folder,
  // only files coming and going (a -wal made anew is watched anew). Other
  // files of the folder are no one's commit.
  bool WatchFiles() {
    folderWatch = inotify_add_watch(inotify.get(), folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_DELETE);
    if (folderWatch < 0) return false;
    WatchFile(fileName);
    WatchFile(walName);
    return true;
  }
  void WatchFile(const std::string& name) {
    inotify_add_watch(inotify.get(), (folder + "/" + name).c_str(), IN_MODIFY);   // fails when not there yet
  }

  // Empties the inotify queue; true when one of the store's files moved.
  bool DrainStoreEvents() {
    bool moved = false;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(inotify.get(), buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + n;) {
        auto* event = reinterpret_cast<inotify_event*>(p);
        p += sizeof(inotify_event) + event->len;
        if (event->wd != folderWatch) {
          // A lost event (the queue overflowed) may have been a commit.
          moved = moved || (event->mask & (IN_MODIFY | IN_Q_OVERFLOW));
          continue;
        }
        std::string name(event->len ? event->name : "");
        if (name != fileName && name != walName && name != journalName) continue;
        moved = true;
        if (event->mask & (IN_CREATE | IN_MOVED_TO)) WatchFile(name);
      }
    }
    return moved;
  }

  // Waits up to us microseconds (or for the store's files to move, with
  // files); false once stopped.
  bool Wait(int64_t us, bool files) {
    pollfd fds[2] = {{stop.get(), POLLIN, 0}, {inotify.get(), POLLIN, 0}};
    timespec time{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000L};
    ppoll(fds, files ? 2 : 1, &time, nullptr);
    return !fds[0].revents;
  }

  // A commit moves the -wal (inotify), but SQLite publishes it through the
  // -shm mapping, which inotify does not see, and only then lets go of the
  // write lock. So after a move, look until no writer holds the lock: from
  // then on everything written before is visible. While a writer holds it,
  // look again after a step that grows while it is silent (slow or stopped);
  // while it writes, at most every kWritingLookMaxUs, the moves meanwhile
  // taken at the next look.
  void Run() {
    const int64_t backstopUs = BackstopMs() * int64_t{1000};
    bool writerSeen = false;
    int64_t stepUs = 0;
    for (;;) {
      if (writerSeen) {
        int64_t firstUs = std::min<int64_t>(stepUs, kWritingLookMaxUs);
        if (!Wait(firstUs, false) || (stepUs > firstUs && !Wait(stepUs - firstUs, true))) return;
      } else if (!Wait(backstopUs, true)) {
        return;
      }
      bool moved = DrainStoreEvents();
      bool looked = Deliver();
      if (looked && !moved && !writerSeen) continue;   // the backstop's look
      bool writing = true;   // when the lock cannot be tried, as if held
      if (FAILED(store->WriterActive(&writing))) writing = true;
      if (!writing && Deliver()) {
        writerSeen = false;
        continue;
      }
      stepUs = writerSeen ? std::min<int64_t>(stepUs * 2, moved ? kWritingLookMaxUs : backstopUs) : kFirstLookUs;
      writerSeen = true;
    }
  }
};

ChangeWatcher::ChangeWatcher(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<ChangeWatcher> ChangeWatcher::Start(const Store& store, Callback callback) {
  const std::string& path = store.path();
  auto state = std::make_unique<State>();
  state->callback = std::move(callback);
  if (state->inotify.get() < 0 || state->stop.get() < 0) return nullptr;
  state->store = store.OpenBeside(nullptr, nullptr);
  if (!state->store) return nullptr;
  state->store->NeverWaitForLocks();
  state->folder = FolderOf(path);
  state->fileName = path.substr(path.rfind('/') + 1);
  state->walName = state->fileName + "-wal";
  state->journalName = state->fileName + "-journal";
  if (!state->WatchFiles()) return nullptr;
  if (FAILED(state->store->DataVersion(&state->dataVersion)) ||
      FAILED(state->store->LastChange(&state->lastSequence)))
    return nullptr;
  State* running = state.get();
  state->thread = std::thread([running] { running->Run(); });
  pthread_setname_np(state->thread.native_handle(), "store watcher");
  return std::make_unique<ChangeWatcher>(std::move(state));
}

ChangeWatcher::~ChangeWatcher() {
  uint64_t one = 1;
  ssize_t written = write(state_->stop.get(), &one, sizeof one);   // fails only on a full counter: woken anyway
  (void)written;
  if (state_->thread.joinable()) state_->thread.join();
}

}  // namespace pim
