// bench-sync: for each server (Radicale and Xandikos, or the one named), a
// task list of N tasks (default 10,000):
// - the first sync by `tivvel-pim sync` into a new store, against
//   vdirsyncer's first sync of the same list into a vdir (goal: 0.5x or less);
//   against Xandikos only up to kLargestXandikosFirstSync tasks: it answers
//   each calendar-multiget in a time that grows with the list (some 24 s for
//   200 items of 10,000), so beyond that the store is given the state a
//   first sync leaves instead;
// - a pass with nothing changed (goal: 2 requests or fewer, 50 ms or less),
//   beside what its parts cost alone: the server's answer to each request a
//   pass may ask it with (so that the cheapest is seen), and the client's
//   own steps on the store;
// - a pass with one change here (goal: 4 requests or fewer), and one after
//   another client changed one task on the server.
//
//   bench-sync [N] [radicale|xandikos]
// TIVVEL_PIM names the tivvel-pim to run (default: the one built with it).
#include <sys/resource.h>
#include <sys/stat.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "common/run_program.h"
#include "pim/store.h"
#include "pim/sync_state.h"
#include "sync/accounts.h"
#include "sync/collection.h"
#include "sync/dav_server.h"
#include "sync/engine.h"

namespace {

using tivvel::bench::RunProgram;
using namespace tivvel::sync;

constexpr int kRounds = 5;
constexpr int kLargestXandikosFirstSync = 1000;

const char* TivvelPim() {
  const char* given = std::getenv("TIVVEL_PIM");
  return given && *given ? given : TIVVEL_PIM_PATH;
}

std::string Item(int i, const std::string& summary) {
  char uid[64];
  std::snprintf(uid, sizeof uid, "bench-%06d@example.org", i);
  return std::string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VTODO\r\nUID:") + uid +
         "\r\nDTSTAMP:20261201T090000Z\r\nLAST-MODIFIED:20261201T090000Z\r\nSUMMARY:" + summary +
         "\r\nDESCRIPTION:A note of a few words for task " + std::to_string(i) +
         "\r\nPRIORITY:5\r\nDUE;VALUE=DATE:20270115\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The least of kRounds runs of step, in milliseconds; false from step stops.
double Best(const std::function<bool()>& step, bool* ok) {
  double best = 1e300;
  for (int round = 0; round < kRounds && *ok; ++round) {
    auto start = std::chrono::steady_clock::now();
    *ok = step();
    best = std::min(best, Ms(start));
  }
  return best;
}

HttpCredentials Credentials(const DavServer& server) {
  if (!server.NeedsLogin()) return {};
  return {DavServer::kUser, DavServer::kPassword, ""};
}

// The processor time this process has used, in milliseconds: the client's
// own share of a pass, whatever the server takes meanwhile.
double CpuMs() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
}

// One library pass of the account: its requests, milliseconds and the
// processor milliseconds of this process.
bool Pass(pim::SyncState& state, const DavServer& server, const Account& account, int* requests, double* ms,
          double* cpu = nullptr) {
  HttpClient http(Credentials(server));
  SyncReport report;
  auto start = std::chrono::steady_clock::now();
  double cpuStart = CpuMs();
  SyncAccount(state, http, account, {}, &report);
  *ms = Ms(start);
  if (cpu) *cpu = std::min(*cpu, CpuMs() - cpuStart);
  *requests = http.RequestsSent();
  if (!report.failure.empty()) std::printf("  the pass failed: %s\n", report.failure.c_str());
  return report.failure.empty();
}

// The requests a pass may ask a task list with when it looks for changes:
// each is timed alone, on a client of its own as a pass's is (with the round
// that finds how the server wants the password).
struct Probe {
  const char* name;
  const char* method;
  const char* depth;
  std::string body;
};

std::vector<Probe> Probes(const std::string& token) {
  auto propfind = [](const char* prop) {
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:propfind xmlns:D=\"DAV:\" "
                       "xmlns:CS=\"http://calendarserver.org/ns/\"><D:prop>") + prop + "</D:prop></D:propfind>";
  };
  return {
      {"REPORT sync-collection from the last token", "REPORT", "0",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:sync-collection xmlns:D=\"DAV:\"><D:sync-token>" + token +
           "</D:sync-token><D:sync-level>1</D:sync-level><D:prop><D:getetag/></D:prop></D:sync-collection>"},
      {"PROPFIND Depth 0 sync-token", "PROPFIND", "0", propfind("<D:sync-token/>")},
      {"PROPFIND Depth 0 getctag", "PROPFIND", "0", propfind("<CS:getctag/>")},
      {"PROPFIND Depth 0 getetag", "PROPFIND", "0", propfind("<D:getetag/>")},
  };
}

