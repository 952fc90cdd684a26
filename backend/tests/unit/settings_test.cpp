#include "core/settings.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/upload_window.hpp"

namespace zunta::backend {
namespace {

// The least a settings file must hold, with `extra` members added at the top level.
Settings parse_with(const std::string& extra) {
  const std::string text = R"({)" + extra + R"("jwtSecret": "a-jwt-secret-of-at-least-32-characters",
    "publishableKey": "publishable-key-1234", "fileSigningSecret": "a-file-signing-secret-of-32-characters",
    "outboxDir": "/tmp/outbox", "filesDir": "/tmp/files",
    "database": {"name": "zunta_test", "adminUser": "admin", "adminPassword": "admin-password-1234",
                 "authenticatorPassword": "auth-password-12345"}})";
  return parse_settings(text, "test.json");
}

std::string failure_of(const std::string& extra) {
  try {
    parse_with(extra);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(Settings, ImageUploadLimitIsOffAndHourlyUnlessSet) {
  const Settings unset = parse_with("");
  EXPECT_EQ(unset.library_image_uploads_per_window, 0);
  EXPECT_EQ(unset.library_image_upload_window_seconds, 3600);
  const Settings set = parse_with(R"("libraryImageUploadsPerWindow": 2, "libraryImageUploadWindowSeconds": 3,)");
  EXPECT_EQ(set.library_image_uploads_per_window, 2);
  EXPECT_EQ(set.library_image_upload_window_seconds, 3);
}

TEST(Settings, ImageUploadLimitRefusesValuesOutOfRangeNamingTheKey) {
  struct Case {
    std::string extra;
    std::string message;
  };
  for (const Case& c : {
           Case{R"("libraryImageUploadsPerWindow": -1,)", R"("libraryImageUploadsPerWindow" must be between 0 and 1000000)"},
           Case{R"("libraryImageUploadsPerWindow": 1.5,)", R"("libraryImageUploadsPerWindow" must be an integer)"},
           Case{R"("libraryImageUploadsPerWindow": "2",)", R"("libraryImageUploadsPerWindow" must be an integer)"},
           Case{R"("libraryImageUploadWindowSeconds": 0,)", R"("libraryImageUploadWindowSeconds" must be between 1 and 604800)"},
           Case{R"("libraryImageUploadWindowSeconds": 604801,)", R"("libraryImageUploadWindowSeconds" must be between 1 and 604800)"},
       }) {
    const std::string failure = failure_of(c.extra);
    EXPECT_NE(failure.find(c.message), std::string::npos) << c.extra << " gave: " << failure;
  }
}

TEST(UploadWindow, TakesTheLimitPerAccountAndFreesEachUploadAsItLeavesTheWindow) {
  UploadWindow window(2, 10);
  EXPECT_TRUE(window.take("a", 100));
  EXPECT_TRUE(window.take("a", 105));
  EXPECT_FALSE(window.take("a", 109));
  // Another account has its own room.
  EXPECT_TRUE(window.take("b", 109));
  // The first upload leaves the window exactly `window` seconds later; the second is still in it.
  EXPECT_TRUE(window.take("a", 110));
  EXPECT_FALSE(window.take("a", 114));
  EXPECT_TRUE(window.take("a", 115));
}

TEST(UploadWindow, AnUploadGivenBackFreesItsPlaceAndNoLimitTakesEverything) {
  UploadWindow window(1, 3600);
  EXPECT_TRUE(window.take("a", 100));
  window.give_back("a", 100);
  EXPECT_TRUE(window.take("a", 101));
  EXPECT_FALSE(window.take("a", 102));
  // Giving back what was never taken frees nothing.
  window.give_back("a", 50);
  EXPECT_FALSE(window.take("a", 103));

  UploadWindow unlimited(0, 1);
  for (int i = 0; i < 1000; ++i) EXPECT_TRUE(unlimited.take("a", 100));
}

}  // namespace
}  // namespace zunta::backend
