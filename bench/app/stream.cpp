// bench-stream: `tivvel-pim export` of a seeded store and `tivvel-pim import`
// of what it wrote into a new store, at 10,000 and 100,000 tasks (or the
// sizes given): the time per task and each process's peak resident memory.
// The baseline is the smallest size's time per task, measured in the same
// run: streaming keeps the ratio near 1 at every size.
//
//   bench-stream [--sizes 10000,100000,1000000]
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/fixture.h"
#include "common/run_program.h"

namespace {

using tivvel::bench::ProgramRun;

// Runs tivvel-pim with args to its end; exits the bench if it fails.
ProgramRun RunPim(const std::vector<std::string>& args) {
  std::string pim = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tivvel-pim";
  std::vector<std::string> all = {pim};
  all.insert(all.end(), args.begin(), args.end());
  ProgramRun run = tivvel::bench::RunProgram(all);
  if (!run.ok) {
    std::fprintf(stderr, "tivvel-pim %s failed (status %d)\n", args.back().c_str(), run.status);
    std::exit(1);
  }
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("bench-stream: tivvel-pim export, then import of its file into a new store\n");
  double exportBase = 0, importBase = 0;
  for (int size : bench::SizesFrom(argc, argv, {10000, 100000})) {
    bench::Seeded s(size);
    s.store.reset();
    std::string file = s.folder + "/tasks.ics";
    ProgramRun exported = RunPim({"--store", s.path, "export", "--output", file});
    ProgramRun imported = RunPim({"--store", s.folder + "/imported.sqlite", "import", file});
    double exportUs = exported.ms * 1000 / size, importUs = imported.ms * 1000 / size;
    if (exportBase == 0) {
      exportBase = exportUs;
      importBase = importUs;
    }
    double goal = size == 1000000 ? 300 : 0;
    std::printf(" %s tasks (file %.1f MB)\n", bench::Grouped(size).c_str(),
                std::filesystem::file_size(file) / 1048576.0);
    std::printf("  %-44s %9.2f us\n", "export, per task", exportUs);
    std::printf("  %-44s %9.2f MB\n", "export, peak resident", exported.peakMb);
    bench::PrintGoal("export, peak resident", exported.peakMb, goal, "MB");
    std::printf("  %-44s %9.2f us\n", "import, per task", importUs);
    std::printf("  %-44s %9.2f MB\n", "import, peak resident", imported.peakMb);
    bench::PrintGoal("import, peak resident", imported.peakMb, goal, "MB");
    bench::PrintRatio("export per task / smallest size's", exportUs / exportBase, "<= 1.5", exportUs <= 1.5 * exportBase);
    bench::PrintRatio("import per task / smallest size's", importUs / importBase, "<= 1.5", importUs <= 1.5 * importBase);
    std::fflush(stdout);
  }
  return 0;
}
