/*
 * Checks that ErrnoText gives strerror's words for known error numbers, and text that contains the
 * number for an unknown one.
 */
#include "platform/errno_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

using tessaro::platform::ErrnoText;

TEST(ErrnoText, GivesTheSystemsWords) {
  for (const int error : {ENOENT, EACCES, ECONNREFUSED, ECONNRESET})
    EXPECT_EQ(ErrnoText(error), std::strerror(error)) << error;
}

TEST(ErrnoText, AnUnknownNumberStillGetsTextNamingIt) {
  const std::string text = ErrnoText(98765);
  EXPECT_NE(text.find("98765"), std::string::npos) << text;
}

}  // namespace
