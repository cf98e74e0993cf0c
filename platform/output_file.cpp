/*
 * Moves of OutputFile and JournalFile hand over the handle and leave the source empty. Assignment
 * first abandons or closes what the target held, and a moved-from destructor closes and removes
 * nothing. RemoveAbandonedTemporaries deletes the target's leftover temporary files whose process
 * has ended.
 */
#include "platform/output_file.h"

#include <filesystem>
#include <string_view>
#include <utility>

namespace tessaro::platform {

OutputFile::OutputFile(OutputFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, kNoHandle)),
      m_target(std::move(other.m_target)),
      m_temporary(std::exchange(other.m_temporary, {})) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    Abandon();
    m_handle = std::exchange(other.m_handle, kNoHandle);
    m_target = std::move(other.m_target);
    m_temporary = std::exchange(other.m_temporary, {});
  }
  return *this;
}

OutputFile::~OutputFile() { Abandon(); }

JournalFile::JournalFile(JournalFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, kNoHandle)), m_path(std::move(other.m_path)) {}

JournalFile& JournalFile::operator=(JournalFile&& other) noexcept {
  if (this != &other) {
    Close();
    m_handle = std::exchange(other.m_handle, kNoHandle);
    m_path = std::move(other.m_path);
  }
  return *this;
}

JournalFile::~JournalFile() { Close(); }

void RemoveAbandonedTemporaries(const std::string& target) {
  const std::filesystem::path path(std::u8string(target.begin(), target.end()));
  const std::u8string prefix = path.filename().u8string() + u8".tmp-";
  // With the error_code overloads, an unreadable folder gives no entries and a failed remove is
  // passed over instead of throwing.
  std::error_code error;
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::u8string name = entry.path().filename().u8string();
    // For target report.json, report.json.tmp-4312 is checked. A bare report.json.tmp- has no
    // digits and is skipped, and a suffix of more than ten characters is never taken as a process
    // id.
    if (!name.starts_with(prefix) || name.size() == prefix.size()) continue;
    const std::u8string_view digits = std::u8string_view(name).substr(prefix.size());
    unsigned long processId = 0;
    bool number = digits.size() <= 10;
    for (const char8_t digit : digits) {
      number = number && digit >= u8'0' && digit <= u8'9';
      processId = processId * 10 + static_cast<unsigned long>(digit - u8'0');
    }
    if (number && !ProcessRuns(processId)) std::filesystem::remove(entry.path(), error);
  }
}

}  // namespace tessaro::platform
