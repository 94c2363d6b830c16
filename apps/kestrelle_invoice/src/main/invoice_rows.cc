/*
 * Describes kestrelle-invoice as constant tables that the front end reads: option rows for each
 * command, operation rows, exit-status rows, and the Program that gathers them with its default
 * command and state factory. An operation row joins a command name and a tool name to one run
 * function. A row with only a command is a command-line command, a row with only a tool is a tool,
 * and a row with both serves the two from the same run function. The tool texts are fixed, except
 * where a describe function builds them from a fresh engine, and invoice_program hands out the
 * single Program.
 */
#include <string>

#include "base/exit_status.h"
#include "main/console.h"
#include "main/gateway_state.h"
#include "main/invoice_operations.h"
#include "main/invoice_program.h"

namespace gateway_rows {

using namespace frontend;

using gateway::GatewayEngine;
using gateway::make_gateway_engine;

using base::kEngineError;
using base::kOutOfMemory;
using base::kOutputError;
using base::kSelfCheckFailed;
using base::kSuccess;
using base::kUsageError;

// The rows of kestrelle-invoice: each command with its options, the sentences
// of its manual page and its example, and the tool that runs the same
// operation for an assistant host, with what a model reads about it. The
// command line's help, the manual page, the completions, the tools' schemas
// and the `mcp` announcement are all read off these rows.

namespace {

// The tools' texts name the figures of the built-in engine, which no run
// changes.
std::string describe_route_pos() {
  // A fresh engine is built on each call only to read its figures, so the text follows whatever
  // make_gateway_engine sets up rather than a copied constant.
  const GatewayEngine engine = make_gateway_engine();
  // The text warns that codes are compared as text after trimming. A buyer state of 7 is
  // interstate even where the seller's code is 07, while ' 07 ' trims to 07 and counts as
  // intrastate.
  return "Decides by place of supply whether a supply from the gateway's own business (state "
         "code " +
         engine.supplier.state_code +
         ") to a buyer in the given state is interstate (IGST at the whole rate) or "
         "intrastate (CGST and SGST at half the rate each), and splits the tax, rounded to "
         "paise. State codes are compared as text after trimming: 7 is not 07.";
}

std::string describe_calculate_tds() {
  // As in describe_route_pos, only the threshold comes from the engine and format_inr writes it
  // into the text. The 0.1 % rate is fixed wording here.
  const GatewayEngine engine = make_gateway_engine();
  return "The tax a buyer withholds under Section 194Q on one purchase from a seller: 0.1 % of "
         "the part of the financial year's purchases from that seller above " +
         format_inr(engine.tds_194q_threshold) + ", rounded to paise, and the net amount payable.";
}

// With the defaults the compile command prices a line of 150000 rupees, and 18% tax gives 177000:
// the einvoice default total. The example's 295000 gives 53100 of IGST and 348100 in all, which is
// the total the einvoice example acknowledges, so a change to the pricing changes both example
// texts.
constexpr OptionRow kCompileOptions[] = {
    {.id = "invoice_no",
     .short_name = 'i',
     .long_name = "invoice-no",
     .value_name = "INVOICE_NO",
     .kind = ValueKind::kText,
     .default_text = "INV-2026-0001",
     .manual = "The invoice number, printed in the report and on the PDF as typed.",
     .description = "Invoice number, printed on the document as given"},
    {.id = "amount",
     .short_name = 'a',
     .long_name = "amount",
     .value_name = "AMOUNT",
     .kind = ValueKind::kNumber,
     .default_text = "150000",
     .manual = R"(The price of the invoice's one line in rupees, before tax; with a quantity
of 1 it is also the taxable value.)",
     .description = "Taxable value of the invoice's one line in rupees, before GST"},
};

// Each id here is the key run_einvoice reads: values.text for the two kText options and
// values.number for total, so renaming an id means renaming it there too. The example checks the
// total's rule: 348100 × 0.8475 = 295014.75, and 295014 plus 112233445566 gives 112233740580. The
// default 177000 gives 150007 and 112233595573.
constexpr OptionRow kEinvoiceOptions[] = {
    {.id = "invoice_no",
     .short_name = 'i',
     .long_name = "invoice-no",
     .value_name = "INVOICE_NO",
     .kind = ValueKind::kText,
     .default_text = "INV-2026-0001",
     .manual = R"(The number of the invoice acknowledged.
It enters the IRN trimmed of white space, and the QR text as typed.)",
     .description = "Invoice number, printed on the document as given"},
    {.id = "buyer_gstin",
     .short_name = 'b',
     .long_name = "buyer-gstin",
     .value_name = "BUYER_GSTIN",
     .kind = ValueKind::kText,
     .default_text = "27BBBBB1111B1Z2",
     .manual = R"(The buyer's GSTIN.
It is accepted as it stands and enters no part of the output.)",
     .description = "The buyer's GSTIN (15 characters when well formed; not validated)"},
    {.id = "total",
     .short_name = 't',
     .long_name = "total",
     .value_name = "TOTAL",
     .kind = ValueKind::kNumber,
     .default_text = "177000",
     .manual = R"(The invoice total in rupees, tax included.
It gives the acknowledgement number and, with two decimals, the VAL field of the
QR text.
A negative or NaN total adds nothing to the acknowledgement number; a total too
large for the number to fit in 64 bits (above about 2.18e19, and inf) gives the
largest one, 18446744073709551615.)",
     .description = "Invoice total in rupees, tax included"},
};

