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
#include <utility>

#include "core/failure.h"
#include "ui/ini_text.h"

namespace tessaline {

// The key's file is there but could not be read: it is larger than
// kMaxSettingsFileSize, no regular file (a pipe, a device), or reading it was
// refused. A save would lose what it holds, so the file is left as it is.
class UnreadableSettings : public Failure {
 public:
  explicit UnreadableSettings(std::string path) : Failure(path + " could not be read"), path_(std::move(path)) {}
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // Opens the key, to be created by the first write if it is missing.
  // Reports nothing and never waits: a key that cannot be read leaves every
  // read at its default.
  virtual void Open(std::string_view key) = 0;

  // The integer value of the text in `name` within `section`, read by the
  // size boxes' rules (TextToInt); `defaultValue` when the section, the
  // value or an integer is missing.
  virtual std::int32_t ReadInteger(std::string_view section, std::string_view name,
                                   std::int32_t defaultValue) const = 0;

  // Stores `value` as decimal text in `name` within `section`, creating the
  // section if missing, and keeps every other section and value the key
  // holds at that moment, whoever wrote them since Open. Throws
  // UnreadableSettings, and changes nothing, when the key is there but
  // cannot be read; Failure("Failed to create key <section>") when the
  // section cannot be created, Failure("Failed to set data for '<name>'")
  // when the value cannot be stored (a key never grows past what can be
  // read back). After a failure the store is as before the call.
  virtual void WriteInteger(std::string_view section, std::string_view name, std::int32_t value) = 0;

  // The same for text values (written as they are; the text must be one
  // line).
  virtual std::string ReadString(std::string_view section, std::string_view name,
                                 std::string_view defaultValue) const = 0;
  virtual void WriteString(std::string_view section, std::string_view name, std::string_view value) = 0;

  // Closes the key. Reads give their defaults and writes fail until the next
  // Open.
  virtual void Release() = 0;
};

// A file larger than this is no settings file of ours: it is not read, its
// values take their defaults, and it is not replaced.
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
  std::string ReadString(std::string_view section, std::string_view name,
                         std::string_view defaultValue) const override;
  void WriteString(std::string_view section, std::string_view name, std::string_view value) override;
  void Release() override;

  // The open key's file; empty while no key is open. When it is a symbolic
  // link (a dotfile manager's, say), a write replaces the file the link
  // leads to, in that file's folder, and the link stays.
  const std::string& FilePath() const { return path_; }

 private:
  void WriteText(std::string_view section, std::string_view name, const std::string& text);

  std::string folder_;
  std::string path_;
  // What the reads give: the file's text as read at Open, or as last saved.
  // Each write reads the file again and changes only its own value, so what
  // other programs wrote into the file meanwhile survives.
  IniText text_;
};

}  // namespace tessaline
