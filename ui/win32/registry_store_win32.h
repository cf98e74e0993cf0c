#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

#include "ui/fleet_memory.h"

namespace tessaro::ui::win32 {

// The fleet window's key under HKEY_CURRENT_USER: Software\Tessaro\tessaro-fleet, the place
// QSettings would take for the same organisation and application.
std::wstring FleetSettingsKey();

// What the fleet window remembers, as values of a key under HKEY_CURRENT_USER: numbers as
// REG_DWORD, texts as REG_SZ, lists as REG_MULTI_SZ. A key that cannot be made reads as empty and
// keeps nothing.
class RegistryStore : public SettingsStore {
 public:
  explicit RegistryStore(const std::wstring& subkey);

  std::optional<std::int64_t> Number(std::string_view key) const override;
  std::optional<std::string> Text(std::string_view key) const override;
  std::vector<std::string> Texts(std::string_view key) const override;
  void SetNumber(std::string_view key, std::uint32_t value) override;
  void SetText(std::string_view key, const std::string& value) override;
  void SetTexts(std::string_view key, const std::vector<std::string>& values) override;

 private:
  // The UTF-16 units of a value of this type (REG_SZ, REG_MULTI_SZ), as far as its last NUL.
  std::optional<std::wstring> Units(std::string_view key, DWORD type) const;
  void SetUnits(std::string_view key, DWORD type, const std::wstring& units);

  struct Closer {
    void operator()(HKEY key) const { ::RegCloseKey(key); }
  };
  std::unique_ptr<std::remove_pointer_t<HKEY>, Closer> m_key;
};

}  // namespace tessaro::ui::win32
