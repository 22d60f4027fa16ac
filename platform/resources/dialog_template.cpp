/*
 * Turns template bytes into plain structs in one forward pass. ParseDialogTemplate reads the
 * header and its strings, then has ReadItem continue from the same reader for each announced item.
 * No field stores an offset, so the reads must keep the layout's order. A failure anywhere
 * discards the whole dialog, including the items already read.
 */
#include "resources/dialog_template.h"

namespace tivvel::resources {
namespace {

// An extended template starts with version 1 and the signature 0xFFFF.
constexpr DWORD kExtendedSignature = 0xFFFF0001;

bool ReadItem(kernel::ByteReader& reader, DialogItemTemplate& item) {
  reader.Align(4);
  item.style = reader.Dword();
  item.exStyle = reader.Dword();
  item.x = reader.Short();
  item.y = reader.Short();
  item.cx = reader.Short();
  item.cy = reader.Short();
  WORD id = reader.Word();
  item.id = id == 0xFFFF ? -1 : id;
  item.windowClass = ReadNameOrOrdinal(reader);
  item.text = ReadNameOrOrdinal(reader);
  WORD dataSize = reader.Word();  // counts itself
  if (dataSize == 1) return false;
  // Sizes 0 and 2 both leave creationData empty; a size of 6 means four bytes follow.
  if (dataSize >= 2) {
    const auto creationData = reader.Bytes(dataSize - 2u);
    if (reader.Failed()) return false;
    item.creationData.assign(creationData.begin(), creationData.end());
  }
  return !reader.Failed();
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(const void* data, size_t size) {
  if (!data) return std::nullopt;
  kernel::ByteReader reader(data, size);
  DialogTemplate dialog;
  dialog.style = reader.Dword();
  if (dialog.style == kExtendedSignature) return std::nullopt;
  dialog.exStyle = reader.Dword();
  WORD itemCount = reader.Word();
  dialog.x = reader.Short();
  dialog.y = reader.Short();
  dialog.cx = reader.Short();
  dialog.cy = reader.Short();
  dialog.menu = ReadNameOrOrdinal(reader);
  dialog.windowClass = ReadNameOrOrdinal(reader);
  dialog.caption = reader.String();
  // Without DS_SETFONT these fields are absent, and reading them would consume the first item's
  // bytes.
  if (dialog.style & DS_SETFONT) {
    dialog.pointSize = reader.Word();
    dialog.fontName = reader.String();
  }
  if (reader.Failed()) return std::nullopt;
  for (WORD i = 0; i < itemCount; ++i) {
    DialogItemTemplate item;
    // Checked per item, so a large itemCount over short data ends at the first item that does not
    // fit.
    if (!ReadItem(reader, item)) return std::nullopt;
    dialog.items.push_back(std::move(item));
  }
  return dialog;
}

}  // namespace tivvel::resources
