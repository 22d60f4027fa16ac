// A real store in a temporary folder (TIVVEL_STORE points into it), and small
// helpers over the COM objects for the store tests.
#pragma once
#include <gtest/gtest.h>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>
#include "com/com_object.h"
#include "objbase.h"
#include "pimstore.h"
#include "temp_folder.h"
#include "winbase.h"

// Gives each test a store of its own: SetUp names a file in a temporary folder, and LogOn opens it
// through COM. The static helpers check each HRESULT with EXPECT, so they go on after a failure
// and one cause may be reported several times. A test that changes path_ must set TIVVEL_STORE
// again before it logs on.
class StoreTest : public ::testing::Test {
 public:
  void SetUp() override {
    path_ = folder_ + "/pim.sqlite";
    setenv("TIVVEL_STORE", path_.c_str(), 1);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  }
  com::ComPtr<IPOutlookApp> LogOn(HWND window = nullptr) {
    com::ComPtr<IPOutlookApp> app;
    EXPECT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp, app.OutVoid()),
              S_OK);
    EXPECT_EQ(app->Logon(window), S_OK);
    return app;
  }

  static com::ComPtr<IPOutlookItemCollection> Items(IPOutlookApp* app) {
    com::ComPtr<IFolder> folder;
    EXPECT_EQ(app->GetDefaultFolder(olFolderTasks, folder.Out()), S_OK);
    com::ComPtr<IPOutlookItemCollection> items;
    EXPECT_EQ(folder->get_Items(items.Out()), S_OK);
    return items;
  }

  // The cast is not checked, so item has to be a task. The pointer returned takes over the
  // caller's reference; the helpers here never release item themselves.
  static com::ComPtr<ITask> AsTask(IDispatch* item) { return com::ComPtr<ITask>::Adopt(static_cast<ITask*>(item)); }

  // Adds and saves a task; its oid.
  static LONG AddTask(IPOutlookApp* app, const char16_t* subject, LONG importance = olImportanceNormal) {
    auto items = Items(app);
    IDispatch* item = nullptr;
    EXPECT_EQ(items->Add(&item), S_OK);
    auto task = AsTask(item);
    EXPECT_EQ(task->put_Subject(subject), S_OK);
    EXPECT_EQ(task->put_Importance(importance), S_OK);
    EXPECT_EQ(task->Save(), S_OK);
    LONG oid = 0;
    EXPECT_EQ(task->get_Oid(&oid), S_OK);
    return oid;
  }

  static com::ComPtr<ITask> TaskOf(IPOutlookApp* app, LONG oid) {
    IDispatch* item = nullptr;
    EXPECT_EQ(app->GetItemFromOid(oid, &item), S_OK);
    return AsTask(item);
  }

  static std::u16string Subject(ITask* task) {
    BSTR subject = nullptr;
    EXPECT_EQ(task->get_Subject(&subject), S_OK);
    // A null BSTR gives an empty string, as SysStringLen is 0 for it. Taking the length from the
    // BSTR keeps characters after an embedded null.
    std::u16string text(subject ? subject : u"", SysStringLen(subject));
    SysFreeString(subject);
    return text;
  }

  // The subjects of a collection, in its order.
  static std::vector<std::u16string> Subjects(IPOutlookItemCollection* items) {
    int count = 0;
    EXPECT_EQ(items->get_Count(&count), S_OK);
    std::vector<std::u16string> subjects;
    // Item counts from 1, not 0.
    for (int i = 1; i <= count; ++i) {
      IDispatch* item = nullptr;
      EXPECT_EQ(items->Item(i, &item), S_OK);
      subjects.push_back(Subject(AsTask(item).Get()));
    }
    return subjects;
  }

  // The file's bytes; empty for a folder or a missing file.
  static std::string ReadBytes(const std::string& path) {
    if (!std::filesystem::is_regular_file(path)) return {};
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TempFolder temp_;
  // Refers into temp_, so temp_ must stay declared before it: members are initialised in the order
  // of declaration.
  const std::string& folder_ = temp_.Path();
  std::string path_;
};
