// A store client for the crash and concurrency tests: it adds, edits,
// completes and deletes tasks of its own, and logs each change to LOG in two
// steps: "try ..." before the store call and "ok ..." (or "fail ... HRESULT")
// only after the call returned. A kill leaves at most one "try" unanswered.
//
//   trust-task-writer LOG TAG OPERATIONS SEED     (OPERATIONS 0: until killed)
//
// Lines: try add SUBJECT | ok add OID SUBJECT | try edit OID SUBJECT |
// ok edit OID SUBJECT | try complete OID | ok complete OID | try delete OID |
// ok delete OID | fail VERB OID-OR-0 HRESULT. Subjects are TAG-N, unique.
// Exit code 0 after OPERATIONS changes, 1 when the store cannot be reached,
// 2 for bad arguments, 3 when the log cannot be written.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "objbase.h"
#include "pimstore.h"

namespace {

int logFd = -1;

void Log(const std::string& line) {
  std::string text = line + "\n";
  if (write(logFd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::exit(3);
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hr));
  return text;
}

struct Own {
  LONG oid;
  bool complete;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  logFd = open(argv[1], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (logFd < 0) return 3;
  std::string tag = argv[2];
  long operations = std::atol(argv[3]);
  std::mt19937 random(static_cast<unsigned>(std::atol(argv[4])));

  IPOutlookApp* app = nullptr;
  IFolder* folder = nullptr;
  IPOutlookItemCollection* items = nullptr;
  if (CoInitializeEx(nullptr, COINIT_MULTITHREADED) != S_OK ||
      CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                       reinterpret_cast<LPVOID*>(&app)) != S_OK ||
      app->Logon(nullptr) != S_OK || app->GetDefaultFolder(olFolderTasks, &folder) != S_OK ||
      folder->get_Items(&items) != S_OK)
    return 1;

  std::vector<Own> own;
  long counter = 0;
  for (long done = 0; operations == 0 || done < operations; ++done) {
    unsigned roll = random() % 100;
    std::string subject = tag + "-" + std::to_string(counter++);
    if (own.empty() || roll < 40) {
      Log("try add " + subject);
      IDispatch* item = nullptr;
      HRESULT hr = items->Add(&item);
      LONG oid = 0;
      if (hr == S_OK) {
        auto* task = static_cast<ITask*>(item);
        task->put_Subject(Wide(subject).c_str());
        task->put_Importance(static_cast<LONG>(random() % 3));
        hr = task->Save();
        if (hr == S_OK) hr = task->get_Oid(&oid);
        task->Release();
      }
      if (hr == S_OK) {
        Log("ok add " + std::to_string(oid) + " " + subject);
        own.push_back({oid, false});
      } else {
        Log("fail add 0 " + Hex(hr));
      }
      continue;
    }
    size_t pick = random() % own.size();
    Own& target = own[pick];
    std::string oid = std::to_string(target.oid);
    std::string verb = roll < 65 ? "edit" : roll < 80 && !target.complete ? "complete" : "delete";
    Log("try " + verb + " " + oid + (verb == "edit" ? " " + subject : ""));
    IDispatch* item = nullptr;
    HRESULT hr = app->GetItemFromOid(target.oid, &item);
    if (hr == S_OK) {
      auto* task = static_cast<ITask*>(item);
      if (verb == "edit") {
        task->put_Subject(Wide(subject).c_str());
        hr = task->Save();
      } else if (verb == "complete") {
        task->put_Complete(VARIANT_TRUE);
        hr = task->Save();
      } else {
        hr = task->Delete();
      }
      task->Release();
    }
    if (hr != S_OK) {
      Log("fail " + verb + " " + oid + " " + Hex(hr));
      continue;
    }
    Log("ok " + verb + " " + oid + (verb == "edit" ? " " + subject : ""));
    if (verb == "complete") target.complete = true;
    if (verb == "delete") own.erase(own.begin() + static_cast<long>(pick));
  }
  items->Release();
  folder->Release();
  app->Logoff();
  app->Release();
  return 0;
}
