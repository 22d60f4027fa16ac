// ITask: one task, read from its loaded row until a put_ gives it an edited
// copy. Save writes the fields that were put; the store merges them into what
// is stored now, so a concurrent change of another field is kept.
#include <new>
#include "com/bstr.h"
#include "com/com_object.h"
#include "com/kept_blocks.h"
#include "pim/poom/poom.h"
#include "pim/editor/task_editor.h"

namespace pim {

namespace {

// Tests each type by name, so the constants need not be consecutive.
bool ValidRecurrence(LONG type) {
  return type == olRecursNone || type == olRecursDaily || type == olRecursWeekly || type == olRecursMonthly ||
         type == olRecursYearly;
}

// For text of an edited copy. The length is passed along, so the view needs no terminator, and
// empty text gives an empty string, not null. The caller owns the result.
HRESULT GiveText(std::u16string_view text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// For text still in a loaded row: the string is allocated at its final length and the row's text
// is written straight into it, without a temporary copy between.
HRESULT GiveText(const RowText& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = com::AllocStringToFill(static_cast<UINT>(text.size()));
  if (!*out) return E_OUTOFMEMORY;
  text.CopyTo(*out);
  return S_OK;
}

// Works in two states: while edited_ is null the getters read the shared row, and after the first
// edit they read the private copy. dirty_ collects the fields put since the last successful Save,
// and Save passes that mask to the store. Setters check their value before they call EditFields,
// so a refused value neither makes a copy nor marks a field.
class Task final : public com::ComObject<ITask, IID_ITask> {
 public:
  // A new task has no row, so it gets its record at once; this keeps row_ from being followed
  // while null.
  Task(std::shared_ptr<const TaskSource> source, const TaskRow* row) : source_(std::move(source)), row_(row) {
    if (!row_) edited_ = std::make_unique<TaskRecord>();
  }

  // A rebuild makes and releases one task object for every task.
  static void* operator new(size_t) {
    if (void* block = com::KeptBlocks<sizeof(Task)>::Take()) return block;
    throw std::bad_alloc();
  }
  // Blocks go back to the same pool, of the same size, that operator new takes them from.
  static void operator delete(void* block) { com::KeptBlocks<sizeof(Task)>::Give(block); }

  HRESULT STDMETHODCALLTYPE get_Subject(BSTR* subject) override {
    return edited_ ? GiveText(edited_->fields.subject, subject) : GiveText(row_->Subject(), subject);
  }
  HRESULT STDMETHODCALLTYPE put_Subject(LPCWSTR subject) override {
    // Null is taken as empty text, as in the other text setters.
    EditFields(kSubject).subject = subject ? subject : u"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Categories(BSTR* categories) override {
    return edited_ ? GiveText(edited_->fields.categories, categories) : GiveText(row_->Categories(), categories);
  }
  HRESULT STDMETHODCALLTYPE put_Categories(LPCWSTR categories) override {
    EditFields(kCategories).categories = categories ? categories : u"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Note(BSTR* note) override {
    return edited_ ? GiveText(edited_->fields.note, note) : GiveText(row_->Note(), note);
  }
  HRESULT STDMETHODCALLTYPE put_Note(LPCWSTR note) override {
    EditFields(kNote).note = note ? note : u"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_StartDate(DATE* date) override { return Give(Current().start, date); }
  HRESULT STDMETHODCALLTYPE put_StartDate(DATE date) override {
    DATE day;
    // The converted day is stored, not the value passed in.
    if (!WholeDay(date, &day)) return E_INVALIDARG;
    EditFields(kStart).start = day;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_DueDate(DATE* date) override { return Give(Current().due, date); }
  HRESULT STDMETHODCALLTYPE put_DueDate(DATE date) override {
    DATE day;
    if (!WholeDay(date, &day)) return E_INVALIDARG;
    EditFields(kDue).due = day;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_DateCompleted(DATE* date) override { return Give(Current().completed, date); }
  HRESULT STDMETHODCALLTYPE get_Importance(LONG* importance) override {
    return Give(Current().importance, importance);
  }
  HRESULT STDMETHODCALLTYPE put_Importance(LONG importance) override {
    if (importance < olImportanceLow || importance > olImportanceHigh) return E_INVALIDARG;
    EditFields(kImportance).importance = importance;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Complete(VARIANT_BOOL* complete) override {
    return Give<VARIANT_BOOL>(Current().complete ? VARIANT_TRUE : VARIANT_FALSE, complete);
  }
  // Sets the flag alone. The completion date comes from the store, so get_DateCompleted shows the
  // former one until Save succeeds.
  HRESULT STDMETHODCALLTYPE put_Complete(VARIANT_BOOL complete) override {
    EditFields(kComplete).complete = complete != VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsRecurring(VARIANT_BOOL* recurring) override {
    return Give<VARIANT_BOOL>(Current().recurrence != olRecursNone ? VARIANT_TRUE : VARIANT_FALSE, recurring);
  }
  HRESULT STDMETHODCALLTYPE get_RecurrenceType(LONG* type) override { return Give(Current().recurrence, type); }
  HRESULT STDMETHODCALLTYPE put_RecurrenceType(LONG type) override {
    if (!ValidRecurrence(type)) return E_INVALIDARG;
    TaskFields& fields = EditFields(kRecurrence);
    fields.recurrence = type;
    fields.rule.clear();   // a type set through the object replaces a rule
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Oid(LONG* oid) override { return Give(Current().oid, oid); }

  // Creates the task on its first Save and updates it after that. After a failure dirty_ is kept,
  // so calling Save again sends the same fields.
  HRESULT STDMETHODCALLTYPE Save() override {
    if (deleted_) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    // A mask of 0 gives the editable record without marking a field as put.
    TaskRecord& task = Edit(0);
    HRESULT hr;
    // Oid 0 means not stored yet. Creation passes the whole record whatever dirty_ holds, so a
    // task with nothing put is created too.
    if (task.oid == 0) {
      LONG oid = 0;
      DATE completed = NO_DATE;
      hr = session().store->CreateTask(task.fields, &oid, &completed);
      if (SUCCEEDED(hr)) {
        // With the oid taken over, the next Save updates this task instead of creating a second
        // one.
        task.oid = oid;
        task.completed = completed;
      }
    } else {
      if (dirty_ == 0) return S_OK;
      TaskRecord stored;
      hr = session().store->UpdateTask(task.oid, dirty_, task.fields, &stored, nullptr);
      // The record the store returns replaces the copy, so the object also shows fields that
      // others changed meanwhile.
      if (SUCCEEDED(hr)) task = std::move(stored);
    }
    if (SUCCEEDED(hr)) dirty_ = 0;
    return hr;
  }

  HRESULT STDMETHODCALLTYPE Delete() override {
    if (deleted_) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    // An unsaved task has nothing in the store, so it is just marked; a later Save, Delete or
    // Display then reports not found. The getters go on working.
    LONG oid = Current().oid;
    HRESULT hr = oid ? session().store->DeleteTask(oid) : S_OK;
    if (SUCCEEDED(hr)) deleted_ = true;
    return hr;
  }

  HRESULT STDMETHODCALLTYPE Display() override {
    if (deleted_) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    // The editor works on a copy, so when EditTask returns false the task and its earlier unsaved
    // puts stay as they were.
    TaskFields fields = CurrentRecord().fields;
    if (!EditTask(session().window, *session().store, fields)) return S_OK;
    const TaskFields before = CurrentRecord().fields;
    // Marks the fields that differ, so that Save leaves the others to the store: if just the due
    // date was changed, the mask is kDue. Edit adds it to dirty_, so puts made before Display are
    // saved along with it.
    unsigned changed = (fields.subject != before.subject ? kSubject : 0) |
                       (fields.importance != before.importance ? kImportance : 0) |
                       (fields.complete != before.complete ? kComplete : 0) |
                       (fields.start != before.start ? kStart : 0) | (fields.due != before.due ? kDue : 0) |
                       (fields.recurrence != before.recurrence ? kRecurrence : 0) |
                       (fields.categories != before.categories ? kCategories : 0) |
                       (fields.note != before.note ? kNote : 0);
    Edit(changed).fields = std::move(fields);
    return Save();
  }

 private:
  template <class T>
  static HRESULT Give(T value, T* out) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
  }

  // The numbers come by value from whichever state holds, so callers need not ask about edited_.
  TaskNumbers Current() const { return edited_ ? NumbersOf(*edited_) : row_->Numbers(); }
  TaskRecord CurrentRecord() const { return edited_ ? *edited_ : row_->Record(); }

  // The editable copy, marking the fields in mask as put.
  TaskRecord& Edit(unsigned mask) {
    // The first edit copies the whole row, because the loaded one is shared with collections and
    // other tasks and must not change.
    if (!edited_) edited_ = std::make_unique<TaskRecord>(row_->Record());
    dirty_ |= mask;
    return *edited_;
  }
  TaskFields& EditFields(unsigned mask) { return Edit(mask).fields; }

  Session& session() const { return *source_->session; }

  std::shared_ptr<const TaskSource> source_;   // keeps the session and row_ alive
  // Null for a new task; no longer read once edited_ exists.
  const TaskRow* row_;
  std::unique_ptr<TaskRecord> edited_;
  // The k... bits of fields put and not yet saved.
  unsigned dirty_ = 0;
  bool deleted_ = false;
};

}  // namespace

ITask* NewTask(std::shared_ptr<const TaskSource> source, const TaskRow* row) {
  return new Task(std::move(source), row);
}

ITask* NewTask(std::shared_ptr<Session> session, RowRef row) {
  // The pointer is taken first, as the next line moves row into the source. The source then keeps
  // the row alive by itself, with no snapshot.
  const TaskRow* held = row.get();
  return NewTask(std::make_shared<const TaskSource>(TaskSource{std::move(session), nullptr, std::move(row)}), held);
}

}  // namespace pim
