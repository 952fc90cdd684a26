#include "framework/resources.hpp"

namespace zunta::fw {

ResourceId ResourceTable::add(const std::string& window, std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  // Ids are never reused within a run, so a stale id cannot reach a newer object.
  const ResourceId id = next_++;
  items_.emplace(id, std::make_pair(window, std::move(resource)));
  return id;
}

std::shared_ptr<Resource> ResourceTable::find(const std::string& window, ResourceId id) const {
  std::lock_guard lock(mutex_);
  const auto it = items_.find(id);
  if (it == items_.end() || it->second.first != window) return nullptr;
  return it->second.second;
}

bool ResourceTable::close(const std::string& window, ResourceId id) {
  std::shared_ptr<Resource> released;  // destroyed after the lock is let go
  std::lock_guard lock(mutex_);
  const auto it = items_.find(id);
  if (it == items_.end() || it->second.first != window) return false;
  released = std::move(it->second.second);
  items_.erase(it);
  return true;
}

}  // namespace zunta::fw
