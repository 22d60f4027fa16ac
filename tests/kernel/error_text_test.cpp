// FormatMessageW: the device's text for the errors its calls report.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <string>

namespace {

// Checks the text, the returned length and the last error of FormatMessageW for system messages.
// Success is tested over a table of codes, then a short buffer and three refused calls follow.
const DWORD kSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

TEST(ErrorText, AWin32CodeAndItsHresultReadTheSame) {
  struct Case {
    DWORD code;
    const char16_t* text;
  } cases[] = {
      {ERROR_BUSY, u"The requested resource is in use."},
      {static_cast<DWORD>(HRESULT_FROM_WIN32(ERROR_BUSY)), u"The requested resource is in use."},
      {static_cast<DWORD>(E_ACCESSDENIED), u"Access is denied."},
      {static_cast<DWORD>(HRESULT_FROM_WIN32(ERROR_NOT_FOUND)), u"Element not found."},
      {static_cast<DWORD>(STG_E_MEDIUMFULL), u"There is insufficient disk space to complete operation."},
      {static_cast<DWORD>(E_FAIL), u"Unspecified error"},
  };
  for (const Case& c : cases) {
    WCHAR buffer[200];
    DWORD units = FormatMessageW(kSystem, nullptr, c.code, 0, buffer, 200, nullptr);
    EXPECT_EQ(std::u16string(buffer), c.text) << std::hex << c.code;
    // The returned count leaves out the terminator.
    EXPECT_EQ(units, std::u16string(c.text).size()) << std::hex << c.code;
  }
}

TEST(ErrorText, CutToTheBufferAndRefusedWithoutText) {
  WCHAR small[9];
  // Nine units hold eight characters and the terminator, so the text is cut without an error.
  EXPECT_EQ(FormatMessageW(kSystem, nullptr, ERROR_BUSY, 0, small, 9, nullptr), 8u);
  EXPECT_EQ(std::u16string(small), u"The requ");

  // The three refused calls share this buffer, so the final comparison shows that none of them
  // wrote to it.
  WCHAR buffer[64] = u"untouched";
  // Cleared so that the code read below must come from the failed call.
  SetLastError(0);
  EXPECT_EQ(FormatMessageW(kSystem, nullptr, 0x8ABC1234u, 0, buffer, 64, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
  EXPECT_EQ(FormatMessageW(0x100 /* allocate */, nullptr, ERROR_BUSY, 0, buffer, 64, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(FormatMessageW(kSystem, nullptr, ERROR_BUSY, 0, buffer, 0, nullptr), 0u);
  EXPECT_EQ(std::u16string(buffer), u"untouched");
}

}  // namespace
