#include "pim/watcher.h"
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <chrono>
#include <thread>
#include <vector>

namespace pim {

namespace {

constexpr int kBackstopMs = 250;        // idle poll of data_version
constexpr int kRecheckWindowMs = 50;    // after a wake-up, covers the writer's fsync
constexpr int kRecheckStepUs = 500;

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
  int64_t lastSequence = 0;
  int64_t dataVersion = 0;
  std::thread thread;

  // Reports what was committed since the last look; true when anything was.
  bool Deliver() {
    int64_t version = 0;
    if (FAILED(store->DataVersion(&version)) || version == dataVersion) return false;
    std::vector<Change> changes;
    // On failure (the store busy a moment) the version stays unseen: retried.
    if (FAILED(store->ChangesSince(lastSequence, &changes))) return false;
    dataVersion = version;
    for (const Change& change : changes) {
      lastSequence = change.sequence;
      callback(change);
    }
    return !changes.empty();
  }

  void Drain() {
    char buffer[4096];
    while (read(inotify.get(), buffer, sizeof buffer) > 0) {
    }
  }

  void Run() {
    pollfd fds[2] = {{stop.get(), POLLIN, 0}, {inotify.get(), POLLIN, 0}};
    for (;;) {
      int ready = poll(fds, 2, kBackstopMs);
      if (fds[0].revents) return;
      if (ready > 0 && fds[1].revents) {
        // Something in the folder moved: the commit may not be visible yet.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRecheckWindowMs);
        while (std::chrono::steady_clock::now() < until) {
          Drain();
          if (Deliver()) until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRecheckWindowMs);
          pollfd wait[2] = {{stop.get(), POLLIN, 0}, {inotify.get(), POLLIN, 0}};
          // Sleep a step, or less when the folder moves again or we are stopped.
          timespec step{0, kRecheckStepUs * 1000};
          ppoll(wait, 2, &step, nullptr);
          if (wait[0].revents) return;
        }
      }
      Deliver();
    }
  }
};

ChangeWatcher::ChangeWatcher(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<ChangeWatcher> ChangeWatcher::Start(const std::string& path, Callback callback) {
  auto state = std::make_unique<State>();
  state->callback = std::move(callback);
  if (state->inotify.get() < 0 || state->stop.get() < 0) return nullptr;
  state->store = Store::Open(path, nullptr, nullptr);
  if (!state->store) return nullptr;
  if (inotify_add_watch(state->inotify.get(), FolderOf(path).c_str(),
                        IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_DELETE) < 0)
    return nullptr;
  if (FAILED(state->store->DataVersion(&state->dataVersion)) ||
      FAILED(state->store->LastChange(&state->lastSequence)))
    return nullptr;
  State* running = state.get();
  state->thread = std::thread([running] { running->Run(); });
  return std::make_unique<ChangeWatcher>(std::move(state));
}

ChangeWatcher::~ChangeWatcher() {
  uint64_t one = 1;
  ssize_t written = write(state_->stop.get(), &one, sizeof one);   // fails only on a full counter: woken anyway
  (void)written;
  if (state_->thread.joinable()) state_->thread.join();
}

}  // namespace pim
