#include "pim/first_load.h"

#include <algorithm>
#include <thread>

#include "pim/row_maker.h"

namespace pim {

namespace {

constexpr size_t kMostParts = 6;
// Fewer oids than this per part do not pay for a connection and a thread.
constexpr size_t kLeastPerPart = 8192;

}  // namespace

HRESULT LoadInRanges(Store& store, std::vector<RowRef>* rows) {
  rows->clear();
  size_t parts = std::min<size_t>(std::thread::hardware_concurrency(), kMostParts);
  if (parts < 2) return E_NOTIMPL;
  std::vector<std::vector<RowRef>> made(parts);
  HRESULT hr = store.ForEachTaskInRanges(parts, kLeastPerPart, [&](size_t part, const Store::TaskView& task) {
    made[part].push_back(NewRow(task, nullptr));
  });
  if (hr == S_FALSE) return E_NOTIMPL;
  if (FAILED(hr)) return hr;
  size_t total = 0;
  for (const auto& part : made) total += part.size();
  rows->reserve(total);
  for (auto& part : made) std::move(part.begin(), part.end(), std::back_inserter(*rows));
  return S_OK;
}

}  // namespace pim
