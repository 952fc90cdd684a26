#pragma once
// Managed state: one shared instance per type for the whole process, reachable by type from every
// command. A second registration of a type is a programming error and stops the program.
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace zunta::fw {

std::string demangled_type_name(const std::type_info& type);

class StateRegistry {
 public:
  template <class T>
  void manage(std::shared_ptr<T> value) {
    manage_erased(typeid(T), std::static_pointer_cast<void>(std::move(value)));
  }

  // nullptr when the type was never registered.
  template <class T>
  std::shared_ptr<T> try_get() const {
    auto it = items_.find(std::type_index(typeid(T)));
    return it == items_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

 private:
  void manage_erased(const std::type_info& type, std::shared_ptr<void> value);

  std::unordered_map<std::type_index, std::shared_ptr<void>> items_;
};

}  // namespace zunta::fw
