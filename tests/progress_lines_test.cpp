// tessaro-cli's progress lines when stderr is no terminal: one per new position while a transfer
// runs, none for the bar's return to 0 once it has ended.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_sinks.h"

namespace tessaro::cli {
namespace {

struct ProgressCase {
  const char* name;
  std::vector<int> positions;
  std::string expected;
};

class LineProgressTest : public testing::TestWithParam<ProgressCase> {};

TEST_P(LineProgressTest, PrintsPositionsOnlyWhileTheTransferRuns) {
  std::ostringstream out;
  LineProgressSink sink(out);
  for (int position : GetParam().positions) sink.SetPosition(position);
  EXPECT_EQ(out.str(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineProgressTest,
    testing::Values(ProgressCase{"WholeTransfer",
                                 {0, 50, 50, 100, 0},
                                 "progress: 0%\nprogress: 50%\nprogress: 100%\n"},
                    ProgressCase{"LostPartWay", {0, 30, 0}, "progress: 0%\nprogress: 30%\n"},
                    ProgressCase{"TwoTransfers",
                                 {0, 100, 0, 0, 100, 0},
                                 "progress: 0%\nprogress: 100%\nprogress: 0%\nprogress: 100%\n"},
                    ProgressCase{"NothingSent", {0, 0}, "progress: 0%\n"}),
    [](const testing::TestParamInfo<ProgressCase>& caseInfo) { return caseInfo.param.name; });

}  // namespace
}  // namespace tessaro::cli
