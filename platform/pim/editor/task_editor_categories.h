// Categories in the task editor: the names the store's tasks use, adding one
// to a list, and the chooser that offers them.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "pim/store.h"
#include "windows.h"

namespace pim {

inline constexpr WORD kCategoryListId = 1101;   // the chooser's list box

// Every name in the categories of the store's tasks, once each (names that
// differ in case are different names), in the order people expect: case
// and accents aside first, then by code unit. A name is an entry of the
// comma-separated text without the blanks around it; empty entries are none.
HRESULT UsedCategories(Store& store, std::vector<std::u16string>* names);

// list with name added at its end as ", name" (just name when list is
// blank); list itself when name is blank or already one of its entries.
std::u16string WithCategory(std::u16string_view list, std::u16string_view name);

// A full-screen modal list of names owned by owner: the name chosen (by ok or
// Enter on the selected row, or a double tap on a row), nullopt when
// cancelled or when the dialog cannot be made. UI thread.
std::optional<std::u16string> ChooseCategory(HWND owner, const std::vector<std::u16string>& names);

}  // namespace pim
