// Making the rows of a load on a few threads beside the one that reads the
// store: a row needs its subject's sort key, and making a key for every task
// is most of the first load's time.
//
// The reader calls Add for each task that needs a new row, with the slot the
// row goes to; the task's texts are copied into a batch, and full batches go
// to the maker's threads, started with the first full batch (at most a few
// batches wait at a time, so the copies stay small). After Finish every slot
// holds its row. A load of fewer tasks than a batch, or one without spare
// processors, makes its rows on the reader's thread.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include "pim/task_rows.h"

namespace pim {

class RowMaker {
 public:
  RowMaker();
  ~RowMaker();   // finishes first
  RowMaker(const RowMaker&) = delete;
  RowMaker& operator=(const RowMaker&) = delete;

  // The row for task goes to slot `slot` of *rows (given at Finish); it keeps
  // the sort key of old when the subject is the same.
  void Add(const Store::TaskView& task, const TaskRow* old, size_t slot);
  // Waits for every row and puts each in its slot of *rows; *made receives
  // their references, in the order added.
  void Finish(std::vector<const TaskRow*>* rows, std::vector<RowRef>* made);

  struct Batch;

 private:
  void StartThreads();
  void Hand(std::unique_ptr<Batch> batch);
  void Work();

  std::unique_ptr<Batch> filling_;
  std::vector<std::unique_ptr<Batch>> batches_;   // in the order filled, made or not
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Batch*> waiting_;
  size_t unfinished_ = 0;   // batches handed and not yet made
  bool stopping_ = false;
  bool started_ = false;
  std::vector<std::thread> threads_;
};

// A row for task, keeping the sort key of old when the subject is the same.
RowRef NewRow(const Store::TaskView& task, const TaskRow* old);

}  // namespace pim
