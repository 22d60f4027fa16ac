// Screenshots of Tivvel as a user sees it, from the headless display: the
// task list with a few sample tasks, its context menu, a dialog and a
// message box. Usage: tivvel-screenshots FOLDER (the PNGs are written there).
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <windows.h>

#include "device/display.h"
#include "device/driver.h"
#include "pim/store.h"

// Declared here so that the program's entry point can be called like an ordinary function, on the
// thread the driver starts.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);

namespace {

using namespace tivvel;

struct Sample {
  const char16_t* subject;
  LONG importance;
  const char16_t* categories;
};

constexpr Sample kSamples[] = {
    {u"Call the bank about the new account", olImportanceHigh, u"Business"},
    {u"Renew the passport", olImportanceHigh, u"Personal"},
    {u"Buy milk", olImportanceNormal, u"Shopping"},
    {u"Book the dentist", olImportanceNormal, u"Personal"},
    {u"Send the quarterly report", olImportanceNormal, u"Business"},
    {u"Water the plants", olImportanceLow, u""},
    {u"Tidy the garage", olImportanceLow, u"Personal"},
};

// Waits until the program is idle, so that the effects of earlier input are drawn, then takes the
// picture through the driver. Prints the path on success and the reason on failure.
bool Save(device::Driver& d, const std::filesystem::path& file) {
  d.WaitIdle();
  std::string error;
  if (!d.Run([&] { return device::SaveScreenshot(file.string(), error); })) {
    std::fprintf(stderr, "tivvel-screenshots: %s\n", error.c_str());
    return false;
  }
  std::printf("%s\n", file.c_str());
  return true;
}

// LB_GETITEMRECT counts rows from 0 and answers in the list's client coordinates, so the centre is
// converted to screen coordinates for Tap and Hold.
POINT RowCenter(device::Driver& d, int row) {
  return d.Run([row] {
    HWND list = GetDlgItem(FindWindowW(u"TIVVEL", u"Tivvel"), 4);
    RECT r{};
    SendMessageW(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list, &p);
    return p;
  });
}

int Run(const std::filesystem::path& out) {
  char pattern[] = "/tmp/tivvel-screenshots-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string folder = pattern;
  // Set before the program starts, so that it works on the temporary store filled below and not on
  // the user's own.
  setenv("TIVVEL_STORE", (folder + "/pim.sqlite").c_str(), 1);
  setenv("TIVVEL_RUNTIME", (folder + "/run").c_str(), 1);
  setenv("TIVVEL_CLOCK", "2026-12-22T09:00", 1);
  {
    HRESULT error = S_OK;
    std::string message;
    // The surrounding block releases the store before the driver starts the program on the same
    // file.
    auto store = pim::Store::Open(folder + "/pim.sqlite", &error, &message);
    if (!store) {
      std::fprintf(stderr, "tivvel-screenshots: %s\n", message.c_str());
      return 1;
    }
    for (const Sample& s : kSamples) {
      pim::TaskFields fields;
      fields.subject = s.subject;
      fields.importance = s.importance;
      fields.categories = s.categories;
      LONG oid = 0;
      store->CreateTask(fields, &oid);
    }
  }
  bool ok = true;
  {
    device::Driver d;
    d.Start([] {
      std::string error;
      // The display must be up before WinMain creates windows. If it fails, the main window never
      // appears and the wait below reports that.
      if (!device::StartDisplay("headless", error)) return 1;
      // WinMain takes a pointer to non-const characters, so an empty command line needs a writable
      // array; static keeps it alive for the whole run.
      static WCHAR commandLine[1] = {0};
      return WinMain(GetModuleHandleW(nullptr), nullptr, commandLine, SW_SHOW);
    });
    if (!d.WaitFor([] { return FindWindowW(u"TIVVEL", u"Tivvel") != nullptr; })) {
      std::fprintf(stderr, "tivvel-screenshots: Tivvel did not start\n");
      return 1;
    }
    d.Tap(RowCenter(d, 2));
    // After one failed save the later ones are skipped, but the input and the shutdown below still
    // run.
    ok = ok && Save(d, out / "screenshot.png");
    POINT row = RowCenter(d, 1);
    d.Hold(row.x, row.y);
    ok = ok && Save(d, out / "context-menu.png");
    // Each Escape dismisses what the previous picture showed, so that the next key reaches the
    // main window.
    d.Key("Escape");
    d.Key("ctrl+f");
    ok = ok && Save(d, out / "dialog.png");
    d.Key("Escape");
    d.Key("Delete");
    ok = ok && Save(d, out / "message-box.png");
    d.Key("Escape");
    d.Run([] { PostMessageW(FindWindowW(u"TIVVEL", u"Tivvel"), WM_CLOSE, 0, 0); });
    // The close is only posted, so the program's end has to be awaited before the display under it
    // is stopped.
    d.WaitExit();
    d.Run([] { device::StopDisplay(); });
  }
  // Comes after the driver's block, when the program has ended and no longer uses the store.
  std::filesystem::remove_all(folder);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The count is tested first, so argv[1] is read only when it exists. A count of 2 in this branch
  // means --help was asked for: usage goes to stdout with exit code 0, otherwise to stderr with 2.
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(argc == 2 ? stdout : stderr, "Usage: %s FOLDER\nWrites screenshots of Tivvel (headless) into FOLDER.\n",
                 argv[0]);
    return argc == 2 ? 0 : 2;
  }
  std::error_code error;
  // An existing folder is no error, and this overload reports a failure in error instead of
  // throwing.
  std::filesystem::create_directories(argv[1], error);
  return Run(argv[1]);
}
