// A file read through a read-only memory mapping, so that reading a large
// file holds none of it in the heap; standard input (or a pipe) is first
// copied to an unnamed temporary file in $TMPDIR (or /tmp), which goes when
// it closes.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tool {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps path ("-": standard input); false with *error when it cannot be read.
  bool Open(const std::string& path, std::string* error);
  std::string_view Text() const { return {static_cast<const char*>(data_), size_}; }
  // Lets the pages before offset go from memory (they come back from the
  // file if read again), so that reading from start to end holds little.
  void Passed(size_t offset);

 private:
  void* data_ = nullptr;
  size_t size_ = 0;
  size_t released_ = 0;   // the pages before this are let go
};

}  // namespace tool
