#pragma once
// Native objects that the page holds by id between calls (an offered update, for example). Each
// belongs to the window that received it: only that window may use or close it, and
// `plugin:resources|close` releases it.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace zunta::fw {

class Resource {
 public:
  virtual ~Resource() = default;
};

using ResourceId = std::uint32_t;

class ResourceTable {
 public:
  ResourceId add(const std::string& window, std::shared_ptr<Resource> resource);

  // The resource of that window with that id and type; nullptr otherwise.
  template <class T>
  std::shared_ptr<T> get(const std::string& window, ResourceId id) const {
    return std::dynamic_pointer_cast<T>(find(window, id));
  }

  // False when that window holds no resource with that id. A task that still uses the object
  // keeps it alive; only the id is gone.
  bool close(const std::string& window, ResourceId id);

 private:
  std::shared_ptr<Resource> find(const std::string& window, ResourceId id) const;

  mutable std::mutex mutex_;
  ResourceId next_ = 1;
  std::map<ResourceId, std::pair<std::string, std::shared_ptr<Resource>>> items_;
};

}  // namespace zunta::fw
