#pragma once

// A firmware file changed while the program reads it, at exactly the moment between the open that
// measured it and the end of the read.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/input_file.h"

namespace tessaro::testing {

inline std::filesystem::path PathOf(const std::string& utf8Path) {
  return std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end()));
}

// Sets the file's last write an hour back, so that a write made now shows in its times however
// coarse the file system's clock is.
inline void DateBack(const std::string& path) {
  const std::filesystem::path file = PathOf(path);
  std::filesystem::last_write_time(file,
                                   std::filesystem::last_write_time(file) - std::chrono::hours(1));
}

// Writes `bytes` over the start of the file and keeps its length, as dd conv=notrunc does.
inline void RewriteInPlace(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::fstream file(PathOf(path), std::ios::in | std::ios::out | std::ios::binary);
  if (!file.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size())))
    throw std::runtime_error("cannot rewrite " + path);
}

// From now on, `change` runs each time the program has opened `path`, before it reads a byte.
inline void ChangeWhenOpened(const std::string& path, std::function<void()> change) {
  platform::InputFile::SetOpenedHookForTesting(
      [path, change = std::move(change)](const std::string& opened) {
        if (opened == path) change();
      });
}

// Every test that changes files calls this when it ends, so that no later test sees a change.
inline void StopChangingFiles() { platform::InputFile::SetOpenedHookForTesting({}); }

}  // namespace tessaro::testing
