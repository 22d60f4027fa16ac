// The COM runtime, BSTR and OLE dates.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>
#include "com/com_object.h"
#include "objbase.h"
#include "pimstore.h"

// Drives the COM entry points, the BSTR allocator and the OLE date conversions directly, with no
// fixture between them. The COM checks depend on state held per thread: they initialise and never
// uninitialise, so the one that expects CO_E_NOTINITIALIZED has to start on a thread where nothing
// has called CoInitializeEx. The BSTR checks look at the memory layout as well as the contents.
// The date checks convert both ways and preset their outputs, so that a call that fails without
// writing can be told from one that wrote.
TEST(CoInitializeEx, SameModelAgainSucceedsOtherModelIsRefused) {
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
  EXPECT_EQ(CoInitializeEx(nullptr, 0x1234), E_INVALIDARG);
  // Another thread has its own state.
  HRESULT other = E_FAIL;
  // The join comes before the check, so the lambda's write to the captured variable is finished
  // when it is read.
  std::thread([&] { other = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }).join();
  EXPECT_EQ(other, S_OK);
}

TEST(CoCreateInstance, NeedsInitialisationAndKnowsOnlyTheStore) {
  // A non-null start value makes the later null check mean something: the refused call itself has
  // to clear the pointer.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp, &object),
            CO_E_NOTINITIALIZED);
  EXPECT_EQ(object, nullptr);
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);

  // An interface id stands in for a class id that is not registered.
  EXPECT_EQ(CoCreateInstance(IID_ITask, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_LOCAL_SERVER, IID_IPOutlookApp, &object),
            REGDB_E_CLASSNOTREG);
  auto* outer = reinterpret_cast<IUnknown*>(&object);   // never called: refused before use
  EXPECT_EQ(CoCreateInstance(CLSID_Application, outer, CLSCTX_INPROC_SERVER, IID_IPOutlookApp, &object),
            CLASS_E_NOAGGREGATION);
  // The class is found here but its object has no ITask, hence a different error from the two
  // lookups above.
  EXPECT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_ITask, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);

  ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp, &object), S_OK);
  // Adopt takes over the reference that CoCreateInstance handed out, so the count is still 1; the
  // QueryInterface below makes it 2, AddRef 3 and Release 2 again.
  auto app = com::ComPtr<IPOutlookApp>::Adopt(static_cast<IPOutlookApp*>(object));
  com::ComPtr<IUnknown> unknown;
  EXPECT_EQ(app->QueryInterface(IID_IUnknown, unknown.OutVoid()), S_OK);
  EXPECT_EQ(static_cast<void*>(unknown.Get()), static_cast<void*>(app.Get()));
  EXPECT_EQ(app->AddRef(), 3u);
  EXPECT_EQ(app->Release(), 2u);
}

TEST(Bstr, CarriesItsByteLengthAndATerminator) {
  BSTR text = SysAllocString(u"h\u00e9llo");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(SysStringLen(text), 5u);
  uint32_t prefix;
  // The length sits in the four bytes before the first character and counts bytes, not units: 5
  // units of 2 bytes give 10, terminator excluded.
  std::memcpy(&prefix, reinterpret_cast<char*>(text) - 4, 4);
  EXPECT_EQ(prefix, 10u);
  EXPECT_EQ(text[5], 0);
  SysFreeString(text);

  // The explicit length has to win over the embedded zero, at which SysAllocString would have
  // stopped.
  const char16_t withNul[] = {u'a', 0, u'b'};
  BSTR counted = SysAllocStringLen(withNul, 3);
  EXPECT_EQ(SysStringLen(counted), 3u);
  EXPECT_EQ(counted[2], u'b');
  EXPECT_EQ(counted[3], 0);
  SysFreeString(counted);

  BSTR blank = SysAllocStringLen(nullptr, 2);
  EXPECT_EQ(blank[0], 0);
  EXPECT_EQ(SysStringLen(blank), 2u);
  SysFreeString(blank);

  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
}

