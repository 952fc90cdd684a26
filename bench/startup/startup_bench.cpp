// Start-up benchmark: time from process start to the page's first painted frame, for Zunta (the
// test build, whose page is the real embedded application) and for a bare WebKitGTK window loading
// an empty page, in one run under one X server; plus the embedded bundle's sizes.
//
//   startup_bench [runs]      (default 7 measured runs of each, after one warm-up run)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/assets.hpp"
#include "support/desktop_session.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace zunta::testsupport;
using Clock = std::chrono::steady_clock;

namespace {

struct Subject {
  const char* name;
  std::string program;
  const char* title;
  std::vector<double> ms;
};

// Milliseconds from spawning `subject` to its paint report, or a negative value on failure.
double measure(Subject& subject, const std::string& display, const fs::path& home) {
  const auto env = desktop_environment(display, home, ZUNTA_FIRST_PAINT_SCRIPT);
  const auto start = Clock::now();
  Process process({subject.program}, env, true);
  const auto line = process.line_starting("ZUNTA-TEST ", 60s);
  const auto end = Clock::now();
  request_close(display, subject.title);
  process.wait(20s);
  if (!line) return -1;
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  Xvfb xvfb;
  if (xvfb.display().empty()) {
    std::fprintf(stderr, "startup_bench: Xvfb did not start\n");
    return 1;
  }
  const fs::path home = fs::temp_directory_path() / ("zunta-startup-bench-" + std::to_string(getpid()));
  fs::create_directories(home);

  Subject zunta{"zunta", ZUNTA_TEST_PROGRAM, "Zunta", {}};
  Subject bare{"bare webkitgtk", ZUNTA_BARE_WINDOW, "bare", {}};
  for (int i = -1; i < runs; ++i) {  // run -1 warms caches and creates the data folders
    for (Subject* s : {&zunta, &bare}) {
      const double ms = measure(*s, xvfb.display(), home);
      if (ms < 0) {
        std::fprintf(stderr, "startup_bench: %s never reported its first paint\n", s->name);
        fs::remove_all(home);
        return 1;
      }
      if (i >= 0) s->ms.push_back(ms);
    }
  }
  fs::remove_all(home);

  std::printf("start-up to first paint, %d runs each (ms)\n", runs);
  std::printf("  %-16s %9s %9s %9s\n", "", "median", "min", "max");
  for (const Subject* s : {&zunta, &bare}) {
    std::printf("  %-16s %9.1f %9.1f %9.1f\n", s->name, median(s->ms), *std::min_element(s->ms.begin(), s->ms.end()),
                *std::max_element(s->ms.begin(), s->ms.end()));
  }
  std::printf("  ratio zunta / bare (medians): %.2f\n", median(zunta.ms) / median(bare.ms));

  const auto& assets = zunta::fw::embedded_assets();
  const double original = static_cast<double>(assets.original_total());
  const double compressed = static_cast<double>(assets.compressed_total());
  std::printf("embedded bundle: %zu files, %.0f bytes original, %.0f bytes compressed, ratio %.3f\n",
              assets.files.size(), original, compressed, original > 0 ? compressed / original : 0.0);
  return 0;
}
