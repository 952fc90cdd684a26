#pragma once
#include <string>
#include <string_view>

#include "framework/error.hpp"
#include "framework/invoke.hpp"

namespace zunta::fw {

class App;

// A named set of commands ("plugin:<name>|<command>") with a one-time initialisation.
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string name() const = 0;
  virtual MaybeError initialize(App& app) = 0;
  // Takes the call and answers through its resolver; false when the command is unknown.
  virtual bool handle(std::string_view command, Invoke& call) = 0;
};

}  // namespace zunta::fw
