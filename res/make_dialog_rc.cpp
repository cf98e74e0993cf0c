// Writes the Windows resource scripts from the same tables the Qt windows read. Built for the
// build machine and run by CMake:
//   make_dialog_rc OUTPUT.rc
//     the dialogs: DIALOG 100 (a plain template), DIALOGEX 102 (an extended one), the STRINGTABLE
//     with 101 and the channel combo's DLGINIT for 102;
//   make_dialog_rc --fleet-strings OUTPUT.rc
//     the fleet window's string tables, in English and in Korean, and its DIALOGEX 200.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "res/dialog_templates.h"
#include "res/fleet_texts.h"

namespace {

using tessaro::res::ControlKind;
using tessaro::res::ControlTemplate;
using tessaro::res::DialogTemplate;

// Dialog resources have no data type of their own; RT_DLGINIT is this number.
constexpr int kDlgInitType = 240;
// The message DLGINIT data names for adding a combo entry (its 16-bit value).
constexpr int kDlgInitAddString = 0x0403;

// A quoted resource-script string: quotes doubled, the text UTF-8 (the script says so).
std::string Quoted(const char* text) {
  std::string out = "\"";
  for (const char* c = text; *c; ++c) {
    if (*c == '"')
      out += "\"\"";
    else if (*c == '\t')
      out += "\\t";  // the menus' key column
    else if (*c == '\n')
      out += "\\n";  // a message's lines
    else if (*c == '\\')
      out += "\\\\";
    else
      out += *c;
  }
  return out + "\"";
}

std::string StylesOf(const ControlTemplate& control) {
  std::string style = "WS_CHILD | WS_VISIBLE";
  using namespace tessaro::res;
  if (control.styles & STYLE_GROUP) style += " | WS_GROUP";
  if (control.styles & STYLE_TABSTOP) style += " | WS_TABSTOP";
  if (control.styles & STYLE_BORDER) style += " | WS_BORDER";
  if (control.styles & STYLE_VSCROLL) style += " | WS_VSCROLL";
  switch (control.kind) {
    case ControlKind::Static:
      return style + " | SS_LEFT" + ((control.styles & STYLE_NOPREFIX) ? " | SS_NOPREFIX" : "");
    case ControlKind::StaticIcon:
      return style + " | SS_ICON";
    case ControlKind::Edit:
      return style + " | ES_LEFT" +
             ((control.styles & STYLE_AUTOHSCROLL) ? " | ES_AUTOHSCROLL" : "") +
             ((control.styles & STYLE_NUMBER) ? " | ES_NUMBER" : "");
    case ControlKind::PushButton:
      return style + " | BS_PUSHBUTTON";
    case ControlKind::DefaultPushButton:
      return style + " | BS_DEFPUSHBUTTON";
    case ControlKind::Progress:
      return style;  // segmented, not smooth
    case ControlKind::ComboDropDown:
      // No CBS_AUTOHSCROLL: typed text is limited to what fits in the edit field.
      return style + " | CBS_DROPDOWN";
    case ControlKind::IpAddress:
      return style;
  }
  return style;
}

const char* ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::Static:
    case ControlKind::StaticIcon:
      return "\"Static\"";
    case ControlKind::Edit:
      return "\"Edit\"";
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
      return "\"Button\"";
    case ControlKind::ComboDropDown:
      return "\"ComboBox\"";
    case ControlKind::Progress:
      return "\"msctls_progress32\"";
    case ControlKind::IpAddress:
      return "\"SysIPAddress32\"";
  }
  return "\"Static\"";
}

void WriteControls(std::ostream& out, const DialogTemplate& dialog) {
  out << "BEGIN\n";
  for (const ControlTemplate& control : dialog.controls) {
    // The icon control names its image by the icon's number.
    const std::string text = control.kind == ControlKind::StaticIcon
                                 ? std::to_string(tessaro::res::IDI_APP_ICON)
                                 : Quoted(control.text);
    out << "  CONTROL " << text << ", " << control.id << ", " << ClassOf(control.kind) << ", "
        << StylesOf(control) << ", " << control.rect.x << ", " << control.rect.y << ", "
        << control.rect.width << ", " << control.rect.height << "  // " << control.name << "\n";
  }
  out << "END\n\n";
}

// The upload dialog is the application's window, visible at once; the fleet window's dialog opens
// centred on its owner.
std::string DialogStyle(const DialogTemplate& dialog) {
  std::string style = "DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU";
  if (dialog.applicationWindow) style += " | WS_VISIBLE | DS_CENTER";
  if (dialog.id == tessaro::res::IDD_ADD_CAMERA) style += " | DS_CENTER";
  return style;
}