// Fills the server's list with count tasks, as files in its storage.
bool Fill(DavServer& server, int count) {
  std::string folder =
      server.Kind() == ServerKind::kRadicale ? server.RadicaleFolder("tasks") : server.XandikosFolder("tasks");
  for (int i = 0; i < count; ++i)
    std::ofstream(folder + "/item" + std::to_string(i) + ".ics") << Item(i, "Task number " + std::to_string(i));
  if (server.Kind() == ServerKind::kRadicale) return true;
  // Xandikos serves what its git repository holds.
  std::string log = folder + "/../git.log";
  return RunQuietly({"/usr/bin/git", "-C", folder, "add", "."}, log) == 0 &&
         RunQuietly({"/usr/bin/git", "-C", folder, "-c", "user.name=bench", "-c", "user.email=bench@example.org",
                     "commit", "-qm", "items"},
                    log) == 0;
}

bool QuietAndChanged(pim::Store& store, const DavServer& server, const Account& account) {
  pim::SyncState state(std::shared_ptr<pim::Store>(&store, [](pim::Store*) {}));
  int requests = 0;
  double ms = 0;
  bool ok = true;
  for (int round = 0; round < 2 && ok; ++round) ok = Pass(state, server, account, &requests, &ms);
  double cpu = 1e300;
  double pass = Best([&] { return Pass(state, server, account, &requests, &ms, &cpu); }, &ok);
  if (!ok) return false;
  std::printf("  a pass with nothing changed: %d requests (goal: 2 or fewer), %.1f ms (goal: 50 or less), of which "
              "the client's processor time %.1f ms (%.2fx)\n",
              requests, pass, cpu, cpu / pass);

  pim::SyncAccountState saved;
  if (FAILED(state.GetAccount(account.name, &saved))) return false;
  std::printf("  the server's answer alone, by request (each on a new client: with the password round):\n");
  for (const Probe& probe : Probes(saved.token)) {
    int status = 0;
    double alone = Best([&] {
      HttpClient http(Credentials(server));
      HttpResponse response =
          http.Send({probe.method, account.collection,
                     {{"Content-Type", "application/xml; charset=utf-8"}, {"Depth", probe.depth}}, probe.body});
      status = response.status;
      return status == 207;
    }, &ok);
    if (!ok) {
      std::printf("    %s: answered %d\n", probe.name, status);
      ok = true;
      continue;
    }
    std::printf("    %-44s %7.1f ms, the pass %.2fx of it\n", probe.name, alone, pass / alone);
  }
  std::vector<pim::LocalChange> changes;
  double local = Best([&] { return SUCCEEDED(state.LocalChanges(account.name, &changes)) && changes.empty(); }, &ok);
  double get = Best([&] { return SUCCEEDED(state.GetAccount(account.name, &saved)); }, &ok);
  double save = Best([&] {   // a new time, as each pass saves
    ++saved.lastSync;
    return SUCCEEDED(state.SaveAccount(saved));
  }, &ok);
  if (!ok) return false;
  std::printf("  the client's steps alone: LocalChanges %.3f ms, GetAccount %.3f ms, SaveAccount %.3f ms "
              "(%.2fx, %.2fx, %.2fx of the pass)\n",
              local, get, save, local / pass, get / pass, save / pass);

  pim::TaskFields fields;
  fields.subject = u"Changed once";
  LONG first = 0;
  store.ForEachTask([&](const pim::Store::TaskView& t) { if (!first) first = t.oid; });
  ok = SUCCEEDED(store.UpdateTask(first, pim::kSubject, fields, nullptr, nullptr)) &&
       Pass(state, server, account, &requests, &ms);
  std::printf("  a pass with one change here: %d requests (goal: 4 or fewer), %.1f ms\n", requests, ms);
  if (ok) ok = Pass(state, server, account, &requests, &ms);
  std::printf("  the pass after it: %d requests, %.1f ms\n", requests, ms);

  // Another client renames the last task on the server.
  HttpClient other(Credentials(server));
  int last = 0;
  store.ForEachTask([&](const pim::Store::TaskView&) { ++last; });
  HttpResponse put = other.Send({"PUT", account.collection + "item" + std::to_string(last - 1) + ".ics",
                                 {{"Content-Type", "text/calendar; charset=utf-8"}},
                                 Item(last - 1, "Renamed elsewhere")});
  ok = ok && put.status >= 200 && put.status < 300 && Pass(state, server, account, &requests, &ms);
  std::printf("  a pass after one change on the server: %d requests, %.1f ms\n", requests, ms);
  return ok;
}

