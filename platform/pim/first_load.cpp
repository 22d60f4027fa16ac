#include "pim/first_load.h"

#include <sys/mman.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <thread>

#include "pim/collation.h"
#include "pim/row_maker.h"

namespace pim {

namespace {

constexpr size_t kMostParts = 6;
// Fewer oids than this per part do not pay for a connection and a thread.
constexpr size_t kLeastPerPart = 8192;
constexpr size_t kScratchBlock = size_t{8} << 20;

// Rows made as a part reads them, packed in blocks mapped for them alone, so
// that letting them go gives their memory back at once.
class Scratch {
 public:
  Scratch() = default;
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() { Release(); }

  void Add(const Store::TaskView& task) {
    std::string_view key = SortKeyInBuffer(task.subject);
    TaskRow::Form form = TaskRow::FormOf(task, key);
    size_t bytes = (form.bytes + 7) & ~size_t{7};
    if (free_ < bytes) NewBlock(bytes);
    rows.push_back(TaskRow::MakeAt(next_, form, task, key));
    next_ += bytes;
    free_ -= bytes;
  }
  void Release() {
    for (auto [at, size] : blocks_) munmap(at, size);
    blocks_.clear();
    std::vector<const TaskRow*>().swap(rows);
    free_ = 0;
  }

  std::vector<const TaskRow*> rows;   // in the order read

 private:
  void NewBlock(size_t least) {
    size_t size = std::max(least, kScratchBlock);
    void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
    blocks_.emplace_back(at, size);
    next_ = static_cast<char*>(at);
    free_ = size;
  }

  std::vector<std::pair<void*, size_t>> blocks_;
  char* next_ = nullptr;
  size_t free_ = 0;
};

// The order in which lists walk rows: by importance, high first, then by
// SubjectBefore.
bool ListedBefore(const KeyedRow& a, const KeyedRow& b) {
  LONG x = a.row->Importance(), y = b.row->Importance();
  if (x != y) return x > y;
  return KeyedBefore(a, b);
}

// One part's rows as it reads them: made where they stay, or, in a store too
// large for the processor's caches, made in scratch blocks and then made
// again one after another in the order lists walk them, so that a walk reads
// memory forward rather than anywhere. One part at a time makes its copies
// (`copying`), so that no more than one part's rows are held twice.
class Part {
 public:
  void Add(const Store::TaskView& task, bool layOut) {
    if (layOut)
      scratch_.Add(task);
    else
      made_.push_back(NewRow(task, nullptr));
  }
  // The rows to *rows in oid order and to *listed in the order listed.
  void Finish(std::mutex& copying, std::vector<RowRef>* rows, std::vector<KeyedRow>* listed) {
    if (scratch_.rows.empty()) {
      listed->reserve(made_.size());
      for (const RowRef& row : made_) listed->push_back(Keyed(row.get()));
      std::sort(listed->begin(), listed->end(), ListedBefore);
      *rows = std::move(made_);
      return;
    }
    // Each row's place in oid order beside it, for its copy.
    std::vector<std::pair<KeyedRow, uint32_t>> order;
    order.reserve(scratch_.rows.size());
    for (uint32_t i = 0; i < scratch_.rows.size(); ++i) order.emplace_back(Keyed(scratch_.rows[i]), i);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return ListedBefore(a.first, b.first); });
    rows->resize(order.size());
    listed->reserve(order.size());
    std::lock_guard guard(copying);
    for (auto& [keyed, index] : order) {
      (*rows)[index] = keyed.row->Copy();
      keyed.row = (*rows)[index].get();
      listed->push_back(keyed);
    }
    scratch_.Release();
  }

 private:
  Scratch scratch_;
  std::vector<RowRef> made_;
};

}  // namespace

HRESULT LoadInRanges(Store& store, std::vector<RowRef>* rows, std::vector<std::vector<KeyedRow>>* listed,
                     int64_t layOutFrom) {
  rows->clear();
  listed->clear();
  size_t parts = std::min<size_t>(std::thread::hardware_concurrency(), kMostParts);
  if (parts < 2) return E_NOTIMPL;
  int64_t lowest = 0, highest = 0;
  HRESULT hr = store.TaskOidRange(&lowest, &highest);
  if (hr != S_OK) return FAILED(hr) ? hr : E_NOTIMPL;
  bool layOut = highest - lowest + 1 >= layOutFrom;
  std::vector<Part> read(parts);
  hr = store.ForEachTaskInRanges(lowest, highest, parts, kLeastPerPart,
                                 [&](size_t part, const Store::TaskView& task) { read[part].Add(task, layOut); });
  if (hr == S_FALSE) return E_NOTIMPL;
  if (FAILED(hr)) return hr;
  std::vector<std::vector<RowRef>> made(parts);
  listed->resize(parts);
  std::mutex copying;
  std::vector<std::thread> threads;
  auto finish = [&](size_t part) { read[part].Finish(copying, &made[part], &(*listed)[part]); };
  for (size_t part = 1; part < parts; ++part) {
    try {
      threads.emplace_back(finish, part);
    } catch (const std::system_error&) {
      finish(part);
    }
  }
  finish(0);
  for (std::thread& t : threads) t.join();
  size_t total = 0;
  for (const auto& part : made) total += part.size();
  rows->reserve(total);
  for (auto& part : made) std::move(part.begin(), part.end(), std::back_inserter(*rows));
  return S_OK;
}

}  // namespace pim
