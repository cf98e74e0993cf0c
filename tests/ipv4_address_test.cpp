/*
 * Tests the dotted-quad parser and formatter, and how ResolveHost chooses between them and a
 * caller-supplied lookup. A string that parses as exactly four decimal fields becomes the address
 * directly, and the lookup is never called. Anything else, including near misses such as three
 * fields or a leading space, goes unchanged to the lookup once, and whatever it returns, nullopt
 * included, is the result.
 */
#include "platform/ipv4_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaro::platform {
namespace {

TEST(DottedQuad, ParsesOnlyFourDecimalFields) {
  EXPECT_EQ(ParseDottedQuad("127.0.0.1"), (Ipv4Address{127, 0, 0, 1}));
  EXPECT_EQ(ParseDottedQuad("255.255.255.255"), (Ipv4Address{255, 255, 255, 255}));
  EXPECT_EQ(ParseDottedQuad("0.0.0.0"), (Ipv4Address{0, 0, 0, 0}));
  // Each rejected form breaks one rule: the field count, a value over 255, a leading zero, an
  // empty field, surrounding spaces, non-digits, a sign, or more than three digits. The string is
  // streamed as the failure message, so a failing case names itself.
  for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "01.2.3.4", "1..2.3", "1.2.3.4 ",
                          " 1.2.3.4", "a.b.c.d", "1.2.3.-4", "1234.1.1.1"})
    EXPECT_EQ(ParseDottedQuad(bad), std::nullopt) << bad;
}

TEST(DottedQuad, FormatsLikePercentDJoinedByDots) {
  EXPECT_EQ(FormatDottedQuad({192, 168, 0, 20}), "192.168.0.20");
  EXPECT_EQ(FormatDottedQuad({0, 0, 0, 0}), "0.0.0.0");
}

TEST(ResolveHost, DottedQuadNeedsNoLookup) {
  int lookups = 0;
  auto lookup = [&](const std::string&) -> std::optional<Ipv4Address> {
    ++lookups;
    return std::nullopt;
  };
  EXPECT_EQ(ResolveHost("127.0.0.5", lookup), (Ipv4Address{127, 0, 0, 5}));
  EXPECT_EQ(lookups, 0);
  // A name reaches the lookup, and a lookup answering nullopt makes ResolveHost answer nullopt
  // too, with the counter now at one.
  EXPECT_EQ(ResolveHost("camera", lookup), std::nullopt);
  EXPECT_EQ(lookups, 1);
}

// A name goes to the lookup once, as typed, and its answer is the address. The lookup is a
// stand-in: the machine's own resolver is no part of Tessaro (a bare chroot has no localhost line
// at all).
struct NameCase {
  const char* name;
  const char* host;
  std::optional<Ipv4Address> answer;
};

class ResolveHostName : public testing::TestWithParam<NameCase> {};

TEST_P(ResolveHostName, AsksTheLookupOnceAndGivesItsAnswer) {
  std::vector<std::string> asked;
  auto lookup = [&](const std::string& host) -> std::optional<Ipv4Address> {
    asked.push_back(host);
    return GetParam().answer;
  };
  EXPECT_EQ(ResolveHost(GetParam().host, lookup), GetParam().answer);
  EXPECT_EQ(asked, std::vector<std::string>{GetParam().host});
}

// ParseDottedQuad rejects ThreeFields and Padded, so they reach the lookup verbatim and its answer
// is taken even when the text never spelled that address.
INSTANTIATE_TEST_SUITE_P(
    Names, ResolveHostName,
    testing::Values(NameCase{"Localhost", "localhost", Ipv4Address{127, 0, 0, 1}},
                    NameCase{"CameraName", "camera-7", Ipv4Address{127, 0, 0, 7}},
                    NameCase{"Unknown", "no-such-camera", std::nullopt},
                    NameCase{"ThreeFields", "127.0.1", Ipv4Address{127, 0, 0, 1}},
                    NameCase{"Padded", " 127.0.0.2", std::nullopt}),
    [](const testing::TestParamInfo<NameCase>& caseInfo) { return caseInfo.param.name; });

}  // namespace
}  // namespace tessaro::platform
