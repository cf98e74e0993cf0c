#pragma once

#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

namespace tessaro::cli {

// An output that hands `target` whole lines, one write each. Standard error is unbuffered: a line
// built of several pieces ("error: ", the text, the end of line) would reach it as as many writes,
// and another program's output could fall between them. A line ends at '\n'; a flush hands over
// what there is (a terminal's bar, drawn again in place after a '\r', is flushed whole).
class WholeLines final : public std::streambuf {
 public:
  explicit WholeLines(std::ostream& target) : m_target(target) {}
  WholeLines(const WholeLines&) = delete;
  WholeLines& operator=(const WholeLines&) = delete;
  ~WholeLines() override { sync(); }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char character = traits_type::to_char_type(c);
    xsputn(&character, 1);
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    std::lock_guard lock(m_mutex);
    for (std::streamsize i = 0; i < count; ++i) {
      m_line += text[i];
      if (text[i] == '\n') HandOver();
    }
    return count;
  }
  int sync() override {
    std::lock_guard lock(m_mutex);
    HandOver();
    m_target.flush();
    return 0;
  }

 private:
  void HandOver() {
    if (m_line.empty()) return;
    m_target.write(m_line.data(), static_cast<std::streamsize>(m_line.size()));
    m_line.clear();
  }

  std::ostream& m_target;
  std::mutex m_mutex;
  std::string m_line;
};

}  // namespace tessaro::cli
