#include <io.h>
#include <windows.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "platform/utf16.h"

// Arguments arrive as UTF-16, so a path in any script survives; the console shows UTF-8.
int wmain(int argc, wchar_t** argv) {
  ::SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(tessaro::platform::NarrowToUtf8(argv[i]));
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  // The batch's live table moves the cursor with escape sequences; a console that cannot take
  // them gets the plain lines a log gets.
  bool terminal = _isatty(_fileno(stderr)) != 0;
  if (terminal) {
    HANDLE console = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    terminal = ::GetConsoleMode(console, &mode) &&
               ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  return tessaro::cli::RunCli(argc, pointers.data(), std::cout, std::cerr, terminal);
}