// The name of the i-th task's item, as Fill wrote it.
int ItemNumber(const std::string& href) {
  size_t name = href.rfind("/item");
  return name == std::string::npos ? -1 : std::atoi(href.c_str() + name + 5);
}

// The store given the state a first sync of the server's count tasks leaves:
// the tasks imported, then the account's token and each item's state.
bool Seed(const std::string& store, const DavServer& server, const Account& account, int count) {
  std::string file = store + ".ics";
  {
    std::ofstream all(file, std::ios::binary);
    all << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
    for (int i = 0; i < count; ++i) {
      std::string item = Item(i, "Task number " + std::to_string(i));
      size_t begin = item.find("BEGIN:VTODO"), end = item.find("END:VCALENDAR");
      all << item.substr(begin, end - begin);
    }
    all << "END:VCALENDAR\r\n";
  }
  if (!RunProgram({TivvelPim(), "--store", store, "import", file}).ok) return false;
  HRESULT hr;
  std::string message;
  auto opened = pim::Store::Open(store, &hr, &message);
  if (!opened) return false;
  std::vector<pim::FullTask> tasks;
  if (FAILED(opened->AllTasksInFull(&tasks))) return false;
  std::map<std::string, int64_t> sequences;
  for (const pim::FullTask& task : tasks) sequences[task.interchange.uid] = task.interchange.sequence;
  HttpClient http(Credentials(server));
  Collection collection(http, account.collection);
  CollectionChanges listed;
  if (!collection.SyncCollection("", &listed).Ok() || listed.changed.size() != static_cast<size_t>(count)) return false;
  pim::SyncState state(opened);
  if (FAILED(state.SaveAccount({account.name, account.collection, listed.token, 0, ""}))) return false;
  for (const RemoteItem& item : listed.changed) {
    int i = ItemNumber(item.href);
    char uid[64];
    std::snprintf(uid, sizeof uid, "bench-%06d@example.org", i);
    if (i < 0 || !sequences.count(uid)) return false;
    pim::SyncItemState synced{uid, item.href, item.etag, Item(i, "Task number " + std::to_string(i)), sequences[uid]};
    if (FAILED(state.SaveItem(account.name, synced))) return false;
  }
  return true;
}

