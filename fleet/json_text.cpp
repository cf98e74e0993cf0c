/*
 * Turns user text that may not be UTF-8 into JSON strings and back, and writes JSON objects
 * straight to text. SequenceLength checks one UTF-8 sequence, and ReadableUtf8 walks the bytes
 * with it, replacing each bad byte. Both PutText forms add a hex copy of the exact bytes when
 * anything was replaced, and GetText prefers that copy when reading. JsonObjectText appends keys
 * and values to one string that starts as "{" and is closed by Finish. Timestamp and
 * ParseTimestamp write and read one fixed UTC millisecond form.
 */
#include "fleet/json_text.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace tessaro::fleet {

namespace {

// The length of the valid UTF-8 sequence at `at`, or 0.
std::size_t SequenceLength(const std::string& bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length;
  // Some leads narrow the second byte's range, which rejects overlong forms and surrogates: E0 80
  // 80 fails because 0x80 is below 0xA0.
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // Leads 0xC0 and 0xC1 fall to the else branch, because every two-byte sequence they start is
  // overlong.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // F0 needs a second byte of at least 0x90 and F4 one of at most 0x8F, which keeps four-byte
    // sequences between U+10000 and U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid. The truncated E2 82 gives two
  // replacements: the lead fails here, and 0x82 then fails as a lead of its own.
  if (at + length > bytes.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  return length;
}

}  // namespace

namespace {

std::string HexOf(const std::string& bytes) {
  // Each byte becomes two lowercase hex digits, high half first: 0xC3 gives "c3".
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    hex += digits[static_cast<unsigned char>(c) >> 4];
    hex += digits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

// As Json's dump escapes a string: quotes, backslashes and control characters; UTF-8 as it is.
void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace

// wasValid, which may be null, tells whether anything was replaced.
std::string ReadableUtf8(const std::string& bytes, bool* wasValid) {
  std::string readable;
  bool valid = true;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = SequenceLength(bytes, at);
    if (length == 0) {
      // Each invalid byte gets one replacement, and the walk goes on at the next byte, so a valid
      // sequence right after a bad byte is kept.
      readable += "\xEF\xBF\xBD";
      valid = false;
      ++at;
    } else {
      readable.append(bytes, at, length);
      at += length;
    }
  }
  if (wasValid) *wasValid = valid;
  return readable;
}

void PutText(Json& object, const std::string& key, const std::string& text) {
  bool valid = true;
  object[key] = ReadableUtf8(text, &valid);
  if (valid) return;
  // The hex copy holds the original bytes, not the readable form, so GetText returns exactly what
  // came in.
  object[key + "Hex"] = HexOf(text);
}

void JsonObjectText::Key(std::string_view key) {
  // m_text is "{" until the first key, so a size of 1 means no key yet. The compact form puts a
  // comma before each later key; the indented form puts a newline and the field indent, which is 6
  // spaces at depth 2.
  const bool first = m_text.size() == 1;
  if (m_compact) {
    if (!first) m_text += ',';
  } else {
    m_text += first ? "\n" : ",\n";
    m_text += m_fieldIndent;
  }
  AppendQuoted(m_text, key);
  m_text += m_compact ? ":" : ": ";
}

void JsonObjectText::Put(std::string_view key, const std::string& text) {
  Key(key);
  AppendQuoted(m_text, ReadableUtf8(text));
}

void JsonObjectText::Put(std::string_view key, std::uint64_t number) {
  Key(key);
  m_text += std::to_string(number);
}

void JsonObjectText::Put(std::string_view key, int number) {
  Key(key);
  m_text += std::to_string(number);
}

void JsonObjectText::Put(std::string_view key, double number) {
  Key(key);
  m_text += Json(number).dump();  // the shortest form that reads back the same
}

void JsonObjectText::PutNull(std::string_view key) {
  Key(key);
  m_text += "null";
}

// The readable key comes first and key + "Hex" right after it, so the pair stays together in the
// object.
void JsonObjectText::PutText(std::string_view key, const std::string& bytes) {
  bool valid = true;
  Key(key);
  AppendQuoted(m_text, ReadableUtf8(bytes, &valid));
  if (valid) return;
  Key(std::string(key) + "Hex");
  AppendQuoted(m_text, HexOf(bytes));
}

std::string JsonObjectText::Finish() {
  // An empty object prints "{}" in both forms; otherwise the indented form closes on its own line,
  // at the close indent.
  if (m_text.size() == 1 || m_compact) return m_text + "}";
  return m_text + "\n" + m_closeIndent + "}";
}

// key + "Hex" wins over key when present, so the exact bytes come back even though key holds
// replacement characters. Digits of either case are read: "c3a9" gives the bytes 0xC3 0xA9.
std::string GetText(const Json& object, const std::string& key) {
  const auto hex = object.find(key + "Hex");
  if (hex == object.end()) return object.at(key).get<std::string>();
  const std::string digits = hex->get<std::string>();
  auto value = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument(key + "Hex is not hexadecimal");
  };
  if (digits.size() % 2 != 0) throw std::invalid_argument(key + "Hex has an odd length");
  std::string bytes;
  for (std::size_t i = 0; i < digits.size(); i += 2)
    bytes += static_cast<char>(value(digits[i]) * 16 + value(digits[i + 1]));
  return bytes;
}

std::string DumpJson(const Json& json, int indent) {
  // error_handler_t::replace makes dump substitute invalid UTF-8 instead of throwing.
  return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::string Timestamp(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  // The time is floored to milliseconds and then to days, and the time of day is the remainder.
  // floor rounds toward the past, so times before the epoch also split into a date and a positive
  // time of day.
  const auto milliseconds = floor<std::chrono::milliseconds>(when);
  const auto day = floor<days>(milliseconds);
  const year_month_day date{day};
  const hh_mm_ss time{milliseconds - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int{date.year()},
                unsigned{date.month()}, unsigned{date.day()},
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()),
                static_cast<int>(time.subseconds().count()));
  return text;
}

std::optional<unsigned> GetPort(const Json& object) {
  const auto found = object.find("port");
  if (found == object.end() || found->is_null()) return std::nullopt;
  // get<unsigned> throws Json's errors on a value that is no number; 0 and anything above 65535
  // are refused as well.
  const auto port = found->get<unsigned>();
  if (port == 0 || port > 65535)
    throw std::out_of_range("port " + std::to_string(port) + " is not 1 to 65535");
  return port;
}

std::optional<std::chrono::system_clock::time_point> ParseTimestamp(const std::string& text) {
  using namespace std::chrono;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
  // All seven numbers must be read, so text without the millisecond part gives nullopt. date.ok()
  // then rejects dates such as month 13 or February 30.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3dZ", &y, &mo, &d, &h, &mi, &sec, &ms) !=
      7)
    return std::nullopt;
  const year_month_day date{year{y}, month{static_cast<unsigned>(mo)},
                            day{static_cast<unsigned>(d)}};
  if (!date.ok()) return std::nullopt;
  return sys_days{date} + hours{h} + minutes{mi} + seconds{sec} + milliseconds{ms};
}

}  // namespace tessaro::fleet
