/*
 * Defines the tool's three dialogs as constant tables: the About box, the upload window and the
 * fleet window's Add camera dialog, plus the items of the channel combo. Each DialogTemplate
 * refers to a std::array of ControlTemplate through a span, so those arrays need static storage,
 * which namespace-scope constexpr gives them. The accessors at the end hand out references to
 * these objects, never copies, and nothing here can change at run time.
 */
#include "res/dialog_templates.h"

#include <array>

namespace tessaro::res {

namespace {

// Shared by the About and upload dialogs, so both use the same face and size; the Add camera
// dialog names its own.
constexpr const char* kDialogFontFace = "굴림";
constexpr int kDialogFontPointSize = 9;

// The array size must equal the number of entries listed: a larger size would add
// value-initialised controls with null names and texts.
constexpr std::array<ControlTemplate, 4> kAboutControls{{
    {IDC_STATIC, "IDI_APP_ICON", ControlKind::StaticIcon, "", {11, 17, 20, 20}, STYLE_NONE},
    {IDC_STATIC,
     "IDC_VERSION_TEXT",
     ControlKind::Static,
     "Tessaro 버전 1.4.0",
     {40, 10, 119, 8},
     STYLE_GROUP | STYLE_NOPREFIX},
    {IDC_STATIC,
     "IDC_NOTICE_TEXT",
     ControlKind::Static,
     "카메라 펌웨어 업로드 도구",
     {40, 25, 119, 8},
     STYLE_GROUP},
    {ID_OK,
     "IDOK",
     ControlKind::DefaultPushButton,
     "확인",
     {178, 7, 50, 14},
     STYLE_GROUP | STYLE_TABSTOP},
}};

// Template order is the tab order, so the address field and channel combo, last here, are reached
// last by Tab although they sit at the top (y 11 and 31); the labels and the progress bar carry no
// tab stop.
constexpr std::array<ControlTemplate, 9> kUploadControls{{
    {IDC_STATIC, "IDC_IP_LABEL", ControlKind::Static, "IP", {17, 14, 15, 10}, STYLE_GROUP},
    {IDC_STATIC,
     "IDC_CHANNEL_LABEL",
     ControlKind::Static,
     "Channel",
     {17, 34, 30, 13},
     STYLE_GROUP},
    {IDC_FIRMWARE_PATH,
     "IDC_FIRMWARE_PATH",
     ControlKind::Edit,
     "",
     {49, 50, 143, 16},
     STYLE_BORDER | STYLE_TABSTOP | STYLE_AUTOHSCROLL},
    {IDC_BROWSE_FIRMWARE,
     "IDC_BROWSE_FIRMWARE",
     ControlKind::PushButton,
     "...",
     {198, 50, 13, 14},
     STYLE_TABSTOP},
    {IDC_STATIC, "IDC_FILE_LABEL", ControlKind::Static, "File", {17, 54, 15, 12}, STYLE_GROUP},
    {IDC_LOAD_FIRMWARE,
     "IDC_LOAD_FIRMWARE",
     ControlKind::PushButton,
     "Load",
     {74, 72, 88, 16},
     STYLE_TABSTOP},
    {IDC_UPLOAD_PROGRESS,
     "IDC_UPLOAD_PROGRESS",
     ControlKind::Progress,
     "Progress1",
     {16, 92, 199, 12},
     STYLE_BORDER},
    // The height is that of the open list; the closed box takes the height of its edit field.
    {IDC_CHANNEL_COMBO,
     "IDC_CHANNEL_COMBO",
     ControlKind::ComboDropDown,
     "",
     {49, 31, 25, 129},
     STYLE_VSCROLL | STYLE_TABSTOP},
    {IDC_CAMERA_ADDRESS,
     "IDC_CAMERA_ADDRESS",
     ControlKind::IpAddress,
     "IPAddress1",
     {49, 11, 100, 15},
     STYLE_TABSTOP},
}};

// With applicationWindow false the About box is not shown at once and gets no taskbar button of
// its own.
constexpr DialogTemplate kAboutTemplate{
    IDD_ABOUT_DIALOG,     "Mirelto 정보", 235,  55, kDialogFontFace,
    kDialogFontPointSize, kAboutControls, false};

// The only template here with applicationWindow set, so the upload dialog is the tool's main
// window.
constexpr DialogTemplate kUploadTemplate{
    IDD_UPLOAD_DIALOG,    "Tessaro v1.4.1", 231, 116, kDialogFontFace,
    kDialogFontPointSize, kUploadControls,  true};

// The fleet window's dialogs speak the fleet window's font; these English texts are replaced by the
// string table's when the dialog opens.
constexpr std::array<ControlTemplate, 11> kAddCameraControls{{
    {IDC_ADD_ADDRESS_LABEL,
     "IDC_ADD_ADDRESS_LABEL",
     ControlKind::Static,
     "Camera &address:",
     {7, 9, 104, 8},
     STYLE_GROUP},
    {IDC_ADD_ADDRESS,
     "IDC_ADD_ADDRESS",
     ControlKind::Edit,
     "",
     {114, 7, 100, 12},
     STYLE_BORDER | STYLE_TABSTOP | STYLE_AUTOHSCROLL},
    {IDC_ADD_CHANNEL_LABEL,
     "IDC_ADD_CHANNEL_LABEL",
     ControlKind::Static,
     "&Channel:",
     {7, 25, 104, 8},
     STYLE_GROUP},
    {IDC_ADD_CHANNEL,
     "IDC_ADD_CHANNEL",
     ControlKind::Edit,
     "",
     {114, 23, 40, 12},
     STYLE_BORDER | STYLE_TABSTOP | STYLE_AUTOHSCROLL},
    {IDC_ADD_FILE_LABEL,
     "IDC_ADD_FILE_LABEL",
     ControlKind::Static,
     "&Firmware file:",
     {7, 41, 104, 8},
     STYLE_GROUP},
    {IDC_ADD_FILE,
     "IDC_ADD_FILE",
     ControlKind::Edit,
     "",
     {114, 39, 122, 12},
     STYLE_BORDER | STYLE_TABSTOP | STYLE_AUTOHSCROLL},
    {IDC_ADD_BROWSE,
     "IDC_ADD_BROWSE",
     ControlKind::PushButton,
     "&Browse...",
     {240, 38, 53, 14},
     STYLE_TABSTOP},
    {IDC_ADD_PORT_LABEL,
     "IDC_ADD_PORT_LABEL",
     ControlKind::Static,
     "Own p&ort:",
     {7, 57, 104, 8},
     STYLE_GROUP},
    {IDC_ADD_PORT,
     "IDC_ADD_PORT",
     ControlKind::Edit,
     "",
     {114, 55, 40, 12},
     STYLE_BORDER | STYLE_TABSTOP | STYLE_AUTOHSCROLL | STYLE_NUMBER},
    {ID_OK, "IDOK", ControlKind::DefaultPushButton, "OK", {186, 81, 50, 14}, STYLE_TABSTOP},
    {ID_CANCEL, "IDCANCEL", ControlKind::PushButton, "Cancel", {243, 81, 50, 14}, STYLE_TABSTOP},
}};

// Its labels carry their own ids instead of IDC_STATIC, so each can be found by id and given the
// string table's text; only the port edit takes STYLE_NUMBER, so digits alone can be typed there.
constexpr DialogTemplate kAddCameraTemplate{
    IDD_ADD_CAMERA, "Add camera", 300, 102, "Segoe UI", 9, kAddCameraControls, false};

// Item i holds the decimal text of i + 1, from "1" to "32".
constexpr std::array<const char*, 32> kChannelItems{
    "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14", "15", "16",
    "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31", "32"};

}  // namespace

// Each accessor returns a reference to constexpr data at namespace scope, valid for the whole
// program.
const DialogTemplate& AboutDialogTemplate() { return kAboutTemplate; }
const DialogTemplate& UploadDialogTemplate() { return kUploadTemplate; }
const DialogTemplate& AddCameraDialogTemplate() { return kAddCameraTemplate; }
std::span<const char* const> ChannelComboItems() { return kChannelItems; }

}  // namespace tessaro::res
