/*
 * Turns stored DWG drawings into DXF with an external engine and records how it went. convert
 * claims a source in one short transaction, has run do the work on the converter's own threads
 * with no connection held, and records the outcome in a second transaction. run makes a private
 * folder, lets run_engine fork and watch the child, and translates the way it ended into an
 * outcome. The DXF moves to its final place only after its size and digest are known, and before
 * its row is recorded.
 */
#include "files/dwg_converter.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <thread>

#include "blocking.hpp"
#include "core/crypto.hpp"
#include "files/objects.hpp"

namespace zunta::backend::files {

namespace fs = std::filesystem;
namespace net = boost::asio;

namespace {

// Bounds the engine's text that is carried into Outcome::error and from there to
// files.conversion_fail.
constexpr std::size_t kDiagnosticsBytes = 300;

// What an engine wrote to its error stream, cut short and kept to printable text.
std::string diagnostics_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text(kDiagnosticsBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file that is missing or cannot be opened reads 0 bytes, so the answer is then empty rather
  // than an error.
  text.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  for (char& c : text) {
    // The cast keeps UTF-8 bytes above 0x7f, negative where char is signed, from being taken for
    // control characters.
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n') c = ' ';
  }
  const auto end = text.find_last_not_of(" \n");
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// Closes every descriptor from 3 up in the child, whatever the kernel offers.
void close_inherited() {
#ifdef SYS_close_range
  // One call closes the whole range; a kernel without it answers an error and the loop below does
  // the work.
  if (syscall(SYS_close_range, 3U, ~0U, 0U) == 0) return;
#endif
  // sysconf answers -1 when there is no fixed limit, and the loop then stops at 4096.
  const long max = sysconf(_SC_OPEN_MAX);
  for (int fd = 3; fd < (max > 0 ? max : 4096); ++fd) close(fd);
}

// Removes the run's folder with all it holds on every way out of run, exceptions included. The
// error_code form keeps a failed removal from throwing out of a destructor.
struct TempFolder {
  fs::path path;
  ~TempFolder() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
};

}  // namespace

bool has_dwg_magic(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::array<char, 6> head{};
  in.read(head.data(), head.size());
  // A file of fewer than 6 bytes cannot hold a version and is refused here.
  if (in.gcount() != static_cast<std::streamsize>(head.size())) return false;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // AC1001 … AC1032 and the early AC1.40, AC2.10 forms.
  return head[0] == 'A' && head[1] == 'C' && digit(head[2]) && (digit(head[3]) || head[3] == '.') && digit(head[4]) &&
         digit(head[5]);
}

// Forks, then polls for the child's end, so the calling thread is held for the whole run. A failed
// start comes back in the answer: end stays not_started, with the reason in diagnostics. The
// folder workdir must exist already, because both stream files are made in it.
EngineRun run_engine(const std::vector<std::string>& command, const fs::path& input, const fs::path& output,
                     const fs::path& workdir, const EngineLimits& limits) {
  EngineRun run;
  if (command.empty()) {
    run.diagnostics = "no engine";
    return run;
  }
  // Everything the child needs is made before fork: after it, only async-signal-safe calls.
  std::vector<std::string> args = command;
  args.push_back(input.string());
  args.push_back(output.string());
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change from here until execve; the same
  // holds for env and envp.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // These four variables are all the engine sees of an environment. HOME and TMPDIR lead into the
  // run's folder, so what it leaves there is removed with the folder.
  std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8", "HOME=" + workdir.string(),
                                  "TMPDIR=" + workdir.string()};
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string dir = workdir.string();

