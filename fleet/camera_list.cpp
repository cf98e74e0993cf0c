/*
 * Turns batch text into a checked list of camera jobs, and writes such a list back as batch text.
 * ReadBatchFile reads the file whole through ReadListFile, picks the folder that relative paths
 * are joined to, and passes the text to ParseBatch. ParseBatch splits each row with SplitRow,
 * skips a first row that KindOfFirstRow takes for a header, and builds one job per row.
 * CheckCameraList then refuses the whole list at its first bad job and rewrites each ip in
 * formatted form. FormatBatch quotes just the fields that SplitRow or ParseBatch would otherwise
 * change.
 */
#include "fleet/camera_list.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <system_error>

#include "engine/channel.h"

namespace tessaro::fleet {

namespace {

// Strips only spaces and tabs; an all-blank text gives an empty string. For " ab " first is 1 and
// the last non-blank is 2, so the length is 2 - 1 + 1 = 2, giving "ab".
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Splits one row at its commas; quoted fields keep commas and spaces. Empty on an open quote.
std::optional<std::vector<std::string>> SplitRow(const std::string& row) {
  std::vector<std::string> fields;
  std::string field;
  // wasQuoted marks the current field as quoted, so its blanks are kept when the comma ends it,
  // while an unquoted field is trimmed.
  bool quoted = false, wasQuoted = false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const char c = row[i];
    if (quoted) {
      if (c != '"')
        field += c;
      else if (i + 1 < row.size() && row[i + 1] == '"')
        field += row[++i];
      else
        quoted = false;
    } else if (c == '"' && Trim(field).empty()) {
      // Drops the blanks that stood before the opening quote.
      field.clear();
      quoted = wasQuoted = true;
    } else if (c == ',') {
      // A comma ends the field: "a,b," gives three fields, the last one empty.
      fields.push_back(wasQuoted ? field : Trim(field));
      field.clear();
      wasQuoted = false;
    } else {
      field += c;
    }
  }
  // A quote still open at the end of the row refuses the row instead of guessing where the field
  // ends.
  if (quoted) return std::nullopt;
  fields.push_back(wasQuoted ? field : Trim(field));
  return fields;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Folded(std::string text) {
  // Cast to unsigned char first, since std::tolower is undefined for negative char values.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The columns of a batch, in their order; a header names each of them. The last, the port, may
// be left out.
constexpr std::string_view BATCH_COLUMNS[] = {"ip", "channel", "file", "port"};
// The first three columns are required; the port, at index 3, is optional.
constexpr std::size_t REQUIRED_COLUMNS = 3;

std::string ColumnList(std::size_t count) {
  std::string list;
  for (std::size_t i = 0; i < count; ++i) {
    if (!list.empty()) list += ',';
    list += BATCH_COLUMNS[i];
  }
  return list;
}

bool HoldsColumns(std::size_t count) {
  // A row must hold exactly 3 or 4 fields; 2 or 5 are refused.
  return count == REQUIRED_COLUMNS || count == std::size(BATCH_COLUMNS);
}

// "ip,channel,file or ip,channel,file,port"
std::string ColumnChoice() {
  return ColumnList(REQUIRED_COLUMNS) + " or " + ColumnList(std::size(BATCH_COLUMNS));
}

bool NamesAColumn(const std::string& field) {
  const std::string folded = Folded(Trim(field));
  return std::ranges::find(BATCH_COLUMNS, std::string_view(folded)) != std::end(BATCH_COLUMNS);
}

enum class FirstRow { Camera, Header, WrongHeader };

// A first row that names a column and does not start with an address is meant as a header,
// written by hand or by a spreadsheet: case, spaces around the names and quotes do not matter, but
// a header naming other columns would shift every row under it, so it is refused.
FirstRow KindOfFirstRow(const std::vector<std::string>& fields) {
  if (platform::ParseDottedQuad(Trim(fields[0])) || std::ranges::none_of(fields, NamesAColumn))
    return FirstRow::Camera;
  if (!HoldsColumns(fields.size())) return FirstRow::WrongHeader;
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (Folded(Trim(fields[i])) != BATCH_COLUMNS[i]) return FirstRow::WrongHeader;
  return FirstRow::Header;
}

std::string InFolder(const std::string& folder, const std::string& path) {
  // Built from u8string, so the bytes are read as UTF-8 rather than in the local code page.
  const std::filesystem::path file(std::u8string(path.begin(), path.end()));
  // An absolute path, or an empty folder, leaves the path as written.
  if (folder.empty() || file.is_absolute()) return path;
  const std::u8string joined =
      (std::filesystem::path(std::u8string(folder.begin(), folder.end())) / file).u8string();
  return std::string(joined.begin(), joined.end());
}

}  // namespace

platform::Done CheckAddress(const platform::Ipv4Address& address) {
  // 0.0.0.0 would reach this machine on Linux, not a camera.
  if (address == platform::Ipv4Address{0, 0, 0, 0})
    return platform::Refused("0.0.0.0 is no camera's address");
  if (address == platform::Ipv4Address{255, 255, 255, 255})
    return platform::Refused("255.255.255.255 is the broadcast address, not a camera's");
  // 224 to 239 is the first octet of the multicast range.
  if (address[0] >= 224 && address[0] <= 239)
    return platform::Refused(platform::FormatDottedQuad(address) +
                             " is a multicast address, not a camera's");
  return {};
}

platform::Done CheckFileField(const std::string& path) {
  if (path.empty()) return platform::Refused("the file is missing");
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // Only bytes below 0x20 and 0x7F are refused; bytes of 0x80 and above, as in UTF-8 names,
    // pass.
    if (byte < 0x20 || byte == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", byte);
      return platform::Refused(std::string("the file name holds the control character ") + code);
    }
  }
  return {};
}

std::string CameraName(const CameraJob& job, unsigned runPort) {
  const unsigned port = PortOf(job, runPort);
  return port == runPort ? job.ip : job.ip + ":" + std::to_string(port);
}

std::optional<unsigned> ParsePort(const std::string& text) {
  // Digits only rules out signs, blanks and "0x". At most five digits keeps stoul far from
  // overflow. "65536" passes here and is refused below, and "080" reads as 80.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const unsigned port = static_cast<unsigned>(std::stoul(text));
  if (port == 0 || port > 65535) return std::nullopt;
  return port;
}

CameraList CheckCameraList(std::vector<CameraJob> jobs, const std::string& place,
                           unsigned runPort) {
  // Keyed by address text and effective port, so one address on two ports counts as two cameras;
  // the value is the line where the camera was first seen.
  std::map<std::pair<std::string, unsigned>, int> placeOfCamera;
  for (CameraJob& job : jobs) {
    const std::string where = job.line > 0 ? place + " " + std::to_string(job.line) : place;
    auto fail = [&](const std::string& why) { return platform::Refused(where + ": " + why); };
    const auto address = platform::ParseDottedQuad(job.ip);
    if (!address) return fail(Quoted(job.ip) + " is not a camera's IPv4 address (A.B.C.D)");
    if (const platform::Done usable = CheckAddress(*address); !usable)
      return fail(usable.Why().text);
    job.address = *address;
    // The text is replaced by the formatted address, so the duplicate key below and later messages
    // use that form, not the text as written.
    job.ip = platform::FormatDottedQuad(*address);
    if (!engine::ParseChannelText(job.channelText))
      return fail("channel " + Quoted(job.channelText) + " is not hexadecimal");
    if (const platform::Done usable = CheckFileField(job.path); !usable)
      return fail(usable.Why().text);
    // ParsePort already keeps batch ports in range; this catches jobs built elsewhere.
    if (job.port && (*job.port == 0 || *job.port > 65535))
      return fail("port " + std::to_string(*job.port) + " is not 1 to 65535");
    const auto [seen, added] =
        placeOfCamera.emplace(std::pair(job.ip, PortOf(job, runPort)), job.line);
    if (!added)
      return fail(CameraName(job, runPort) + " is already on " + place + " " +
                  std::to_string(seen->second) + "; one upload per camera at a time");
  }
  return jobs;
}

CameraList CheckCameraList(std::vector<CameraJob> jobs, const std::string& place,
                           const std::vector<bool>& done, unsigned runPort) {
  // The whole record is checked before done jobs are dropped, so a camera named twice is refused
  // even when one entry was done.
  CameraList checked = CheckCameraList(std::move(jobs), place, runPort);
  if (!checked) return checked;
  std::vector<CameraJob> left;
  for (std::size_t i = 0; i < checked->size(); ++i)
    if (i >= done.size() || !done[i]) left.push_back(std::move((*checked)[i]));
  return left;
}

CameraList ParseBatch(const std::string& text, const std::string& folder, unsigned runPort) {
  std::vector<CameraJob> jobs;
  // A leading UTF-8 byte order mark, as some spreadsheets write, is dropped before the first row
  // is read.
  std::istringstream lines(text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text);
  std::string row;
  bool first = true;
  // Every physical line is counted, blanks and comments too, so the numbers in messages match the
  // file.
  for (int line = 1; std::getline(lines, row); ++line) {
    // Drops the carriage return of a CRLF line ending.
    if (!row.empty() && row.back() == '\r') row.pop_back();
    const std::string trimmed = Trim(row);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    auto fail = [line](const std::string& why) {
      return platform::Refused("line " + std::to_string(line) + ": " + why);
    };
    // Checked after blank and comment lines are skipped, so a long comment line passes.
    if (row.size() > BATCH_LINE_MAX_BYTES)
      return fail("longer than " + std::to_string(BATCH_LINE_MAX_BYTES) + " bytes");
    const auto fields = SplitRow(row);
    if (!fields) return fail("a quote is not closed");
    // Only the first row that is neither blank nor a comment can be a header; first is cleared
    // even when that row is a camera.
    const FirstRow kind = first ? KindOfFirstRow(*fields) : FirstRow::Camera;
    first = false;
    if (kind == FirstRow::Header) continue;
    if (kind == FirstRow::WrongHeader) return fail("the header must be " + ColumnChoice());
    if (!HoldsColumns(fields->size()))
      return fail("expected " + ColumnChoice() + " but found " + std::to_string(fields->size()) +
                  (fields->size() == 1 ? " field" : " fields"));
    // Checked before it is joined to the folder, so that a control character is named as such.
    if (const platform::Done usable = CheckFileField((*fields)[2]); !usable)
      return fail(usable.Why().text);
    std::optional<unsigned> port;
    // An empty or absent port field leaves port empty, which means the run's port; the assignment
    // inside the condition parses only a non-empty field.
    if (fields->size() > REQUIRED_COLUMNS && !(*fields)[3].empty() &&
        !(port = ParsePort((*fields)[3])))
      return fail("port \"" + (*fields)[3] + "\" is not 1 to 65535");
    jobs.push_back({.ip = (*fields)[0],
                    .channelText = (*fields)[1],
                    .path = InFolder(folder, (*fields)[2]),
                    .port = port,
                    .line = line});
  }
  if (jobs.empty()) return platform::Refused("no camera in the batch");
  // Errors from the shared check then read "line N: …", like ParseBatch's own.
  return CheckCameraList(std::move(jobs), "line", runPort);
}

platform::Result<std::string> ReadListFile(const std::string& utf8Path, std::size_t maxBytes,
                                           const std::string& what) {
  const std::filesystem::path path(std::u8string(utf8Path.begin(), utf8Path.end()));
  std::error_code error;
  // The error is not checked: a path that cannot be examined falls through to the open below,
  // which reports why.
  if (std::filesystem::is_directory(path, error))
    return platform::Unreadable("a folder, not a " + what);
  // The stream keeps no reason of its own; the system's is in errno right after the failed call.
  auto cannotRead = [&what] {
    // errno is read first, before the strings below are built.
    const int reason = errno;
    return platform::Unreadable(
        "cannot read the " + what +
        (reason != 0 ? ": " + std::generic_category().message(reason) : ""));
  };
  // Cleared so that a failure which sets no errno shows no stale reason.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return cannotRead();
  std::string text;
  char piece[64 * 1024];
  // Reading stops once text passes maxBytes, so an endless device holds at most one 64 KiB piece
  // beyond the limit.
  while (text.size() <= maxBytes && in.read(piece, sizeof piece).gcount() > 0)
    text.append(piece, static_cast<std::size_t>(in.gcount()));
  // Only bad() is an error: the fail and eof flags that the final short read sets are normal.
  if (in.bad()) return cannotRead();
  if (text.size() > maxBytes)
    return platform::Refused("longer than " + std::to_string(maxBytes / (1024 * 1024)) +
                             " MiB; not a " + what);
  return text;
}

CameraList ReadBatchFile(const std::string& utf8Path, unsigned runPort) {
  auto text = ReadListFile(utf8Path, BATCH_FILE_MAX_BYTES, "batch file");
  if (!text) return text.Why();
  // Absolute, so that the report names files a later --retry-failed finds from anywhere. A batch
  // from a pipe (--batch <(...)) has no folder of its own: /dev/fd is no place for firmware, and
  // the files are those the command line would name, from the working folder.
  std::error_code ignored;
  const std::filesystem::path path(std::u8string(utf8Path.begin(), utf8Path.end()));
  const std::u8string folder =
      std::filesystem::is_regular_file(path, ignored)
          ? std::filesystem::absolute(path, ignored).parent_path().u8string()
          : std::filesystem::current_path(ignored).u8string();
  return ParseBatch(*text, std::string(folder.begin(), folder.end()), runPort);
}

std::string FormatBatch(const std::vector<CameraJob>& jobs) {
  auto field = [](const std::string& text) {
    // A field is quoted when it holds a comma or a quote, has blanks that Trim would strip, or
    // starts with '#', which as the row's first field would make the row a comment.
    const bool plain = text.find_first_of(",\"") == std::string::npos && text == Trim(text) &&
                       (text.empty() || text[0] != '#');
    if (plain) return text;
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
  };
  const bool ports =
      std::ranges::any_of(jobs, [](const CameraJob& job) { return job.port.has_value(); });
  // The header is always written, and names the port column only when some job has its own port.
  std::string text = ColumnList(ports ? std::size(BATCH_COLUMNS) : REQUIRED_COLUMNS) + "\n";
  for (const CameraJob& job : jobs) {
    text += field(job.ip) + "," + field(job.channelText) + "," + field(job.path);
    // With the port column present, every row gets the fourth field, left empty for a job without
    // its own port, which ParseBatch reads back as the run's port.
    if (ports) text += ',';
    if (job.port) text += std::to_string(*job.port);
    text += "\n";
  }
  return text;
}

}  // namespace tessaro::fleet
