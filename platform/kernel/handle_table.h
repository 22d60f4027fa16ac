// Objects of one kind named by opaque handles. The table owns the objects; a
// handle value is never reused, so a handle to a destroyed object, or one
// made up, is simply not found. Not synchronised: the owner locks.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

namespace tivvel::kernel {

template <class Object>
class HandleTable {
 public:
  // tag (1-15) sets the low bits of every handle, so that handles of
  // different tables never coincide.
  explicit HandleTable(uintptr_t tag) : tag_(tag) {}

  // Takes ownership; returns the new handle (never 0).
  uintptr_t Insert(std::unique_ptr<Object> object) {
    uintptr_t handle = (++serial_ << 4) | tag_;
    objects_.emplace(handle, std::move(object));
    return handle;
  }

  // The object, or null when the handle names none.
  Object* Find(uintptr_t handle) const {
    auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : it->second.get();
  }

  // Removes and returns the object (null when there is none).
  std::unique_ptr<Object> Remove(uintptr_t handle) {
    auto it = objects_.find(handle);
    if (it == objects_.end()) return nullptr;
    auto object = std::move(it->second);
    objects_.erase(it);
    return object;
  }

 private:
  uintptr_t tag_;
  uintptr_t serial_ = 0;
  std::unordered_map<uintptr_t, std::unique_ptr<Object>> objects_;
};

}  // namespace tivvel::kernel
