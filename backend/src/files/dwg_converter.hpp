// The stand-in's DWG converter. A finalized drawing source (or, at start, one left waiting) is
// marked `converting`; unless its bytes start with a DWG version, or no engine is configured
// (then `unsupported`), the engine named in the settings runs on a copy of them in a private
// temporary folder, without a shell, under a time limit and an output cap; its DXF becomes a file
// of the project (kind `drawing_converted`) and the source `ready`, any failure `failed` with
// `metadata.conversionError`. The rows change only through the `files.conversion_*` functions, on
// the service's privileged connection.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/settings.hpp"
#include "db/db.hpp"

namespace zunta::backend::files {

// How one run of the engine ended.
struct EngineRun {
  enum class End { exited, signalled, timed_out, not_started };
  End end = End::not_started;
  int code = 0;             // exit status, or the signal's number
  std::string diagnostics;  // the start of what it wrote to its error stream, or why it did not start
};

struct EngineLimits {
  std::chrono::milliseconds timeout;
  std::uint64_t max_output_bytes;
  std::uint64_t memory_bytes;  // 0: none
};

// Runs `command` + [input, output] as its own process group in `workdir`: no shell, no inherited
// descriptors, a small environment, the output cap as its file-size limit. Blocks until it ends
// or the time limit kills the group.
EngineRun run_engine(const std::vector<std::string>& command, const std::filesystem::path& input,
                     const std::filesystem::path& output, const std::filesystem::path& workdir, const EngineLimits& limits);

// Whether the first bytes name a DWG version ("AC1032", "AC1.50"...).
bool has_dwg_magic(const std::filesystem::path& path);

class DwgConverter {
 public:
  DwgConverter(const Settings& settings, db::Pools& admin);
  ~DwgConverter();

  // Converts one source, from the loop `loop` (whose pool it uses); never throws.
  boost::asio::awaitable<void> convert(std::size_t loop, std::string file_id);
  // Converts every source left waiting, one after another.
  boost::asio::awaitable<void> convert_waiting(std::size_t loop);

 private:
  struct Outcome {
    enum class Kind { ready, failed, unsupported } kind = Kind::failed;
    std::string error;
    std::uint64_t size = 0;
    std::string sha256;
  };
  Outcome run(const std::filesystem::path& source, const std::filesystem::path& target) const;
  std::filesystem::path object_path(const std::string& file_id) const;

  const Settings& settings_;
  db::Pools& admin_;
  boost::asio::thread_pool engines_;
};

}  // namespace zunta::backend::files