  // Close-on-exec covers these descriptors; the copies that dup2 makes as 0, 1 and 2 do not
  // inherit the flag and stay open for the engine.
  const int in_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out_fd = open((workdir / "engine.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err_fd = open((workdir / "engine.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const auto close_all = [&] {
    for (int fd : {in_fd, out_fd, err_fd}) {
      if (fd >= 0) close(fd);
    }
  };
  if (in_fd < 0 || out_fd < 0 || err_fd < 0) {
    // The text is made before close_all, because a close may change errno.
    run.diagnostics = std::string("cannot prepare the engine's streams: ") + std::strerror(errno);
    close_all();
    return run;
  }
  struct rlimit fsize {};
  // One byte above the cap, so that a file of exactly the cap still passes. With a cap of 1000 the
  // limit is 1001: writing beyond that raises SIGXFSZ, and a file of exactly 1001 bytes is refused
  // by the size check in run.
  fsize.rlim_cur = fsize.rlim_max = static_cast<rlim_t>(limits.max_output_bytes) + 1;
  struct rlimit memory {};
  memory.rlim_cur = memory.rlim_max = static_cast<rlim_t>(limits.memory_bytes);
  // Zero for both limits, so a crashing engine writes no core file.
  struct rlimit no_core {};

  const pid_t pid = fork();
  if (pid < 0) {
    run.diagnostics = std::string("cannot start the engine: ") + std::strerror(errno);
    close_all();
    return run;
  }
  if (pid == 0) {
    // The child leads a group whose id is its own pid, so kill(-pid) also reaches the helpers it
    // starts.
    setpgid(0, 0);
    setrlimit(RLIMIT_FSIZE, &fsize);
    setrlimit(RLIMIT_CORE, &no_core);
    // A limit of 0 bytes would leave the engine no address space at all, so 0 skips the call.
    if (limits.memory_bytes > 0) setrlimit(RLIMIT_AS, &memory);
    // _exit rather than exit: the child holds copies of the server's buffers and exit handlers,
    // which must not run a second time.
    if (dup2(in_fd, 0) < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0 || chdir(dir.c_str()) != 0) _exit(126);
    // Has to follow the dup2 calls, since it closes the descriptors they copy from.
    close_inherited();
    // The default dispositions: a file over the cap ends the engine with SIGXFSZ.
    signal(SIGXFSZ, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    // Returns only on failure, and the parent then reads exit status 127.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  setpgid(pid, pid);  // also here, so the group exists before any kill below
  close_all();

  // The steady clock does not jump when the system time is set, so the limit measures real running
  // time.
  const auto deadline = std::chrono::steady_clock::now() + limits.timeout;
  int status = 0;
  for (;;) {
    // With WNOHANG the call answers 0 while the child still runs, and the loop goes on to the
    // deadline check.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      run.diagnostics = std::string("lost the engine: ") + std::strerror(errno);
      kill(-pid, SIGKILL);
      return run;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-pid, SIGKILL);
      // Collects the killed child so that no zombie stays; a signal that interrupts the wait only
      // repeats it.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      run.end = EngineRun::End::timed_out;
      // A group outlives its leader while it has members, so it is signalled once more after the
      // wait.
      kill(-pid, SIGKILL);
      run.diagnostics = diagnostics_of(workdir / "engine.err");
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Whatever the engine left running in its group goes with it.
  kill(-pid, SIGKILL);
  if (WIFEXITED(status)) {
    run.end = EngineRun::End::exited;
    run.code = WEXITSTATUS(status);
  } else {
    run.end = EngineRun::End::signalled;
    run.code = WTERMSIG(status);
  }
  // 127 with an empty error stream is taken for the child's own _exit after a failed execve. An
  // engine that exits with 127 and says why keeps its own words.
  run.diagnostics = run.end == EngineRun::End::exited && run.code == 127 && diagnostics_of(workdir / "engine.err").empty()
                        ? "the engine program could not be run"
                        : diagnostics_of(workdir / "engine.err");
  return run;
}

// The pool's size is the number of engines that can run at once; further runs queue in it.
// Settings and pools are kept by reference and must outlive the converter.
DwgConverter::DwgConverter(const Settings& settings, db::Pools& admin)
    : settings_(settings), admin_(admin), engines_(static_cast<std::size_t>(settings.dwg_converter.parallel)) {}

// Waits for the runs under way, because their work uses this object.
DwgConverter::~DwgConverter() { engines_.join(); }

fs::path DwgConverter::object_path(const std::string& file_id) const { return object_file_path(settings_.files_dir, file_id); }

// Outcome starts out as failed, so most early returns set only the error. The file system calls
// without an error_code may throw, and convert turns that into a failed outcome.
DwgConverter::Outcome DwgConverter::run(const fs::path& source, const fs::path& target) const {
  const auto& config = settings_.dwg_converter;
  Outcome outcome;
  if (!has_dwg_magic(source)) {
    outcome.kind = Outcome::Kind::unsupported;
    outcome.error = "not a DWG file: its first bytes name no DWG version";
    return outcome;
  }
  if (config.command.empty()) {
    outcome.kind = Outcome::Kind::unsupported;
    outcome.error = "no DWG conversion engine is configured on this server";
    return outcome;
  }
  // A private folder per run, with a copy of the bytes: the engine never reaches the stored file.
  const fs::path parent = settings_.files_dir / "conversions";
  fs::create_directories(parent);
  // mkdtemp writes the chosen name over the X's, so it needs a buffer of its own that can be
  // changed.
  std::string pattern = (parent / "run-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    outcome.error = std::string("cannot make a working folder: ") + std::strerror(errno);
    return outcome;
  }
  TempFolder folder{pattern};
  chmod(folder.path.c_str(), 0700);
  const fs::path input = folder.path / "input.dwg";
  const fs::path output = folder.path / "output.dxf";
  fs::copy_file(source, input);

  const EngineLimits limits{std::chrono::seconds(config.timeout_seconds), static_cast<std::uint64_t>(config.max_output_bytes),
                            static_cast<std::uint64_t>(config.memory_limit_bytes)};
  const EngineRun ran = run_engine(config.command, input, output, folder.path, limits);
  const std::string said = ran.diagnostics.empty() ? "" : ": " + ran.diagnostics;
  switch (ran.end) {
    case EngineRun::End::not_started:
      outcome.error = "the conversion engine could not be started" + said;
      return outcome;
    case EngineRun::End::timed_out:
      outcome.error = "TIMEOUT: the conversion took longer than " + std::to_string(config.timeout_seconds) + " s and was stopped";
      return outcome;
    case EngineRun::End::signalled:
      if (ran.code == SIGXFSZ) {
        outcome.error = "OUTPUT_LIMIT: the converted drawing is larger than " + std::to_string(config.max_output_bytes) + " bytes";
      } else if (ran.code == SIGKILL) {
        // Nobody here sent it before the end: the system's memory killer did.
        outcome.error = "OOM_RESOURCE_LIMIT: the conversion engine ran out of memory and was stopped" + said;
      } else {
        outcome.error = "the conversion engine ended with signal " + std::to_string(ran.code) + said;
      }
      return outcome;
    case EngineRun::End::exited:
      break;
  }
  if (ran.code == 137) {
    // A shell's report of a helper killed by SIGKILL.
    outcome.error = "OOM_RESOURCE_LIMIT: the conversion engine ran out of memory and was stopped" + said;
    return outcome;
  }
  if (ran.code != 0) {
    outcome.error = "the conversion engine failed with exit status " + std::to_string(ran.code) + said;
    return outcome;
  }
  std::error_code ec;
  // symlink_status does not follow links, so a link left under the output's name counts as no DXF.
  const auto status = fs::symlink_status(output, ec);
  if (ec || !fs::is_regular_file(status) || fs::file_size(output, ec) == 0) {
    outcome.error = "the conversion engine wrote no DXF" + said;
    return outcome;
  }
  const auto digest = crypto::sha256_file(output);
  if (!digest) {
    outcome.error = "the converted drawing cannot be read";
    return outcome;
  }
  if (digest->size > static_cast<std::uint64_t>(config.max_output_bytes)) {
    outcome.error = "OUTPUT_LIMIT: the converted drawing is larger than " + std::to_string(config.max_output_bytes) + " bytes";
    return outcome;
  }
  fs::create_directories(target.parent_path());
  // A rename puts the whole file in place in one step; it cannot cross file systems, and then the
  // bytes are copied.
  fs::rename(output, target, ec);
  if (ec) fs::copy_file(output, target, fs::copy_options::overwrite_existing);
  outcome.kind = Outcome::Kind::ready;
  outcome.size = digest->size;
  outcome.sha256 = digest->sha256;
  return outcome;
}

// file_id is taken by value because finalize starts this detached, and the coroutine goes on after
// the request's data is gone.
net::awaitable<void> DwgConverter::convert(std::size_t loop, std::string file_id) {
  std::string output_id;
  Outcome outcome;
  try {
    {
      auto lease = co_await admin_.at(loop).acquire();
      db::Transaction tx(*lease);
      const auto row = co_await tx.exec("select object_key, output_id from files.conversion_begin($1)", db::params(file_id));
      // Committed before the engine starts, so that other runs see the claim and no transaction
      // stays open while the engine works.
      co_await tx.commit();
      if (row.rows() == 0) co_return;  // not a source waiting for conversion (another run took it)
      output_id = std::string(row.get(0, 1));
    }
    // Exceptions are caught on the worker thread and become a failed Outcome, so they are recorded
    // like any other failure.
    auto work = [this, source = object_path(file_id), target = object_path(output_id)] {
      try {
        return run(source, target);
      } catch (const std::exception& e) {
        Outcome failed;
        failed.error = std::string("the conversion failed: ") + e.what();
        return failed;
      }
    };
    outcome = co_await on_blocking_pool(engines_.get_executor(), std::move(work));
  } catch (const std::exception& e) {
    // output_id is set only after the claim was committed, so an empty one means that there is no
    // claim to record a failure for.
    if (output_id.empty()) {
      std::cerr << "zunta-backend: cannot start converting " << file_id << ": " << e.what() << std::endl;
      co_return;
    }
    outcome = Outcome{};
    outcome.error = std::string("the conversion failed: ") + e.what();
  }
  try {
    auto lease = co_await admin_.at(loop).acquire();
    db::Transaction tx(*lease);
    if (outcome.kind == Outcome::Kind::ready) {
      co_await tx.exec("select files.conversion_ready($1, $2, $3, $4)",
                       db::params(file_id, output_id, std::to_string(outcome.size), outcome.sha256));
    } else {
      const std::string status = outcome.kind == Outcome::Kind::unsupported ? "unsupported" : "failed";
      co_await tx.exec("select files.conversion_fail($1, $2, $3)", db::params(file_id, status, outcome.error));
    }
    co_await tx.commit();
  } catch (const std::exception& e) {
    // Left `converting`: the next start takes it up again.
    std::cerr << "zunta-backend: cannot record the conversion of " << file_id << ": " << e.what() << std::endl;
    // The DXF was put in place before its row was recorded, so a failed recording takes it out
    // again.
    if (outcome.kind == Outcome::Kind::ready) {
      std::error_code ignored;
      fs::remove(object_path(output_id), ignored);
    }
  }
}

// The ids are gathered first and the connection goes back to the pool before the first conversion,
// since convert takes connections from the same pool.
net::awaitable<void> DwgConverter::convert_waiting(std::size_t loop) {
  std::vector<std::string> waiting;
  try {
    auto lease = co_await admin_.at(loop).acquire();
    const auto rows = co_await lease->run("select file_id from files.conversion_waiting()");
    for (int i = 0; i < rows.rows(); ++i) waiting.emplace_back(rows.get(i, 0));
  } catch (const std::exception& e) {
    std::cerr << "zunta-backend: cannot list the drawings waiting for conversion: " << e.what() << std::endl;
    co_return;
  }
  for (auto& id : waiting) co_await convert(loop, std::move(id));
}

}  // namespace zunta::backend::files
