// What the Qt programs decide before Qt starts: whether there is a display, and the dialog's own
// --help and --version.

#include "ui/qt/startup.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "res/version.h"

namespace tessaro::ui {
namespace {

// environment is the whole environment DecideDisplay sees for this row, through the lookup below.
struct DisplayCase {
  const char* name;
  std::map<std::string, std::string> environment;
  std::vector<const char*> arguments;
  DisplayDecision expected;
};

class DecideDisplayTest : public testing::TestWithParam<DisplayCase> {};

TEST_P(DecideDisplayTest, DecidesFromTheEnvironmentAndTheArguments) {
  const DisplayCase& row = GetParam();
  // "program" fills argv[0], because DecideDisplay receives a full argc and argv.
  std::vector<const char*> argv{"program"};
  argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
  // Names missing from the row yield nullptr. This keeps an unset variable apart from one set to
  // an empty string, as the EmptyDisplay row needs.
  const auto lookup = [&row](const char* name) -> const char* {
    const auto found = row.environment.find(name);
    return found == row.environment.end() ? nullptr : found->second.c_str();
  };
  EXPECT_EQ(DecideDisplay(static_cast<int>(argv.size()), argv.data(), lookup), row.expected);
}

// --version, -v or -h without a display gives RunOffscreen, while with DISPLAY set it stays Run.
// An argument that only starts like an option ("--versions") changes nothing. An empty DISPLAY
// counts as none.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecideDisplayTest,
    testing::Values(
        DisplayCase{"X11", {{"DISPLAY", ":0"}}, {}, DisplayDecision::Run},
        DisplayCase{"Wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, {}, DisplayDecision::Run},
        DisplayCase{"PlatformChosen", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, DisplayDecision::Run},
        DisplayCase{"Nothing", {}, {}, DisplayDecision::NoDisplay},
        DisplayCase{"EmptyDisplay", {{"DISPLAY", ""}}, {"fleet.csv"}, DisplayDecision::NoDisplay},
        DisplayCase{"VersionWithout", {}, {"--version"}, DisplayDecision::RunOffscreen},
        DisplayCase{"HelpWithout", {}, {"--port", "9000", "-h"}, DisplayDecision::RunOffscreen},
        DisplayCase{"VersionWithX11", {{"DISPLAY", ":1"}}, {"-v"}, DisplayDecision::Run},
        DisplayCase{"LookalikeArgument", {}, {"--versions"}, DisplayDecision::NoDisplay}),
    [](const testing::TestParamInfo<DisplayCase>& caseInfo) { return caseInfo.param.name; });

// A status of nullopt means the request was not answered. expectedStart is a prefix of the output.
struct TextCase {
  const char* name;
  std::vector<const char*> arguments;
  std::optional<int> expectedStatus;
  std::string expectedStart;
};

class DialogTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(DialogTextTest, AnswersHelpAndVersionAlone) {
  const TextCase& row = GetParam();
  std::vector<const char*> argv{"tessaro"};
  argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
  std::ostringstream out;
  EXPECT_EQ(AnswerDialogTextRequest(static_cast<int>(argv.size()), argv.data(), out),
            row.expectedStatus);
  // Only the start of the output is compared, so a row does not pin the whole help text.
  EXPECT_EQ(out.str().substr(0, row.expectedStart.size()), row.expectedStart);
  // A row with no expected start must produce no output at all, not merely a matching empty
  // prefix.
  if (row.expectedStart.empty()) {
    EXPECT_EQ(out.str(), "");
  }
}

// Arguments that Qt handles itself, such as "-style fusion", get no answer and print nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogTextTest,
    testing::Values(
        TextCase{
            "Version", {"--version"}, 0, std::string("tessaro ") + TESSARO_FILE_VERSION + "\n"},
        TextCase{"ShortVersion", {"-v"}, 0, std::string("tessaro ") + TESSARO_FILE_VERSION + "\n"},
        TextCase{"Help", {"--help"}, 0, "Usage: tessaro [OPTION]\n"},
        TextCase{"NoArguments", {}, std::nullopt, ""},
        TextCase{"QtOwnArgument", {"-style", "fusion"}, std::nullopt, ""}),
    [](const testing::TestParamInfo<TextCase>& caseInfo) { return caseInfo.param.name; });

}  // namespace
}  // namespace tessaro::ui
