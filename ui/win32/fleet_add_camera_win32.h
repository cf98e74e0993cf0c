#pragma once

#include <windows.h>

#include <optional>

#include "fleet/camera_list.h"

namespace tessaro::ui::win32 {

// The dialog template of "Add camera" in tessaro-fleet.rc, and its controls.
inline constexpr int IDD_ADD_CAMERA = 200;
inline constexpr int IDC_ADD_ADDRESS_LABEL = 1201;
inline constexpr int IDC_ADD_ADDRESS = 1202;
inline constexpr int IDC_ADD_CHANNEL_LABEL = 1203;
inline constexpr int IDC_ADD_CHANNEL = 1204;
inline constexpr int IDC_ADD_FILE_LABEL = 1205;
inline constexpr int IDC_ADD_FILE = 1206;
inline constexpr int IDC_ADD_BROWSE = 1207;
inline constexpr int IDC_ADD_PORT_LABEL = 1208;
inline constexpr int IDC_ADD_PORT = 1209;  // the camera's own port; empty: the run's

// Asks for one camera: its address, channel, firmware file and own port (none: the run's), as
// written; empty when cancelled.
// The list's own check judges them.
std::optional<fleet::CameraJob> AskForCamera(HINSTANCE instance, HWND owner);

// The same dialog for a scan: `ip` then holds the range "FIRST-LAST", and the channel and file
// are those of every camera the scan finds.
std::optional<fleet::CameraJob> AskForScan(HINSTANCE instance, HWND owner);

}  // namespace tessaro::ui::win32
