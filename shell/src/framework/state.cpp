/*
 * Names types readably and holds one shared value for each registered type, ending the program on
 * a second registration.
 */
#include "framework/state.hpp"

#include <cxxabi.h>

#include <cstdlib>

#include "framework/fatal.hpp"

namespace zunta::fw {

std::string demangled_type_name(const std::type_info& type) {
  int status = 0;
  // The buffer comes from malloc, hence the free below; on failure the raw name is used.
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = (status == 0 && name) ? name : type.name();
  std::free(name);
  return out;
}

void StateRegistry::manage_erased(const std::type_info& type, std::shared_ptr<void> value) {
  auto [it, inserted] = items_.emplace(std::type_index(type), std::move(value));
  if (!inserted) {
    fatal("state for type '" + demangled_type_name(type) + "' is already managed");
  }
}

}  // namespace zunta::fw
