#pragma once

#include <windows.h>

#include <optional>

#include "fleet/camera_list.h"
#include "res/dialog_templates.h"

namespace tessaro::ui::win32 {

// The dialog and its controls: res::IDD_ADD_CAMERA and res::IDC_ADD_*, from the generated
// resources.
using res::IDC_ADD_ADDRESS;
using res::IDC_ADD_ADDRESS_LABEL;
using res::IDC_ADD_BROWSE;
using res::IDC_ADD_CHANNEL;
using res::IDC_ADD_CHANNEL_LABEL;
using res::IDC_ADD_FILE;
using res::IDC_ADD_FILE_LABEL;
using res::IDC_ADD_PORT;
using res::IDC_ADD_PORT_LABEL;
using res::IDD_ADD_CAMERA;

// Asks for one camera: its address, channel, firmware file and own port (none: the run's), as
// written; empty when cancelled.
// The list's own check judges them.
std::optional<fleet::CameraJob> AskForCamera(HINSTANCE instance, HWND owner);

// The same dialog for a scan: `ip` then holds the range "FIRST-LAST", and the channel and file
// are those of every camera the scan finds.
std::optional<fleet::CameraJob> AskForScan(HINSTANCE instance, HWND owner);

}  // namespace tessaro::ui::win32
