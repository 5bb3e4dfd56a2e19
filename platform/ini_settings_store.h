#pragma once
// The settings store as an ini file (the interface is in
// platform/settings_store.h), the editor's store everywhere but on Windows,
// which keeps its settings in the registry (registry_settings_store.h); it
// builds on every system all the same. A key is an ini file in the user's
// configuration folder; the key "Quorvane/Ostravel/Tilvenna" is the file
// ${XDG_CONFIG_HOME:-$HOME/.config}/Quorvane/Ostravel/Tilvenna.ini, a section
// is a "[Colors]" group and a value a "panel0=128" line.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/failure.h"
#include "platform/ini_text.h"
#include "platform/settings_store.h"

namespace tessaline {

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
  // One save for all of them.
  void WriteStrings(std::span<const SettingsValue> values) override;
  void Release() override;
  // The open key's file.
  std::string Location() const override { return path_; }

  // The open key's file; empty while no key is open. When it is a symbolic
  // link (a dotfile manager's, say), a write replaces the file the link
  // leads to, in that file's folder, and the link stays.
  const std::string& FilePath() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
  // What the reads give: the file's text as read at Open, or as last saved.
  // Each write reads the file again and changes only its own value, so what
  // other programs wrote into the file meanwhile survives.
  IniText text_;
};

}  // namespace tessaline
