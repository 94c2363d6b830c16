#include "base/exit_status.h"

#include <gtest/gtest.h>
#include <sysexits.h>

#include <string_view>

namespace base {

namespace {

// The statuses above 63 are BSD's, by number and by name, so that a script
// that knows sysexits reads them right.
TEST(ExitStatus, TheSysexitsOnesKeepTheirNumbersAndNames) {
  struct Case {
    int expected_code;
    std::string_view expected_name;
    const ExitStatus& status;
  };
  const Case cases[] = {
      {EX_OK, "EX_OK", kSuccess},
      {EX_DATAERR, "EX_DATAERR", kDataError},
      {EX_NOINPUT, "EX_NOINPUT", kNoInput},
      {EX_SOFTWARE, "EX_SOFTWARE", kSelfCheckFailed},
      {EX_OSERR, "EX_OSERR", kOutOfMemory},
      {EX_OSFILE, "EX_OSFILE", kFontUnreadable},
      {EX_CANTCREAT, "EX_CANTCREAT", kCannotCreate},
      {EX_IOERR, "EX_IOERR", kOutputError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected_code, c.status.code) << c.expected_name;
    EXPECT_EQ(c.expected_name, c.status.name);
  }
}

}  // namespace

}  // namespace base
