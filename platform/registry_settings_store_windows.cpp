/*
 * Keeps the settings as string values in the current user's registry, converting between UTF-8 and
 * wide text on the way. Open holds one key handle until Release; a read or write opens the
 * section's subkey below it and closes that again when done. No values are cached, so a read sees
 * what other programs have written since Open. Integers travel as decimal text along the same
 * paths as strings.
 */
#include "platform/registry_settings_store.h"

#include <windows.h>

#include <optional>
#include <string>

#include "core/failure.h"
#include "core/int_text.h"
#include "platform/wide_text.h"

namespace tessaline {
namespace {

// The settings store values are short; a longer one is no value of ours.
constexpr DWORD kMaxValueBytes = 64 * 1024;

// The text of a string value, without its terminating zero; nothing when
// the subkey or the value is missing, or the value holds no string.
std::optional<std::string> ReadText(HKEY key, std::string_view section, std::string_view name) {
  if (key == nullptr) return std::nullopt;
  HKEY sub = nullptr;
  if (::RegOpenKeyExW(key, WideFromUtf8(section).c_str(), 0, KEY_QUERY_VALUE, &sub) != ERROR_SUCCESS) return std::nullopt;
  std::optional<std::string> text;
  const std::wstring valueName = WideFromUtf8(name);
  DWORD type = 0;
  DWORD bytes = 0;
  // The first query passes no buffer and learns only the type and size, so a value of another type
  // or above the limit is turned away before memory is taken for it.
  if (::RegQueryValueExW(sub, valueName.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && bytes <= kMaxValueBytes) {
    // The size is in bytes: "128" stored with its zero is 8 bytes, and 8 / 2 + 1 makes 5
    // characters. The extra one also makes room for an odd last byte.
    std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
    // Goes in as the room offered and comes back as the bytes stored. Should the value have grown
    // since the first query, the second fails and the value reads as missing.
    DWORD got = bytes;
    if (::RegQueryValueExW(sub, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &got) ==
        ERROR_SUCCESS) {
      data.resize(got / sizeof(wchar_t));
      // Up to the first zero: the terminating one, if the writer stored it.
      if (const std::size_t zero = data.find(L'\0'); zero != std::wstring::npos) data.resize(zero);
      text = Utf8FromWide(data);
    }
  }
  ::RegCloseKey(sub);
  return text;
}

}  // namespace

RegistrySettingsStore::~RegistrySettingsStore() { Release(); }

void RegistrySettingsStore::Open(std::string_view key) {
  // Closes a key still open from an earlier Open, whose handle would otherwise leak. It also
  // clears the name, so the new one is set afterwards.
  Release();
  HKEY opened = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, WideFromUtf8(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &opened, nullptr) == ERROR_SUCCESS) {
    key_ = opened;
  }
  name_ = std::string(key);
}

std::int32_t RegistrySettingsStore::ReadInteger(std::string_view section, std::string_view name,
                                                std::int32_t defaultValue) const {
  const std::optional<std::string> text = ReadText(static_cast<HKEY>(key_), section, name);
  if (!text) return defaultValue;
  return TextToInt(*text).value_or(defaultValue);
}

std::string RegistrySettingsStore::ReadString(std::string_view section, std::string_view name,
                                              std::string_view defaultValue) const {
  return ReadText(static_cast<HKEY>(key_), section, name).value_or(std::string(defaultValue));
}

void RegistrySettingsStore::WriteInteger(std::string_view section, std::string_view name, std::int32_t value) {
  WriteString(section, name, std::to_string(value));
}

void RegistrySettingsStore::WriteString(std::string_view section, std::string_view name, std::string_view value) {
  HKEY sub = nullptr;
  // The null test comes first, so after a failed Open or a Release the write throws without
  // calling the registry.
  if (key_ == nullptr || ::RegCreateKeyExW(static_cast<HKEY>(key_), WideFromUtf8(section).c_str(), 0, nullptr,
                                           REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &sub,
                                           nullptr) != ERROR_SUCCESS) {
    throw Failure("Failed to create key " + std::string(section));
  }
  const std::wstring text = WideFromUtf8(value);
  // The text and its terminating zero.
  const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  // The status is kept so that the subkey is closed before a failure is thrown.
  const LSTATUS status = ::RegSetValueExW(sub, WideFromUtf8(name).c_str(), 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(text.c_str()), bytes);
  ::RegCloseKey(sub);
  if (status != ERROR_SUCCESS) throw Failure("Failed to set data for '" + std::string(name) + "'");
}

// May be called with nothing open. Clearing the handle keeps the destructor from closing it a
// second time.
void RegistrySettingsStore::Release() {
  if (key_ != nullptr) ::RegCloseKey(static_cast<HKEY>(key_));
  key_ = nullptr;
  name_.clear();
}

}  // namespace tessaline
