/*
 * Carries out the account commands and the sync passes. Each command checks its options first,
 * then loads the account list, and returns an exit code. SyncAdd and SyncRemove write the list
 * back as their last step that can fail, so a failure before it leaves the list as it was.
 * SyncStatus and SyncRun also open the store and work through its SyncState. SyncRun hands the
 * chosen accounts to SyncOnce, a single time or, with --watch, in turn with WaitForWork until a
 * signal sets stopRequested.
 */
#include "sync_commands.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>
#include <memory>

#include "sync/accounts.h"
#include "sync/credentials.h"
#include "kernel/settings.h"
#include "pim/sync_state.h"
#include "progress.h"
#include "sync/discovery.h"
#include "sync/engine.h"
#include "sync/http.h"

namespace tool {

namespace sync = tivvel::sync;

namespace {

// Reports a failure itself, as Save does, so callers only have to return kFailed.
bool Load(std::vector<sync::Account>* accounts) {
  std::string error;
  if (sync::LoadAccounts(sync::AccountsPath(), accounts, &error)) return true;
  Report(kFailed, error);
  return false;
}

bool Save(const std::vector<sync::Account>& accounts) {
  std::string error;
  if (sync::SaveAccounts(sync::AccountsPath(), accounts, &error)) return true;
  Report(kFailed, error);
  return false;
}

// path made absolute (a sync may run from another folder); empty when it
// does not exist.
std::string Absolute(const std::string& path) {
  // With a null buffer realpath allocates the result with malloc, so it has to be released with
  // free, not delete.
  std::unique_ptr<char, void (*)(void*)> resolved(realpath(path.c_str(), nullptr), free);
  return resolved ? std::string(resolved.get()) : std::string();
}

}  // namespace

int SyncAdd(Command& c) {
  if (!c.Allow({"--user", "--password-file", "--password-command", "--ca-file"}) || !c.Operands(2)) return c.Exit();
  sync::Account account;
  account.name = c.Operand(0);
  account.url = c.Operand(1);
  // Usage errors are all found before the account list is read or the server is asked. The comma
  // makes kUsage the returned value, whatever Usage itself returns.
  if (!sync::ValidAccountName(account.name))
    return c.Usage("an account name has 1 to 64 letters, digits, '.', '_' or '-' and is not add, remove, list or status, not \"" + account.name + "\""), kUsage;
  if (std::string why; !sync::UsableUrl(account.url, &why)) return c.Usage(why), kUsage;
  if (c.Value("--password-file") && c.Value("--password-command"))
    return c.Usage("--password-file and --password-command together"), kUsage;
  if ((c.Value("--password-file") || c.Value("--password-command")) && !c.Value("--user"))
    return c.Usage("a password needs --user"), kUsage;
  if (const std::string* user = c.Value("--user")) account.user = *user;
  if (const std::string* command = c.Value("--password-command")) account.passwordCommand = *command;
  // Both options go through the same check by way of a pointer to the member each one fills. The
  // absolute path is what gets stored, while the message quotes the path as it was typed.
  for (auto [option, member] : {std::pair{"--password-file", &sync::Account::passwordFile},
                                std::pair{"--ca-file", &sync::Account::caFile}}) {
    const std::string* path = c.Value(option);
    if (!path) continue;
    account.*member = Absolute(*path);
    // An empty result means the path did not resolve; access then catches a file that exists but
    // cannot be read.
    if ((account.*member).empty() || access((account.*member).c_str(), R_OK) != 0)
      return Report(kFailed, std::string("cannot read ") + *path + " (" + option + ")");
  }
  std::vector<sync::Account> accounts;
  if (!Load(&accounts)) return kFailed;
  for (const sync::Account& a : accounts)
    if (a.name == account.name)
      return Report(kFailed, "there is an account " + account.name + " already (sync remove " + account.name +
                                 " first to replace it)");
  sync::HttpCredentials credentials;
  std::string error;
  // The credentials and the collection are tried before anything is saved, so a wrong password
  // setting or URL is reported now and not at the first sync.
  if (!sync::AccountCredentials(account, &credentials, &error)) return Report(kFailed, error);
  sync::HttpClient http(credentials);
  sync::FoundCollection found;
  if (!sync::DiscoverCollection(http, account.url, &found, &error))
    return Report(kFailed, error + "\nnothing was added");
  // url stays as the user typed it; collection holds the address that discovery found.
  account.collection = found.url;
  accounts.push_back(account);
  if (!Save(accounts)) return kFailed;
  std::cout << "added account " << account.name << ": " << found.url
            << (found.displayName.empty() ? "" : " (" + found.displayName + ")") << "\n";
  return kDone;
}

int SyncRemove(Command& c) {
  if (!c.Allow({}) || !c.Operands(1)) return c.Exit();
  std::vector<sync::Account> accounts;
  if (!Load(&accounts)) return kFailed;
  size_t before = accounts.size();
  // Removal by name is checked through the size: if the list is as long as before, no account had
  // that name.
  std::erase_if(accounts, [&](const sync::Account& a) { return a.name == c.Operand(0); });
  if (accounts.size() == before) return Report(kFailed, "there is no account " + c.Operand(0) + " (see sync list)");
  // What the store keeps for the account goes first: its deletes waiting to
  // be sent no longer wait for it.
  if (access(c.StorePath().c_str(), F_OK) == 0) {
    auto store = c.Open();
    if (!store) return kFailed;
    pim::SyncState state(store);
    HRESULT hr = state.ForgetAccount(c.Operand(0));
    // Having nothing saved for the account is no error here, so an account that has not synced yet
    // can be removed too. Any other failure returns before Save, which keeps the account listed
    // and lets the command be repeated.
    if (FAILED(hr) && hr != HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) return c.Failed(hr);
  }
  if (!Save(accounts)) return kFailed;
  std::cout << "removed account " << c.Operand(0) << "\n";
  return kDone;
}

int SyncList(Command& c) {
  if (!c.Allow({"--json"}) || !c.Operands(0)) return c.Exit();
  std::vector<sync::Account> accounts;
  if (!Load(&accounts)) return kFailed;
  // Tells only where the password comes from; neither the password nor the path or command is
  // printed. SyncAdd refuses the two options together, so the order of the tests matters only for
  // a list that was written some other way.
  auto password = [](const sync::Account& a) {
    return !a.passwordFile.empty() ? "file" : !a.passwordCommand.empty() ? "command" : "none";
  };
  if (c.Flag("--json")) {
    std::cout << "[";
    for (size_t i = 0; i < accounts.size(); ++i) {
      const sync::Account& a = accounts[i];
      std::cout << (i ? ",\n " : "") << "{\"name\": " << JsonString(a.name) << ", \"url\": " << JsonString(a.url)
                << ", \"collection\": " << JsonString(a.collection) << ", \"user\": " << JsonString(a.user)
                << ", \"password\": \"" << password(a) << "\", \"ca-file\": " << JsonString(a.caFile) << "}";
    }
    std::cout << "]\n";
  } else {
    // An account without a user prints "-", so that the column is not empty for scripts that split
    // at tabs.
    for (const sync::Account& a : accounts)
      std::cout << a.name << "\t" << a.collection << "\t" << (a.user.empty() ? "-" : a.user) << "\n";
  }
  return kDone;
}

namespace {

// A failure takes the place of the summary and the item lines; the JSON form gives the counts and
// the failure side by side.
void PrintText(const sync::SyncReport& r) {
  if (!r.failure.empty()) {
    std::cout << r.account << ": not synced: " << r.failure << "\n";
    return;
  }
  std::cout << r.account << ": " << sync::Summary(r) << "\n";
  for (const auto& s : r.skipped) std::cout << "  skipped " << s.item << ": " << s.what << "\n";
  for (const auto& n : r.notes) std::cout << "  " << n.item << ": " << n.what << "\n";
}

std::string ItemsJson(const std::vector<sync::SyncItemReport>& items) {
  std::string json = "[";
  for (size_t i = 0; i < items.size(); ++i)
    json += std::string(i ? ", " : "") + "{\"item\": " + JsonString(items[i].item) + ", \"what\": " +
            JsonString(items[i].what) + "}";
  return json + "]";
}

// failure is always present: null when the pass went through, otherwise a string, so a reader can
// test it without looking for the key.
std::string ReportJson(const sync::SyncReport& r) {
  return "{\"account\": " + JsonString(r.account) + ", \"received\": " + std::to_string(r.received) +
         ", \"sent\": " + std::to_string(r.sent) + ", \"deleted_here\": " + std::to_string(r.deletedHere) +
         ", \"deleted_there\": " + std::to_string(r.deletedThere) + ", \"merged\": " + std::to_string(r.merged) +
         ", \"conflicts\": " + std::to_string(r.conflicts) + ", \"skipped\": " + ItemsJson(r.skipped) +
         ", \"notes\": " + ItemsJson(r.notes) + ", \"failure\": " +
         (r.failure.empty() ? std::string("null") : JsonString(r.failure)) + "}";
}

}  // namespace

int SyncStatus(Command& c) {
  if (!c.Allow({"--json"}) || !c.Operands(0)) return c.Exit();
  std::vector<sync::Account> accounts;
  if (!Load(&accounts)) return kFailed;
  auto store = c.Open();
  if (!store) return kFailed;
  pim::SyncState state(store);
  int tasks = 0;
  // Counted once ahead of the loop, since each account that has never synced shows this same
  // number.
  if (HRESULT hr = store->ForEachTask([&](const pim::Store::TaskView&) { ++tasks; }); FAILED(hr)) return c.Failed(hr);
  if (c.Flag("--json")) std::cout << "[";
  for (size_t i = 0; i < accounts.size(); ++i) {
    const std::string& name = accounts[i].name;
    pim::SyncAccountState saved;
    std::vector<pim::LocalChange> changes;
    HRESULT hr = state.GetAccount(name, &saved);
    // Two cases count as never synced: no saved state at all, and a saved state whose lastSync is
    // still 0. Only other failures end the command.
    bool never = hr == HRESULT_FROM_WIN32(ERROR_NOT_FOUND) || (SUCCEEDED(hr) && saved.lastSync == 0);
    if (FAILED(hr) && !never) return c.Failed(hr);
    // Never synced, every task waits to be sent.
    size_t waiting = static_cast<size_t>(tasks);
    if (!never) {
      if (HRESULT listed = state.LocalChanges(name, &changes); FAILED(listed)) return c.Failed(listed);
      // For an account that has synced, only its local changes wait. With 40 tasks and 3 changes
      // it shows 3, where a new account shows 40.
      waiting = changes.size();
    }
    std::string when = never ? "never" : FormatInstant(saved.lastSync);
    std::string result = never ? "" : saved.lastResult;
    if (c.Flag("--json"))
      std::cout << (i ? ",\n " : "") << "{\"name\": " << JsonString(name) << ", \"last_sync\": "
                << (never ? std::string("null") : JsonString(when)) << ", \"result\": "
                << (never ? std::string("null") : JsonString(result)) << ", \"waiting\": " << waiting << "}";
    else
      std::cout << name << "\t" << when << "\t" << (never ? "-" : result) << "\t" << waiting << " to send\n";
  }
  if (c.Flag("--json")) std::cout << "]\n";
  return kDone;
}

namespace {

// Written by the signal handler and read by the loops below. A volatile sig_atomic_t is what the
// standard lets a handler set, and volatile makes each loop test read it again.
volatile sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

// One pass of each account, its report printed; whether every item synced.
bool SyncOnce(Command& c, pim::SyncState& state, const std::vector<sync::Account>& chosen) {
  std::vector<sync::SyncReport> reports;
  bool clean = true;
  for (const sync::Account& account : chosen) {
    sync::SyncReport report;
    sync::HttpCredentials credentials;
    std::string error;
    // A failure to get the credentials becomes this account's report instead of ending the pass,
    // so the accounts after it still sync. They are asked for again on every pass.
    if (!sync::AccountCredentials(account, &credentials, &error)) {
      report.account = account.name;
      report.failure = error;
    } else {
      sync::HttpClient http(credentials);
      // The line lives only in this block: its destructor clears it before PrintText writes, which
      // would otherwise share the terminal row.
      ProgressLine progress("syncing " + account.name);
      sync::SyncOptions options;
      options.forceDelete = c.Flag("--force-delete");
      options.progress = [&](long done, long total) { progress.Show(done, total, "tasks"); };
      sync::SyncAccount(state, http, account, options, &report);
    }
    clean = clean && report.Clean();
    if (!c.Flag("--json")) PrintText(report);
    reports.push_back(std::move(report));
  }
  // JSON is held back until all accounts are done, to form one array per pass; with --watch the
  // output is therefore a series of arrays. Text appears account by account.
  if (c.Flag("--json")) {
    std::cout << "[";
    for (size_t i = 0; i < reports.size(); ++i) std::cout << (i ? ",\n " : "") << ReportJson(reports[i]);
    std::cout << "]\n";
  }
  // Under --watch the process lives on after the pass, and output to a pipe or file would
  // otherwise sit in the buffer.
  std::cout.flush();
  return clean;
}

// Waits until another process commits to the store, interval has passed,
// or a stop is asked for (SIGTERM, SIGINT).
void WaitForWork(pim::Store& store, std::chrono::seconds interval) {
  // Being static, the setting is read on the first call only.
  static const auto poll = tivvel::kernel::MillisecondsSetting("TIVVEL_SYNC_WATCH_POLL_MS", std::chrono::milliseconds(250));
  auto until = std::chrono::steady_clock::now() + interval;
  int64_t seen = 0, now = 0;
  store.DataVersion(&seen);
  // The stop flag is tested between sleeps, so a stop is noticed about one poll later at most, 250
  // ms by default, and not after the whole interval.
  while (!stopRequested && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(poll);
    // A failed version read is passed over and the wait goes on, with the interval as its limit.
    if (SUCCEEDED(store.DataVersion(&now)) && now != seen) return;
  }
}

}  // namespace

int SyncRun(Command& c) {
  if (!c.Allow({"--force-delete", "--json", "--watch", "--interval"})) return c.Exit();
  long interval = 60;
  if (const std::string* v = c.Value("--interval")) {
    char* end = nullptr;
    interval = std::strtol(v->c_str(), &end, 10);
    // *end catches trailing text: "60s" parses as 60 but stops at the "s" and is refused. An empty
    // value would parse as 0 and is refused as well.
    if (v->empty() || *end || interval < 1 || interval > 86400)
      return c.Usage("--interval takes a number of seconds from 1 to 86400, not \"" + *v + "\""), kUsage;
    if (!c.Flag("--watch")) return c.Usage("--interval goes with --watch"), kUsage;
  }
  std::vector<sync::Account> accounts, chosen;
  if (!Load(&accounts)) return kFailed;
  if (accounts.empty()) return Report(kFailed, "there is no sync account: add one with \"tivvel-pim sync add NAME URL\"");
  for (size_t i = 0; i < c.OperandCount(); ++i) {
    // Operands are account names, kept in the order given; one unknown name ends the command
    // before any account syncs.
    auto found = std::find_if(accounts.begin(), accounts.end(), [&](const auto& a) { return a.name == c.Operand(i); });
    if (found == accounts.end()) return Report(kFailed, "there is no account " + c.Operand(i) + " (see sync list)");
    chosen.push_back(*found);
  }
  // No names means every account. The list is not loaded again while watching, so an account added
  // later is picked up only by a new run.
  if (chosen.empty()) chosen = accounts;
  auto store = c.Open();
  if (!store) return kFailed;
  pim::SyncState state(store);
  // A single run turns an unclean pass into kFailed. The watch loop ignores that result, because
  // the next pass tries again.
  if (!c.Flag("--watch")) return SyncOnce(c, state, chosen) ? kDone : kFailed;
  // Keeps syncing; a stop asked for ends it once the pass in progress is done.
  struct sigaction action {};
  // Installed only for --watch, so a single run keeps the signals' usual effect. The struct starts
  // zeroed: no flags, hence no SA_RESTART, and a blocking system call may return EINTR.
  action.sa_handler = RequestStop;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  while (!stopRequested) {
    SyncOnce(c, state, chosen);
    WaitForWork(*store, std::chrono::seconds(interval));
  }
  return kDone;
}

}  // namespace tool
