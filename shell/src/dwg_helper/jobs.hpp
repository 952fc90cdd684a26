#pragma once
// The table of local DWG import jobs: job id -> shared cancel flag.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zunta::dwg {

struct Jobs {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<std::atomic<bool>>> flags;
};

}  // namespace zunta::dwg
