#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/firmware_image.h"
#include "fleet/camera_detail.h"
#include "fleet/camera_list.h"
#include "platform/message_sink.h"
#include "platform/output_file.h"

namespace tessaro::fleet {

// One firmware file, read once for every camera that takes it. Its SHA-256 is computed on a
// thread of its own while the first frames go out.
class FileImage {
 public:
  FileImage(std::string path, engine::FirmwareFile file);
  ~FileImage();
  FileImage(const FileImage&) = delete;
  FileImage& operator=(const FileImage&) = delete;

  const std::string& Path() const { return m_path; }
  engine::ModelCode Model() const { return m_file.model; }
  std::uint64_t FileBytes() const { return m_file.length; }
  // Waits for the hash when it is not known yet.
  const std::string& Sha256() const;
  // One camera's payload: its channel byte and the model code before the shared file bytes.
  engine::PayloadView Payload(std::int32_t channel) const;

 private:
  std::string m_path;
  engine::FirmwareFile m_file;
  std::shared_future<std::string> m_sha256;
};

// The files of one run: each read at most once, and held only while a camera still needs it.
// Safe to use from every upload's thread.
class ImageStore {
 public:
  // Counts how many of these cameras take each file.
  explicit ImageStore(const std::vector<CameraJob>& jobs);

  // The file's image, read on the first call; a caller that comes during the read waits for it.
  // Empty when the file is refused: every caller's `messages` hears why, as the dialog says it.
  std::shared_ptr<const FileImage> Acquire(const std::string& path, platform::MessageSink& messages,
                                           std::string* systemReason = nullptr);
  // One camera no longer needs the file (done, or never to start); the last one lets it go.
  void Release(const std::string& path);

 private:
  struct Entry {
    std::size_t users = 0;
    bool read = false;
    std::shared_ptr<const FileImage> image;
    std::vector<std::pair<platform::MessageKind, std::string>> refusal;
    std::string systemReason;  // of the refusal, in the system's words
    std::mutex reading;
  };
  Entry& EntryFor(const std::string& path);

  std::mutex m_mutex;
  std::map<std::string, Entry> m_entries;
};

// Empty when no checksum is expected or the file has it (hex in either case); otherwise the
// error line that refuses the file.
CameraDetail ChecksumRefusal(const FileImage& image, const std::string& expectedSha256);

// The SHA-256 of the whole frame as it would travel (header and payload); hashed only for a dry
// run, which shows it.
std::string FrameSha256(const engine::PayloadView& payload);

// Writes the frame exactly as it would travel, whole or not at all.
platform::Done WriteFrame(const engine::PayloadView& payload, platform::OutputFile& file);

}  // namespace tessaro::fleet
