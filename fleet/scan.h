#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "fleet/camera_upload.h"
#include "platform/ipv4_address.h"

namespace tessaro::fleet {

inline constexpr std::size_t SCAN_MAX_ADDRESSES = 4096;
inline constexpr int SCAN_PARALLEL = 64;
inline constexpr std::chrono::milliseconds SCAN_CONNECT_TIMEOUT{1000};

struct AddressRange {
  platform::Ipv4Address first{}, last{};
  std::size_t Count() const;
  platform::Ipv4Address At(std::size_t index) const;
};

// "FIRST-LAST", two dotted quads, the first not after the last, at most SCAN_MAX_ADDRESSES of
// them and none that AddressRefusal refuses; otherwise why not.
std::variant<AddressRange, std::string> ParseAddressRange(const std::string& text);

// Probes every address of the range, SCAN_PARALLEL at once, and gives those that took the
// connection, in address order. Cameras tolerate a connect that sends nothing. `progress` hears
// how many addresses are done; `stop`, when set, ends the scan early.
std::vector<platform::Ipv4Address> ScanRange(
    const AddressRange& range, const UploadSettings& settings,
    const std::function<void(std::size_t done, std::size_t total)>& progress = {},
    const std::atomic<bool>* stop = nullptr);

}  // namespace tessaro::fleet
