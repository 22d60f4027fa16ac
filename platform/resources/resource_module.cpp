// The module registry and the generic loaders over it.
#include "resources/resource_module.h"

#include <memory>
#include <mutex>
#include <vector>

#include "resources/dialog_template.h"

// Placed by the build around the program's joined .res bytes; weak, so that a
// binary without resources links and has an empty module.
extern "C" {
// An undefined weak symbol has a null address, which LinkedBytes tests before using either bound.
extern const unsigned char tivvel_resource_data[] __attribute__((weak));
extern const unsigned char tivvel_resource_end[] __attribute__((weak));
}

namespace tivvel::resources {

namespace {

// Joins an index with the bytes it points into. Its address also serves as the module's handle, so
// a Module must stay where it was built.
struct Module {
  explicit Module(std::vector<std::byte> copy) : bytes(std::move(copy)), index(bytes) {}
  explicit Module(std::span<const std::byte> linked) : index(linked) {}

  // Must stay declared before index: members are built in declaration order, and index parses
  // these bytes in its constructor.
  std::vector<std::byte> bytes;  // empty for the program's module, whose bytes are linked in
  ResourceIndex index;
};

std::span<const std::byte> LinkedBytes() {
  const unsigned char* first = tivvel_resource_data;
  const unsigned char* end = tivvel_resource_end;
  if (!first || !end || end < first) return {};
  return {reinterpret_cast<const std::byte*>(first), static_cast<size_t>(end - first)};
}

// Built on first use and kept outside the registry, so reaching it needs no registry lock.
Module& ProgramModule() {
  static Module program(LinkedBytes());
  return program;
}

// Holds modules through unique_ptr so that growing the vector moves the pointers, not the modules
// whose addresses callers hold as handles.
struct Registry {
  std::mutex lock;
  std::vector<std::unique_ptr<Module>> added;
};

Registry& Modules() {
  static Registry registry;
  return registry;
}

HINSTANCE HandleOf(const Module& module) {
  return reinterpret_cast<HINSTANCE>(const_cast<Module*>(&module));
}

// Compares handles as addresses and never reads through instance, so an unknown value just yields
// null. The result is used after the lock is released, which works because no module is ever
// removed.
const Module* FindModule(HINSTANCE instance) {
  Module& program = ProgramModule();
  if (!instance || instance == HandleOf(program)) return &program;
  Registry& registry = Modules();
  std::lock_guard guard(registry.lock);
  for (const auto& module : registry.added)
    if (HandleOf(*module) == instance) return module.get();
  return nullptr;
}

}  // namespace

// The copy and its parsing happen before the lock is taken. The handle must be read before the
// move, which leaves the local pointer null.
HINSTANCE AddResourceModule(std::span<const std::byte> bytes) {
  auto module = std::make_unique<Module>(std::vector<std::byte>(bytes.begin(), bytes.end()));
  HINSTANCE handle = HandleOf(*module);
  Registry& registry = Modules();
  std::lock_guard guard(registry.lock);
  registry.added.push_back(std::move(module));
  return handle;
}

const ResourceIndex* ModuleIndex(HINSTANCE instance) {
  const Module* module = FindModule(instance);
  return module ? &module->index : nullptr;
}

// An HRSRC is the address of a ResourceEntry. Owns checks it against this module's index before
// anyone reads through it, so a handle found in another module gives null.
const ResourceEntry* ModuleEntry(HINSTANCE instance, HRSRC resource) {
  const ResourceIndex* index = ModuleIndex(instance);
  auto entry = reinterpret_cast<const ResourceEntry*>(resource);
  return index && index->Owns(entry) ? entry : nullptr;
}

// For a p 40 bytes into a 100-byte resource the result is 60. Containing excludes the end, so a
// hit is never 0 and 0 can stand for "keep looking".
size_t ResourceBytesFrom(const void* p) {
  auto fromEntry = [p](const ResourceEntry* entry) -> size_t {
    return entry ? static_cast<size_t>(entry->data + entry->size - static_cast<const std::byte*>(p)) : 0;
  };
  if (size_t n = fromEntry(ProgramModule().index.Containing(p))) return n;
  Registry& registry = Modules();
  std::lock_guard guard(registry.lock);
  for (const auto& module : registry.added)
    if (size_t n = fromEntry(module->index.Containing(p))) return n;
  return 0;
}

}  // namespace tivvel::resources

using namespace tivvel::resources;

HMODULE GetModuleHandleW(LPCWSTR name) {
  if (name) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return HandleOf(ProgramModule());
}

// The API takes name before type while Find takes type before name; both are LPCWSTR, so the
// compiler would not notice a swap.
HRSRC FindResourceW(HINSTANCE instance, LPCWSTR name, LPCWSTR type) {
  const ResourceIndex* index = ModuleIndex(instance);
  if (!index) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const ResourceEntry* entry = index->Find(type, name);
  if (!entry) {
    SetLastError(ERROR_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(entry));
}

// Hands out the module's own bytes, not a copy, so there is nothing to release. LockResource can
// therefore return its argument unchanged.
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource) {
  const ResourceEntry* entry = ModuleEntry(instance, resource);
  if (!entry) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<std::byte*>(entry->data);
}

LPVOID LockResource(HGLOBAL loaded) { return loaded; }

// An empty resource also gives 0, but without setting the last error.
DWORD SizeofResource(HINSTANCE instance, HRSRC resource) {
  const ResourceEntry* entry = ModuleEntry(instance, resource);
  if (!entry) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return entry->size;
}
