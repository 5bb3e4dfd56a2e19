// Where the editor keeps its remembered settings and its recovery copies:
// an absolute XDG folder wins on every system, otherwise the system's own
// folder (%APPDATA% / %LOCALAPPDATA% on Windows, under $HOME elsewhere).

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace tessaline {
namespace {

// Sets (or with nullptr unsets) a variable for one test, and puts the old
// value back afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedVariable() { Set(old_ ? old_->c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const char* value) {
#if defined(_WIN32)
    ::_putenv_s(name_.c_str(), value != nullptr ? value : "");
#else
    if (value != nullptr) {
      ::setenv(name_.c_str(), value, 1);
    } else {
      ::unsetenv(name_.c_str());
    }
#endif
  }
  std::string name_;
  std::optional<std::string> old_;
};

struct Case {
  const char* xdg;     // XDG_CONFIG_HOME and XDG_STATE_HOME
  const char* system;  // HOME elsewhere, APPDATA and LOCALAPPDATA on Windows
  std::string config;
  std::string state;
};

TEST(UserFolders, FollowTheSystemsRules) {
#if defined(_WIN32)
  const std::vector<Case> cases = {
      {"C:\\tests\\xdg", "C:\\Users\\u\\AppData", "C:\\tests\\xdg", "C:\\tests\\xdg"},
      {nullptr, "C:\\Users\\u\\AppData", "C:\\Users\\u\\AppData", "C:\\Users\\u\\AppData"},
      // Relative or without a drive: not a folder of its own, ignored.
      {"relative", "C:\\Users\\u\\AppData", "C:\\Users\\u\\AppData", "C:\\Users\\u\\AppData"},
      {"/unix/like", "C:\\Users\\u\\AppData", "C:\\Users\\u\\AppData", "C:\\Users\\u\\AppData"},
      {nullptr, nullptr, "", ""},
  };
#else
  const std::vector<Case> cases = {
      {"/tmp/xdg", "/home/u", "/tmp/xdg", "/tmp/xdg"},
      {nullptr, "/home/u", "/home/u/.config", "/home/u/.local/state"},
      {"relative", "/home/u", "/home/u/.config", "/home/u/.local/state"},
      {nullptr, nullptr, "", ""},
  };
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("xdg=") + (c.xdg ? c.xdg : "(unset)") + " system=" + (c.system ? c.system : "(unset)"));
    const ScopedVariable config("XDG_CONFIG_HOME", c.xdg);
    const ScopedVariable state("XDG_STATE_HOME", c.xdg);
#if defined(_WIN32)
    const ScopedVariable roaming("APPDATA", c.system);
    const ScopedVariable local("LOCALAPPDATA", c.system);
#else
    const ScopedVariable home("HOME", c.system);
#endif
    EXPECT_EQ(UserConfigFolder(), c.config);
    EXPECT_EQ(UserStateFolder(), c.state);
  }
}

}  // namespace
}  // namespace tessaline
