#pragma once

#include <string>
#include <variant>
#include <vector>

#include "platform/ipv4_address.h"

namespace tessaro::cli {

// One camera of a batch: one full Load on its own connection.
struct CameraJob {
  std::string ip;  // as written, a dotted quad
  platform::Ipv4Address address{};
  std::string channelText;
  std::string path;  // UTF-8; a relative path in the file is taken from the batch file's folder
  int line = 0;      // where the camera stands in the batch file; 0 when it came from elsewhere
};

// Why a batch was refused, with the line that says so ("line 4: ...").
struct BatchError {
  std::string text;
};

// Reads a batch: one camera per row, `ip,channel,file`. An optional first row is exactly that
// header; a line starting with '#' is a comment; empty lines are skipped. A field may be quoted
// ("a, b.bin") with "" for a quote inside. A malformed row or an address named twice refuses the
// whole batch, so nothing is sent to any camera.
std::variant<std::vector<CameraJob>, BatchError> ParseBatch(const std::string& text,
                                                            const std::string& folder);
std::variant<std::vector<CameraJob>, BatchError> ReadBatchFile(const std::string& utf8Path);

}  // namespace tessaro::cli
