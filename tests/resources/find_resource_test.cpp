// FindResourceW / LoadResource / SizeofResource over the linked sample.rc.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "kernel/utf.h"
#include "resources/resource_module.h"

namespace {

using namespace tivvel::kernel;
using namespace tivvel::resources;

// Gives an empty list when nothing is found. An odd last byte would be dropped by the division,
// and memcpy avoids reading words through a pointer that may not be aligned for them.
std::vector<WORD> Words(HINSTANCE instance, LPCWSTR name, LPCWSTR type) {
  HRSRC found = FindResourceW(instance, name, type);
  if (!found) return {};
  auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, found)));
  std::vector<WORD> words(SizeofResource(instance, found) / 2);
  std::memcpy(words.data(), data, words.size() * 2);
  return words;
}

TEST(ResourceLookup, MenuBarDataIsExactlyTheScriptsWords) {
  std::vector<WORD> expected = {102, 2,  0xFFFE, 40001, 4, 0x18, 104, 0, 0,
                                0,   40005, 4,   0x10,  0, 0,    0xFFFF};
  EXPECT_EQ(Words(nullptr, MAKEINTRESOURCE(102), RT_RCDATA), expected);
}

TEST(ResourceLookup, NullInstanceIsTheProgramsModule) {
  HINSTANCE self = GetModuleHandleW(nullptr);
  ASSERT_NE(self, nullptr);
  HRSRC viaNull = FindResourceW(nullptr, MAKEINTRESOURCE(102), RT_RCDATA);
  EXPECT_EQ(FindResourceW(self, MAKEINTRESOURCE(102), RT_RCDATA), viaNull);
  // Loading through null or through the module's own handle must give the same data pointer, so
  // callers may mix the two.
  EXPECT_EQ(LoadResource(self, viaNull), LoadResource(nullptr, viaNull));
  EXPECT_EQ(GetModuleHandleW(u"other.dll"), nullptr);
}

TEST(ResourceLookup, StringNamesIgnoreCase) {
  // The resource is a single word. The exact match also shows that SizeofResource leaves out the
  // padding to 4 bytes that follows in a .res file; counting it would give {7, 0}.
  for (LPCWSTR name : {u"Named", u"NAMED", u"named"})
    EXPECT_EQ(Words(nullptr, name, RT_RCDATA), std::vector<WORD>{7}) << ToUtf8(name);
  // A name that is only the beginning of the stored one does not match.
  EXPECT_EQ(FindResourceW(nullptr, u"Name", RT_RCDATA), nullptr);
}

TEST(ResourceLookup, UnknownNamesTypesAndInstancesFail) {
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCE(999), RT_RCDATA), nullptr);
  // Read straight after the failing call, before another call can change the last error.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_FOUND));
  // 102 exists as RT_RCDATA, so this fails only because the type is part of the lookup.
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCE(102), RT_DIALOG), nullptr);
  EXPECT_EQ(FindResourceW(nullptr, nullptr, RT_RCDATA), nullptr);

  // The address is valid memory but no module, so the instance has to be compared with the known
  // ones before it is used.
  int notAModule = 0;
  auto bogus = reinterpret_cast<HINSTANCE>(&notAModule);
  EXPECT_EQ(FindResourceW(bogus, MAKEINTRESOURCE(102), RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(ResourceLookup, ResourceHandleOfAnotherModuleOrMadeUpIsRefused) {
  HRSRC ours = FindResourceW(nullptr, MAKEINTRESOURCE(102), RT_RCDATA);
  // An empty module, real but without entries, so the refusals below come from the handle
  // belonging elsewhere and not from a bad instance.
  HINSTANCE other = AddResourceModule({});
  EXPECT_EQ(LoadResource(other, ours), nullptr);
  EXPECT_EQ(SizeofResource(other, ours), 0u);
  // One byte past a real handle: it must match a known entry exactly, and a check that only asks
  // whether it lies near the entries would let it through.
  auto madeUp = reinterpret_cast<HRSRC>(reinterpret_cast<char*>(ours) + 1);
  EXPECT_EQ(LoadResource(nullptr, madeUp), nullptr);
  EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
}

TEST(ResourceLookup, IconsAndBitmapsAreReachable) {
  // The icon group names its one image by id; that image is an RT_ICON.
  HRSRC group = FindResourceW(nullptr, MAKEINTRESOURCE(101), RT_GROUP_ICON);
  ASSERT_NE(group, nullptr);
  auto* dir = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, group)));
  // A group is a 6-byte header followed by 14 bytes for each image, so one image makes 20 bytes.
  ASSERT_EQ(SizeofResource(nullptr, group), 6u + 14u);
  WORD count, iconId;
  // The count is the last word of the header, at offset 4. The image id is the last word of the
  // first entry, at 6 + 12 = 18.
  std::memcpy(&count, dir + 4, 2);
  std::memcpy(&iconId, dir + 6 + 12, 2);
  EXPECT_EQ(count, 1);
  EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCE(iconId), RT_ICON), nullptr);

  HRSRC bitmap = FindResourceW(nullptr, MAKEINTRESOURCE(108), RT_BITMAP);
  ASSERT_NE(bitmap, nullptr);
  DWORD headerSize;
  // A bitmap info header starts with its own size. Data that still had the file header would start
  // with the letters "BM" instead.
  std::memcpy(&headerSize, LockResource(LoadResource(nullptr, bitmap)), 4);
  EXPECT_EQ(headerSize, 40u);  // the file header is dropped, the info header stays
}

}  // namespace
