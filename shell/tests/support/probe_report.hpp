#pragma once
// Reading the record a page probe reports: {results: {name: {ok, value | error}}}.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace zunta::testsupport {

// The value of one check, failing the test when the check failed or is missing.
inline nlohmann::json probe_value(const nlohmann::json& report, const char* name) {
  const auto results = report.value("results", nlohmann::json::object());
  const auto entry = results.value(name, nlohmann::json::object());
  EXPECT_TRUE(entry.value("ok", false)) << name << ": " << entry.dump();
  return entry.value("value", nlohmann::json::object());
}

}  // namespace zunta::testsupport
