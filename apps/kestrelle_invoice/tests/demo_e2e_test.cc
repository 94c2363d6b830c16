#include <gtest/gtest.h>

#include "invoice/pdf_test_support.h"
#include "main/demo_test_support.h"
#include "process.h"

namespace {

TEST(DemoE2e, EveryCheckPasses) {
  const ProcessResult result = run_kestrelle({"demo"});
  EXPECT_TRUE(BytesEqual(demo_full_script(), result.out));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_status, 0);
}

}  // namespace
