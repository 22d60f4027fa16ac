// bench-burst: Tivvel running headless over 10,000 tasks while other
// processes write in bursts:
//  1. four writer processes each rename their own task as fast as they can
//     (300 commits each); the time from each commit to the screen showing it
//     (or a later commit of the same writer), p95 and misses (not shown
//     within 2 s);
//  2. tivvel-pim imports 5,000 tasks in one transaction; the time from its
//     commit until Tivvel shows them and answers again (idle).
// Both against the rebuild a change costs alone, measured in the same run.
//
//   bench-burst
//   bench-burst --writer STORE OID INDEX COUNT TIMES   (internal)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/fixture.h"
#include "core/task_list.h"
#include "core/task_list_view.h"
#include "display/display.h"

extern char** environ;

namespace {

constexpr int kWriters = 4;
constexpr int kCommitsEach = 300;
constexpr int kImported = 5000;

int64_t Nanoseconds(bench::Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// "000 w2 0173": sorts before every generated subject, so writer k's task is row k.
std::u16string WriterSubject(int writer, int count) {
  std::u16string text = u"000 w0 0000";
  text[5] = static_cast<char16_t>(u'0' + writer);
  for (int k = 0; k < 4; ++k, count /= 10) text[text.size() - 1 - k] = static_cast<char16_t>(u'0' + count % 10);
  return text;
}

// The counter a row of writer `writer` shows, -1 when the row is another's.
int ShownCount(const std::u16string& row, int writer) {
  std::u16string prefix = u"+ " + WriterSubject(writer, 0).substr(0, 7);
  if (row.size() != prefix.size() + 4 || row.compare(0, prefix.size(), prefix) != 0) return -1;
  int count = 0;
  for (size_t i = prefix.size(); i < row.size(); ++i) count = count * 10 + (row[i] - u'0');
  return count;
}

int Writer(const std::string& path, LONG oid, int index, int count, const std::string& times) {
  HRESULT error;
  auto store = pim::Store::Open(path, &error, nullptr);
  if (!store) return 1;
  std::vector<int64_t> committed;
  for (int i = 1; i <= count; ++i) {
    pim::TaskFields f;
    f.subject = WriterSubject(index, i);
    f.importance = olImportanceHigh;
    if (FAILED(store->UpdateTask(oid, pim::kSubject, f, nullptr, nullptr))) return 1;
    committed.push_back(Nanoseconds(bench::Clock::now()));
  }
  std::ofstream out(times);
  for (int64_t t : committed) out << t << "\n";
  return out ? 0 : 1;
}

pid_t Spawn(const std::vector<std::string>& args, int* stdoutPipe = nullptr) {
  std::vector<std::string> all = args;
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int out[2] = {-1, -1};
  if (stdoutPipe) {
    if (pipe(out) != 0) std::exit(1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
  }
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot run %s\n", argv[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  if (stdoutPipe) {
    close(out[1]);
    *stdoutPipe = out[0];
  }
  return pid;
}

void Writers(bench::Seeded& s, bench::RunningTivvel& t, const LONG (&oids)[kWriters], double rebuildMs) {
  std::string self = std::filesystem::read_symlink("/proc/self/exe");
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.push_back(Spawn({self, "--writer", s.path, std::to_string(oids[w]), std::to_string(w),
                             std::to_string(kCommitsEach), s.folder + "/times" + std::to_string(w)}));
  // shownAt[w][k]: when the screen first showed commit k of writer w or a later one.
  std::vector<std::vector<int64_t>> shownAt(kWriters, std::vector<int64_t>(kCommitsEach + 1, 0));
  int shown[kWriters] = {0}, read[kWriters] = {0};
  int running = kWriters;
  auto lastExit = bench::Clock::now();
  while (running > 0 || bench::Clock::now() - lastExit < std::chrono::seconds(60)) {
    for (pid_t& pid : writers) {
      int status = 0;
      if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
          std::fprintf(stderr, "a writer failed\n");
          std::exit(1);
        }
        pid = 0;
        --running;
        lastExit = bench::Clock::now();
      }
    }
    // The rows read at the last look are on the screen once a present
    // followed that look.
    bool presented = t.d.Run([&] {
      RECT painted = tivvel::display::TakePresentedArea();
      int now[kWriters];
      for (int w = 0; w < kWriters; ++w) {
        WCHAR text[RowChars + 1] = {0};
        now[w] = read[w];
        if (SendMessageW(taskList, LB_GETTEXTLEN, w, 0) > RowChars) continue;
        SendMessageW(taskList, LB_GETTEXT, w, reinterpret_cast<LPARAM>(text));
        if (int count = ShownCount(text, w); count >= 0) now[w] = count;
      }
      bool any = !IsRectEmpty(&painted);
      int64_t at = Nanoseconds(bench::Clock::now());
      for (int w = 0; w < kWriters; ++w) {
        if (any)
          for (; shown[w] < read[w]; ++shown[w]) shownAt[w][shown[w] + 1] = at;
        read[w] = now[w];
      }
      return any;
    });
    bool done = running == 0;
    for (int w = 0; w < kWriters; ++w) done = done && shown[w] == kCommitsEach;
    if (done) break;
    if (running == 0 && !presented) {
      // No present may follow the last look: once idle, what it read is shown.
      t.d.WaitIdle();
      int64_t at = Nanoseconds(bench::Clock::now());
      for (int w = 0; w < kWriters; ++w)
        for (; shown[w] < read[w]; ++shown[w]) shownAt[w][shown[w] + 1] = at;
    }
    if (!presented) std::this_thread::sleep_for(std::chrono::microseconds(250));
  }
  std::vector<double> delays;
  int missed = 0;
  for (int w = 0; w < kWriters; ++w) {
    std::ifstream in(s.folder + "/times" + std::to_string(w));
    int k = 1;
    for (int64_t committed; in >> committed && k <= kCommitsEach; ++k) {
      if (!shownAt[w][k]) {
        ++missed;
        continue;
      }
      double delay = std::max<int64_t>(0, shownAt[w][k] - committed) / 1e6;
      if (delay > 2000) ++missed;
      delays.push_back(delay);
    }
  }
  std::sort(delays.begin(), delays.end());
  double p95 = bench::Percentile(delays, 95);
  std::printf("bench-burst: %d processes each rename their task %d times, 10,000 tasks\n", kWriters, kCommitsEach);
  std::printf("  %-44s %9d    target 0: %s\n", "commits not shown within 2 s", missed, missed == 0 ? "met" : "MISSED");
  bench::PrintTime("commit to screen, median", bench::Median(delays));
  bench::PrintTime("  p95", p95);
  bench::PrintTime("  max", delays.empty() ? 0 : delays.back());
  bench::PrintTime("rebuild alone after a change, median", rebuildMs);
  bench::PrintRatio("p95 / rebuild alone", p95 / rebuildMs, "p95 <= 30 ms", p95 <= 30);
}

