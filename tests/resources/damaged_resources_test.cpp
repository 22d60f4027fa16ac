// Damaged .res files and resources: every load fails cleanly, nothing reads
// past the bytes (run under the sanitizers to see that), and what comes
// before the damage still loads.
#include <gtest/gtest.h>
#include <windows.h>

#include "res_builder.h"
#include "resources/dialog_template.h"
#include "resources/resource_module.h"
#include "user/accelerator_table.h"
#include "user/menu_object.h"

namespace {

using namespace tivvel::resources;
using namespace tivvel::user;

// A string block (strings 16-31) whose string 16 is "Hi".
std::vector<std::byte> GoodStrings() {
  // A string block has 16 slots, each a length word followed by that many units without a
  // terminator. Slot 0 holds "Hi" and the other 15 are empty, which takes just a zero length word.
  ResBuilder block;
  block.Word(2).Text(u"Hi", false);
  for (int i = 1; i < 16; ++i) block.Word(0);
  return block.bytes();
}

std::vector<std::byte> RcData() { return ResBuilder().Word(1).Word(2).bytes(); }

bool HasRcData(HINSTANCE module, WORD id) { return FindResourceW(module, MAKEINTRESOURCE(id), RT_RCDATA); }

// Cuts the file at each possible length. Nothing may be found before an entry is complete, and a
// cut in the second entry must not lose the first.
TEST(DamagedResFile, TruncationAnywhereKeepsTheWholeEntriesBeforeIt) {
  ResBuilder file;
  // The empty entry is 32 bytes and each data entry 32 + 4, so firstEnd is 68 and the full file is
  // 104. Entry 1 must appear from size 68 on, entry 2 only at 104.
  file.EmptyEntry().Entry(10, 1, RcData());
  size_t firstEnd = file.bytes().size();
  file.Entry(10, 2, RcData());
  for (size_t size = 0; size <= file.bytes().size(); ++size) {
    auto bytes = file.Truncated(size);
    HINSTANCE module = AddResourceModule(bytes);
    EXPECT_EQ(HasRcData(module, 1), size >= firstEnd) << size;
    EXPECT_EQ(HasRcData(module, 2), size == file.bytes().size()) << size;
  }
}

TEST(DamagedResFile, BadHeadersStopTheIndex) {
  struct Case {
    const char* what;
    // Held by value, because the temporary builder that each chain below starts from is gone at
    // the end of its expression. The chain yields an lvalue reference, hence the std::move.
    ResBuilder damage;
  } cases[] = {
      {"data size past the end", std::move(ResBuilder().Dword(0x7FFFFFF0).Dword(32).Word(0xFFFF).Word(10)
                                               .Word(0xFFFF).Word(2).Dword(0).Dword(0).Dword(0).Dword(0))},
      {"header size past the end", std::move(ResBuilder().Dword(4).Dword(0xFFFFFFF0).Word(0xFFFF).Word(10))},
      {"header shorter than its fields", std::move(ResBuilder().Dword(4).Dword(12).Word(0xFFFF).Word(10)
                                                       .Word(0xFFFF).Word(2).Dword(0).Dword(0))},
      {"header size below 8", std::move(ResBuilder().Dword(0).Dword(4))},
      {"unterminated type name", std::move(ResBuilder().Dword(0).Dword(16).Text(u"ABCDEFGH", false))},
      {"unterminated name", std::move(ResBuilder().Dword(0).Dword(20).Word(0xFFFF).Word(10)
                                          .Text(u"ABCDEFGHIJKL", false))},
  };
  for (auto& c : cases) {
    ResBuilder file;
    // The damage sits between two good entries. Align puts entry 3 on the 4-byte boundary where an
    // entry has to start, so it is missing only because the index stops at the damage and does not
    // look for a new start behind it.
    file.EmptyEntry().Entry(10, 1, RcData()).Bytes(c.damage.bytes()).Align().Entry(10, 3, RcData());
    HINSTANCE module = AddResourceModule(file.bytes());
    EXPECT_TRUE(HasRcData(module, 1)) << c.what;
    EXPECT_FALSE(HasRcData(module, 2)) << c.what;
    EXPECT_FALSE(HasRcData(module, 3)) << c.what;
  }
}

TEST(DamagedResFile, StringNamesAndJoinedFilesIndex) {
  ResBuilder file;
  file.EmptyEntry();
  // The header size of 44 is 8 bytes for the two sizes, 10 each for "DATA" and "MINE" with their
  // zeros, and 16 for the fixed fields. The names end at 28, already a multiple of 4, so Align
  // adds nothing here.
  file.Dword(4).Dword(44).Text(u"DATA").Text(u"MINE").Align().Dword(0).Word(0).Word(0).Dword(0).Dword(0);
  // The four data bytes are stored low byte first, so the first one read back below is 1. The
  // second empty entry is what the start of another joined .res file looks like, and indexing has
  // to go on past it.
  file.Dword(0x04030201).EmptyEntry().Entry(10, 9, RcData());
  HINSTANCE module = AddResourceModule(file.bytes());
  // Asked for in lower case, while the file has both names in upper case.
  HRSRC found = FindResourceW(module, u"mine", u"data");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(SizeofResource(module, found), 4u);
  EXPECT_EQ(*static_cast<const BYTE*>(LockResource(LoadResource(module, found))), 1);
  EXPECT_TRUE(HasRcData(module, 9));
}

// Both entries have type 6 and name 2. A lookup that stopped at the first would find slot 20 empty
// there and miss the string in the second.
TEST(DamagedResFile, StringBlocksOfJoinedScriptsAreAllSearched) {
  ResBuilder other;  // the same block as GoodStrings, holding string 20 only
  // Block 2 starts at string 16, so string 20 is slot 4: four empty slots before it, eleven after
  // it.
  for (int i = 0; i < 4; ++i) other.Word(0);
  other.Word(3).Text(u"Bye", false);
  for (int i = 5; i < 16; ++i) other.Word(0);
  ResBuilder file;
  file.EmptyEntry().Entry(6, 2, GoodStrings()).EmptyEntry().Entry(6, 2, other.bytes());
  HINSTANCE module = AddResourceModule(file.bytes());
  WCHAR buffer[16];
  EXPECT_EQ(LoadStringW(module, 16, buffer, 16), 2);
  EXPECT_EQ(LoadStringW(module, 20, buffer, 16), 3);
  EXPECT_EQ(std::u16string(buffer), u"Bye");
  // Empty in both blocks, so the search ends without a string.
  EXPECT_EQ(LoadStringW(module, 21, buffer, 16), 0);
}

TEST(DamagedResources, StringTableWithLengthsPastItsEnd) {
  ResBuilder block;
  // Slot 16 is sound. Slot 17 claims 500 units where only 5 follow, and since slots are found by
  // walking over the lengths, no later slot of this block can be reached either.
  block.Word(2).Text(u"Hi", false).Word(500).Text(u"short", false);
  ResBuilder file;
  // Block 3 holds strings 32 to 47, so its "Hi" is string 32.
  file.EmptyEntry().Entry(6, 2, block.bytes()).Entry(6, 3, GoodStrings());
  HINSTANCE module = AddResourceModule(file.bytes());
  WCHAR buffer[16];
  EXPECT_EQ(LoadStringW(module, 16, buffer, 16), 2);  // before the damage
  EXPECT_EQ(LoadStringW(module, 17, buffer, 16), 0);  // runs past the block
  EXPECT_EQ(LoadStringW(module, 18, buffer, 16), 0);  // beyond it
  EXPECT_EQ(LoadStringW(module, 32, buffer, 16), 2);  // the next block is whole
}

TEST(DamagedResources, MenusCutShortOrTooDeepFail) {
  ResBuilder good;  // one popup "P" holding item "A" 5
  // After the version and offset words, a popup has flags and text but no id, while a plain item
  // has flags, id and text. MF_END marks the last item of its own level, so both items carry it.
  good.Word(0).Word(0).Word(MF_POPUP | MF_END).Text(u"P").Word(MF_END).Word(5).Text(u"A");
  // The last item of the good menu takes 8 bytes: flags, id, 'A' and a zero. Dropping 6 leaves
  // only its flags, dropping 2 takes just the terminator. The other cases are built whole, each
  // with one thing wrong.
  std::vector<std::pair<const char*, std::vector<std::byte>>> cases = {
      {"missing last item", good.Truncated(good.bytes().size() - 6)},
      {"unterminated text", good.Truncated(good.bytes().size() - 2)},
      {"no end flag", ResBuilder().Word(0).Word(0).Word(0).Word(5).Text(u"A").bytes()},
      {"extended version", ResBuilder().Word(1).Word(4).Dword(0).Word(0).Word(5).Text(u"A").bytes()},
      {"items offset past the end", ResBuilder().Word(0).Word(200).Word(MF_END).Word(5).Text(u"A").bytes()},
  };
  // These bytes are complete and every level is closed, so the load can only fail because of the
  // nesting. A limit is what keeps a loader that goes down level by level from using up the stack.
  ResBuilder deep;
  deep.Word(0).Word(0);
  for (int i = 0; i < 100; ++i) deep.Word(MF_POPUP | MF_END).Text(u"P");
  deep.Word(MF_END).Word(5).Text(u"A");
  cases.emplace_back("nested 100 deep", deep.bytes());

  ResBuilder file;
  file.EmptyEntry().Entry(4, 1, good.bytes());
  // Ids start at 10 to stay clear of the good menu's 1; the loop at the end counts the same way to
  // pair each id with its description.
  for (size_t i = 0; i < cases.size(); ++i) file.Entry(4, WORD(10 + i), cases[i].second);
  HINSTANCE module = AddResourceModule(file.bytes());
  // The good menu comes from the same module, which shows that the failures below are due to the
  // damage and not to how the file was built.
  HMENU menu = LoadMenuW(module, MAKEINTRESOURCE(1));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 0), 0), 5u);
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(LoadMenuW(module, MAKEINTRESOURCE(10 + i)), nullptr) << cases[i].first;
}

