/*
 * Writes the facts the text report prints as one-line JSON objects, each ended with std::endl so
 * that a script reading the pipe receives each line as soon as it is written. ordered_json keeps
 * the keys in the order they are listed.
 */
#include "tools/camsim_json.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

namespace tessaro::tools {

namespace {

using Json = nlohmann::ordered_json;

template <typename T>
Json OrNull(const std::optional<T>& value) {
  // A missing channel byte becomes null; a present 0x10 becomes the number 16, not hex text.
  return value ? Json(*value) : Json(nullptr);
}

// How the connection ended, named as scripts match it; the text report says the same in words.
const char* EndName(const ConnectionReport& report) {
  // The order matches PrintReport's, so both name the same end; "read-failed" is what remains when
  // no flag is set.
  if (report.peerClosed) return "tool-closed";
  if (report.resetByCamera) return "camera-reset";
  if (report.stoppedReading) return "camera-stopped-reading";
  if (report.timedOut) return "timed-out";
  return "read-failed";
}

}  // namespace

void PrintListeningJson(std::ostream& out, const std::string& address, std::uint16_t port) {
  out << Json{{"event", "listening"}, {"address", address}, {"port", port}}.dump() << std::endl;
}

void PrintReportJson(std::ostream& out, const ConnectionReport& report) {
  const FrameWatcher& frame = report.frame;
  // Measured from the last byte, or from the accept when no byte came.
  const auto since = report.lastByte.value_or(report.accepted);
  // With no byte received, the time since the accept is measured: ended 250 ms after accept gives
  // end_ms 250 and end_after "accept".
  const auto endMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(report.ended - since).count();
  Json line{{"event", "connection"},
            {"peer", report.peer},
            {"bytes_received", frame.ByteCount()},
            {"start_byte", OrNull(frame.StartByte())},
            {"length_field", OrNull(frame.LengthField())},
            {"channel_byte", OrNull(frame.ChannelByte())},
            {"model_code", OrNull(frame.ModelCode())},
            {"file_bytes", frame.FileByteCount()},
            {"file_sha256", frame.FileSha256()},
            {"complete", frame.Complete()},
            {"extra_bytes", frame.ExtraByteCount()},
            {"end", EndName(report)},
            {"end_ms", endMs},
            {"end_after", report.lastByte ? "last-byte" : "accept"},
            {"read_error", report.readError.empty() ? Json(nullptr) : Json(report.readError)}};
  out << line.dump() << std::endl;
}

}  // namespace tessaro::tools