// A digit query is a code prefix, so 8 finds 8471, 8517 and 8703. A query with anything else, even
// one leading space as in ' 71', is trimmed and matched as a keyword, so it finds 71 inside 8471.
// In these raw strings, \fB and \fR are roff font changes and a backslash followed by a space is a
// space roff keeps.
constexpr OptionRow kHsnOptions[] = {
    {.id = "query",
     .short_name = 'q',
     .long_name = "query",
     .value_name = "QUERY",
     .kind = ValueKind::kText,
     .default_text = "8471",
     .manual = R"(What to look for.
A query made only of ASCII digits, the empty one included, matches the codes that
begin with it: \fB8\fR finds 8471, 8517 and 8703.
Any other query is trimmed of white space and matches, ignoring case, a part
of a description or of a code: \fBcomputer\fR finds 8471, and so does
\fB"\ 71"\fR, whose leading space makes it a keyword.)",
     .description = "A code prefix made of digits, or a keyword matched in the descriptions"},
};

// With the defaults, buyer 27 is not the seller's 07, so 100000 at 18% is interstate, with
// 18000.00 of IGST. The example's buyer 07 makes 50000 at 12% intrastate, with 3000.00 each of
// CGST and SGST. The gst_rate manual is an ordinary string, so its roff escapes need doubled
// backslashes where the raw strings use single ones.
constexpr OptionRow kPosRouteOptions[] = {
    {.id = "buyer_state",
     .short_name = 'b',
     .long_name = "buyer-state",
     .value_name = "BUYER_STATE",
     .kind = ValueKind::kText,
     .default_text = "27",
     .manual = R"(The buyer's two\-digit GST state code.
After trimming white space it is compared as text with the seller's 07: only
\fB07\fR is intrastate, while \fB7\fR, \fBDelhi\fR and the empty text are
interstate.)",
     .description = "The buyer's two-digit GST state code, such as 27 (Maharashtra)"},
    {.id = "taxable_value",
     .short_name = 't',
     .long_name = "taxable-value",
     .value_name = "TAXABLE_VALUE",
     .kind = ValueKind::kNumber,
     .default_text = "100000",
     .manual = "The value of the supply before tax, in rupees.",
     .description = "Taxable value of the supply in rupees"},
    {.id = "gst_rate",
     .short_name = 'g',
     .long_name = "gst-rate",
     .value_name = "GST_RATE",
     .kind = ValueKind::kNumber,
     .default_text = "18",
     .manual = "The GST rate in percent: \\fB18\\fR means 18%.",
     .description = "GST rate in percent, such as 18"},
};

// These options have no short or long name and reach only the tool, so they exist as required tool
// parameters and never on a command line. Both are needed because the tax depends on the year's
// earlier purchases from the seller as well as this one.
constexpr OptionRow kTdsOptions[] = {
    {.id = "purchase_value",
     .kind = ValueKind::kNumber,
     .required = true,
     .description = "The purchase being paid, in rupees",
     .reach = OptionReach::kTool},
    {.id = "prior_purchases",
     .kind = ValueKind::kNumber,
     .required = true,
     .description = "Purchases from the same seller earlier in this financial year, in rupees",
     .reach = OptionReach::kTool},
};

