#pragma once
// Where the editor keeps the swatch colours between runs.
//
// The window sees four operations: open the store on a key, read an
// integer, write an integer, release. A key holds sections ("Colors"), a
// section holds named values ("panel0" to "panel15"), each value the decimal
// text of a signed 32-bit integer.
//
// On this platform a key is an ini file in the user's configuration folder:
// the key "Quorvane/Ostravel/Tilvenna" is the file
// ${XDG_CONFIG_HOME:-$HOME/.config}/Quorvane/Ostravel/Tilvenna.ini, a section
// is a "[Colors]" group and a value a "panel0=128" line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/ini_text.h"

namespace tessaline {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // Opens the key, to be created by the first write if it is missing.
  // Reports nothing: a key that cannot be read leaves every read at its
  // default.
  virtual void Open(std::string_view key) = 0;

  // The integer value of the text in `name` within `section`, read by the
  // size boxes' rules (TextToInt); `defaultValue` when the section, the
  // value or an integer is missing.
  virtual std::int32_t ReadInteger(std::string_view section, std::string_view name,
                                   std::int32_t defaultValue) const = 0;

  // Stores `value` as decimal text in `name` within `section`, creating the
  // section if missing. Throws Failure("Failed to create key <section>") when
  // the section cannot be created, Failure("Failed to set data for '<name>'")
  // when the value cannot be stored; the store is then as before the call.
  virtual void WriteInteger(std::string_view section, std::string_view name, std::int32_t value) = 0;

  // Closes the key. Reads give their defaults and writes fail until the next
  // Open.
  virtual void Release() = 0;
};

// A file larger than this is no settings file of ours: it is not read, and
// its values take their defaults.
inline constexpr std::size_t kMaxSettingsFileSize = std::size_t{1} << 20;

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, else $HOME/.config; empty when neither is known. Either argument may
// be null (the variable is not set).
std::string ConfigFolder(const char* xdgConfigHome, const char* home);
// The same from the environment.
std::string ConfigFolder();

// The file that holds `key` under `folder`.
std::string SettingsFilePath(std::string_view folder, std::string_view key);

class IniSettingsStore final : public SettingsStore {
 public:
  // Keys are files under `folder`; by default the user's configuration folder.
  explicit IniSettingsStore(std::string folder = ConfigFolder());

  void Open(std::string_view key) override;
  std::int32_t ReadInteger(std::string_view section, std::string_view name,
                           std::int32_t defaultValue) const override;
  void WriteInteger(std::string_view section, std::string_view name, std::int32_t value) override;
  void Release() override;

  // The open key's file; empty while no key is open.
  const std::string& FilePath() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
  // The file's text as read at Open, with every write since. Each write
  // saves all of it, so values that other programs added survive.
  IniText text_;
};

}  // namespace tessaline
