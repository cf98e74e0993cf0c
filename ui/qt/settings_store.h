#pragma once

#include <QSettings>

#include "ui/fleet_memory.h"

namespace tessaro::ui {

// What the fleet window remembers, kept by QSettings as organisation "Tessaro", application
// "tessaro-fleet": on Linux ~/.config/Tessaro/tessaro-fleet.conf (XDG_CONFIG_HOME honoured).
class QtSettingsStore : public SettingsStore {
 public:
  QtSettingsStore();

  std::optional<std::int64_t> Number(std::string_view key) const override;
  std::optional<std::string> Text(std::string_view key) const override;
  std::vector<std::string> Texts(std::string_view key) const override;
  void SetNumber(std::string_view key, std::uint32_t value) override;
  void SetText(std::string_view key, const std::string& value) override;
  void SetTexts(std::string_view key, const std::vector<std::string>& values) override;

 private:
  QSettings m_settings;
};

}  // namespace tessaro::ui