// The tools appear in the mcp announcement in the order of these rows. Each tool row sets either a
// fixed description or describe_tool; route_pos and calculate_tds compute their text. Example
// texts in manual strings are ordinary strings, so they double their roff backslashes. kProgram's
// default_command, status, names the first row here.
constexpr OperationRow kOperations[] = {
    {.command = "status",
     .tool = "status",
     .about = "Display gateway telemetry, GSTIN, HSN entries, and e-invoicing stats",
     .run = run_status,
     .manual = R"(Prints a framed block with the gateway's identity (its ID, the organisation's
name and its registered GSTIN), the number of HSN/SAC directory entries loaded,
and the numbers of tax invoices compiled and e\-invoices acknowledged.
These count what the current run has done, so they are always 0 here.
Running the program without a command does the same.)",
     .example_explanation = "Shows the gateway's identity and what this run has loaded.",
     .title = "Gateway status",
     .description =
         "The gateway's identity (ID, organisation, GSTIN), the HSN/SAC entries loaded, and "
         "the invoices compiled and e-invoices acknowledged by this server since it started.",
     .output_schema = status_schema},
    {.command = "compile",
     .tool = "compile_invoice",
     .about = "Compile sub-millisecond pure native PDF tax invoice",
     .options = kCompileOptions,
     .run = run_compile,
     .manual = R"(Prices one sample tax invoice from the gateway, in Delhi (state 07), to a
built\-in buyer in Maharashtra: a single line of quantity 1 at the given amount,
with 18% GST booked entirely as IGST.
The taxable value and the tax are rounded to paise, halves away from zero.
The invoice is rendered as a one\-page PDF 1.4 document in memory; the report
gives the invoice number, the taxable subtotal, the grand total with tax and
the size of the PDF.
Nothing is written to disk.)",
     .example_arguments = "--invoice-no INV-7 --amount 295000",
     .example_explanation =
         "Prices a line of 295000 rupees: 53100 rupees of IGST, a grand total of 348100.00.",
     .title = "Compile a tax invoice",
     .description =
         "Prices a one-line sample tax invoice (the software licence line, HSN 9983, sold to "
         "the sample buyer in Maharashtra at 18 % IGST) at the given amount, rounds to paise "
         "and renders it as a one-page PDF 1.4 document in memory. Returns the compile "
         "report, the totals and priced lines, and the PDF itself. Nothing is written to "
         "disk.",
     .output_schema = compile_schema},
    {.command = "einvoice",
     .tool = "generate_einvoice",
     .about = "Generate Government-compliant E-Invoice IRN & Signed QR offline",
     .options = kEinvoiceOptions,
     .run = run_einvoice,
     .manual = R"(Makes, offline, the acknowledgement that a government e\-invoice portal would
return: the Invoice Reference Number (IRN), an acknowledgement number and time,
and a QR text, of which the first 40 bytes are shown.
Nothing is sent anywhere and nothing is signed.
The IRN is the SHA\-256 digest, as 64 lowercase hexadecimal digits, of
\fIGSTIN\fR\fB:2026\-2027:INV:\fR\fInumber\fR: the gateway's GSTIN, the financial
year, the document type and the invoice number, each trimmed of white space.
The buyer's GSTIN, the total and the date do not enter it, so one invoice number
always gives the same IRN.
The acknowledgement number is 112233445566 plus the whole rupees of 84.75% of
the total.
The acknowledgement time, and the date in the QR text, are the system clock
read in UTC.)",
     .example_arguments = "-i INV-7 -b 27BBBBB1111B1Z2 -t 348100",
     .example_explanation =
         "Acknowledges that invoice at its grand total: acknowledgement number 112233740580.",
     .title = "E-invoice acknowledgement (offline)",
     .description =
         "Works on the gateway's built-in sample invoice only: makes the sample gateway's own "
         "offline acknowledgement of an invoice number, with an IRN hashed from the gateway's "
         "own GSTIN (not the seller's), an acknowledgement number from the total, the "
         "acknowledgement time from this machine's clock in UTC, and the QR text. Its IRN is "
         "never the one the portal gives a real document: for a real e-invoice, check_einvoice "
         "gives that IRN, and draft_einvoice, prepare_einvoice and render_tax_invoice make, "
         "price and render the document. Nothing is sent to or registered with any government "
         "portal and nothing is signed: this is not a registered e-invoice.",
     .output_schema = einvoice_schema},
    {.command = "hsn",
     .tool = "hsn_lookup",
     .about = "Search offline HSN/SAC directory by code or keyword",
     .options = kHsnOptions,
     .run = run_hsn,
     .manual = R"(Searches the built\-in directory of eight HSN (goods) and SAC (services) codes
and prints each match with its code, GST rate and description, in the
directory's order, or a line saying that nothing matched.)",
     .example_arguments = "--query computer",
     .example_explanation = "Finds code 8471, whose description mentions computers, at 18%.",
     .title = "Search the HSN/SAC directory",
     .description =
         "Searches the built-in directory of eight HSN (goods) and SAC (services) codes. A "
         "query of digits matches code prefixes; any other query is a keyword found in the "
         "descriptions, ignoring case. Returns the matching rows in directory order with "
         "their GST and cess rates in percent.",
     .output_schema = hsn_schema},
    {.command = "pos-route",
     .tool = "route_pos",
     .about = "Route Place of Supply (POS) and determine Interstate IGST vs Intrastate CGST/SGST",
     .options = kPosRouteOptions,
     .run = run_pos_route,
     .manual = R"(Decides by place of supply whether a supply is taxed as IGST or as CGST plus
SGST, and splits the tax.
The seller is always the gateway, whose state code is 07 (Delhi).
A buyer with the same state code makes the supply intrastate: half the rate
each as CGST and SGST.
Any other buyer makes it interstate: the whole rate as IGST.
Amounts are rounded to paise, halves away from zero; an intrastate total is
twice the rounded half, so it can be one paisa more than the IGST on the same
value.)",
     .example_arguments = "--buyer-state 07 -t 50000 -g 12",
     .example_explanation = "A buyer in Delhi: 3000.00 rupees each of CGST and SGST.",
     .title = "Route GST by place of supply",
     .describe_tool = describe_route_pos,
     .output_schema = pos_route_schema},
    {.command = "aging",
     .about = "Calculate 30-60-90 day aging schedule and reconcile debit/credit notes",
     .run = run_aging,
     .manual = R"(Applies the built\-in debit note to the built\-in open invoices, two to one
buyer, then sorts what each invoice still owes into the age buckets 0\(en30,
31\(en60, 61\(en90 and over 90 days.
The report gives the number of invoices reconciled, the total adjustment, each
bucket and the total outstanding, in rupees.)",
     .example_explanation =
         "Applies the sample debit note and prints the 30\\-60\\-90 day buckets."},
    {.command = "demo",
     .about =
         "Run comprehensive human-verifiable demonstration across all 10 invoicing sub-engines",
     .run = run_demo,
     .manual = R"(Runs a scripted self\-check across the engines with built\-in sample data:
it prints the status report, compiles an invoice, acknowledges an e\-invoice,
searches the directory, routes a supply and calculates Section 194Q TDS, and
checks five results on the way (a loaded directory, the PDF header, a
64\-character IRN, an interstate route, TDS due).
When every check passes a closing banner says so.
A failed check stops the run: what was printed stays on standard output, and
standard error names the check and what it found.)",
     .example_explanation = "Runs every self\\-check; exit status 70 tells that one failed."},
    {.command = "mcp",
     .about = "Launch Stdio JSON-RPC 2.0 AI MCP Bridge",
     .run = run_mcp,
     .manual = R"(Announces the program to an AI assistant host as a JSON\-RPC 2.0 tool server
(the Model Context Protocol way of attaching one): writes one line naming the
server, its version and its tools to standard output, and exits.
Standard input is not read.)",
     .example_explanation =
         "Writes the one JSON\\-RPC 2.0 line and exits, as an assistant host expects."},
    {.tool = "calculate_tds",
     .options = kTdsOptions,
     .run = run_tds,
     .title = "Section 194Q TDS",
     .describe_tool = describe_calculate_tds,
     .output_schema = tds_schema},
};

