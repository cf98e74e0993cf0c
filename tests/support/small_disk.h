#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tessaro::testing {

// A disk of 64 KiB of its own (a tmpfs mounted in `folder`), to fill and see what a full disk
// does. Mounting needs root, as in CI: where it cannot be had, `SkipReason` says why.
class SmallDisk {
 public:
  explicit SmallDisk(const std::filesystem::path& folder) : m_path((folder / "disk").string()) {
    if (::geteuid() != 0) {
      m_skip = "mounting a small tmpfs needs root";
      return;
    }
    std::filesystem::create_directory(m_path);
    if (std::system(("mount -t tmpfs -o size=64k tmpfs '" + m_path + "'").c_str()) != 0)
      m_skip = "this machine mounts no tmpfs here";
    else
      m_mounted = true;
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  ~SmallDisk() {
    if (m_mounted) std::system(("umount '" + m_path + "'").c_str());
  }
  const std::string& Path() const { return m_path; }
  const std::string& SkipReason() const { return m_skip; }

 private:
  std::string m_path, m_skip;
  bool m_mounted = false;
};

}  // namespace tessaro::testing
