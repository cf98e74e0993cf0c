#pragma once

// How the records (report, journal) hold text that came from the user: a path or a channel may be
// any bytes (a CSV saved in a legacy code page), JSON only UTF-8.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tessaro::fleet {

using Json = nlohmann::ordered_json;

// The text as people read it: every byte that is not part of valid UTF-8 becomes U+FFFD.
std::string ReadableUtf8(const std::string& bytes, bool* wasValid = nullptr);

// object[key] = the text; when it is not valid UTF-8, the readable form there and the exact bytes
// in hex under key + "Hex", so that a later run finds the same file.
void PutText(Json& object, const std::string& key, const std::string& text);
// The exact bytes PutText kept; throws Json's errors on a malformed entry.
std::string GetText(const Json& object, const std::string& key);

// JSON that never fails on odd bytes left in free text (messages quoting a path).
std::string DumpJson(const Json& json, int indent);

// UTC, to the millisecond: 2026-12-11T15:36:21.123Z.
std::string Timestamp(std::chrono::system_clock::time_point when);

}  // namespace tessaro::fleet
