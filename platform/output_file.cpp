#include "platform/output_file.h"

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

}  // namespace tessaro::platform
