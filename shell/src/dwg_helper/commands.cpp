/*
 * Carries out a local drawing import requested by the page, and its cancellation. An import
 * validates its input, registers its id in the shared Jobs table, converts on the blocking pool
 * and then removes the id, while a cancel reaches it only through the flag stored in that table.
 * The checks come before registration, so a refused request leaves no entry behind.
 */
#include "dwg_helper/commands.hpp"

#include <string>

#include "dwg_helper/converter.hpp"
#include "dwg_helper/jobs.hpp"
#include "dwg_helper/reply.hpp"
#include "framework/args.hpp"
#include "framework/runtime.hpp"

namespace zunta::dwg {

namespace {

fw::asio::awaitable<void> import_task(fw::Invoke call) {
  const auto header = call.headers.get("x-zunta-job");
  if (!header || !valid_job_id(*header)) {
    call.resolver.reject("missing job id");
    co_return;
  }
  fw::Bytes* body = call.bytes();
  if (!body) {
    call.resolver.reject("the drawing must be sent as raw bytes");
    co_return;
  }
  // An input of exactly 134217728 bytes still passes. A larger one resolves with an error frame,
  // not a rejection.
  if (body->size() > kMaxInputBytes) {
    call.resolver.resolve_bytes(error_reply("limit_input", "the drawing is larger than the local import limit"));
    co_return;
  }
  const auto jobs = call.state<Jobs>();
  const std::string id(*header);
  const auto flag = jobs ? register_job(id, *jobs) : std::nullopt;
  if (!flag) {
    call.resolver.reject("internal state error");
    co_return;
  }
  // The task owns the drawing from here; the conversion gets it without a copy. (Named, not a
  // temporary inside co_await: g++ 12 destroys such temporaries twice.)
  auto convert = [buffer = std::move(*body), flag = *flag] { return run_local_converter(buffer, flag); };
  auto reply = co_await fw::runtime().run_blocking(std::move(convert));
  // Removal precedes the reply check so that a failed conversion clears its entry too.
  remove_job(id, *jobs);
  if (!reply) {
    call.resolver.reject("the conversion task failed");
    co_return;
  }
  call.resolver.resolve_bytes(std::move(*reply));
}

}  // namespace

void dwg_import_local(fw::Invoke& call) { fw::runtime().spawn(import_task(std::move(call))); }

void dwg_import_cancel(fw::Invoke& call) {
  fw::Args args(call);
  std::string job;
  if (!args.get("job", job)) {
    call.resolver.reject(args.error());
    return;
  }
  if (const auto jobs = call.state<Jobs>()) cancel_job(job, *jobs);
  call.resolver.resolve(nullptr);
}

}  // namespace zunta::dwg