void Import(bench::Seeded& s, bench::RunningTivvel& t, double rebuildMs) {
  std::string file = s.folder + "/import.ics";
  {
    std::ofstream out(file, std::ios::binary);
    out << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tivvel bench//EN\r\n";
    for (int i = 0; i < kImported; ++i)
      out << "BEGIN:VTODO\r\nUID:bench-import-" << i << "\r\nSUMMARY:Imported task " << i << "\r\nPRIORITY:"
          << (i % 3 == 0 ? 1 : i % 3 == 1 ? 5 : 9) << "\r\nEND:VTODO\r\n";
    out << "END:VCALENDAR\r\n";
  }
  t.d.WaitIdle();
  int before = t.d.Run([] { return static_cast<int>(totalTasks); });
  std::string pim = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tivvel-pim";
  int out = -1;
  pid_t pid = Spawn({pim, "import", file}, &out);
  // The tool reports right after its commit.
  char buffer[256];
  ssize_t n = read(out, buffer, sizeof buffer);
  auto committed = bench::Clock::now();
  close(out);
  int status = 0;
  waitpid(pid, &status, 0);
  if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the import failed\n");
    std::exit(1);
  }
  // Answering: a look (sent work goes first) keeps coming back while the
  // queue is worked through; the UI answers once it is idle with the import shown.
  double longestLookMs = 0;
  bool shown = false;
  while (!shown && bench::Clock::now() - committed < std::chrono::seconds(60)) {
    auto look = bench::Clock::now();
    shown = t.d.Run([&] { return totalTasks == before + kImported; });
    longestLookMs = std::max(longestLookMs, bench::Ms(bench::Clock::now() - look));
    if (!shown) std::this_thread::sleep_for(std::chrono::microseconds(250));
  }
  t.d.WaitIdle(std::chrono::seconds(120));
  double answerMs = bench::Ms(bench::Clock::now() - committed);
  std::printf("bench-burst: tivvel-pim imports %d tasks into the running store of 10,000\n", kImported);
  std::printf("  %-44s %9s\n", "imported tasks shown", shown ? "yes" : "NO");
  bench::PrintTime("commit to idle with the import shown", answerMs);
  bench::PrintTime("longest look at the UI meanwhile", longestLookMs);
  bench::PrintTime("rebuild alone after a change, median", rebuildMs);
  bench::PrintRatio("answer / rebuild alone", answerMs / rebuildMs, "answer <= 100 ms", shown && answerMs <= 100);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::strcmp(argv[1], "--writer") == 0)
    return Writer(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), argv[6]);
  bench::Seeded s(10000);
  LONG oids[kWriters];
  for (int w = 0; w < kWriters; ++w) {
    pim::TaskFields f;
    f.subject = WriterSubject(w, 0);
    f.importance = olImportanceHigh;
    if (FAILED(s.store->CreateTask(f, &oids[w]))) return 1;
  }
  bench::RunningTivvel t;
  double rebuildMs = bench::RebuildAloneMs(t);
  Writers(s, t, oids, rebuildMs);
  Import(s, t, rebuildMs);
  return 0;
}
