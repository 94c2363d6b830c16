#include "frontend/operation.h"
#include "lib/pos_router.h"
#include "main/commands.h"
#include "main/console.h"
#include "main/gateway_state.h"
#include "main/invoice_operations.h"
#include "main/records.h"
#include "main/reports.h"

namespace gateway_rows {

using frontend::keep_record;
using frontend::OpContext;
using frontend::OpResult;
using frontend::OpValues;

using gateway::GstSplit;
using gateway::route_pos;

using base::record_schema;
using base::TextOut;

void write_pos_route_header(std::string_view buyer_state, TextOut& out) {
  // The header shows the buyer's state as typed, blanks included, so that an
  // operator can see what the router trimmed.
  out << "\n🗺️ Routing Place of Supply (POS) to State Code " << buyer_state << "...\n";
}

void write_pos_route_report(const GstSplit& split, TextOut& out) {
  // All four amounts are shown either way: the tax that does not apply reads
  // 0.00 rather than disappearing from the report.
  out << " Interstate Route : "
      << (split.is_interstate ? "INTERSTATE IGST" : "INTRASTATE CGST+SGST") << '\n'
      << " IGST Amount  : " << format_inr(split.igst_amount) << '\n'
      << " CGST Amount  : " << format_inr(split.cgst_amount) << '\n'
      << " SGST Amount  : " << format_inr(split.sgst_amount) << '\n'
      << " Total GST    : " << format_inr(split.total_gst) << '\n';
}

void run_pos_route_command(std::string_view seller_state_code, std::string_view buyer_state,
                           double taxable_value, double gst_rate, TextOut& out) {
  write_pos_route_header(buyer_state, out);
  write_pos_route_report(route_pos(seller_state_code, buyer_state, taxable_value, gst_rate), out);
}

std::string pos_route_schema() { return record_schema<GstSplit>(); }

OpResult run_pos_route(OpContext& context, const OpValues& values, TextOut& report) {
  const std::string& buyer_state = values.text("buyer_state");
  write_pos_route_header(buyer_state, report);
  // The seller is always the gateway's own business.
  const GstSplit split = route_pos(gateway_engine(context).supplier.state_code, buyer_state,
                                   values.number("taxable_value"), values.number("gst_rate"));
  write_pos_route_report(split, report);
  OpResult result;
  keep_record(context, result, split);
  return result;
}

}  // namespace gateway_rows
