#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fleet/camera_upload.h"
#include "platform/ipv4_address.h"
#include "platform/result.h"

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
// them and none that CheckAddress refuses; otherwise refused, and why.
platform::Result<AddressRange> ParseAddressRange(const std::string& text);

// What became of one address of a scan.
enum class ScanAnswer {
  Answered,  // it took the connection
  NoAnswer,  // refused, unreachable, or silent for the connect time-out
  NotTried,  // no socket could be made for it (out of descriptors or memory)
  Stopped,   // the scan was stopped before its turn
};

struct ScanResult {
  AddressRange range;
  std::vector<ScanAnswer> answers;  // one per address of the range, in address order
  std::string notTriedReason;       // the system's words, when an address could not be tried

  std::vector<platform::Ipv4Address> With(ScanAnswer answer) const;
  std::size_t Count(ScanAnswer answer) const;
};

// Probes every address of the range, up to SCAN_PARALLEL at once. Cameras tolerate a connect that
// sends nothing. A socket that cannot be made says nothing of its address: the address goes back
// for another worker and the scan goes on with fewer at once, so a low descriptor limit slows the
// scan instead of hiding cameras. Only when no socket can be made at all are the addresses left
// NotTried. `progress` hears how many addresses are done; `stop`, when set, ends the scan early.
ScanResult ScanAddresses(
    const AddressRange& range, const UploadSettings& settings,
    const std::function<void(std::size_t done, std::size_t total)>& progress = {},
    const std::atomic<bool>* stop = nullptr);

// The addresses that took the connection, in address order, for callers that show nothing else.
std::vector<platform::Ipv4Address> ScanRange(
    const AddressRange& range, const UploadSettings& settings,
    const std::function<void(std::size_t done, std::size_t total)>& progress = {},
    const std::atomic<bool>* stop = nullptr);

}  // namespace tessaro::fleet
