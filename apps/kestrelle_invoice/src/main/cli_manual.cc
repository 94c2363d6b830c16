#include "main/cli_manual.h"

#include "main/app.h"

namespace {

constexpr CommandManual kCommandManuals[] = {
    {"status",
     R"(Prints a framed block with the gateway's identity (its ID, the organisation's
name and its registered GSTIN), the number of HSN/SAC directory entries loaded,
and the numbers of tax invoices compiled and e\-invoices acknowledged.
These count what the current run has done, so they are always 0 here.
Running the program without a command does the same.)"},
    {"compile",
     R"(Prices one sample tax invoice from the gateway, in Delhi (state 07), to a
built\-in buyer in Maharashtra: a single line of quantity 1 at the given amount,
with 18% GST booked entirely as IGST.
The taxable value and the tax are rounded to paise, halves away from zero.
The invoice is rendered as a one\-page PDF 1.4 document in memory; the report
gives the invoice number, the taxable subtotal, the grand total with tax and
the size of the PDF.
Nothing is written to disk.)"},
    {"einvoice",
     R"(Makes, offline, the acknowledgement that a government e\-invoice portal would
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
read in UTC.)"},
    {"hsn",
     R"(Searches the built\-in directory of eight HSN (goods) and SAC (services) codes
and prints each match with its code, GST rate and description, in the
directory's order, or a line saying that nothing matched.)"},
    {"pos-route",
     R"(Decides by place of supply whether a supply is taxed as IGST or as CGST plus
SGST, and splits the tax.
The seller is always the gateway, whose state code is 07 (Delhi).
A buyer with the same state code makes the supply intrastate: half the rate
each as CGST and SGST.
Any other buyer makes it interstate: the whole rate as IGST.
Amounts are rounded to paise, halves away from zero; an intrastate total is
twice the rounded half, so it can be one paisa more than the IGST on the same
value.)"},
    {"aging",
     R"(Applies the built\-in debit note to the built\-in open invoices, two to one
buyer, then sorts what each invoice still owes into the age buckets 0\(en30,
31\(en60, 61\(en90 and over 90 days.
The report gives the number of invoices reconciled, the total adjustment, each
bucket and the total outstanding, in rupees.)"},
    {"demo",
     R"(Runs a scripted self\-check across the engines with built\-in sample data:
it prints the status report, compiles an invoice, acknowledges an e\-invoice,
searches the directory, routes a supply and calculates Section 194Q TDS, and
checks five results on the way (a loaded directory, the PDF header, a
64\-character IRN, an interstate route, TDS due).
When every check passes a closing banner says so.
A failed check stops the run: what was printed stays on standard output, and
standard error names the check and what it found.)"},
    {"mcp",
     R"(Announces the program to an AI assistant host as a JSON\-RPC 2.0 tool server
(the Model Context Protocol way of attaching one): writes one line naming the
server, its version and its tools to standard output, and exits.
Standard input is not read.)"},
};

constexpr OptionManual kOptionManuals[] = {
    {"compile", "invoice-no", "The invoice number, printed in the report and on the PDF as typed."},
    {"compile", "amount",
     R"(The price of the invoice's one line in rupees, before tax; with a quantity
of 1 it is also the taxable value.)"},
    {"einvoice", "invoice-no",
     R"(The number of the invoice acknowledged.
It enters the IRN trimmed of white space, and the QR text as typed.)"},
    {"einvoice", "buyer-gstin",
     R"(The buyer's GSTIN.
It is accepted as it stands and enters no part of the output.)"},
    {"einvoice", "total",
     R"(The invoice total in rupees, tax included.
It gives the acknowledgement number and, with two decimals, the VAL field of the
QR text.
A negative or NaN total adds nothing to the acknowledgement number; a total too
large for the number to fit in 64 bits (above about 2.18e19, and inf) gives the
largest one, 18446744073709551615.)"},
    {"hsn", "query",
     R"(What to look for.
A query made only of ASCII digits, the empty one included, matches the codes that
begin with it: \fB8\fR finds 8471, 8517 and 8703.
Any other query is trimmed of white space and matches, ignoring case, a part
of a description or of a code: \fBcomputer\fR finds 8471, and so does
\fB"\ 71"\fR, whose leading space makes it a keyword.)"},
    {"pos-route", "buyer-state",
     R"(The buyer's two\-digit GST state code.
After trimming white space it is compared as text with the seller's 07: only
\fB07\fR is intrastate, while \fB7\fR, \fBDelhi\fR and the empty text are
interstate.)"},
    {"pos-route", "taxable-value", "The value of the supply before tax, in rupees."},
    {"pos-route", "gst-rate", "The GST rate in percent: \\fB18\\fR means 18%."},
};

constexpr ManualExample kExamples[] = {
    {"status", "", "Shows the gateway's identity and what this run has loaded."},
    {"compile", "--invoice-no INV-7 --amount 295000",
     "Prices a line of 295000 rupees: 53100 rupees of IGST, a grand total of 348100.00."},
    {"einvoice", "-i INV-7 -b 27BBBBB1111B1Z2 -t 348100",
     "Acknowledges that invoice at its grand total: acknowledgement number 112233740580."},
    {"hsn", "--query computer", "Finds code 8471, whose description mentions computers, at 18%."},
    {"pos-route", "--buyer-state 07 -t 50000 -g 12",
     "A buyer in Delhi: 3000.00 rupees each of CGST and SGST."},
    {"aging", "", "Applies the sample debit note and prints the 30\\-60\\-90 day buckets."},
    {"demo", "", "Runs every self\\-check; exit status 70 tells that one failed."},
    {"mcp", "", "Writes the one JSON\\-RPC 2.0 line and exits, as an assistant host expects."},
};

constexpr ManualExitStatus kExitStatuses[] = {
    {kExitSuccess, "Success, or help was printed."},
    {kExitEngineError,
     R"(An engine operation failed; \(lqError: \(rq and the message are written to
standard error.)"},
    {kExitUsage,
     R"(Usage error: the command line is malformed.
The error is written to standard error, nothing to standard output, and no
command runs.)"},
    {kExitSelfCheckFailed,
     "A self\\-check of \\fBdemo\\fR failed; the report is on standard error."},
    {kExitOutOfMemory,
     R"(The run ran out of memory: what it had printed goes to standard output, then
\(lqError: out of memory\(rq to standard error.)"},
    {kExitOutputError,
     R"(Standard output could not be written (closed, a reader that went away, a full
disk, a file-size limit); one line on standard error says why.)"},
};

}  // namespace

std::span<const ManualExitStatus> manual_exit_statuses() { return kExitStatuses; }

std::string_view command_manual(std::string_view command) {
  for (const CommandManual& manual : kCommandManuals) {
    if (manual.command == command) return manual.text;
  }
  return {};
}

std::string_view option_manual(std::string_view command, std::string_view long_name) {
  for (const OptionManual& manual : kOptionManuals) {
    if (manual.command == command && manual.long_name == long_name) return manual.text;
  }
  return {};
}

const ManualExample* manual_example(std::string_view command) {
  for (const ManualExample& example : kExamples) {
    if (example.command == command) return &example;
  }
  return nullptr;
}

std::vector<std::string> manual_gaps(std::span<const CommandSpec> commands) {
  std::vector<std::string> gaps;
  const auto find = [&](std::string_view name) -> const CommandSpec* {
    for (const CommandSpec& command : commands) {
      if (command.name == name) return &command;
    }
    return nullptr;
  };
  for (const CommandSpec& command : commands) {
    const std::string name(command.name);
    if (command_manual(command.name).empty()) gaps.push_back("no description of " + name);
    if (manual_example(command.name) == nullptr) gaps.push_back("no example of " + name);
    for (const OptionSpec& option : command.options) {
      if (option_manual(command.name, option.long_name).empty()) {
        gaps.push_back("no description of " + name + " --" + std::string(option.long_name));
      }
    }
  }
  // A description left behind by a renamed or removed option would never be
  // shown, and its facts would go stale unnoticed.
  for (const CommandManual& manual : kCommandManuals) {
    if (find(manual.command) == nullptr) {
      gaps.push_back("a description of " + std::string(manual.command) + ", not in the table");
    }
  }
  for (const ManualExample& example : kExamples) {
    if (find(example.command) == nullptr) {
      gaps.push_back("an example of " + std::string(example.command) + ", not in the table");
    }
  }
  for (const OptionManual& manual : kOptionManuals) {
    const CommandSpec* command = find(manual.command);
    bool known = false;
    if (command != nullptr) {
      for (const OptionSpec& option : command->options) {
        known = known || option.long_name == manual.long_name;
      }
    }
    if (!known) {
      gaps.push_back("a description of " + std::string(manual.command) + " --" +
                     std::string(manual.long_name) + ", not in the table");
    }
  }
  return gaps;
}
