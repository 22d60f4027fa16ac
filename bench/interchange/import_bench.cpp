// bench-import: `tivvel-pim import` of one VTODO whose SUMMARY is a single
// content line of 16 MB, against the same with 1 MB, in one run; each line is
// given flat and folded. The baseline, an import of a short line (starting
// the tool, making the store), is taken off both: linear reading gives a
// ratio near 16.
//
//   bench-import [TOOL]   (TOOL: another build of tivvel-pim to measure)
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/run_program.h"

namespace {

std::string Calendar(size_t octets, bool folded) {
  std::string value(octets, 'x');
  std::string line = "SUMMARY:";
  if (folded)
    for (size_t at = 0; at < value.size(); at += 74) line += (at ? "\r\n " : "") + value.substr(at, 74);
  else
    line += value;
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\n" + line + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

std::string tool = TIVVEL_PIM_PATH;

// Seconds one import of file into a new store takes, the best of rounds; -1 if it failed.
double ImportSeconds(const std::string& folder, const std::string& file, int rounds) {
  double best = 1e300;
  for (int round = 0; round < rounds; ++round) {
    std::string store = folder + "/store" + std::to_string(round) + ".sqlite";
    tivvel::bench::ProgramRun run = tivvel::bench::RunProgram({tool, "--store", store, "import", file});
    if (!run.ok) return -1;
    best = std::min(best, run.ms / 1000);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) tool = argv[1];
  char pattern[] = "/tmp/tivvel-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  std::string folder = pattern;
  int failed = 0;
  std::string file = folder + "/line.ics";
  std::ofstream(file, std::ios::binary) << Calendar(10, false);
  double baseline = ImportSeconds(folder, file, 5);
  for (bool folded : {false, true}) {
    double seconds[2];
    size_t sizes[2] = {1u << 20, 16u << 20};
    for (int i = 0; i < 2; ++i) {
      std::ofstream(file, std::ios::binary) << Calendar(sizes[i], folded);
      seconds[i] = ImportSeconds(folder, file, 3);
    }
    if (baseline < 0 || seconds[0] < 0 || seconds[1] < 0) {
      std::printf("import of a long %s line failed\n", folded ? "folded" : "flat");
      failed = 1;
      continue;
    }
    std::printf("import of one %s line: 1 MB %.3f s, 16 MB %.3f s, short line %.3f s; "
                "ratio 16 MB / 1 MB %.1f, without the short line's time %.1f (linear: about 16)\n",
                folded ? "folded" : "flat", seconds[0], seconds[1], baseline, seconds[1] / seconds[0],
                (seconds[1] - baseline) / (seconds[0] - baseline));
  }
  std::filesystem::remove_all(folder);
  return failed;
}
