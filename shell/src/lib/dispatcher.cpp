#include "lib/dispatcher.hpp"

namespace zunta {

bool invoke_handler(fw::Invoke&) {
  // The relay and DWG import commands are not wired yet; every name is unknown for now.
  return false;
}

}  // namespace zunta