TEST(DamagedResources, AcceleratorsWithoutTheirEndFail) {
  // An entry is four words, the last of them padding, so 8 bytes.
  auto entry = [](WORD flags, WORD key, WORD cmd) { return ResBuilder().Word(flags).Word(key).Word(cmd).Word(0); };
  // Lacks the 0x80 flag that marks the last entry, so the table runs out of data where another
  // entry is expected.
  ResBuilder unended = entry(FVIRTKEY, 'A', 1);
  ResBuilder cut = entry(FVIRTKEY, 'A', 1);
  // The second entry does have the end flag but stops after its key, 4 bytes short of a whole
  // entry.
  cut.Word(0x80).Word('B');
  ResBuilder file;
  file.EmptyEntry()
      .Entry(9, 1, unended.bytes())
      .Entry(9, 2, cut.bytes())
      .Entry(9, 3, {})
      .Entry(9, 4, entry(0x80 | FCONTROL, 'B', 2).bytes());
  HINSTANCE module = AddResourceModule(file.bytes());
  for (WORD id : {1, 2, 3}) EXPECT_EQ(LoadAcceleratorsW(module, MAKEINTRESOURCE(id)), nullptr) << id;
  HACCEL table = LoadAcceleratorsW(module, MAKEINTRESOURCE(4));
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(AcceleratorEntries(table)->size(), 1u);
  // The 0x80 marker belongs to the resource format only and must not show up in the loaded flags.
  EXPECT_EQ(AcceleratorEntries(table)->at(0).fVirt, FCONTROL);
}

