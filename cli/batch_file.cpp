/*
 * Parses the text of a batch file into CameraJobs, one per data row, or refuses the whole batch
 * with the first problem and its line number. ParseBatch drops trailing CRs, splits each row with
 * SplitRow, checks the address, channel and file, and refuses a second row for the same address.
 * ReadBatchFile reads the file as bytes and passes its absolute folder, so relative file names
 * resolve against the batch file's location.
 */
#include "cli/batch_file.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/channel.h"

namespace tessaro::cli {

namespace {

// Only spaces and tabs count as blanks; an all-blank text returns empty before substr could be
// reached with npos.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Splits one row at its commas; quoted fields keep commas and spaces. Empty on an open quote.
std::optional<std::vector<std::string>> SplitRow(const std::string& row) {
  std::vector<std::string> fields;
  std::string field;
  // wasQuoted marks a field that opened with a quote, so its spaces are kept when a comma or the
  // row's end closes it.
  bool quoted = false, wasQuoted = false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const char c = row[i];
    // Inside quotes, a doubled quote becomes one quote and a lone quote ends the quoting; text
    // after the closing quote is still appended. "a, b.bin" gives a, b.bin with the comma kept.
    if (quoted) {
      if (c != '"')
        field += c;
      else if (i + 1 < row.size() && row[i + 1] == '"')
        field += row[++i];
      else
        quoted = false;
    } else if (c == '"' && Trim(field).empty()) {
      // A quote opens quoting only at a field's start, after nothing but blanks; anywhere else it
      // is an ordinary character.
      field.clear();
      quoted = wasQuoted = true;
    } else if (c == ',') {
      fields.push_back(wasQuoted ? field : Trim(field));
      field.clear();
      wasQuoted = false;
    } else {
      field += c;
    }
  }
  // A row that ends inside quotes is refused rather than continued on the next line.
  if (quoted) return std::nullopt;
  fields.push_back(wasQuoted ? field : Trim(field));
  return fields;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Paths go through u8string, so the bytes are taken as UTF-8 on every platform. An empty folder or
// an absolute path leaves the path as written.
std::string InFolder(const std::string& folder, const std::string& path) {
  const std::filesystem::path file(std::u8string(path.begin(), path.end()));
  if (folder.empty() || file.is_absolute()) return path;
  const std::u8string joined =
      (std::filesystem::path(std::u8string(folder.begin(), folder.end())) / file).u8string();
  return std::string(joined.begin(), joined.end());
}

}  // namespace

std::variant<std::vector<CameraJob>, BatchError> ParseBatch(const std::string& text,
                                                            const std::string& folder) {
  std::vector<CameraJob> jobs;
  // Maps each canonical address to its first line, so that line can be named when the address
  // comes again.
  std::map<std::string, int> lineOfAddress;
  std::istringstream lines(text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text);
  std::string row;
  bool first = true;
  for (int line = 1; std::getline(lines, row); ++line) {
    if (!row.empty() && row.back() == '\r') row.pop_back();
    const std::string trimmed = Trim(row);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    // The header is recognised only as the first row that is neither blank nor a comment, and only
    // when it matches exactly after trimming.
    const bool header = first && trimmed == "ip,channel,file";
    first = false;
    if (header) continue;
    auto fail = [line](const std::string& why) {
      return BatchError{"line " + std::to_string(line) + ": " + why};
    };
    const auto fields = SplitRow(row);
    if (!fields) return fail("a quote is not closed");
    if (fields->size() != 3)
      return fail("expected ip,channel,file but found " + std::to_string(fields->size()) +
                  (fields->size() == 1 ? " field" : " fields"));
    CameraJob job;
    job.ip = (*fields)[0];
    job.channelText = (*fields)[1];
    job.line = line;
    const auto address = platform::ParseDottedQuad(job.ip);
    // An all-zero address parses but is refused.
    if (!address || *address == platform::Ipv4Address{0, 0, 0, 0})
      return fail(Quoted(job.ip) + " is not a camera's IPv4 address (A.B.C.D)");
    job.address = *address;
    // Rewriting the address in its formatted form means two spellings that parse to the same
    // address count as duplicates.
    job.ip = platform::FormatDottedQuad(*address);
    if (!engine::ParseChannelText(job.channelText))
      return fail("channel " + Quoted(job.channelText) + " is not hexadecimal");
    if ((*fields)[2].empty()) return fail("the file is missing");
    job.path = InFolder(folder, (*fields)[2]);
    const auto [seen, added] = lineOfAddress.emplace(job.ip, line);
    if (!added)
      return fail(job.ip + " is already on line " + std::to_string(seen->second) +
                  "; one upload per camera at a time");
    jobs.push_back(std::move(job));
  }
  // A file holding only blanks, comments or the header is refused as empty.
  if (jobs.empty()) return BatchError{"no camera in the batch"};
  return jobs;
}

std::variant<std::vector<CameraJob>, BatchError> ReadBatchFile(const std::string& utf8Path) {
  const std::filesystem::path path(std::u8string(utf8Path.begin(), utf8Path.end()));
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A file that cannot be opened, or a failed read, refuses the batch before any parsing.
  if (!in.is_open() || in.bad()) return BatchError{"cannot read the batch file"};
  // Absolute, so that the report names files a later --retry-failed finds from anywhere.
  std::error_code ignored;
  // The error from absolute is ignored. On failure the folder comes out empty, and InFolder then
  // leaves relative paths as written.
  const std::u8string folder = std::filesystem::absolute(path, ignored).parent_path().u8string();
  return ParseBatch(text.str(), std::string(folder.begin(), folder.end()));
}

}  // namespace tessaro::cli
