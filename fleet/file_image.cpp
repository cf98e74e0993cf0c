#include "fleet/file_image.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/protocol.h"
#include "engine/upload_link.h"
#include "platform/sha256.h"

namespace tessaro::fleet {

namespace {

// Keeps what the operator is told of a refused file, to tell every camera that takes it.
class KeptRefusal final : public platform::MessageSink {
 public:
  void ShowMessage(platform::MessageKind kind, const std::string& text) override {
    kept.emplace_back(kind, text);
  }
  std::vector<std::pair<platform::MessageKind, std::string>> kept;
};

}  // namespace

FileImage::FileImage(std::string path, engine::FirmwareFile file)
    : m_path(std::move(path)), m_file(std::move(file)) {
  // On a thread of its own, so that hashing a large file costs no time before the frame goes out.
  auto hash = [bytes = m_file.Bytes(), length = m_file.length] {
    platform::Sha256 sha256;
    sha256.Update(bytes, static_cast<std::size_t>(length));
    return sha256.HexDigest();
  };
  try {
    m_sha256 = std::async(std::launch::async, hash).share();
  } catch (const std::system_error&) {
    // No thread to be had: hashed by whoever first asks for it.
    m_sha256 = std::async(std::launch::deferred, hash).share();
  }
}

FileImage::~FileImage() {
  // The hashing thread reads the bytes: they stay until it is done.
  if (m_sha256.valid()) m_sha256.wait();
}

const std::string& FileImage::Sha256() const { return m_sha256.get(); }

engine::PayloadView FileImage::Payload(std::int32_t channel) const {
  return {.prefix = {static_cast<std::uint8_t>(channel & 0xFF), m_file.model},
          .fileBytes = m_file.Bytes(),
          .length = static_cast<std::uint32_t>(m_file.length + engine::IMAGE_PREFIX_SIZE)};
}

ImageStore::ImageStore(const std::vector<CameraJob>& jobs) {
  for (const CameraJob& job : jobs) ++m_entries[job.path].users;
}

ImageStore::Entry& ImageStore::EntryFor(const std::string& path) {
  std::lock_guard lock(m_mutex);
  return m_entries[path];  // std::map: entries stay where they are
}

std::shared_ptr<const FileImage> ImageStore::Acquire(const std::string& path,
                                                     platform::MessageSink& messages,
                                                     std::string* systemReason) {
  Entry& entry = EntryFor(path);
  std::lock_guard reading(entry.reading);  // one read; whoever comes meanwhile waits for it
  std::shared_ptr<const FileImage> image;
  {
    std::lock_guard lock(m_mutex);
    image = entry.image;
  }
  if (!image && !entry.read) {
    KeptRefusal refusal;
    std::string reason;
    std::optional<engine::FirmwareFile> file = engine::ReadFirmwareFile(path, refusal, 0, &reason);
    std::lock_guard lock(m_mutex);
    entry.read = true;
    entry.refusal = std::move(refusal.kept);
    entry.systemReason = std::move(reason);
    if (file) image = entry.image = std::make_shared<const FileImage>(path, std::move(*file));
  }
  if (!image) {
    for (const auto& [kind, text] : entry.refusal) messages.ShowMessage(kind, text);
    if (systemReason) *systemReason = entry.systemReason;
  }
  return image;
}

void ImageStore::Release(const std::string& path) {
  std::shared_ptr<const FileImage> last;  // let go outside the lock: it may wait for the hash
  std::lock_guard lock(m_mutex);
  const auto found = m_entries.find(path);
  if (found == m_entries.end() || found->second.users == 0) return;
  if (--found->second.users == 0) last = std::move(found->second.image);
}

CameraDetail ChecksumRefusal(const FileImage& image, const std::string& expectedSha256) {
  std::string expected = expectedSha256;
  for (char& c : expected) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (expected.empty() || expected == image.Sha256()) return {};
  if (image.Sha256().empty())
    return {DetailKind::Error, DetailText::HashUnavailable, {image.Path()}};
  return {
      DetailKind::Error, DetailText::HashMismatch, {image.Path(), image.Sha256(), expectedSha256}};
}

std::string FrameSha256(const engine::PayloadView& payload) {
  platform::Sha256 frame;
  const auto header = engine::FrameHeader(payload.length);
  frame.Update(header.data(), header.size());
  frame.Update(payload.prefix.data(), payload.prefix.size());
  frame.Update(payload.fileBytes, payload.length - engine::IMAGE_PREFIX_SIZE);
  return frame.HexDigest();
}

platform::Done WriteFrame(const engine::PayloadView& payload, platform::OutputFile& file) {
  const auto header = engine::FrameHeader(payload.length);
  if (platform::Done written = file.Write(header.data(), header.size()); !written) return written;
  if (platform::Done written = file.Write(payload.prefix.data(), payload.prefix.size()); !written)
    return written;
  if (platform::Done written =
          file.Write(payload.fileBytes, payload.length - engine::IMAGE_PREFIX_SIZE);
      !written)
    return written;
  return file.Commit();
}

}  // namespace tessaro::fleet
