#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/fleet_memory.h"

namespace tessaro::testing {

// A window's settings kept in memory: what a test puts there, or what a window kept, and nothing
// of the user's own.
class SettingsInMemory : public ui::SettingsStore {
 public:
  using Value = std::variant<std::int64_t, std::string, std::vector<std::string>>;
  // The values, shared with the test that made the store after a window took it.
  explicit SettingsInMemory(std::map<std::string, Value, std::less<>>& values) : m_values(values) {}

  std::optional<std::int64_t> Number(std::string_view key) const override {
    return Get<std::int64_t>(key);
  }
  std::optional<std::string> Text(std::string_view key) const override {
    return Get<std::string>(key);
  }
  std::vector<std::string> Texts(std::string_view key) const override {
    return Get<std::vector<std::string>>(key).value_or(std::vector<std::string>());
  }
  void SetNumber(std::string_view key, std::uint32_t value) override {
    m_values[std::string(key)] = std::int64_t{value};
  }
  void SetText(std::string_view key, const std::string& value) override {
    m_values[std::string(key)] = value;
  }
  void SetTexts(std::string_view key, const std::vector<std::string>& values) override {
    m_values[std::string(key)] = values;
  }

 private:
  template <typename T>
  std::optional<T> Get(std::string_view key) const {
    const auto found = m_values.find(key);
    if (found == m_values.end() || !std::holds_alternative<T>(found->second)) return std::nullopt;
    return std::get<T>(found->second);
  }

  std::map<std::string, Value, std::less<>>& m_values;
};

}  // namespace tessaro::testing
