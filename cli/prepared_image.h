#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "engine/firmware_image.h"
#include "platform/message_sink.h"

namespace tessaro::cli {

// The payload of an upload, built and hashed before anything is connected, so a script can
// check the file (--expect-sha256) and see the frame (--dry-run) first.
struct PreparedImage {
  engine::FirmwareImage image;
  std::string fileSha256;  // of the file's bytes
};

// Empty when the channel or the file is refused; the operator has been told why.
std::optional<PreparedImage> PrepareImage(const std::string& channelText, const std::string& path,
                                          platform::MessageSink& messages);

// Empty when no checksum is expected or the file has it (hex in either case); otherwise the
// error line that refuses the file.
std::string ChecksumRefusal(const PreparedImage& prepared, const std::string& path,
                            const std::string& expectedSha256);

// What a dry run shows: model code, channel byte, frame length and the SHA-256 of the file and
// of the whole frame (header and payload; hashed only here, since only a dry run shows it).
void PrintFrameSummary(const PreparedImage& prepared, std::ostream& out);

// Writes the frame exactly as it would travel; false with a message on `err` when it cannot.
bool WriteFrame(const PreparedImage& prepared, const std::string& utf8Path, std::ostream& err);

}  // namespace tessaro::cli