// Three rows carry only the status. The usage, out-of-memory and output-error rows add a manual
// paragraph in roff, where \(lq and \(rq are curved quotes.
constexpr ExitStatusRow kExitStatuses[] = {
    {&kSuccess},
    {&kEngineError},
    {&kUsageError,
     R"(Usage error: the command line is malformed.
The error is written to standard error, nothing to standard output, and no
command runs.)"},
    {&kSelfCheckFailed},
    {&kOutOfMemory,
     R"(The run ran out of memory: what it had printed goes to standard output, then
\(lqError: out of memory\(rq to standard error.)"},
    {&kOutputError,
     R"(Standard output could not be written (closed, a reader that went away, a full
disk, a file-size limit); one line on standard error says why.)"},
};

// make_state is make_gateway_state, so each run or tool session gets the GatewayState that
// gateway_engine later casts back to. A factory returning another ProgramState type would make
// every engine-backed operation abort. instructions summarises the tools this table serves.
constexpr Program kProgram = {
    .name = "kestrelle-invoice",
    .about =
        "Kestrelle Sub-Millisecond Invoicing & NIC E-Way Gateway (10-in-1, Zoho Books & "
        "ClearTax Killer) - Harrowin Master Weapon 2",
    .operations = kOperations,
    .default_command = "status",
    .exit_statuses = kExitStatuses,
    .make_state = make_gateway_state,
    .instructions =
        "The sample gateway's tools work on its built-in samples, not on real documents: "
        "compile_invoice prices and renders a one-line sample invoice, generate_einvoice makes "
        "the gateway's own offline acknowledgement of a sample invoice (its IRN hashes the "
        "gateway's GSTIN, so it is never the IRN of a real document), hsn_lookup searches a "
        "built-in directory of eight HSN/SAC codes, route_pos splits GST by place of supply "
        "from the gateway's state, calculate_tds works out Section 194Q TDS and status counts "
        "this session's work.",
};

}  // namespace

// Returns a reference to the one constant table, which lives for the whole program, so callers may
// keep it.
const Program& invoice_program() { return kProgram; }

}  // namespace gateway_rows
