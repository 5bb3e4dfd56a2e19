// The command line the window toolkit gets: under wine the FreeType font
// engine is asked for, unless a platform is already chosen; everywhere
// else the arguments pass unchanged.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/start_arguments.h"

namespace tessaline {
namespace {

struct Case {
  const char* what;
  std::vector<std::string> given;
  bool underWine;
  bool platformChosen;
  std::vector<std::string> expected;
};

TEST(StartArguments, AsksForTheFreeTypeEngineOnlyUnderWineAndOnlyWhenNoPlatformIsChosen) {
  const std::string engine = "windows:fontengine=freetype";
  const std::vector<Case> cases = {
      {"not under wine", {"tessaline", "cat.bmp"}, false, false, {"tessaline", "cat.bmp"}},
      {"under wine", {"tessaline"}, true, false, {"tessaline", "-platform", engine}},
      {"under wine, with a file", {"tessaline", "cat.bmp"}, true, false, {"tessaline", "-platform", engine, "cat.bmp"}},
      {"a platform on the command line",
       {"tessaline", "cat.bmp", "-platform", "offscreen"},
       true,
       false,
       {"tessaline", "cat.bmp", "-platform", "offscreen"}},
      {"the two-dash form", {"tessaline", "--platform", "offscreen"}, true, false, {"tessaline", "--platform", "offscreen"}},
      {"a platform in the environment", {"tessaline"}, true, true, {"tessaline"}},
      {"a file named like the option's value", {"tessaline", "offscreen"}, true, false, {"tessaline", "-platform", engine, "offscreen"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> storage = c.given;
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    const std::vector<char*> got = StartArguments(static_cast<int>(storage.size()), argv.data(), c.underWine, c.platformChosen);

    ASSERT_FALSE(got.empty()) << c.what;
    EXPECT_EQ(got.back(), nullptr) << c.what;
    std::vector<std::string> text;
    for (std::size_t i = 0; i + 1 < got.size(); ++i) text.emplace_back(got[i]);
    EXPECT_EQ(text, c.expected) << c.what;
    // The caller's own strings are passed on, not copies of them.
    EXPECT_EQ(got[0], argv[0]) << c.what;
  }
}

}  // namespace
}  // namespace tessaline
