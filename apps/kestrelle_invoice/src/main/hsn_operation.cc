/*
 * Writes the hsn report: a header echoing the query, then one line per hit or a single no-match
 * line. run_hsn_command serves the command on a directory it is given. run_hsn serves the row: it
 * searches the directory of the context's engine and also keeps the hits as a record.
 */
#include <string>

#include <vector>

#include "frontend/operation.h"
#include "lib/hsn_directory.h"
#include "main/commands.h"
#include "main/gateway_state.h"
#include "main/invoice_operations.h"
#include "main/records.h"
#include "main/reports.h"
#include "text/number_format.h"

namespace gateway_rows {

using frontend::keep_record;
using frontend::OpContext;
using frontend::OpResult;
using frontend::OpValues;

using gateway::hsn_lookup;
using gateway::HsnEntry;

using text::append_fixed;

using base::record_schema;
using base::TextOut;

void write_hsn_header(std::string_view query, TextOut& out) {
  // The header echoes the query as typed, before the search trims it, so an
  // operator can see stray spaces that changed the search mode.
  out << "\n🔍 Querying In-Memory HSN/SAC Directory for '" << query << "'...\n";
}

void write_hsn_report(std::span<const HsnEntry> hits, TextOut& out) {
  if (hits.empty()) {
    out << " No matching HSN/SAC records found.\n";
    return;
  }
  // One buffer is reused across hits, so each line reaches out in a single write.
  std::string line;
  for (const HsnEntry& hit : hits) {
    line = " -> Code: ";
    line += hit.code;
    line += " | Rate: ";
    // One decimal place, so a rate of 18 prints as 18.0.
    append_fixed(line, hit.gst_rate, 1);
    line += "% | Desc: ";
    line += hit.description;
    line += '\n';
    out << line;
  }
}

void run_hsn_command(std::span<const HsnEntry> directory, std::string_view query, TextOut& out) {
  write_hsn_header(query, out);
  write_hsn_report(hsn_lookup(directory, query), out);
}

std::string hsn_schema() { return record_schema<HsnHits>(); }

OpResult run_hsn(OpContext& context, const OpValues& values, TextOut& report) {
  const std::string& query = values.text("query");
  write_hsn_header(query, report);
  // The hits are wrapped in HsnHits so that keep_record stores the same type that hsn_schema
  // describes.
  const HsnHits found{hsn_lookup(gateway_engine(context).hsn_directory, query)};
  write_hsn_report(found.hits, report);
  OpResult result;
  keep_record(context, result, found);
  return result;
}

}  // namespace gateway_rows
