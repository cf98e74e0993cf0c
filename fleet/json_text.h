#pragma once

// How the records (report, journal) hold text that came from the user: a path or a channel may be
// any bytes (a CSV saved in a legacy code page), JSON only UTF-8.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::fleet {

using Json = nlohmann::ordered_json;

// The text as people read it: every byte that is not part of valid UTF-8 becomes U+FFFD.
std::string ReadableUtf8(const std::string& bytes, bool* wasValid = nullptr);

// object[key] = the text; when it is not valid UTF-8, the readable form there and the exact bytes
// in hex under key + "Hex", so that a later run finds the same file.
void PutText(Json& object, const std::string& key, const std::string& text);
// The exact bytes PutText kept; throws Json's errors on a malformed entry.
std::string GetText(const Json& object, const std::string& key);

// A camera's own port in a record: empty when the entry names none; throws Json's errors when it
// names something that is no port.
std::optional<unsigned> GetPort(const Json& object);

// JSON that never fails on odd bytes left in free text (messages quoting a path).
std::string DumpJson(const Json& json, int indent);

// A JSON object written straight to text, exactly as DumpJson(object, 2) prints one that stands
// `depth` levels deep, or, with a negative depth, as DumpJson(object, -1) prints it on one line:
// for records of many entries, where a tree of values would cost more than the text itself. Free
// text is written as ReadableUtf8 gives it.
class JsonObjectText {
 public:
  explicit JsonObjectText(int depth)
      : m_compact(depth < 0),
        m_fieldIndent(m_compact ? 0 : static_cast<std::size_t>(2 * (depth + 1)), ' '),
        m_closeIndent(m_compact ? 0 : static_cast<std::size_t>(2 * depth), ' ') {}
  void Put(std::string_view key, const std::string& text);
  void Put(std::string_view key, const char* text) { Put(key, std::string(text)); }
  void Put(std::string_view key, std::uint64_t number);
  void Put(std::string_view key, int number);
  void Put(std::string_view key, double number);
  void PutNull(std::string_view key);
  // As PutText does to a Json object: the readable form, and the exact bytes under key + "Hex"
  // when they are not UTF-8.
  void PutText(std::string_view key, const std::string& bytes);
  std::string Finish();

 private:
  void Key(std::string_view key);
  bool m_compact;
  std::string m_text = "{";
  std::string m_fieldIndent, m_closeIndent;
};

// UTC, to the millisecond: 2026-12-11T15:36:21.123Z.
std::string Timestamp(std::chrono::system_clock::time_point when);
// The time a Timestamp names; empty when the text is none.
std::optional<std::chrono::system_clock::time_point> ParseTimestamp(const std::string& text);

}  // namespace tessaro::fleet