// A template: header, no menu, no class, caption, then items as given.
ResBuilder DialogHeader(WORD items, std::u16string_view caption, DWORD style = 0) {
  ResBuilder t;
  // The order is style, extended style, item count, x, y, width, height, menu, class and caption;
  // a zero word stands for no menu or no class. No font is written, so a caller that passes
  // DS_SETFONT has to add the point size and font name itself.
  t.Dword(style).Dword(0).Word(items).Word(0).Word(0).Word(100).Word(50).Word(0).Word(0).Text(caption);
  return t;
}

TEST(DamagedResources, DialogTemplatesCutOrMalformedFail) {
  auto parse = [](const ResBuilder& t) {
    return ParseDialogTemplate(t.bytes().data(), t.bytes().size()).has_value();
  };
  ResBuilder good = DialogHeader(1, u"T");
  // An item starts on a 4-byte boundary, hence the Align after the caption of variable length.
  // Style and extended style are followed by x, y, width, height and the id 0xFFFF.
  good.Align().Dword(WS_CHILD).Dword(0).Word(1).Word(2).Word(3).Word(4).Word(0xFFFF);
  // 0xFFFF announces a class given by ordinal, here 0x82. The creation-data word counts itself: 6
  // is its own 2 bytes plus the 4 that follow.
  good.Word(0xFFFF).Word(0x82).Text(u"x").Word(6).Word(0xABCD).Word(0x1234);
  ASSERT_TRUE(parse(good));
  auto parsed = ParseDialogTemplate(good.bytes().data(), good.bytes().size());
  // The id word 0xFFFF is read as signed, which gives the -1 that scripts use for static controls.
  EXPECT_EQ(parsed->items[0].id, -1);
  EXPECT_EQ(parsed->items[0].creationData, (std::vector<BYTE>{0xCD, 0xAB, 0x34, 0x12}));

  ResBuilder creationPastEnd = DialogHeader(1, u"T");
  creationPastEnd.Align().Dword(0).Dword(0).Word(0).Word(0).Word(0).Word(0).Word(1);
  // Claims 40 bytes of creation data, but only one word follows.
  creationPastEnd.Word(0xFFFF).Word(0x80).Word(0).Word(40).Word(1);
  ResBuilder moreItemsThanThere = DialogHeader(3, u"T");
  // The header announces three items and only one is there, so the parser runs out while reading
  // the second.
  moreItemsThanThere.Align().Dword(0).Dword(0).Word(0).Word(0).Word(0).Word(0).Word(1).Word(0).Word(0).Word(0);
  ResBuilder unterminatedCaption;
  unterminatedCaption.Dword(0).Dword(0).Word(0).Word(0).Word(0).Word(1).Word(1).Word(0).Word(0).Text(u"abc", false);
  ResBuilder fontCut = DialogHeader(0, u"T", DS_SETFONT);
  // DS_SETFONT promises a point size and a font name; only the size is present.
  fontCut.Word(8);
  ResBuilder extended;
  // The words 1 and 0xFFFF at the start mark an extended template, which has another layout. It
  // has to be refused and not read as the plain kind.
  extended.Word(1).Word(0xFFFF).Dword(0).Dword(0).Dword(0).Word(0).Word(0).Word(0).Word(10).Word(10);
  extended.Word(0).Word(0).Word(0);

  EXPECT_FALSE(parse(creationPastEnd));
  EXPECT_FALSE(parse(moreItemsThanThere));
  EXPECT_FALSE(parse(unterminatedCaption));
  EXPECT_FALSE(parse(fontCut));
  EXPECT_FALSE(parse(extended));
}

}  // namespace
