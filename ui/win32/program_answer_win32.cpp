/*
 * Answers --version and --help for a program with no console of its own: AnswerInfoOption reads
 * the command line, InfoOptionText builds the answer, and WriteTo delivers it. The answer goes
 * first to standard output, then to the console of the parent process, then to a message box, and
 * the caller skips its window whenever true comes back.
 */
#include "ui/win32/program_answer_win32.h"

#include <shellapi.h>

#include "platform/unique_handle_win32.h"
#include "platform/utf16.h"
#include "res/version.h"

namespace tessaro::ui::win32 {

namespace {

// UTF-8 to a file or pipe, UTF-16 to a console, which shows it whatever its code page.
bool WriteTo(HANDLE output, const std::wstring& text) {
  // With no redirection a window program has no standard output, so the handle is null or invalid
  // and the caller tries the next outlet.
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0, written = 0;
  // GetConsoleMode succeeds only on a console handle.
  if (::GetConsoleMode(output, &mode))
    return ::WriteConsoleW(output, text.c_str(), static_cast<DWORD>(text.size()), &written,
                           nullptr) != 0;
  const std::string bytes = platform::NarrowToUtf8(text);
  // A short write also counts as failure, sending the caller on to the next outlet.
  return ::WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) !=
             0 &&
         written == bytes.size();
}

}  // namespace

std::wstring InfoOptionText(const ProgramAnswer& program, const std::wstring& option) {
  std::wstring text;
  if (option == L"--version") {
    text = program.name;
    text += L' ';
    text += platform::WidenUtf8(TESSARO_FILE_VERSION);
  } else if (option == L"--help") {
    text = L"Usage: ";
    text += program.name;
    text += L".exe ";
    text += program.usage;
  } else {
    return {};
  }
  return text + L"\r\n";
}

bool AnswerInfoOption(const ProgramAnswer& program) {
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  // Only one argument after the program's name counts: "--help extra" or no argument at all gives
  // an empty option and so no answer.
  const std::wstring option = arguments != nullptr && count == 2 ? arguments[1] : L"";
  ::LocalFree(arguments);
  const std::wstring text = InfoOptionText(program, option);
  if (text.empty()) return false;
  if (WriteTo(::GetStdHandle(STD_OUTPUT_HANDLE), text)) return true;
  if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
    const platform::UniqueHandle console(::CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE,
                                                       nullptr, OPEN_EXISTING, 0, nullptr));
    // After the prompt already shown.
    const bool written = console && WriteTo(console.Get(), L"\r\n" + text);
    ::FreeConsole();
    if (written) return true;
  }
  ::MessageBoxW(nullptr, text.c_str(), program.name, MB_OK | MB_ICONINFORMATION);
  return true;
}

}  // namespace tessaro::ui::win32