// A plain template: no extended styles, no font weight.
void WriteDialog(std::ostream& out, const DialogTemplate& dialog) {
  out << dialog.id << " DIALOG 0, 0, " << dialog.width << ", " << dialog.height << "\n"
      << "STYLE " << DialogStyle(dialog) << "\n"
      << "CAPTION " << Quoted(dialog.caption) << "\n"
      << "FONT " << dialog.fontPointSize << ", " << Quoted(dialog.fontFace) << "\n";
  WriteControls(out, dialog);
}

void WriteDialogEx(std::ostream& out, const DialogTemplate& dialog) {
  out << dialog.id << " DIALOGEX 0, 0, " << dialog.width << ", " << dialog.height << "\n"
      << "STYLE " << DialogStyle(dialog) << "\n";
  if (dialog.applicationWindow) out << "EXSTYLE WS_EX_APPWINDOW\n";
  out << "CAPTION " << Quoted(dialog.caption) << "\n"
      << "FONT " << dialog.fontPointSize << ", " << Quoted(dialog.fontFace)
      << ", 400, 0, 1  // FW_NORMAL, not italic, DEFAULT_CHARSET\n";
  WriteControls(out, dialog);
}

// Each entry: the control's id, the message, the text's length with its terminator as a DWORD,
// then the text's bytes and the terminator, unpadded; a zero id ends the list.
void WriteDlgInit(std::ostream& out, int dialogId, int comboId) {
  out << dialogId << " " << kDlgInitType << "  // DLGINIT\nBEGIN\n";
  for (const char* item : tessaro::res::ChannelComboItems()) {
    const std::string text(item);
    out << "  " << comboId << ", 0x" << std::hex << kDlgInitAddString << std::dec << ", "
        << text.size() + 1 << "L, \"";
    for (char c : text) out << c;
    out << "\\0\",\n";
  }
  out << "  0\nEND\n\n";
}

const char* kPrologue =
    "#pragma code_page(65001)\n"
    "#include <windows.h>\n#include <commctrl.h>\n\n";

std::string DialogScript() {
  using namespace tessaro::res;
  std::ostringstream out;
  out << "// Generated by res/make_dialog_rc.cpp from res/dialog_templates.cpp; edit those.\n"
      << kPrologue << "LANGUAGE LANG_KOREAN, SUBLANG_KOREAN\n\n";
  WriteDialog(out, AboutDialogTemplate());
  WriteDialogEx(out, UploadDialogTemplate());
  out << "STRINGTABLE\nBEGIN\n  " << IDS_ABOUT_MENU_TEXT << ", " << Quoted(STRING_ABOUT_MENU_TEXT)
      << "\nEND\n\n";
  WriteDlgInit(out, IDD_UPLOAD_DIALOG, IDC_CHANNEL_COMBO);
  return out.str();
}

std::string FleetStringScript() {
  std::ostringstream out;
  out << "// Generated by res/make_dialog_rc.cpp from res/fleet_texts.cpp; edit those.\n"
      << kPrologue;
  const struct {
    const char* language;
    const char* tessaro::res::FleetText::*text;
  } languages[] = {{"LANG_ENGLISH, SUBLANG_ENGLISH_US", &tessaro::res::FleetText::english},
                   {"LANG_KOREAN, SUBLANG_KOREAN", &tessaro::res::FleetText::korean}};
  for (const auto& language : languages) {
    out << "LANGUAGE " << language.language << "\nSTRINGTABLE\nBEGIN\n";
    for (const tessaro::res::FleetText& text : tessaro::res::FleetTexts())
      out << "  " << text.id << ", " << Quoted(text.*language.text) << "\n";
    out << "END\n\n";
  }
  // One template for every language: its texts come from the string tables above.
  out << "LANGUAGE LANG_NEUTRAL, SUBLANG_NEUTRAL\n";
  WriteDialogEx(out, tessaro::res::AddCameraDialogTemplate());
  return out.str();
}

// Written whole or not at all, so a failed run never leaves half a script for the next build.
bool WriteWhole(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".part";
  {
    std::ofstream file(temporary, std::ios::binary);
    file << text;
    if (!file.flush()) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 3 ? argv[1] : "";
  if (argc == 2) return WriteWhole(argv[1], DialogScript()) ? 0 : 1;
  if (mode == "--fleet-strings") return WriteWhole(argv[2], FleetStringScript()) ? 0 : 1;
  std::cerr << "usage: make_dialog_rc [--fleet-strings] OUTPUT.rc\n";
  return 2;
}
