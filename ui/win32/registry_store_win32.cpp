#include "ui/win32/registry_store_win32.h"

#include <algorithm>

#include "platform/utf16.h"

namespace tessaro::ui::win32 {

namespace {

std::wstring NameOf(std::string_view key) { return platform::WidenUtf8(std::string(key)); }

// A REG_SZ or REG_MULTI_SZ value's bytes: its units and their NULs.
DWORD BytesOf(const std::wstring& units) {
  return static_cast<DWORD>(units.size() * sizeof(wchar_t));
}

}  // namespace

std::wstring FleetSettingsKey() {
  return L"Software\\" + platform::WidenUtf8(SETTINGS_ORGANIZATION) + L'\\' +
         platform::WidenUtf8(SETTINGS_APPLICATION);
}

RegistryStore::RegistryStore(const std::wstring& subkey) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS)
    m_key.reset(key);
}

std::optional<std::int64_t> RegistryStore::Number(std::string_view key) const {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (!m_key || ::RegGetValueW(m_key.get(), nullptr, NameOf(key).c_str(), RRF_RT_REG_DWORD, nullptr,
                               &value, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return value;
}

std::optional<std::wstring> RegistryStore::Units(std::string_view key, DWORD type) const {
  if (!m_key) return std::nullopt;
  const std::wstring name = NameOf(key);
  const DWORD restriction = type == REG_MULTI_SZ ? RRF_RT_REG_MULTI_SZ : RRF_RT_REG_SZ;
  // Asked twice: its size, then its bytes; a value that grew in between is read at the next start.
  DWORD size = 0;
  if (::RegGetValueW(m_key.get(), nullptr, name.c_str(), restriction, nullptr, nullptr, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  std::wstring units(size / sizeof(wchar_t) + 1, L'\0');
  size = BytesOf(units);
  if (::RegGetValueW(m_key.get(), nullptr, name.c_str(), restriction, nullptr, units.data(),
                     &size) != ERROR_SUCCESS)
    return std::nullopt;
  units.resize(size / sizeof(wchar_t));
  return units;
}

std::optional<std::string> RegistryStore::Text(std::string_view key) const {
  std::optional<std::wstring> units = Units(key, REG_SZ);
  if (!units) return std::nullopt;
  // RegGetValue ends the text with a NUL; a value written with NULs inside ends at the first.
  units->resize(units->find(L'\0') == std::wstring::npos ? units->size() : units->find(L'\0'));
  return platform::NarrowToUtf8(*units);
}

std::vector<std::string> RegistryStore::Texts(std::string_view key) const {
  const std::optional<std::wstring> units = Units(key, REG_MULTI_SZ);
  std::vector<std::string> texts;
  if (!units) return texts;
  // Each text ends in a NUL, the list in one more.
  for (std::size_t start = 0; start < units->size();) {
    const std::size_t end = std::min(units->find(L'\0', start), units->size());
    if (end > start) texts.push_back(platform::NarrowToUtf8(units->substr(start, end - start)));
    start = end + 1;
  }
  return texts;
}

void RegistryStore::SetUnits(std::string_view key, DWORD type, const std::wstring& units) {
  if (!m_key) return;
  ::RegSetValueExW(m_key.get(), NameOf(key).c_str(), 0, type,
                   reinterpret_cast<const BYTE*>(units.c_str()), BytesOf(units));
}

void RegistryStore::SetNumber(std::string_view key, std::uint32_t value) {
  if (!m_key) return;
  const DWORD number = value;
  ::RegSetValueExW(m_key.get(), NameOf(key).c_str(), 0, REG_DWORD,
                   reinterpret_cast<const BYTE*>(&number), sizeof number);
}

void RegistryStore::SetText(std::string_view key, const std::string& value) {
  // The bytes include the NUL that ends the text.
  SetUnits(key, REG_SZ, platform::WidenUtf8(value) + L'\0');
}

void RegistryStore::SetTexts(std::string_view key, const std::vector<std::string>& values) {
  std::wstring units;
  for (const std::string& value : values) units += platform::WidenUtf8(value) + L'\0';
  units += L'\0';                      // the list's end
  if (values.empty()) units += L'\0';  // as an empty text and the end, which every reader takes
  SetUnits(key, REG_MULTI_SZ, units);
}

}  // namespace tessaro::ui::win32
