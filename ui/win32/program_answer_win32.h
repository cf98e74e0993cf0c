#pragma once

#include <windows.h>

#include <string>

namespace tessaro::ui::win32 {

// What a window program answers without opening its window: --version and --help.
struct ProgramAnswer {
  const wchar_t* name;   // "tessaro-fleet"
  const wchar_t* usage;  // the --help text after the first line
};

// When the command line is `--version` or `--help` alone, writes the answer where the caller
// reads it and returns true: to the output it was given (a pipe or a file), else to the console
// it was started from, else in a message box, as a program with no console of its own must.
bool AnswerInfoOption(const ProgramAnswer& program);

// The text of either answer, as written; empty for any other command line.
std::wstring InfoOptionText(const ProgramAnswer& program, const std::wstring& option);

}  // namespace tessaro::ui::win32
