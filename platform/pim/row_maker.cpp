/*
 * Builds the rows of a load from task views that live only briefly: the reader's thread copies
 * each task's texts into a batch, and full batches become rows on worker threads. A batch goes
 * from Add through Hand into the queue, Work makes its rows outside the lock, and Finish waits
 * until no batch is unfinished before it moves the rows out. The queue, the unfinished count and
 * the stop flag are shared under lock_, with one condition variable for every wait; the other
 * members belong to the reader.
 */
#include "pim/row_maker.h"

#include <algorithm>
#include <system_error>

#include "pim/collation.h"

namespace pim {

namespace {

constexpr size_t kBatchTasks = 2048;
constexpr size_t kMostThreads = 4;
constexpr size_t kWaitingPerThread = 2;   // batches queued per thread before the reader waits

}  // namespace

struct RowMaker::Batch {
  struct Task {
    Store::TaskView view;   // texts as offsets into the batch until made
    size_t subjectAt, categoriesAt, noteAt, ruleAt;
    const TaskRow* old;
  };
  std::vector<Task> tasks;
  std::u16string texts;
  std::string bytes;
  std::vector<size_t> slots;   // each task's slot, in the order of tasks
  std::vector<RowRef> rows;    // made, in the order of tasks

  // Views into texts and bytes can be formed only now: while Add was still appending, either
  // string could move its storage, which is why tasks carry offsets.
  void Make() {
    rows.reserve(tasks.size());
    for (Task& t : tasks) {
      Store::TaskView v = t.view;
      v.subject = std::u16string_view(texts).substr(t.subjectAt, v.subject.size());
      v.categories = std::u16string_view(texts).substr(t.categoriesAt, v.categories.size());
      v.note = std::u16string_view(texts).substr(t.noteAt, v.note.size());
      v.rule = std::string_view(bytes).substr(t.ruleAt, v.rule.size());
      rows.push_back(NewRow(v, t.old));
    }
    // The copies go as soon as their rows are made.
    std::vector<Task>().swap(tasks);
    std::u16string().swap(texts);
    std::string().swap(bytes);
  }
};

RowRef NewRow(const Store::TaskView& task, const TaskRow* old) {
  if (old && old->Subject() == task.subject) return TaskRow::Make(task, old->SubjectKey());
  return TaskRow::Make(task, SortKeyInBuffer(task.subject));
}

RowMaker::RowMaker() = default;

void RowMaker::StartThreads() {
  started_ = true;
  size_t spare = std::thread::hardware_concurrency();
  // One processor is left to the reader, and a count of 0 (unknown) gives no threads: 8 processors
  // give 4 threads, 2 give 1.
  spare = spare > 1 ? spare - 1 : 0;
  for (size_t i = 0; i < std::min(spare, kMostThreads); ++i) {
    try {
      threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;   // fewer threads, or none: the reader makes the rest
    }
  }
}

RowMaker::~RowMaker() {
  {
    // Set under the lock, or a worker that had just tested its condition could go to sleep and
    // miss the wake-up.
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void RowMaker::Add(const Store::TaskView& task, const TaskRow* old, size_t slot) {
  if (!filling_) {
    filling_ = std::make_unique<Batch>();
    filling_->tasks.reserve(kBatchTasks);
    filling_->slots.reserve(kBatchTasks);
  }
  Batch& b = *filling_;
  Batch::Task t{task, b.texts.size(), 0, 0, 0, old};
  b.texts.append(task.subject);
  t.categoriesAt = b.texts.size();
  b.texts.append(task.categories);
  t.noteAt = b.texts.size();
  b.texts.append(task.note);
  t.ruleAt = b.bytes.size();
  b.bytes.append(task.rule);
  b.tasks.push_back(t);
  b.slots.push_back(slot);
  if (b.tasks.size() == kBatchTasks) {
    if (!started_) StartThreads();   // only a load of many new rows needs them
    // The move leaves filling_ null, so the next Add begins a new batch.
    Hand(std::move(filling_));
  }
}

void RowMaker::Hand(std::unique_ptr<Batch> batch) {
  Batch* handed = batch.get();
  batches_.push_back(std::move(batch));
  if (threads_.empty()) {
    handed->Make();
    return;
  }
  std::unique_lock guard(lock_);
  // With 4 threads the reader stops here while 8 batches wait, which bounds the copied text held
  // in memory.
  changed_.wait(guard, [&] { return waiting_.size() < threads_.size() * kWaitingPerThread; });
  waiting_.push_back(handed);
  ++unfinished_;
  // Workers and the reader sleep on the same variable, so waking just one could wake the wrong
  // one.
  changed_.notify_all();
}

void RowMaker::Work() {
  std::unique_lock guard(lock_);
  for (;;) {
    changed_.wait(guard, [&] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return;   // stopping, and nothing left
    Batch* batch = waiting_.front();
    waiting_.pop_front();
    changed_.notify_all();   // room for the reader's next batch
    guard.unlock();
    batch->Make();
    guard.lock();
    --unfinished_;
    changed_.notify_all();
  }
}

void RowMaker::Finish(std::vector<const TaskRow*>* rows, std::vector<RowRef>* made) {
  if (filling_) Hand(std::move(filling_));
  {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return unfinished_ == 0; });
  }
  for (auto& batch : batches_) {
    for (size_t i = 0; i < batch->slots.size(); ++i) {
      (*rows)[batch->slots[i]] = batch->rows[i].get();
      made->push_back(std::move(batch->rows[i]));
    }
  }
  batches_.clear();
}

}  // namespace pim
