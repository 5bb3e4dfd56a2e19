#pragma once
// Windows: the settings store in the registry of the current user. A key
// is one registry key directly under HKEY_CURRENT_USER, whose name is taken
// whole ("Quorvane/Ostravel/Tilvenna" is one key: a slash separates nothing
// in a registry key's name); a section is a subkey of it ("Colors"), a
// value a string value ("panel0") holding the text with its terminating
// zero.
//
// Values of another type than a string (a number value written by another
// program, say) read as missing: the read gives its default, and the next
// write replaces them with a string.

#if defined(_WIN32)

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/settings_store.h"

namespace tessaline {

class RegistrySettingsStore final : public SettingsStore {
 public:
  RegistrySettingsStore() = default;
  ~RegistrySettingsStore() override;
  RegistrySettingsStore(const RegistrySettingsStore&) = delete;
  RegistrySettingsStore& operator=(const RegistrySettingsStore&) = delete;

  // Opens the key with full access, creating it if missing; a key that can
  // be neither opened nor created is not reported (reads give defaults,
  // writes fail).
  void Open(std::string_view key) override;
  std::int32_t ReadInteger(std::string_view section, std::string_view name,
                           std::int32_t defaultValue) const override;
  void WriteInteger(std::string_view section, std::string_view name, std::int32_t value) override;
  std::string ReadString(std::string_view section, std::string_view name,
                         std::string_view defaultValue) const override;
  void WriteString(std::string_view section, std::string_view name, std::string_view value) override;
  void Release() override;
  // "HKEY_CURRENT_USER\\" and the key's name, also when it could not be
  // opened.
  std::string Location() const override { return name_.empty() ? std::string() : "HKEY_CURRENT_USER\\" + name_; }

 private:
  void* key_ = nullptr;  // the open HKEY
  std::string name_;     // the key given to Open
};

}  // namespace tessaline

#endif
