// bench-sync: the first sync of N tasks (default 10,000) from Radicale into a
// new store by `tivvel-pim sync`, against vdirsyncer's first sync of the same
// collection into a vdir, in one run (goal: 0.5x or less); then a pass with
// nothing changed and one with one change, their requests and time.
//
//   bench-sync [N]
#include <sys/stat.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/run_program.h"
#include "pim/store.h"
#include "pim/sync_state.h"
#include "sync/accounts.h"
#include "sync/collection.h"
#include "sync/dav_server.h"
#include "sync/engine.h"

namespace {

std::string Item(int i) {
  char uid[64];
  std::snprintf(uid, sizeof uid, "bench-%06d@example.org", i);
  return std::string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VTODO\r\nUID:") + uid +
         "\r\nDTSTAMP:20261201T090000Z\r\nLAST-MODIFIED:20261201T090000Z\r\nSUMMARY:Task number " +
         std::to_string(i) + "\r\nDESCRIPTION:A note of a few words for task " + std::to_string(i) +
         "\r\nPRIORITY:5\r\nDUE;VALUE=DATE:20270115\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

// One library pass of the account: its requests and milliseconds.
bool Pass(pim::SyncState& state, const tivvel::sync::Account& account, int* requests, double* ms) {
  tivvel::sync::HttpClient http({DavServer::kUser, DavServer::kPassword, ""});
  tivvel::sync::SyncReport report;
  auto start = std::chrono::steady_clock::now();
  tivvel::sync::SyncAccount(state, http, account, {}, &report);
  *ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  *requests = http.RequestsSent();
  if (!report.failure.empty()) std::printf("the pass failed: %s\n", report.failure.c_str());
  return report.failure.empty();
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  char pattern[] = "/tmp/tivvel-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  std::string folder = pattern;
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  int failed = 1;
  {
    DavServer server(ServerKind::kRadicale, folder);
    if (!server.Start()) return 1;
    std::string list = server.MakeCalendar("tasks");
    for (int i = 0; i < count; ++i) std::ofstream(server.RadicaleFolder("tasks") + "/item" + std::to_string(i) + ".ics") << Item(i);
    std::string password = folder + "/password";
    std::ofstream(password) << DavServer::kPassword << "\n";
    chmod(password.c_str(), 0600);
    std::string store = folder + "/pim.sqlite";
    using tivvel::bench::RunProgram;
    bool added = RunProgram({TIVVEL_PIM_PATH, "sync", "add", "bench", list, "--user", DavServer::kUser,
                             "--password-file", password})
                     .ok;
    // vdirsyncer into a vdir, as its users set it up.
    std::filesystem::create_directories(folder + "/vdir");
    std::filesystem::create_directories(folder + "/status");
    std::ofstream(folder + "/vdirsyncer.conf")
        << "[general]\nstatus_path = \"" << folder << "/status/\"\n[pair tasks]\na = \"local\"\nb = \"remote\"\n"
        << "collections = null\n[storage local]\ntype = \"filesystem\"\npath = \"" << folder
        << "/vdir/\"\nfileext = \".ics\"\n[storage remote]\ntype = \"caldav\"\nurl = \"" << list << "\"\nusername = \""
        << DavServer::kUser << "\"\npassword.fetch = [\"command\", \"cat\", \"" << password << "\"]\n";
    std::string config = folder + "/vdirsyncer.conf";
    bool discovered = RunProgram({"/usr/bin/vdirsyncer", "-c", config, "discover"}, true).ok;
    // Radicale reads and caches the items at the first listing: a listing
    // first, so that neither side pays for it.
    RunProgram({"/usr/bin/curl", "-sf", "-o", "/dev/null", "-u", std::string(DavServer::kUser) + ":" + DavServer::kPassword,
                "-X", "PROPFIND", "-H", "Depth: 1", list});
    auto tivvel = RunProgram({TIVVEL_PIM_PATH, "--store", store, "sync"});
    auto vdirsyncer = RunProgram({"/usr/bin/vdirsyncer", "-c", config, "sync"}, true);
    if (!added || !discovered || !tivvel.ok || !vdirsyncer.ok) {
      std::printf("a first sync failed (tivvel-pim sync add %d, vdirsyncer discover %d, tivvel-pim sync %d, "
                  "vdirsyncer sync %d)\n%s", added, discovered, tivvel.ok, vdirsyncer.ok, server.Log().c_str());
    } else {
      std::printf("first sync of %d tasks from Radicale: tivvel-pim %.0f ms (%.0f MB), vdirsyncer %.0f ms (%.0f MB); "
                  "ratio %.2fx (goal: 0.5x or less)\n",
                  count, tivvel.ms, tivvel.peakMb, vdirsyncer.ms, vdirsyncer.peakMb, tivvel.ms / vdirsyncer.ms);
      HRESULT hr;
      std::string message;
      auto opened = pim::Store::Open(store, &hr, &message);
      std::vector<tivvel::sync::Account> accounts;
      std::string error;
      if (opened && tivvel::sync::LoadAccounts(tivvel::sync::AccountsPath(), &accounts, &error) && accounts.size() == 1) {
        pim::SyncState state(opened);
        int requests = 0;
        double ms = 0, best = 1e300;
        bool ok = true;
        for (int round = 0; round < 5 && ok; ++round) {
          ok = Pass(state, accounts[0], &requests, &ms);
          best = std::min(best, ms);
        }
        // The server's part of it: the same requests, from the same token, alone.
        pim::SyncAccountState saved;
        double server = 1e300;
        if (ok && SUCCEEDED(state.GetAccount(accounts[0].name, &saved))) {
          for (int round = 0; round < 5; ++round) {
            tivvel::sync::HttpClient http({DavServer::kUser, DavServer::kPassword, ""});
            tivvel::sync::Collection collection(http, accounts[0].collection);
            tivvel::sync::CollectionChanges changes;
            auto start = std::chrono::steady_clock::now();
            ok = ok && collection.SyncCollection(saved.token, &changes).Ok();
            server = std::min(server,
                              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
          }
        }
        std::printf("a pass with nothing changed: %d requests (goal: 2 or fewer), %.1f ms (goal: 50 or less); "
                    "the server's answer to them alone %.1f ms, ratio %.2f\n",
                    requests, best, server, best / server);
        pim::TaskFields fields;
        fields.subject = u"Changed once";
        LONG first = 0;
        opened->ForEachTask([&](const pim::Store::TaskView& t) { if (!first) first = t.oid; });
        ok = ok && SUCCEEDED(opened->UpdateTask(first, pim::kSubject, fields, nullptr, nullptr)) &&
             Pass(state, accounts[0], &requests, &ms);
        std::printf("a pass with one change here: %d requests (goal: 4 or fewer), %.1f ms\n", requests, ms);
        failed = ok ? 0 : 1;
      }
    }
  }
  std::filesystem::remove_all(folder);
  return failed;
}
