#include "mapped_file.h"
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <utility>
#include <cstdlib>
#include <cstring>

namespace tool {

namespace {

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// Copies what from gives (standard input, a pipe) into a temporary file no
// name refers to, so that it can be mapped; -1 when it cannot.
int Copied(int from, const std::string& source, std::string* error) {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/tivvel-pim-import-XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) {
    *error = "cannot make a temporary file in " + pattern.substr(0, pattern.rfind('/')) + ": " + std::strerror(errno);
    return -1;
  }
  unlink(pattern.c_str());   // gone when closed, however the import ends
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = "cannot read " + source;
      close(fd);
      return -1;
    }
    if (got == 0) return fd;
    for (ssize_t put = 0; put < got;) {
      ssize_t wrote = write(fd, buffer + put, static_cast<size_t>(got - put));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) {
        *error = "cannot copy " + source + " to a temporary file: " + std::strerror(errno);
        close(fd);
        return -1;
      }
      put += wrote;
    }
  }
}

constexpr size_t kReleaseStep = size_t{16} << 20;   // let go of pages in pieces this large

}  // namespace

MappedFile::~MappedFile() {
  if (data_) munmap(data_, size_);
}

bool MappedFile::Open(const std::string& path, std::string* error) {
  std::string source = path == "-" ? "standard input" : path;
  Descriptor file;
  file.fd = path == "-" ? dup(STDIN_FILENO) : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status;
  if (file.fd < 0 || fstat(file.fd, &status) != 0) return *error = "cannot read " + source, false;
  if (path == "-" || !S_ISREG(status.st_mode)) {   // only a file of its own can be mapped
    Descriptor copy;
    copy.fd = Copied(file.fd, source, error);
    if (copy.fd < 0) return false;
    std::swap(file.fd, copy.fd);
    if (fstat(file.fd, &status) != 0) return *error = "cannot read " + source, false;
  }
  size_ = static_cast<size_t>(status.st_size);
  if (size_ == 0) return true;   // nothing to map
  void* data = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, file.fd, 0);
  if (data == MAP_FAILED) {
    size_ = 0;
    return *error = "cannot read " + source, false;
  }
  data_ = data;
  madvise(data_, size_, MADV_SEQUENTIAL);
  return true;
}

void MappedFile::Passed(size_t offset) {
  long page = sysconf(_SC_PAGESIZE);
  size_t until = std::min(offset, size_) / static_cast<size_t>(page) * static_cast<size_t>(page);
  if (until < released_) released_ = 0;   // a pass begun again from the start
  if (until - released_ < kReleaseStep) return;
  madvise(static_cast<char*>(data_) + released_, until - released_, MADV_DONTNEED);
  released_ = until;
}

}  // namespace tool
