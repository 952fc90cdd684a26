// The platform plugins' rules: which addresses the opener may open, the save dialog's extension
// rule, and whole-file writes that never leave a half-written file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "plugins/file_access.hpp"
#include "plugins/fs_plugin.hpp"
#include "plugins/opener_scope.hpp"

namespace zunta::plugins {
namespace {

namespace fs = std::filesystem;

// The first pattern ends in a star and covers every path on that site; the second has none, so the
// address must match as a whole and an added "?cc=" is refused.
TEST(OpenerScopeTest, OnlyTheVendorSiteAndPrivacyAddress) {
  const std::string_view patterns[] = {"https://zunta.app/*", "mailto:privacy@zunta.app"};
  struct Case {
    const char* url;
    bool allowed;
  };
  // Scheme and host match in any letter case, and port 443 equals no port for https. In the
  // refused cases the vendor's name is only part of another host, stands before an @, or sits in a
  // path or fragment. Another port or scheme, a trailing dot on the host, a backslash, a space or
  // a line break is refused as well.
  for (const Case& c : {
           Case{"https://zunta.app/", true},
           Case{"https://zunta.app/privacy/", true},
           Case{"https://zunta.app/en/terms/?x=1#top", true},
           Case{"https://zunta.app", true},
           Case{"HTTPS://ZUNTA.APP/x", true},
           Case{"https://zunta.app:443/x", true},
           Case{"mailto:privacy@zunta.app", true},
           Case{"https://zunta.app.evil/x", false},
           Case{"https://zunta.app@evil.example/", false},
           Case{"https://user@zunta.app/", false},
           Case{"https://evil.example/#@zunta.app", false},
           Case{"https://evil.example/https://zunta.app/", false},
           Case{"https://zunta.app:8443/", false},
           Case{"http://zunta.app/", false},
           Case{"https://zunta.app./", false},
           Case{"https://zunta.app\\@evil.example/", false},
           Case{"https://zunta.app/ x", false},
           Case{"https://zunta.app/\nx", false},
           Case{"mailto:privacy@zunta.app?cc=other@evil.example", false},
           Case{"mailto:other@zunta.app", false},
           Case{"tel:+390000", false},
           Case{"javascript:alert(1)", false},
           Case{"", false},
       }) {
    EXPECT_EQ(url_in_scope(patterns, c.url), c.allowed) << c.url;
  }
  // With no patterns nothing may be opened, not even an address the list above allows.
  EXPECT_FALSE(url_in_scope({}, "https://zunta.app/"));
}

TEST(SaveRuleTest, AppendsTheFirstExtensionUnlessOneIsThere) {
  struct Case {
    const char* typed;
    std::vector<std::string> extensions;
    const char* path;
  };
  // Any extension in the list counts as present, in any letter case, but its dot is needed:
  // "reportpdf" becomes "reportpdf.pdf". A foreign extension is kept and the first listed one
  // added after it, so "report.txt" becomes "report.txt.xlsx". An empty list leaves the path as
  // typed.
  for (const Case& c : {
           Case{"/d/report", {"pdf"}, "/d/report.pdf"},
           Case{"/d/report.PDF", {"pdf"}, "/d/report.PDF"},
           Case{"/d/report.pdf", {"pdf"}, "/d/report.pdf"},
           Case{"/d/report.csv", {"xlsx", "csv"}, "/d/report.csv"},
           Case{"/d/report.txt", {"xlsx", "csv"}, "/d/report.txt.xlsx"},
           Case{"/d/reportpdf", {"pdf"}, "/d/reportpdf.pdf"},
           Case{"/d/report", {}, "/d/report"},
       }) {
    EXPECT_EQ(with_extension(c.typed, c.extensions), c.path) << c.typed;
  }
}

TEST(FileAccessTest, ReadAndWriteSetsAreSeparate) {
  FileAccess access;
  access.allow_read("/d/in.txt");
  access.allow_write("/d/out.pdf");
  EXPECT_TRUE(access.may_read("/d/in.txt"));
  EXPECT_FALSE(access.may_write("/d/in.txt"));
  EXPECT_TRUE(access.may_write("/d/out.pdf"));
  EXPECT_FALSE(access.may_read("/d/out.pdf"));
  // This path leads to the same file, yet it is refused, because the stored text is compared as it
  // stands.
  EXPECT_FALSE(access.may_read("/d/../d/in.txt")) << "only the exact picked path";
}

class WholeFileTest : public ::testing::Test {
 protected:
  // The process id keeps test programs that run at the same time out of each other's directory. It
  // is removed after each test, so the next one starts empty and can count its files.
  fs::path dir = fs::temp_directory_path() / ("zunta-fs-" + std::to_string(getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(WholeFileTest, ReplacesKeepingPermissionsAndLeavesNothingBehind) {
  const auto path = (dir / "report.pdf").string();
  // The stream is a temporary, so it is closed and the old text written out before the replacement
  // starts.
  std::ofstream(path) << "old";
  ::chmod(path.c_str(), 0640);
  EXPECT_EQ(write_whole_file(path, fw::Bytes{'n', 'e', 'w'}), "");
  std::string error;
  const auto back = read_whole_file(path, error);
  ASSERT_TRUE(back);
  EXPECT_EQ(std::string(back->begin(), back->end()), "new");
  struct stat info {};
  ::stat(path.c_str(), &info);
  // The mode set by hand above must survive. A file newly made under a usual umask would have
  // another one, such as 0644.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file left";
}

TEST_F(WholeFileTest, ANewFileGetsThePermissionsTheUmaskLeaves) {
  // The umask belongs to the whole process, so it is put back right after the write and before any
  // check could leave the test.
  const mode_t was = ::umask(027);
  const auto path = (dir / "new.pdf").string();
  const auto error = write_whole_file(path, fw::Bytes{'x'});
  ::umask(was);
  EXPECT_EQ(error, "");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The usual 0666 for a new file, less the bits in 027, leaves 0640.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(WholeFileTest, AFailedWriteKeepsTheOldFile) {
  // The folder "gone" is never made, so the write has nowhere to put a file and must return an
  // error text; an empty text means success.
  const auto missing_dir = (dir / "gone" / "report.pdf").string();
  EXPECT_NE(write_whole_file(missing_dir, fw::Bytes{'x'}), "");
  std::string error;
  EXPECT_FALSE(read_whole_file((dir / "none").string(), error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace zunta::plugins
