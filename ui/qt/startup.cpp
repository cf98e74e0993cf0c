/*
 * Decides, before any Qt object exists, whether the program can run. The dialog's own --help and
 * --version are printed to a stream. Without a display, a text-only run is switched to the
 * offscreen platform; any other run prints a message and returns exit code 1. The environment is
 * read through an EnvironmentLookup, so a test can pass its own lookup to DecideDisplay instead of
 * getenv.
 */
#include "ui/qt/startup.h"

#include <cstdlib>
#include <string>

#include "res/version.h"

namespace tessaro::ui {

namespace {

bool IsSet(const EnvironmentLookup& lookup, const char* name) {
  const char* value = lookup(name);
  // Null and empty both count as unset, so DISPLAY set to an empty string means no display.
  return value != nullptr && *value != '\0';
}

bool IsArgument(int argc, const char* const* argv, std::initializer_list<std::string_view> names) {
  // argv[0] is skipped and matches are exact, so --help=all is not a request for help.
  for (int index = 1; index < argc; ++index)
    for (std::string_view name : names)
      if (argv[index] == name) return true;
  return false;
}

bool AsksForVersion(int argc, const char* const* argv) {
  return IsArgument(argc, argv, {"--version", "-v"});
}

bool AsksForHelp(int argc, const char* const* argv) {
  return IsArgument(argc, argv, {"--help", "-h", "--help-all"});
}

}  // namespace

bool HasDisplay(const EnvironmentLookup& lookup) {
  return IsSet(lookup, "DISPLAY") || IsSet(lookup, "WAYLAND_DISPLAY") ||
         IsSet(lookup, "QT_QPA_PLATFORM");
}

bool AsksOnlyForText(int argc, const char* const* argv) {
  return AsksForHelp(argc, argv) || AsksForVersion(argc, argv);
}

DisplayDecision DecideDisplay(int argc, const char* const* argv, const EnvironmentLookup& lookup) {
  if (HasDisplay(lookup)) return DisplayDecision::Run;
  return AsksOnlyForText(argc, argv) ? DisplayDecision::RunOffscreen : DisplayDecision::NoDisplay;
}

std::optional<int> AnswerDialogTextRequest(int argc, const char* const* argv, std::ostream& out) {
  // Help is checked first, so with both -h and -v only the usage text is printed.
  if (AsksForHelp(argc, argv)) {
    out << "Usage: tessaro [OPTION]\n"
           "The upload dialog: puts firmware on one network camera. Type the camera's address\n"
           "and channel, choose the firmware file and press Load.\n\n"
           "Options:\n"
           "  -h, --help     print this help and exit\n"
           "  -v, --version  print the version and exit\n";
    return 0;
  }
  if (AsksForVersion(argc, argv)) {
    out << "tessaro " << TESSARO_FILE_VERSION << "\n";
    return 0;
  }
  return std::nullopt;
}

// Runs first in main, before Qt or any other thread starts: the environment is ours alone.
// NOLINTBEGIN(concurrency-mt-unsafe)
std::optional<int> PrepareDisplay(int argc, const char* const* argv, std::ostream& err) {
  switch (DecideDisplay(argc, argv, [](const char* name) { return std::getenv(name); })) {
    case DisplayDecision::Run:
      return std::nullopt;
    case DisplayDecision::RunOffscreen:
      // The final 1 overwrites any earlier value; this case is reached only when QT_QPA_PLATFORM
      // was empty or unset.
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      return std::nullopt;
    case DisplayDecision::NoDisplay:
      err << kNoDisplayMessage << "\n";
      return 1;
  }
  return 1;
}
// NOLINTEND(concurrency-mt-unsafe)

}  // namespace tessaro::ui
