// The driver of the fuzz targets in the ordinary (g++) build, where libFuzzer
// is not available: it runs every input file given (seeds and the inputs of
// crashes once found), then a fixed number of inputs made from them by a
// seeded mutator, so each run is the same and bounded by count, not time.
//
//   fuzz-NAME [--mutations N] [--seed S] FILE-OR-FOLDER...
//
// Exit code 0 when every input ran; a fault ends the process as it would
// under libFuzzer (a trap, or the sanitizers' report in an instrumented build).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

void Run(const Bytes& input) {
  // A copy of exactly the input's size, so a read past it shows under ASan.
  std::vector<uint8_t> exact(input);
  LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// One of a few edits that keep most of the structure: flip, set to an edge
// value, insert, erase, duplicate a range, or splice in another input.
void Mutate(Bytes& input, const std::vector<Bytes>& pool, std::mt19937& random) {
  auto pick = [&](size_t n) { return n ? static_cast<size_t>(random() % n) : 0; };
  static const uint8_t edges[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, ',', ' ', '"', '[', ']', 0xD8, 0xDC};
  switch (random() % 7) {
    case 0:
      if (!input.empty()) input[pick(input.size())] ^= static_cast<uint8_t>(1u << (random() % 8));
      break;
    case 1:
      if (!input.empty()) input[pick(input.size())] = edges[pick(sizeof edges)];
      break;
    case 2:
      input.insert(input.begin() + static_cast<long>(pick(input.size() + 1)), static_cast<uint8_t>(random()));
      break;
    case 3:
      if (!input.empty()) {
        size_t at = pick(input.size());
        input.erase(input.begin() + static_cast<long>(at),
                    input.begin() + static_cast<long>(at + pick(input.size() - at) + 1));
      }
      break;
    case 4:
      if (!input.empty() && input.size() < 4096) {
        size_t at = pick(input.size());
        Bytes range(input.begin() + static_cast<long>(at),
                    input.begin() + static_cast<long>(at + pick(input.size() - at) + 1));
        input.insert(input.begin() + static_cast<long>(pick(input.size() + 1)), range.begin(), range.end());
      }
      break;
    case 5: {
      const Bytes& other = pool[pick(pool.size())];
      size_t cut = pick(input.size() + 1), from = pick(other.size() + 1);
      input.resize(cut);
      input.insert(input.end(), other.begin() + static_cast<long>(from), other.end());
      break;
    }
    default:
      input.resize(pick(input.size() + 1));
  }
}

}  // namespace

int main(int argc, char** argv) {
  long mutations = 20000;
  unsigned seed = 1;
  std::vector<Bytes> pool;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--mutations") && i + 1 < argc) {
      mutations = std::atol(argv[++i]);
    } else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) {
      seed = static_cast<unsigned>(std::atol(argv[++i]));
    } else if (std::filesystem::is_directory(argv[i])) {
      for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
        if (entry.is_regular_file()) pool.push_back(ReadFile(entry.path()));
    } else if (std::filesystem::is_regular_file(argv[i])) {
      pool.push_back(ReadFile(argv[i]));
    } else {
      std::fprintf(stderr, "%s: no such input: %s\n", argv[0], argv[i]);
      return 2;
    }
  }
  pool.emplace_back();
  for (const Bytes& input : pool) Run(input);
  std::mt19937 random(seed);
  for (long n = 0; n < mutations; ++n) {
    Bytes input = pool[random() % pool.size()];
    int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) Mutate(input, pool, random);
    Run(input);
  }
  std::printf("%zu inputs and %ld mutations ran\n", pool.size(), mutations);
  return 0;
}
