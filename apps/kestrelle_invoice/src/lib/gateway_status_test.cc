/*
 * Checks that a status report copies the engine's fields when it is taken, so later edits to the
 * engine leave it unchanged.
 */
#include "lib/gateway_status.h"

#include <gtest/gtest.h>

#include "lib/gateway_engine.h"

namespace gateway {

namespace {

TEST(GatewayStatusTest, SnapshotDoesNotFollowTheEngine) {
  GatewayEngine engine = make_gateway_engine();
  const GatewayStatus before = gateway_status(engine);
  engine.invoices_compiled = 7;
  engine.gateway_id = "GW-OTHER";
  EXPECT_EQ(0u, before.invoices_compiled);
  EXPECT_EQ("GW-DELHI-HQ", before.gateway_id);
  // Eight is the built-in directory's row count, reached through the empty-query search.
  EXPECT_EQ(8u, before.hsn_entries_loaded);
  EXPECT_TRUE(before.air_gap_enforced);
}

}  // namespace

}  // namespace gateway
