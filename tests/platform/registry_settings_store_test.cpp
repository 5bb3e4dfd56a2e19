// The Windows settings store, against the real registry (wine's, in the
// cross-build's test runs): values as the saved colours lay them out,
// defaults for what is missing or of another type, and the key's name
// taken whole.

#include "platform/registry_settings_store.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace tessaline {
namespace {

// A key of the test's own, removed before and after.
class RegistryStore : public testing::Test {
 protected:
  static constexpr wchar_t kKey[] = L"Quorvane/Ostravel/Tilvenna test";
  static constexpr char kKeyUtf8[] = "Quorvane/Ostravel/Tilvenna test";

  void SetUp() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
  void TearDown() override {
    store_.Release();
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
  }

  // The raw value as the registry holds it.
  struct Raw {
    DWORD type = 0;
    std::wstring data;  // every byte stored, terminating zero included
    DWORD bytes = 0;
  };
  static Raw ReadRaw(const wchar_t* section, const wchar_t* name) {
    Raw raw;
    HKEY key = nullptr;
    const std::wstring path = std::wstring(kKey) + L"\\" + section;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return raw;
    raw.data.resize(64);
    raw.bytes = static_cast<DWORD>(raw.data.size() * sizeof(wchar_t));
    ::RegQueryValueExW(key, name, nullptr, &raw.type, reinterpret_cast<BYTE*>(raw.data.data()), &raw.bytes);
    raw.data.resize(raw.bytes / sizeof(wchar_t));
    ::RegCloseKey(key);
    return raw;
  }

  RegistrySettingsStore store_;
};

TEST_F(RegistryStore, WritesStringValuesWithTheirTerminatingZeroAndReadsThemBack) {
  store_.Open(kKeyUtf8);
  store_.WriteInteger("Colors", "panel0", 128);
  store_.WriteInteger("Colors", "panel15", 16777214);
  store_.WriteInteger("Colors", "panel3", -2147483647 - 1);
  store_.WriteString("Statement", "graphic", "G1");

  const Raw raw = ReadRaw(L"Colors", L"panel0");
  EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(raw.data, std::wstring(L"128", 4));  // "128" and its zero
  EXPECT_EQ(ReadRaw(L"Colors", L"panel15").data, std::wstring(L"16777214", 9));

  store_.Release();
  RegistrySettingsStore again;
  again.Open(kKeyUtf8);
  EXPECT_EQ(again.ReadInteger("Colors", "panel0", 7), 128);
  EXPECT_EQ(again.ReadInteger("Colors", "panel15", 7), 16777214);
  EXPECT_EQ(again.ReadInteger("Colors", "panel3", 7), -2147483647 - 1);
  EXPECT_EQ(again.ReadString("Statement", "graphic", "G?"), "G1");
}

TEST_F(RegistryStore, OneKeyWhoseNameHoldsTheSlashes) {
  store_.Open(kKeyUtf8);
  store_.WriteInteger("Colors", "panel1", 1);
  HKEY key = nullptr;
  ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  ::RegCloseKey(key);
  // No nested "Quorvane" key was made on the way.
  const std::wstring nested = L"Quorvane\\Ostravel";
  EXPECT_NE(::RegOpenKeyExW(HKEY_CURRENT_USER, nested.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST_F(RegistryStore, MissingOrForeignValuesGiveTheDefault) {
  store_.Open(kKeyUtf8);
  EXPECT_EQ(store_.ReadInteger("Colors", "panel0", 128), 128);  // neither subkey nor value yet
  store_.WriteString("Colors", "panel1", "$FF");
  store_.WriteString("Colors", "panel2", "red");
  EXPECT_EQ(store_.ReadInteger("Colors", "panel1", 0), 255);  // the size boxes' rules
  EXPECT_EQ(store_.ReadInteger("Colors", "panel2", 32896), 32896);
  EXPECT_EQ(store_.ReadInteger("Colors", "panel9", 5), 5);

  // A number value written by another program reads as missing, and the
  // next write makes it a string.
  HKEY colors = nullptr;
  const std::wstring path = std::wstring(kKey) + L"\\Colors";
  ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &colors), ERROR_SUCCESS);
  const DWORD number = 255;
  ::RegSetValueExW(colors, L"panel4", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  ::RegCloseKey(colors);
  EXPECT_EQ(store_.ReadInteger("Colors", "panel4", 42), 42);
  EXPECT_EQ(store_.ReadString("Colors", "panel4", "x"), "x");
  store_.WriteInteger("Colors", "panel4", 9);
  EXPECT_EQ(store_.ReadInteger("Colors", "panel4", 42), 9);
  EXPECT_EQ(ReadRaw(L"Colors", L"panel4").type, static_cast<DWORD>(REG_SZ));
}

TEST_F(RegistryStore, AReleasedStoreReadsDefaultsAndRefusesWrites) {
  store_.Open(kKeyUtf8);
  store_.WriteInteger("Colors", "panel0", 1);
  store_.Release();
  EXPECT_EQ(store_.ReadInteger("Colors", "panel0", 128), 128);
  try {
    store_.WriteInteger("Colors", "panel0", 2);
    FAIL() << "a released store wrote";
  } catch (const Failure& f) {
    EXPECT_STREQ(f.what(), "Failed to create key Colors");
  }
}

}  // namespace
}  // namespace tessaline
