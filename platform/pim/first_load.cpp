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

// A row's place in the order a list walks rows: by importance, high first,
// then by SubjectBefore.
struct Listed {
  LONG importance;
  uint32_t index;   // in the order read
  KeyedRow keyed;
};

// The listed order of rows (given in oid order).
std::vector<Listed> ListedOrder(const std::vector<const TaskRow*>& rows) {
  std::vector<Listed> order;
  order.reserve(rows.size());
  for (uint32_t i = 0; i < rows.size(); ++i) order.push_back({rows[i]->Importance(), i, Keyed(rows[i])});
  std::sort(order.begin(), order.end(), [&](const Listed& a, const Listed& b) {
    if (a.importance != b.importance) return a.importance > b.importance;
    return KeyedBefore(a.keyed, b.keyed);
  });
  return order;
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
    std::vector<const TaskRow*> read = scratch_.rows;
    for (const RowRef& row : made_) read.push_back(row.get());
    std::vector<Listed> order = ListedOrder(read);
    listed->reserve(order.size());
    if (scratch_.rows.empty()) {
      for (const Listed& at : order) listed->push_back(at.keyed);
      *rows = std::move(made_);
      return;
    }
    rows->resize(order.size());
    std::lock_guard guard(copying);
    for (Listed& at : order) {
      (*rows)[at.index] = read[at.index]->Copy();
      at.keyed.row = (*rows)[at.index].get();
      listed->push_back(at.keyed);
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
  hr = store.ForEachTaskInRanges(parts, kLeastPerPart,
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