// Strings of every length around the sizes freed blocks are kept in, freed
// and made again in turn (also on another thread): each keeps its own units.
TEST(Bstr, ReusedBlocksNeverOverlapWhateverTheLengths) {
  // The pattern depends on the position as well as the mark, so a neighbour's write shows up even
  // when its units are shifted.
  auto fill = [](BSTR text, UINT length, char16_t mark) {
    for (UINT i = 0; i < length; ++i) text[i] = static_cast<char16_t>(mark + i % 7);
  };
  auto intact = [](BSTR text, UINT length, char16_t mark) {
    if (SysStringLen(text) != length || text[length] != 0) return false;
    for (UINT i = 0; i < length; ++i)
      if (text[i] != static_cast<char16_t>(mark + i % 7)) return false;
    return true;
  };
  auto churn = [&](UINT seed) {
    std::vector<std::pair<BSTR, UINT>> live;
    for (UINT round = 0; round < 3; ++round) {
      for (UINT length = 0; length < 300; ++length) {
        // 37 shares no factor with 300, so each round makes each length from 0 to 299 once, in
        // scattered order: 0, 37, 74 and so on.
        UINT n = (length * 37 + round * 11 + seed) % 300;
        BSTR text = SysAllocStringLen(nullptr, n);
        if (!text) return false;
        fill(text, n, static_cast<char16_t>(u'A' + n % 20));
        live.emplace_back(text, n);
      }
      for (auto& [text, n] : live)
        if (!intact(text, n, static_cast<char16_t>(u'A' + n % 20))) return false;
      // Every other one freed, so the next round reuses blocks among live ones.
      std::vector<std::pair<BSTR, UINT>> kept;
      // The list goes from 300 to 150 strings in the first round, then 450 to 225, then 525 to
      // 263.
      for (size_t i = 0; i < live.size(); ++i) {
        if (i % 2) SysFreeString(live[i].first);
        else kept.push_back(live[i]);
      }
      live = kept;
    }
    for (auto& [text, n] : live) {
      if (!intact(text, n, static_cast<char16_t>(u'A' + n % 20))) return false;
      SysFreeString(text);
    }
    return true;
  };
  EXPECT_TRUE(churn(0));
  bool other = false;
  std::thread([&] { other = churn(5); }).join();
  EXPECT_TRUE(other);
  // Runs once more here after the other thread has ended, with another seed and so another order
  // of lengths.
  EXPECT_TRUE(churn(3));
}

// The fraction is a time of day counted forwards even before day zero: -1.25 is day -1, 29
// December 1899, plus a quarter of a day, 06:00.
TEST(OleDate, KnownDaysAndRoundTrips) {
  struct Case {
    WORD year, month, day, hour, minute, second;
    double date;
  } cases[] = {
      {1899, 12, 30, 0, 0, 0, 0.0},     {1900, 1, 1, 0, 0, 0, 2.0},     {1899, 12, 29, 6, 0, 0, -1.25},
      {2000, 2, 29, 12, 0, 0, 36585.5}, {4501, 1, 1, 0, 0, 0, NO_DATE}, {100, 1, 1, 0, 0, 0, -657434.0},
      {9999, 12, 31, 0, 0, 0, 2958465.0}, {2024, 3, 1, 18, 30, 15, 45352.0 + (18 * 3600 + 30 * 60 + 15) / 86400.0},
  };
  for (const Case& c : cases) {
    SYSTEMTIME t{c.year, c.month, 0, c.day, c.hour, c.minute, c.second, 0};
    DATE date = -99;
    ASSERT_TRUE(SystemTimeToVariantTime(&t, &date)) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_NEAR(date, c.date, 1e-9) << c.year << "-" << c.month << "-" << c.day;
    SYSTEMTIME back{};
    ASSERT_TRUE(VariantTimeToSystemTime(date, &back));
    EXPECT_EQ(back.wYear, c.year);
    EXPECT_EQ(back.wMonth, c.month);
    EXPECT_EQ(back.wDay, c.day);
    EXPECT_EQ(back.wHour, c.hour);
    EXPECT_EQ(back.wMinute, c.minute);
    EXPECT_EQ(back.wSecond, c.second);
  }
  SYSTEMTIME saturday{};
  ASSERT_TRUE(VariantTimeToSystemTime(0.0, &saturday));
  EXPECT_EQ(saturday.wDayOfWeek, 6);
  // Just before midnight rounds to the next day, not to 24:00.
  SYSTEMTIME rounded{};
  // The value lies about nine microseconds short of day 2, which is 1 January 1900.
  ASSERT_TRUE(VariantTimeToSystemTime(1.9999999999, &rounded));
  EXPECT_EQ(rounded.wDay, 1);
  EXPECT_EQ(rounded.wMonth, 1);
  EXPECT_EQ(rounded.wHour, 0);
}

TEST(OleDate, InvalidFieldsAndValuesFail) {
  SYSTEMTIME bad[] = {
      {2023, 2, 0, 29, 0, 0, 0, 0}, {2023, 13, 0, 1, 0, 0, 0, 0}, {2023, 0, 0, 1, 0, 0, 0, 0},
      {2023, 1, 0, 0, 0, 0, 0, 0},  {2023, 1, 0, 1, 24, 0, 0, 0}, {2023, 1, 0, 1, 0, 60, 0, 0},
      {2023, 1, 0, 1, 0, 0, 60, 0}, {99, 1, 0, 1, 0, 0, 0, 0},    {10000, 1, 0, 1, 0, 0, 0, 0},
      {1900, 2, 0, 29, 0, 0, 0, 0},
  };
  for (SYSTEMTIME& t : bad) {
    DATE date = 7;
    EXPECT_FALSE(SystemTimeToVariantTime(&t, &date)) << t.wYear << "-" << t.wMonth << "-" << t.wDay;
    // A refused conversion has to leave the caller's value alone.
    EXPECT_EQ(date, 7);
  }
  SYSTEMTIME t{};
  // One day past 31 December 9999, and below it one day before 1 January 100.
  EXPECT_FALSE(VariantTimeToSystemTime(2958466.0, &t));
  EXPECT_FALSE(VariantTimeToSystemTime(-657435.0, &t));
  EXPECT_FALSE(VariantTimeToSystemTime(std::nan(""), &t));
}
