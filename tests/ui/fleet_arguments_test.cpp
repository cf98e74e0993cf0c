// The fleet window's command line, as both windows read it.

#include "ui/fleet_arguments.h"

#include <gtest/gtest.h>

namespace tessaro::ui {
namespace {

struct ArgumentsCase {
  const char* name;
  std::vector<std::string> arguments;
  std::optional<unsigned> port;
  std::optional<int> jobs;
  std::string csv;
  FleetArguments::Ask ask = FleetArguments::Ask::Window;
};

// Each case is one good command line and what it must read as; a port or job count that was not
// given stays empty rather than taking a default, and `ask` is Window unless the case names Help
// or Version.
TEST(FleetArguments, GoodCommandLinesAreRead) {
  using Ask = FleetArguments::Ask;
  // The list may come before or after the options ("KoreanFolder"), and `--help` wins over an
  // earlier `--port 1`, as "Help" shows.
  const ArgumentsCase cases[] = {
      {"Nothing", {}, {}, {}, ""},
      {"ListAlone", {"site.csv"}, {}, {}, "site.csv"},
      {"Everything",
       {"--port", "18399", "--jobs", "256", "C:\\fw\\site.csv"},
       18399u,
       256,
       "C:\\fw\\site.csv"},
      {"KoreanFolder", {"/현장/목록.csv", "--jobs", "1"}, {}, 1, "/현장/목록.csv"},
      {"Help", {"--port", "1", "--help"}, 1u, {}, "", Ask::Help},
      {"Version", {"-v"}, {}, {}, "", Ask::Version},
  };
  for (const ArgumentsCase& c : cases) {
    const auto parsed = ParseFleetArguments(c.arguments);
    ASSERT_TRUE(parsed) << c.name;
    const FleetArguments& arguments = *parsed;
    EXPECT_EQ(arguments.ask, c.ask) << c.name;
    // For Help and Version only the ask is compared; the port, jobs and list read alongside them
    // are not checked.
    if (c.ask != Ask::Window) continue;
    EXPECT_EQ(arguments.port, c.port) << c.name;
    EXPECT_EQ(arguments.jobs, c.jobs) << c.name;
    EXPECT_EQ(arguments.csv, c.csv) << c.name;
  }
}

// Each refusal is compared as its whole text: the option, the value as typed in quotes and the
// range it missed, e.g. `--port 0` fails the "from 1" end and `--jobs 257` the "to 256" end.
TEST(FleetArguments, WhatCannotBeUsedIsRefusedNamingTheOption) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--port", "70000"}, "--port: \"70000\" is not a whole number from 1 to 65535"},
      {{"--port", "0"}, "--port: \"0\" is not a whole number from 1 to 65535"},
      {{"--port", "12a"}, "--port: \"12a\" is not a whole number from 1 to 65535"},
      {{"--jobs", "257"}, "--jobs: \"257\" is not a whole number from 1 to 256"},
      {{"--jobs"}, "--jobs needs a value"},
      {{"--colour", "red"}, "unknown option --colour"},
      {{"a.csv", "b.csv"}, "one camera list at a time: a.csv and b.csv"},
  };
  for (const auto& [arguments, refusal] : cases) {
    const auto parsed = ParseFleetArguments(arguments);
    // Asserted first, so that `Why()` is read only on a parse that refused.
    ASSERT_FALSE(parsed) << refusal;
    EXPECT_EQ(parsed.Why().text, refusal);
  }
}

}  // namespace
}  // namespace tessaro::ui
