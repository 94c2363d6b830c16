/*
 * Runs the Section 194Q TDS tool. It reads the purchase value and prior purchases from the
 * operation's values, takes the threshold from the engine, and passes all three to calculate_tds.
 * The report echoes the three inputs before the result, and the result is kept as the tool's
 * record with the schema from tds_schema.
 */
#include "frontend/operation.h"
#include "lib/tds_194q.h"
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

using gateway::calculate_tds;
using gateway::TdsResult;

using base::record_schema;
using base::TextOut;

// The calculator has no command of its own, so its report is the tool's: the
// inputs in the header, then the result in the labelled lines of the other
// reports.
void write_tds_report(double purchase_value, double prior_purchases, double threshold,
                      const TdsResult& result, TextOut& out) {
  // Each amount goes through format_inr, and the applies flag prints as YES or NO.
  out << "\n🧾 Calculating Section 194Q TDS on a Purchase of " << format_inr(purchase_value)
      << "...\n"
      << " Prior Purchases  : " << format_inr(prior_purchases) << '\n'
      << " Threshold        : " << format_inr(threshold) << '\n'
      << " TDS 194Q Applies : " << (result.applies_tds_194q ? "YES" : "NO") << '\n'
      << " TDS Amount       : " << format_inr(result.tds_amount) << '\n'
      << " Net Payable      : " << format_inr(result.net_payable) << '\n';
}

std::string tds_schema() { return record_schema<TdsResult>(); }

OpResult run_tds(OpContext& context, const OpValues& values, TextOut& report) {
  const double purchase_value = values.number("purchase_value");
  const double prior_purchases = values.number("prior_purchases");
  // The threshold is not an option. It comes from the engine, so every call in a run uses the same
  // value.
  const double threshold = gateway_engine(context).tds_194q_threshold;
  const TdsResult tds = calculate_tds(purchase_value, prior_purchases, threshold);
  // The inputs are echoed exactly as they were passed to the calculator, so the report shows what
  // decided the result.
  write_tds_report(purchase_value, prior_purchases, threshold, tds, report);
  OpResult result;
  keep_record(context, result, tds);
  return result;
}

}  // namespace gateway_rows
