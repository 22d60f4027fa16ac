// The frame of one tivvel-pim command: its options checked against those it
// takes, its operands, usage errors (exit 2) told from failures (exit 1), and
// the store opened only once the arguments are known to be good.
#pragma once
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include "commands.h"
#include "date_words.h"
#include "kernel/utf.h"
#include "task_text.h"

namespace tool {

// What a failed store call means to a user.
std::string Describe(HRESULT hr);

class Command {
 public:
  explicit Command(const Invocation& invocation) : in_(invocation) {}

  // Only these options may be given (besides --store).
  bool Allow(const std::set<std::string>& allowed) const {
    for (const auto& [name, value] : in_.values)
      if (name != "--store" && !allowed.count(name)) return Usage(name + " does not apply here");
    for (const std::string& flag : in_.flags)
      if (!allowed.count(flag)) return Usage(flag + " does not apply here");
    return true;
  }
  bool Operands(size_t count) const {
    if (in_.words.size() - words_ == count) return true;
    return Usage(in_.words.size() - words_ < count ? "an operand is missing" : "too many operands");
  }
  bool Usage(const std::string& message) const {
    usage_ = true;
    Report(kUsage, message + " (see tivvel-pim --help)");
    return false;
  }
  int Exit() const { return usage_ ? kUsage : kFailed; }

  const std::string& Operand(size_t index) const { return in_.words[words_ + index]; }
  size_t OperandCount() const { return in_.words.size() - words_; }
  const std::string& StorePath() const { return in_.storePath; }
  bool Flag(const char* name) const { return in_.flags.count(name) != 0; }
  const std::string* Value(const char* name) const {
    auto it = in_.values.find(name);
    return it == in_.values.end() ? nullptr : &it->second;
  }
  void Consume(size_t words) { words_ = words; }

  bool Oid(size_t index, LONG* oid) const {
    const std::string& text = Operand(index);
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end || value < INT32_MIN || value > INT32_MAX) return Usage("\"" + text + "\" is not an oid");
    *oid = static_cast<LONG>(value);
    return true;
  }

  // Reads the task options into fields, marking them in *mask. Bad values
  // are errors of the input (exit 1), as a bad date is.
  bool TaskOptions(pim::TaskFields* fields, unsigned* mask, bool* bad) const {
    *bad = true;
    if (const std::string* v = Value("--subject")) {
      fields->subject = tivvel::kernel::FromUtf8(*v);
      *mask |= pim::kSubject;
    }
    if (const std::string* v = Value("--importance")) {
      auto importance = ParseImportance(*v);
      if (!importance) return Fail("importance is low, normal or high, not \"" + *v + "\"");
      fields->importance = *importance;
      *mask |= pim::kImportance;
    }
    if (const std::string* v = Value("--categories")) {
      fields->categories = tivvel::kernel::FromUtf8(*v);
      *mask |= pim::kCategories;
    }
    if (const std::string* v = Value("--note")) {
      fields->note = tivvel::kernel::FromUtf8(*v);
      *mask |= pim::kNote;
    }
    if (const std::string* v = Value("--recurrence")) {
      auto recurrence = ParseRecurrence(*v);
      if (!recurrence) return Fail("recurrence is once, daily, weekly, monthly or yearly, not \"" + *v + "\"");
      fields->recurrence = *recurrence;
      *mask |= pim::kRecurrence;
    }
    struct DateOption {
      const char* set;
      const char* clear;
      DATE* field;
      unsigned bit;
    } dates[] = {{"--start", "--no-start", &fields->start, pim::kStart}, {"--due", "--no-due", &fields->due, pim::kDue}};
    for (const DateOption& d : dates) {
      if (Value(d.set) && Flag(d.clear)) {
        *bad = false;
        return Usage(std::string(d.set) + " and " + d.clear + " together");
      }
      if (Value(d.set)) {
        auto day = Date(d.set, bad);
        if (!day) return false;
        *d.field = *day;
        *mask |= d.bit;
      }
      if (Flag(d.clear)) {
        *d.field = NO_DATE;
        *mask |= d.bit;
      }
    }
    if (Flag("--complete") && Flag("--incomplete")) {
      *bad = false;
      return Usage("--complete and --incomplete together");
    }
    if (Flag("--complete") || Flag("--incomplete")) {
      fields->complete = Flag("--complete");
      *mask |= pim::kComplete;
    }
    *bad = false;
    return true;
  }

  // The date given to option: a date of no accepted form is a usage error
  // (*bad false), one that names no day the store keeps a bad value.
  std::optional<DATE> Date(const char* option, bool* bad) const {
    const std::string& text = *Value(option);
    bool wellFormed;
    auto day = ParseDate(text, pim::Today(), &wellFormed);
    if (day) return day;
    if (wellFormed) {
      *bad = true;
      Fail("\"" + text + "\" is not a date the store keeps");
    } else {
      *bad = false;
      Usage(std::string(option) + " takes " + kDateForms + ", not \"" + text + "\"");
    }
    return std::nullopt;
  }

  bool Fail(const std::string& message) const {
    Report(kFailed, message);
    return false;
  }

  std::shared_ptr<pim::Store> Open() const {
    HRESULT hr = S_OK;
    std::string message;
    auto store = pim::Store::Open(in_.storePath, &hr, &message);
    if (!store) Report(kFailed, message);
    return store;
  }

  // Reports a failed store call about oid (0: none).
  int Failed(HRESULT hr, LONG oid = 0) const {
    if (hr == HRESULT_FROM_WIN32(ERROR_NOT_FOUND) && oid) return Report(kFailed, "no task with oid " + std::to_string(oid));
    return Report(kFailed, Describe(hr));
  }

 private:
  const Invocation& in_;
  size_t words_ = 0;
  mutable bool usage_ = false;
};

}  // namespace tool
