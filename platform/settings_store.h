#pragma once
// Where the editor keeps the swatch colours and its options between runs.
//
// The window sees four operations: open the store on a key, read an
// integer, write an integer, release (and the same reads and writes of
// text). A key holds sections ("Colors"), a section holds named values
// ("panel0" to "panel15"), each value the decimal text of a signed 32-bit
// integer. On Windows a key is a registry key of the current user
// (platform/registry_settings_store.h); elsewhere an ini file
// (platform/ini_settings_store.h).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/failure.h"

namespace tessaline {

// The key is there but could not be read (a settings file larger than
// kMaxSettingsFileSize, no regular file, or reading it was refused). A save would lose what it holds, so the file is left as it is.
class UnreadableSettings : public Failure {
 public:
  explicit UnreadableSettings(std::string path) : Failure(path + " could not be read"), path_(std::move(path)) {}
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// One text value to store, for SettingsStore::WriteStrings.
struct SettingsValue {
  std::string_view section;
  std::string_view name;
  std::string value;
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
  // cannot be read; otherwise Failure with the reason the value could not be
  // stored (for a file the system's, as "Is a directory"; a key never grows
  // past what can be read back), which the caller puts after Location().
  // After a failure the store is as before the call.
  virtual void WriteInteger(std::string_view section, std::string_view name, std::int32_t value) = 0;

  // The same for text values (written as they are; the text must be one
  // line).
  virtual std::string ReadString(std::string_view section, std::string_view name,
                                 std::string_view defaultValue) const = 0;
  virtual void WriteString(std::string_view section, std::string_view name, std::string_view value) = 0;

  // Stores each value as WriteString does, in one save where the store
  // keeps its values in one file. A failure may leave the values before it
  // stored (the registry's); a file is saved whole or not at all.
  virtual void WriteStrings(std::span<const SettingsValue> values) {
    for (const SettingsValue& v : values) WriteString(v.section, v.name, v.value);
  }

  // Closes the key. Reads give their defaults and writes fail until the next
  // Open.
  virtual void Release() = 0;

  // Where the open key is kept, for messages: a file's path, or the
  // registry key's full name. Empty while no key is open.
  virtual std::string Location() const = 0;
};

}  // namespace tessaline
