#pragma once

// What the Qt programs decide before a QApplication exists: Qt's xcb platform aborts the process
// when there is no display, so a missing display must be told apart first.

#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string_view>

namespace tessaro::ui {

// getenv, or a stand-in for it in tests.
using EnvironmentLookup = std::function<const char*(const char*)>;

inline constexpr std::string_view kNoDisplayMessage = "no display: set DISPLAY or use tessaro-cli";

// A display server to show windows on, or a Qt platform chosen by hand (QT_QPA_PLATFORM).
bool HasDisplay(const EnvironmentLookup& lookup);

// --help or --version: answered with text alone, no window.
bool AsksOnlyForText(int argc, const char* const* argv);

enum class DisplayDecision { Run, RunOffscreen, NoDisplay };

// Run as usual, run on Qt's offscreen platform (text only, so none is needed), or refuse.
DisplayDecision DecideDisplay(int argc, const char* const* argv, const EnvironmentLookup& lookup);

// The dialog's own --help and --version; empty when the arguments ask for neither.
std::optional<int> AnswerDialogTextRequest(int argc, const char* const* argv, std::ostream& out);

// The check both programs start with: sets QT_QPA_PLATFORM for text-only runs, and says why and
// returns 1 when there is no display. Empty when the program goes on.
std::optional<int> PrepareDisplay(int argc, const char* const* argv, std::ostream& err);

}  // namespace tessaro::ui
