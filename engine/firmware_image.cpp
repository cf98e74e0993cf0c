/*
 * Reads a firmware file whose path carries a model marker into one heap buffer, with spare bytes
 * ahead of the file's contents, and fills two of those spare bytes with the channel's low byte and
 * the model code to form an upload payload. ReadFirmwareFile classifies the path, then opens,
 * sizes, allocates, reads and re-checks the file, and every refusal shows a message and returns
 * empty. BuildFirmwareImage asks for IMAGE_PREFIX_SIZE reserved bytes so that prefix and file
 * share one allocation and the file is never copied. ViewOf exposes such an image as a
 * PayloadView.
 */
#include "engine/firmware_image.h"

#include <new>

#include "engine/messages.h"
#include "engine/protocol.h"
#include "platform/input_file.h"

namespace tessaro::engine {

using platform::MessageKind;

std::optional<ModelCode> FindModelCode(std::string_view path) {
  for (const ModelMarker& entry : MODEL_MARKERS)
    if (path.find(entry.marker) != std::string_view::npos) return entry.code;
  return std::nullopt;
}

// Needs a built image: `length` is the whole payload, prefix included, and `fileBytes` starts just
// past the two prefix bytes.
PayloadView ViewOf(const FirmwareImage& image) {
  return {.prefix = {image.buffer[0], image.buffer[1]},
          .fileBytes = image.buffer.get() + IMAGE_PREFIX_SIZE,
          .length = image.length};
}

std::optional<FirmwareFile> ReadFirmwareFile(const std::string& path,
                                             platform::MessageSink& messages, std::size_t reserved,
                                             std::string* systemReason) {
  // Shows the operator's message and yields the empty result, so each refusal below is a single
  // return.
  auto refuse = [&](MessageKind kind, const std::string& text) -> std::optional<FirmwareFile> {
    messages.ShowMessage(kind, text);
    return std::nullopt;
  };

  FirmwareFile read;
  std::optional<ModelCode> model = FindModelCode(path);
  if (!model) return refuse(MessageKind::Warning, MESSAGE_NO_FIRMWARE_MARKER);
  read.model = *model;

  // The system's reason goes to the caller that asked for it; the operator reads the message.
  auto because = [systemReason](const platform::Problem& problem) {
    if (systemReason) *systemReason = problem.text;
  };
  platform::Result<platform::InputFile> file = platform::InputFile::Open(path);
  if (!file) {
    because(file.Why());
    return refuse(MessageKind::Error, MESSAGE_CANNOT_OPEN + path);
  }

  read.length = file->Length();
  // Compared as a subtraction so that the 64-bit file length plus the prefix is never computed
  // before it is known to fit in UPLOAD_MAX_PAYLOAD.
  if (read.length > UPLOAD_MAX_PAYLOAD - IMAGE_PREFIX_SIZE) {
    if (systemReason) *systemReason = "the frame's length field cannot count past 4 GiB";
    return refuse(MessageKind::Error, MESSAGE_TOO_LARGE + path);
  }
  read.reserved = reserved;
  try {
    // The bytes are left uninitialised: the file fills everything after `reserved`, and the caller
    // fills the reserved bytes.
    read.buffer = std::make_unique_for_overwrite<std::uint8_t[]>(
        static_cast<std::size_t>(read.length) + reserved);
  } catch (const std::bad_alloc&) {
    if (systemReason) *systemReason = "out of memory for " + std::to_string(read.length) + " bytes";
    return refuse(MessageKind::Error, MESSAGE_CANNOT_READ + path);
  }
  // A file that changed while it was read would give a frame that matches neither version: one
  // that changed length ends early or goes on, one rewritten in place has new times.
  if (platform::Done got =
          file->ReadExactly(read.buffer.get() + reserved, static_cast<std::size_t>(read.length));
      !got) {
    because(got.Why());
    return refuse(MessageKind::Error, MESSAGE_CANNOT_READ + path);
  }
  if (!file->AtEnd()) {
    if (systemReason) *systemReason = "the file grew while it was read";
    return refuse(MessageKind::Error, MESSAGE_CANNOT_READ + path);
  }
  if (platform::Done same = file->Unchanged(); !same) {
    because(same.Why());
    return refuse(MessageKind::Error, MESSAGE_CANNOT_READ + path);
  }
  return read;
}

BuildResult BuildFirmwareImage(std::int32_t channel, const std::string& path,
                               platform::MessageSink& messages, FirmwareImage& image) {
  // No `systemReason` is asked for: the operator's message is all this path reports.
  std::optional<FirmwareFile> file = ReadFirmwareFile(path, messages, IMAGE_PREFIX_SIZE);
  if (!file) return BuildResult::Refused;
  // Only the channel's low byte is kept: channel 257 goes out as 1.
  file->buffer[0] = static_cast<std::uint8_t>(channel & 0xFF);
  file->buffer[1] = file->model;
  // The allocation moves into `image` as it is, and `image` is assigned only after the read
  // succeeded.
  image.buffer = std::move(file->buffer);
  // The size check in ReadFirmwareFile bounds this sum by UPLOAD_MAX_PAYLOAD.
  image.length = static_cast<std::uint32_t>(file->length + IMAGE_PREFIX_SIZE);
  return BuildResult::Built;
}

}  // namespace tessaro::engine