// The first sync by tivvel-pim, against vdirsyncer's of the same list.
bool FirstSync(const DavServer& server, const std::string& folder, const std::string& list,
               const std::string& password, const std::string& store) {
  // vdirsyncer into a vdir, as its users set it up.
  std::filesystem::create_directories(folder + "/vdir");
  std::filesystem::create_directories(folder + "/status");
  std::ofstream(folder + "/vdirsyncer.conf")
      << "[general]\nstatus_path = \"" << folder << "/status/\"\n[pair tasks]\na = \"local\"\nb = \"remote\"\n"
      << "collections = null\n[storage local]\ntype = \"filesystem\"\npath = \"" << folder
      << "/vdir/\"\nfileext = \".ics\"\n[storage remote]\ntype = \"caldav\"\nurl = \"" << list << "\"\n"
      << (server.NeedsLogin() ? std::string("username = \"") + DavServer::kUser +
                                    "\"\npassword.fetch = [\"command\", \"cat\", \"" + password + "\"]\n"
                              : "");
  std::string config = folder + "/vdirsyncer.conf";
  bool discovered = RunProgram({"/usr/bin/vdirsyncer", "-c", config, "discover"}, true).ok;
  // Radicale reads and caches the items at the first listing: a listing
  // first, so that neither side pays for it.
  std::vector<std::string> listing = {"/usr/bin/curl", "-sf", "-o", "/dev/null", "-X", "PROPFIND", "-H", "Depth: 1", list};
  if (server.NeedsLogin())
    listing.insert(listing.end() - 1, {"-u", std::string(DavServer::kUser) + ":" + DavServer::kPassword});
  RunProgram(listing);
  auto tivvel = RunProgram({TivvelPim(), "--store", store, "sync"});
  auto vdirsyncer = RunProgram({"/usr/bin/vdirsyncer", "-c", config, "sync"}, true);
  if (!discovered || !tivvel.ok || !vdirsyncer.ok) {
    std::printf("  a first sync failed (vdirsyncer discover %d, tivvel-pim sync %d, vdirsyncer sync %d)\n%s",
                discovered, tivvel.ok, vdirsyncer.ok, server.Log().c_str());
    return false;
  }
  std::printf("  first sync: tivvel-pim %.0f ms (%.0f MB), vdirsyncer %.0f ms (%.0f MB); ratio %.2fx "
              "(goal: 0.5x or less)\n",
              tivvel.ms, tivvel.peakMb, vdirsyncer.ms, vdirsyncer.peakMb, tivvel.ms / vdirsyncer.ms);
  return true;
}

bool Bench(ServerKind kind, int count, const std::string& parent) {
  std::string folder = parent + "/" + ServerName(kind);
  std::filesystem::create_directories(folder);
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  DavServer server(kind, folder);
  if (!server.Start()) return false;
  std::string list = server.MakeCalendar("tasks");
  if (!Fill(server, count)) return false;
  std::string password = folder + "/password";
  std::ofstream(password) << DavServer::kPassword << "\n";
  chmod(password.c_str(), 0600);
  std::string store = folder + "/pim.sqlite";
  std::vector<std::string> add = {TivvelPim(), "sync", "add", "bench", list};
  if (server.NeedsLogin()) add.insert(add.end(), {"--user", DavServer::kUser, "--password-file", password});
  std::vector<Account> accounts;
  std::string error;
  std::printf("%s, %d tasks\n", ServerName(kind), count);
  if (!RunProgram(add).ok || !LoadAccounts(AccountsPath(), &accounts, &error) || accounts.size() != 1) {
    std::printf("  sync add failed\n");
    return false;
  }
  if (kind == ServerKind::kXandikos && count > kLargestXandikosFirstSync) {
    std::printf("  first sync: not run (above %d tasks Xandikos's calendar-multiget takes minutes); the store is "
                "given the state a first sync leaves\n", kLargestXandikosFirstSync);
    if (!Seed(store, server, accounts[0], count)) {
      std::printf("  giving the store the synced state failed\n");
      return false;
    }
  } else if (!FirstSync(server, folder, list, password, store)) {
    return false;
  }
  HRESULT hr;
  std::string message;
  auto opened = pim::Store::Open(store, &hr, &message);
  return opened && QuietAndChanged(*opened, server, accounts[0]);
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);   // each figure as soon as it is measured
  int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  std::string only = argc > 2 ? argv[2] : "";
  char pattern[] = "/tmp/tivvel-bench-XXXXXX";
  if (count <= 0 || !mkdtemp(pattern)) return 2;
  std::string folder = pattern;
  bool ok = true;
  for (ServerKind kind : {ServerKind::kRadicale, ServerKind::kXandikos}) {
    std::string name = ServerName(kind);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (only.empty() || only == name) ok = Bench(kind, count, folder) && ok;
  }
  std::filesystem::remove_all(folder);
  return ok ? 0 : 1;
}
