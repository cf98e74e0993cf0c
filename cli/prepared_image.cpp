/*
 * Builds the payload of an upload from a channel text and a file, and derives what a script can
 * check or see before anything is connected. PrepareImage parses the channel, has the engine build
 * the image, and hashes the bytes after the image prefix, which the header calls the file's bytes.
 * ChecksumRefusal compares that digest with the one expected. PrintFrameSummary and WriteFrame
 * both rebuild the frame header from the image length and put it ahead of the whole buffer: the
 * first hashes the result for display, the second writes it to disk. All three need the
 * PreparedImage that a successful PrepareImage returns.
 */
#include "cli/prepared_image.h"

#include <cctype>
#include <filesystem>
#include <fstream>

#include "engine/channel.h"
#include "engine/messages.h"
#include "engine/upload_link.h"
#include "platform/sha256.h"

namespace tessaro::cli {

std::optional<PreparedImage> PrepareImage(const std::string& channelText, const std::string& path,
                                          platform::MessageSink& messages) {
  // A channel text that does not parse is refused with the no-channel warning, and no build is
  // tried.
  const std::optional<std::int32_t> channel = engine::ParseChannelText(channelText);
  if (!channel) {
    messages.ShowMessage(platform::MessageKind::Warning, engine::MESSAGE_NO_CHANNEL);
    return std::nullopt;
  }
  PreparedImage prepared;
  // Any result other than Built returns empty without adding a message here.
  if (engine::BuildFirmwareImage(*channel, path, messages, prepared.image) !=
      engine::BuildResult::Built)
    return std::nullopt;
  const std::uint8_t* payload = prepared.image.buffer.get();
  platform::Sha256 file;
  // The hash skips the first IMAGE_PREFIX_SIZE bytes of the buffer, so it can match a digest taken
  // of the file alone.
  file.Update(payload + engine::IMAGE_PREFIX_SIZE,
              prepared.image.length - engine::IMAGE_PREFIX_SIZE);
  prepared.fileSha256 = file.HexDigest();
  return prepared;
}

std::string ChecksumRefusal(const PreparedImage& prepared, const std::string& path,
                            const std::string& expectedSha256) {
  std::string expected = expectedSha256;
  // The expected digest is lowercased before comparing, so "AB12…" and "ab12…" are the same.
  for (char& c : expected) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // An empty expectation means no check was asked for, so nothing is refused.
  if (expected.empty() || expected == prepared.fileSha256) return {};
  // The message quotes the expected digest as the operator typed it, not lowercased.
  return "error: " + path + " has SHA-256 " + prepared.fileSha256 + ", not the expected " +
         expectedSha256;
}

void PrintFrameSummary(const PreparedImage& prepared, std::ostream& out) {
  const std::uint8_t* payload = prepared.image.buffer.get();
  platform::Sha256 frame;
  // Header first, then payload, so the frame digest covers the bytes in the order they travel.
  const auto header = engine::FrameHeader(prepared.image.length);
  frame.Update(header.data(), header.size());
  frame.Update(payload, prepared.image.length);
  char channel[8];
  // payload[0] is shown as the channel byte and payload[1] as the model code; a byte of 5 prints
  // as "0x05".
  std::snprintf(channel, sizeof channel, "0x%02x", payload[0]);
  out << "model code:   " << unsigned{payload[1]} << "\n"
      << "channel byte: " << channel << "\n"
      << "frame length: " << engine::FrameBytes(prepared.image.length) << " bytes\n"
      << "file sha256:  " << prepared.fileSha256 << "\n"
      << "frame sha256: " << frame.HexDigest() << "\n";
}

bool WriteFrame(const PreparedImage& prepared, const std::string& utf8Path, std::ostream& err) {
  // Building the path from a u8string keeps a UTF-8 name with non-ASCII characters intact.
  const std::filesystem::path path(std::u8string(utf8Path.begin(), utf8Path.end()));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const auto header = engine::FrameHeader(prepared.image.length);
  out.write(reinterpret_cast<const char*>(header.data()),
            static_cast<std::streamsize>(header.size()));
  out.write(reinterpret_cast<const char*>(prepared.image.buffer.get()),
            static_cast<std::streamsize>(prepared.image.length));
  // Closing before the check makes a failed open, write or final flush all show up in the stream
  // state.
  out.close();
  if (!out) {
    err << "error: cannot write the frame to " << utf8Path << std::endl;
    return false;
  }
  return true;
}

}  // namespace tessaro::cli
