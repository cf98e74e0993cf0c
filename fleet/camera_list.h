#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/protocol.h"
#include "platform/ipv4_address.h"
#include "platform/result.h"

namespace tessaro::fleet {

// One camera of a fleet: one full Load on its own connection.
struct CameraJob {
  std::string ip;  // as written, a dotted quad
  platform::Ipv4Address address{};
  std::string channelText;
  std::string path;  // UTF-8; a relative path in a batch file is taken from the file's folder
  // The camera's own TCP port (a router forwarding one port per camera); empty: the run's port.
  std::optional<unsigned> port;
  int line = 0;  // where the camera stands in its list (a CSV line, a report entry); 0: nowhere
};

// The port this camera is reached on in a run whose port is `runPort`.
inline unsigned PortOf(const CameraJob& job, unsigned runPort) {
  return job.port.value_or(runPort);
}

// "a.b.c.d" on the run's port, "a.b.c.d:port" on another: how a camera is named to the operator.
std::string CameraName(const CameraJob& job, unsigned runPort);

// A port field of a list: 1 to 65535, in decimal; empty when it is none.
std::optional<unsigned> ParsePort(const std::string& text);

// The cameras of a list, or why it was refused, with the place that says so ("line 4: ...").
using CameraList = platform::Result<std::vector<CameraJob>>;

// Refused when no camera can have this address: 0.0.0.0 would reach this machine, and broadcast
// or multicast would reach many hosts at once.
platform::Done CheckAddress(const platform::Ipv4Address& address);

// Refused when this text cannot name a firmware file: missing, or holding a control character
// (a NUL would cut the path short of the marker that was checked).
platform::Done CheckFileField(const std::string& path);

// The one check every list of cameras passes before anything is sent, wherever it came from (a
// batch file, a report, the fleet window): each address a camera's, each channel hexadecimal,
// each file field usable, each port 1 to 65535, and no camera twice: a camera is an address and
// a port (`runPort` for a job without one of its own). `place` names what `line` counts ("line",
// "entry"). Fills in each job's address from its text.
CameraList CheckCameraList(std::vector<CameraJob> jobs, const std::string& place = "line",
                           unsigned runPort = engine::UPLOAD_PORT);
// The same check over a whole record (a report, a journal), which then gives only the jobs not
// marked done: a record that names a camera twice is no true record, even where one of the two
// was delivered.
CameraList CheckCameraList(std::vector<CameraJob> jobs, const std::string& place,
                           const std::vector<bool>& done, unsigned runPort = engine::UPLOAD_PORT);

// A list's file read whole, refused when it is a folder or longer than `maxBytes` (a device such
// as /dev/zero never ends); `what` names it in the error ("batch file", "report"), with the
// system's reason when it cannot be read.
platform::Result<std::string> ReadListFile(const std::string& utf8Path, std::size_t maxBytes,
                                           const std::string& what);

// A batch of 100 000 cameras takes a few MiB; anything far larger is no batch file.
inline constexpr std::size_t BATCH_FILE_MAX_BYTES = 64 * 1024 * 1024;
inline constexpr std::size_t BATCH_LINE_MAX_BYTES = 16 * 1024;

// Reads a batch: one camera per row, `ip,channel,file` or `ip,channel,file,port` (an empty or
// missing port is the run's, `runPort`). An optional first row is that header, in
// any case, with spaces around the names or quotes ("IP, Channel ,\"File\""); a first row that
// looks like a header but names other columns is refused. A line starting with '#' is a comment;
// empty lines are skipped. A field may be quoted ("a, b.bin") with "" for a quote inside. A
// malformed row or an address named twice refuses the whole batch, so nothing is sent to any
// camera.
CameraList ParseBatch(const std::string& text, const std::string& folder,
                      unsigned runPort = engine::UPLOAD_PORT);
// A relative file is taken from the batch file's folder, or, for a batch that is no regular file
// (a pipe, --batch <(...)), from the working folder.
CameraList ReadBatchFile(const std::string& utf8Path, unsigned runPort = engine::UPLOAD_PORT);

// The list as a batch file that ParseBatch reads back: the header, then one row per camera; with
// the port column when any camera has its own port.
std::string FormatBatch(const std::vector<CameraJob>& jobs);

}  // namespace tessaro::fleet
