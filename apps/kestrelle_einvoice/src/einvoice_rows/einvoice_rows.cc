/*
 * Builds, as compile-time constants, the whole description of the kestrelle-einvoice program: its
 * option rows, its operation rows, its exit statuses and its reference resources, gathered into
 * one Program that einvoice_program hands out. Each operation row pairs a command name with a tool
 * name and shares one run function and one option list between the two, so a single row serves
 * both the command line and a tool host. Option rows are defined once and copied by value into
 * each operation's array, and an option's reach decides which of the two front ends offers it. The
 * run functions and schema functions come from document_operations.h and reference_data.h and are
 * stored only as function pointers, so no schema text is built until something reading a row calls
 * them. Everything except einvoice_program sits in an anonymous namespace, and nothing here
 * changes after compile time.
 */
#include <string>

#include "base/exit_status.h"
#include "einvoice/batch.h"
#include "einvoice_rows/document_operations.h"
#include "einvoice_rows/einvoice_program.h"
#include "einvoice_rows/reference_data.h"
#include "project_version.h"

namespace einvoice_rows {

using namespace frontend;

using base::kCannotCreate;
using base::kDataError;
using base::kFontUnreadable;
using base::kNoInput;
using base::kOutOfMemory;
using base::kOutputError;
using base::kSuccess;
using base::kUsageError;

// The rows of kestrelle-einvoice. A command reads files of documents; the
// tool of the same row takes one document as a JSON object. Options that
// mean something to only one of them say so by their reach.

namespace {

// The file operand shared by check, prepare, pdf and irn. It has neither a long nor a short name,
// so it is given bare, and it may be given any number of times. Its reach keeps it off a tool,
// where kDocument or kDocuments carries the input instead. ValuePath::kFile marks the value as a
// path; the manual's \fB\-\fR case is text for the manual page only, and nothing in this row
// handles it.
constexpr OptionRow kFiles = {
    .id = "files",
    .value_name = "FILE",
    .repeated = true,
    .manual = R"(A file of one JSON document or of JSON Lines, one document per line.
With no \fIFILE\fR, or where it is \fB\-\fR, standard input is read.)",
    .reach = OptionReach::kCommandLine,
    .path = ValuePath::kFile};

// Left at the OptionRow default reach, unlike kFiles and kDocument, which each name one. This row
// is copied into every option list, including irn, so one definition sets the date rule for all
// operations. The help, manual and description strings say the same thing three times: a short
// line, groff-marked manual text and a plain sentence for a tool schema. A change to the rule must
// be made in all three.
constexpr OptionRow kToday = {
    .id = "today",
    .long_name = "today",
    .value_name = "DATE",
    .help = "The day to check dates against, yyyy-mm-dd or dd/mm/yyyy (today in India)",
    .manual = R"(The day to check dates against, written \fIyyyy\-mm\-dd\fR or \fIdd/mm/yyyy\fR
(the form of the document's own dates): a document may not be dated after it,
and one dated more than 30 days before it is warned of.
Without it, today in India (UTC+05:30) by the system clock; give it for runs
that repeat.)",
    .description =
        "The day to check the document's date against, written yyyy-mm-dd or dd/mm/yyyy; today "
        "in India when left out"};

// A flag (ValueKind::kFlag), so it has no value_name, and like kToday it keeps the default reach.
// It is shared by check, prepare, draft, pdf and irn. For irn it matters too, because a GSTIN
// fault that it turns from an error into a warning decides whether a document gets an IRN at all.
// Its three texts must agree, as kToday's must.
constexpr OptionRow kSandbox = {
    .id = "sandbox",
    .long_name = "sandbox",
    .kind = ValueKind::kFlag,
    .help = "For the portal's sandbox: GSTIN form and check findings are warnings",
    .manual = R"(The documents are meant for the portal's sandbox, whose test GSTINs do not
follow the production form (a \fB0\fR as the entity number, a wrong check
character): what is wrong with the form or the check character of a GSTIN or
of the transporter id \fBEwbDtls.TransId\fR, or a GSTIN of a kind that cannot
stand in its member, is then a warning instead of an error.
Without it, each is an error, as a GSTIN that breaks the form cannot be in the
portal's taxpayer master.)",
    .description =
        "True when the document is meant for the portal's sandbox, whose test GSTINs do not "
        "follow the production form: faults in the form or check character of a GSTIN or of "
        "the transporter id (EwbDtls.TransId) are then warnings instead of errors"};

// A tool's document: the object, or a string of its JSON text, which keeps
// what a host's parser would lose (a member given twice, every digit of a
// number), so that the findings are those the command gives for that text.
constexpr OptionRow kDocument = {
    .id = "document",
    .kind = ValueKind::kJson,
    .required = true,
    .description =
        "One e-invoice document of the GST e-invoice schema version 1.1 (FORM GST INV-01) as it "
        "would be uploaded to the portal: a JSON object, or a string holding its JSON text "
        "(which keeps a member given twice and every digit of a number). Computed values (line "
        "amounts, taxes, totals, ValDtls) may be left out",
    .reach = OptionReach::kTool,
    .schema = document_argument_schema,
    .json_text = true};

// check_einvoice and prepare_einvoice also take an array of documents, as
// the commands take a batch.
constexpr OptionRow documents_option() {
  // Starts from a copy of kDocument, so the id "document", the JSON kind, required, tool reach,
  // document_argument_schema and json_text all carry over. Only the fields set below change. A
  // later change to kDocument therefore reaches both rows, except for the description.
  OptionRow option = kDocument;
  // The description is replaced, not appended to. Its wording repeats kDocument's, and the two
  // must be kept in step by hand.
  option.description =
      "One e-invoice document of the GST e-invoice schema version 1.1 (FORM GST INV-01) as it "
      "would be uploaded to the portal: a JSON object, a string holding its JSON text (which "
      "keeps a member given twice and every digit of a number), or an array of 1 to 1000 "
      "documents, checked as one batch (a number met twice is a duplicate). Computed values "
      "(line amounts, taxes, totals, ValDtls) may be left out";
  // The limit and the "1 to 1000" in the description above are separate literals. The check and
  // prepare operation descriptions also say "up to 1000", so a change to one must be carried to
  // all of them.
  option.json_array_max = 1000;
  // Returned by value from a constexpr function, so kDocuments below is built at compile time like
  // the other rows.
  return option;
}
// Used only by check and prepare. pdf takes the single-document kDocument, so its tool refuses an
// array. Both rows have the id "document", so a tool's argument has the same name in all three
// operations.
constexpr OptionRow kDocuments = documents_option();

// The --json flag is written inline because only check has it, and its reach keeps it off the
// tool, whose answer is structured already. kFiles and kDocuments both appear: the command reads
// files and the tool reads a document, and each front end sees only its own.
constexpr OptionRow kCheckOptions[] = {
    {.id = "json",
     .long_name = "json",
     .kind = ValueKind::kFlag,
     .help = "One JSON object per document, then one for the run",
     .manual = R"(Prints one JSON object per document instead of text: \fBdocument\fR (its file
and line), \fBvalid\fR, \fBirn\fR (null when the document lacks its parts),
\fBregistered\fR (always false) and \fBfindings\fR, each with \fBpath\fR,
\fBseverity\fR, \fBcode\fR (null when the portal publishes none) and
\fBmessage\fR; then one object that closes the run: \fBdocuments\fR,
\fBvalid\fR, \fBwith_errors\fR, \fBwarnings\fR, \fBregistered\fR (false)
and \fBleft_to_portal\fR, the checks only the portal can make.)",
     .reach = OptionReach::kCommandLine},
    kToday,
    kSandbox,
    kFiles,
    kDocuments,
};

// Where prepare and draft write their documents.
constexpr OptionRow kOutput = {
    .id = "output",
    .short_name = 'o',
    .long_name = "output",
    .value_name = "OUT",
    .help = "Write the priced documents to OUT, whole or not at all",
    .manual = R"(Writes the priced documents to \fIOUT\fR instead of standard output: through a
temporary file in the same folder, renamed over \fIOUT\fR once every document is
written, so that \fIOUT\fR is whole or untouched.
Where \fIOUT\fR is a symbolic link, the file it points to is replaced and the
link kept.
A file replaced keeps its mode; a new one gets the mode the umask leaves.
A run stopped by SIGINT, SIGTERM or SIGHUP, or out of memory, removes its
temporary file.
An \fIOUT\fR that is one of the inputs is refused.)",
    .reach = OptionReach::kCommandLine,
    .path = ValuePath::kFile};

// Check's options without --json, plus kOutput. The priced documents go to OUT or to standard
// output.
constexpr OptionRow kPrepareOptions[] = {
    kOutput, kToday, kSandbox, kFiles, kDocuments,
};

// The facts a tool gives to draft, read by facts_schema. It is required and tool-only, and
// json_text lets the host pass the raw JSON string so that a duplicate member or a long number is
// seen as written.
constexpr OptionRow kFacts = {
    .id = "facts",
    .kind = ValueKind::kJson,
    .required = true,
    .description =
        "What the document says, as a person would give it: the seller and the buyer, the "
        "document's type, number and date, and the lines; a JSON object, or a string holding "
        "its JSON text (which keeps a member given twice and every digit of a number). Each "
        "party's state, the place of supply, the supply type and the tax (IGST, or CGST and "
        "SGST) are derived, and every amount is computed",
    .reach = OptionReach::kTool,
    .schema = facts_schema,
    .json_text = true};

// Has the same id "files" as kFiles, so draft's command reads its operands under the same key as
// the other commands. Only the manual text differs, speaking of facts rather than documents.
constexpr OptionRow kFactsFiles = {
    .id = "files",
    .value_name = "FILE",
    .repeated = true,
    .manual = R"(A file of the facts of one document as a JSON object, or of JSON Lines, the
facts of one document per line.
With no \fIFILE\fR, or where it is \fB\-\fR, standard input is read.)",
    .reach = OptionReach::kCommandLine,
    .path = ValuePath::kFile};

// Mirrors kPrepareOptions, with kFactsFiles and kFacts in place of kFiles and kDocuments: draft
// writes output as prepare does, but reads facts rather than documents.
constexpr OptionRow kDraftOptions[] = {kOutput, kToday, kSandbox, kFactsFiles, kFacts};

// The PDF operation's own options. -o and --out-dir are command-line only, and ValuePath kFile and
// kFolder mark one as a file and the other as a folder. --copies keeps the default reach, so a
// tool takes it too, with "original" as its default text. embed and save are tool-only flags,
// because a tool host receives the PDF in an answer or a root folder rather than in a file path.
// kDocument, not kDocuments, is listed, so the tool renders one document per call.
constexpr OptionRow kPdfOptions[] = {
    {.id = "output",
     .short_name = 'o',
     .long_name = "output",
     .value_name = "FILE.pdf",
     .help = "Write the one document of the input to FILE.pdf (- for standard output)",
     .manual = R"(Writes the one document of the input to \fIFILE.pdf\fR; an input of more
documents is refused, and nothing is written.
With \fB\-\fR, the PDF goes to standard output and the report to standard
error.)",
     .reach = OptionReach::kCommandLine,
     .path = ValuePath::kFile},
    {.id = "out_dir",
     .long_name = "out-dir",
     .value_name = "DIR",
     .help = "Write one PDF per document into DIR",
     .manual = R"(Writes one file per document into the folder \fIDIR\fR, made if missing,
instead of the current folder.
Each file is named from the document number, every character but letters,
digits and \fB\-\fR made \fB_\fR (\fBINV/2026/001\fR gives
\fBINV_2026_001.pdf\fR), so no name leaves the folder; a number met twice
in the run gets \fB\-2\fR, \fB\-3\fR and so on.)",
     .reach = OptionReach::kCommandLine,
     .path = ValuePath::kFolder},
    {.id = "copies",
     .long_name = "copies",
     .value_name = "WHICH",
     .default_text = "original",
     .help = "The copies to print, each marked: original, duplicate, triplicate, all, or a "
             "list such as original,duplicate",
     .manual = R"(The copies Rule 48 of the CGST Rules names, each marked at its head and foot
and numbered on its own: \fBoriginal\fR (for the recipient, the default),
\fBduplicate\fR (for the transporter, or for the supplier on an invoice of
services alone), \fBtriplicate\fR (for the supplier),
\fBall\fR for the three, or a list of them joined by commas
(\fBoriginal,duplicate\fR).
They follow one another in one PDF, in that order, unless \fB\-\-copy\-files\fR
is given.)",
     .description =
         "Which copies Rule 48 names the PDF holds, one after another, each marked: "
         "\"original\" (for the recipient, the default), \"duplicate\" (for the transporter, "
         "or for the supplier on an invoice of services alone), "
         "\"triplicate\" (for the supplier), \"all\" for the three, or a comma-separated list "
         "such as \"original,duplicate\""},
    {.id = "copy_files",
     .long_name = "copy-files",
     .kind = ValueKind::kFlag,
     .help = "Write each copy to a file of its own (NUMBER-duplicate.pdf, NUMBER-triplicate.pdf)",
     .manual = R"(Writes each copy that \fB\-\-copies\fR names to a file of its own: the
original to the document's file, the duplicate and the triplicate to the same
name with \fB\-duplicate\fR or \fB\-triplicate\fR before \fB.pdf\fR
(\fBINV_2026_001\-duplicate.pdf\fR; with \fB\-o out.pdf\fR,
\fBout\-duplicate.pdf\fR).
It cannot be given with \fB\-o \-\fR.)",
     .reach = OptionReach::kCommandLine},
    kToday,
    kSandbox,
    kFiles,
    kDocument,
    {.id = "embed",
     .kind = ValueKind::kFlag,
     .description =
         "True to have the whole PDF in the answer as well, base64-encoded (about 150 KB for "
         "1,000 lines, which a host may pass on to the model); without it the answer links to "
         "the PDF, which resources/read gives back for the rest of the session",
     .reach = OptionReach::kTool},
    {.id = "save",
     .kind = ValueKind::kFlag,
     .description =
         "True to write the PDF into the first root folder the host declared, named from the "
         "document number (INV/2026/001 gives INV_2026_001.pdf): whole or not at all, and never "
         "over a file that is there; without roots from the host the call fails and says why",
     .reach = OptionReach::kTool},
};

// irn has no tool, so it needs no document row, only files plus the date and sandbox settings.
// Those two settings change which documents pass the check and so get a line.
constexpr OptionRow kIrnOptions[] = {kToday, kSandbox, kFiles};

// The two rows carry different ids, "gstins" (repeated, for the command line) and "gstin" (single
// text, for a tool). Each front end therefore hands the run function its value under a different
// name. Both are required, so neither front end may leave the GSTIN out.
constexpr OptionRow kGstinOptions[] = {
    {.id = "gstins",
     .value_name = "GSTIN",
     .required = true,
     .repeated = true,
     .manual = "A GSTIN to check; give any number of them.",
     .reach = OptionReach::kCommandLine},
    {.id = "gstin",
     .kind = ValueKind::kText,
     .required = true,
     .description = "The 15-character GSTIN to check",
     .reach = OptionReach::kTool},
};

// One row per operation. command, about, options, run and manual serve the command line; tool,
// title, description and output_schema serve a tool host. irn gives no tool, title, description or
// output_schema, so it exists only as a command. pdf is the only row with tool_saves set, matching
// its tool-only save flag. Tolerance example from check's manual: a computed 100.40 gives a range
// from 99 (100 less one) to 102 (the next whole rupee, 101, plus one). The descriptions repeat
// facts that also appear in option rows (the 1000-document limit, Version 1.1), so a change there
// must be made in both places.
constexpr OperationRow kOperations[] = {
    {.command = "check",
     .tool = "check_einvoice",
     .about = "Check e-invoice documents against the schema and the portal's rules",
     .options = kCheckOptions,
     .run = run_check_einvoice,
     .manual = R"(Reads each document and prints its findings, one per line:
\fIDOCUMENT PATH\fR\fB: \fR\fIseverity\fR [\fIcode\fR]\fB: \fR\fImessage\fR, where
\fIDOCUMENT\fR is the file and the line the document starts on, \fIPATH\fR the
JSON path of the member (\fB$\fR for the whole document), the severity
\fBerror\fR (the portal would reject the document) or \fBwarning\fR (it would
accept it, but a reviewer should see it), and the code the portal's published
error code where it publishes one.
The checks: the schema's required members, types, lengths, patterns and
enumerations; GSTINs of every kind GSTN issues by form and check character,
each only in the members where it may stand, with their state; state
codes and the PINs of each state; the document number, and a date neither
after today nor before 1 July 2017 (a warning past 30 days); HSN and SAC
codes; the GST rates the portal accepts; which tax applies; every computed
value against the one computed here in exact paise, within the portal's
tolerance (from the computed value's whole rupees less one to its next whole
rupee plus one); and documents of the run with the same seller, financial
year, type and number, compared without regard to case.
Member names are matched without regard to case and a null member is read as
absent, each with a warning, as the portal reads them; where the portal takes
what a strict reading of the schema refuses (a line amount that is not its
quantity times its price, an empty optional block), the finding is a warning.
A last line counts the documents and says that nothing was registered, and
a line after it names what only the portal can check: whether each GSTIN is
registered and active, the supplier's taxpayer type, the HSN master and
documents registered before.)",
     .example_arguments = "--today 2026-12-15 invoices.jsonl",
     .example_explanation = "Checks every line of invoices.jsonl as it stood on 15 December 2026.",
     .title = "Check an e-invoice document (offline)",
     .description =
         "Checks a real e-invoice JSON document (schema 1.1), or an array of up to 1000 checked "
         "as one batch, on this machine against the schema's "
         "field rules and the portal's published validations: GSTINs and their check "
         "character, state codes and PINs, document number and date, HSN codes, the GST rates "
         "accepted today, which tax applies, and every computed value recomputed in exact "
         "paise within the portal's tolerance, and for an array the documents with the seller, "
         "year, type and number of an earlier one. Returns the findings (JSON path, severity, "
         "the portal's error code where it publishes one, message), whether the document is "
         "valid, the IRN the portal will compute for it (for an array, one such record per "
         "document under checks, with the counts), and left_to_portal: the checks only the "
         "portal can make (GSTINs registered and active, taxpayer type, HSN master, documents "
         "registered before), which a valid answer has not passed. Nothing is sent to the "
         "portal or registered: only the portal's signed answer makes a registered e-invoice.",
     .output_schema = check_einvoice_schema},
    {.command = "prepare",
     .tool = "prepare_einvoice",
     .about = "Price e-invoice documents: fill in every computed value",
     .options = kPrepareOptions,
     .run = run_prepare_einvoice,
     .manual = R"(Checks each document as \fBcheck\fR does, then writes it priced, as JSON
Lines: every computed value the document leaves out is filled in (each line's
total, assessable value, taxes, cesses and total value, and the document's
totals), and \fBVersion\fR is "1.1"; the members the document gives are kept.
Money is exact decimal: a line's amount is its quantity times its unit price
rounded to paise, each tax is rounded to paise with halves away from zero,
CGST and SGST are each half the rate rounded, so always equal, and totals are
sums of the rounded lines.
When any document has an error, the findings are printed to standard error and
nothing is written.)",
     .example_arguments = "-o priced.jsonl invoices.jsonl",
     .example_explanation = "Writes the documents of invoices.jsonl, priced, to priced.jsonl.",
     .title = "Price an e-invoice document (offline)",
     .description =
         "Fills in every computed value of a real e-invoice JSON document, or of each of an "
         "array of up to 1000 (line amounts, assessable values, IGST or CGST and SGST, cesses, "
         "line and invoice totals) in exact paise, with halves rounded away from zero, after "
         "checking it as check_einvoice does. Returns the priced document (Version 1.1, the "
         "members given kept) as structured content and as an application/json resource (for "
         "an array: under documents, and as JSON Lines), or the findings when a document has "
         "an error, and then none is priced. Nothing is sent to the "
         "portal or registered: only the portal's signed answer makes a registered e-invoice.",
     .output_schema = prepare_einvoice_schema},
    {.command = "draft",
     .tool = "draft_einvoice",
     .about = "Draft e-invoice documents from the facts of each sale",
     .options = kDraftOptions,
     .run = run_draft_einvoice,
     .manual = R"(Reads the facts of each document, a JSON object: \fBseller\fR and \fBbuyer\fR
(\fBgstin\fR, \fBlegal_name\fR, \fBaddress\fR, \fBlocation\fR, \fBpin\fR, and
optionally \fBtrade_name\fR, \fBaddress2\fR, \fBstate_code\fR, \fBphone\fR,
\fBemail\fR, and the buyer's \fBplace_of_supply\fR), \fBdocument\fR (\fBtype\fR,
INV when left out, \fBnumber\fR and \fBdate\fR, dd/mm/yyyy or yyyy\-mm\-dd),
optionally \fBsupply_type\fR, \fBreverse_charge\fR and \fBigst_on_intra\fR, and
\fBlines\fR, each with \fBdescription\fR, \fBhsn\fR, \fBquantity\fR,
\fBunit_price\fR and \fBgst_rate\fR, and optionally \fBunit\fR, \fBis_service\fR,
\fBdiscount\fR, \fBcess_rate\fR and \fBcess_non_advol_amount\fR.
Numbers are read exactly as written, money to the paisa.
From them it drafts the e\-invoice document: each party's state code from the
first two digits of its GSTIN, the place of supply from the buyer's state,
the supply type B2B, the serial numbers of the lines, and goods or service
from each HSN or SAC code (chapter 99 is services), unless the facts give
them; a buyer with GSTIN \fBURP\fR is outside India, with state code and place
of supply 96 and PIN 999999, and the facts must then say whether the export
is with payment of IGST (\fBEXPWP\fR) or without (\fBEXPWOP\fR).
The document is then checked and priced as \fBprepare\fR does, IGST or CGST
and SGST following from the seller's state and the place of supply, and
written as JSON Lines.
A finding about the facts names its member among them
(\fBlines[0].quantity\fR); one about the document names the document's member.
When any document has an error, the findings are printed to standard error and
nothing is written.)",
     .example_arguments = "--today 2026-12-15 sale.json",
     .example_explanation =
         "Writes the document drafted from the facts in sale.json, priced, to standard output.",
     .title = "Draft a priced e-invoice document from the facts of a sale (offline)",
     .description =
         "Makes a complete e-invoice JSON document (schema 1.1) from the facts a person gives: "
         "the seller and the buyer (GSTIN or URP, legal name, address, location, PIN), the "
         "document's type, number and date, and each line's description, HSN or SAC, quantity, "
         "unit, unit price, GST rate and optional discount and cess. Derives each party's "
         "state code from its GSTIN, the place of supply from the buyer's state, the supply "
         "type, the serial numbers and goods or service; chooses IGST or CGST and SGST; "
         "prices every amount in exact paise as prepare_einvoice does; and checks the result "
         "as check_einvoice does. Returns the findings, whether the document is valid, the IRN "
         "the portal will compute for it, and the document itself (null when it has an "
         "error), also as an application/json resource; pass it to check_einvoice or "
         "render_tax_invoice as their document. Nothing is sent to the portal or registered: "
         "only the portal's signed answer makes a registered e-invoice.",
     .output_schema = draft_einvoice_schema},
    {.command = "pdf",
     .tool = "render_tax_invoice",
     .about = "Render e-invoice documents as PDF tax invoices",
     .options = kPdfOptions,
     .run = run_render_tax_invoice,
     .manual = R"(Checks each document as \fBcheck\fR does and prints its findings the same
way; a document with an error is not rendered.
Each other document is priced as \fBprepare\fR prices it and rendered as an A4
tax invoice: the supplier and the recipient with their addresses, GSTINs and
states, the document's type, number and date, the place of supply, whether
tax is payable on reverse charge, one row per line with its HSN or SAC,
quantity, unit price (to the third decimal where it has one), discount,
taxable value, GST rate, tax and other charges, a summary of the taxable
value and each tax by HSN or SAC and rate, the totals of each tax, the
other charges, the discount, the round\-off and the total in figures (with
the rupee sign and Indian digit grouping) and in words, and a block for the
authorised signatory.
A credit or debit note names the invoice it amends; an export or a supply to
an SEZ carries the endorsement Rule 46 requires (on payment of integrated
tax, or under bond or letter of undertaking without it), and an export its
country of destination, port and shipping bill.
A ship\-to or dispatch address other than the recipient's or the
supplier's, the e\-way bill and transport, and the payment details are
printed where the document gives them.
On reverse charge the page says that the recipient pays the tax and prints
the amount payable to the supplier apart from it.
A document that carries the portal's answer also prints its IRN and
acknowledgement and the signed QR code.
Lines run onto as many pages as they need, with the column headings on
each.
Text is set in Noto Sans, Noto Sans Devanagari and DejaVu Sans, embedded as
subsets; a character none of them has is reported and left out.
Each file is written whole: to a temporary file beside it, flushed to the
disk, then renamed into place.
A line per file written, then a line counting the documents, close the
report.)",
     .example_arguments = "--out-dir invoices invoices.jsonl",
     .example_explanation =
         "Writes a PDF tax invoice for each valid document of invoices.jsonl into the folder "
         "invoices.",
     .title = "Render an e-invoice document as a PDF tax invoice (offline)",
     .description =
         "Checks a real e-invoice JSON document (schema 1.1) as check_einvoice does, prices it "
         "as prepare_einvoice does, "
         "and renders it as an A4 PDF tax invoice with everything a tax invoice must show: "
         "supplier and recipient with addresses, GSTINs and states, document number and date, "
         "place of supply, reverse charge and the amount payable to the supplier apart from "
         "the tax, every line with HSN, quantity, rate, taxable value, tax and other charges, "
         "a summary by HSN and rate, the totals in rupees and in words, the original invoice "
         "of a credit or debit note, the Rule 46 endorsement and destination of an export or "
         "SEZ supply, ship-to and dispatch addresses, e-way bill and payment details where "
         "given, and the signatory block; when the "
         "document carries the portal's Irn, AckNo, AckDt and SignedQRCode, also the IRN and "
         "the signed QR code. Returns a link to the PDF, a resource kept for the rest of the "
         "session (read it with resources/read), or the findings when the document has an "
         "error; the PDF itself only with embed, and with save it is also written into the "
         "host's first root folder. Nothing is sent to the portal or registered.",
     .output_schema = render_tax_invoice_schema,
     .tool_saves = true},
    {.command = "irn",
     .about = "Print the IRN the portal will give each document",
     .options = kIrnOptions,
     .run = run_irn_einvoice,
     .manual = R"(Checks each document as \fBcheck\fR does, and prints one line for each that has
no error: its number and its Invoice Reference Number, the lowercase
hexadecimal SHA\-256 of the seller's GSTIN, the financial year
(\fIyyyy\-yy\fR, from the document's date), the document type and the
document number, joined without separators, as the portal computes it.
The number is hashed by the portal's rule on the document's date: as written
until 31 May 2025, in capitals from 1 June 2025 (the portal's advisory of
April 2025), when it began to take numbers without regard to case.
A document with an error gets no IRN, as the portal would refuse it: its
errors go to standard error, closed by a line saying there is no IRN, and the
run ends with status 65.
It is not the IRN of the \fBkestrelle\-invoice einvoice\fR command, which
hashes a different text.)",
     .example_arguments = "invoices.jsonl",
     .example_explanation = "Prints the number and the IRN of each document of invoices.jsonl."},
    {.command = "gstin",
     .tool = "check_gstin",
     .about = "Check GSTINs: kind, form, check character, state and PAN",
     .options = kGstinOptions,
     .run = run_check_gstin,
     .manual = R"(Prints, for each GSTIN, whether it is valid, with its kind, its state and its
PAN (or a tax deductor's TAN), or what is wrong with it.
Every kind GSTN issues is told by its form: a regular taxpayer (\fBZ\fR in the
14th place), a tax deductor (\fBD\fR, on a PAN or a TAN), an e\-commerce
operator collecting tax at source (\fBC\fR), a UIN holder such as an embassy
or a UN body (\fBUN\fR or \fBON\fR after a year, a country and a serial
number), a non\-resident taxable person (\fBNF\fR) and a supplier of online
services from outside India (\fBOS\fR, state 99).
In a document, \fBcheck\fR takes each kind only where it may stand: an
operator's TCS GSTIN only as \fBEcmGstin\fR, a tax deductor or a UIN holder
not as the seller, an OIDAR supplier not as the buyer.
Only the form and the check character are checked: whether a GSTIN is
registered and active, only the GST portal knows.)",
     .example_arguments = "27AAPFU0939F1ZV 0717UNO00157UNO",
     .example_explanation =
         "Both are valid: a regular taxpayer in Maharashtra and a UN body's UIN in Delhi.",
     .title = "Check a GSTIN (offline)",
     .description =
         "Checks a GSTIN's form and its mod-36 check character on this machine, and returns its "
         "kind (regular taxpayer, tax deductor, e-commerce operator collecting tax at source, "
         "UIN holder such as an embassy or a UN body, non-resident taxable person, or supplier "
         "of online services from outside India), its state and its PAN or TAN, or what is "
         "wrong. Nothing is asked of the GST portal: whether the GSTIN is registered and active "
         "only the portal knows.",
     .output_schema = check_gstin_schema},
};

// The exit statuses the program lists, each pointing at a constant from base/exit_status.h. Only
// kSuccess carries its own sentence here; the others give no text of their own. The sentence
// covers both documents and GSTINs because the gstin command shares this table.
constexpr ExitStatusRow kExitStatuses[] = {
    {&kSuccess, "Every document is valid (warnings allowed), and every GSTIN."},
    {&kUsageError},
    {&kDataError},
    {&kNoInput},
    {&kOutOfMemory},
    {&kFontUnreadable},
    {&kCannotCreate},
    {&kOutputError},
};

// The reference data the documents are checked against, for a host or a
// model to read.
constexpr ReferenceRow kReferences[] = {
    {.uri = "kestrelle-einvoice:reference/document-schema.json",
     .name = "document-schema.json",
     .title = "JSON Schema of an e-invoice document (schema 1.1)",
     .description =
         "The members of an e-invoice document of the GST e-invoice schema 1.1 (FORM GST "
         "INV-01) with their forms, lengths and ranges, as check_einvoice reads them",
     .mime_type = "application/schema+json",
     .text = document_argument_schema},
    {.uri = "kestrelle-einvoice:reference/gst-rates.json",
     .name = "gst-rates.json",
     .title = "GST rates the portal accepts",
     .description = "The rates, in per cent, that an item's GstRt may take (error 2240 otherwise)",
     .mime_type = "application/json",
     .text = gst_rates_json},
    {.uri = "kestrelle-einvoice:reference/state-codes.json",
     .name = "state-codes.json",
     .title = "GST state codes",
     .description =
         "The state master: each two-digit code a GSTIN begins with and a document's Stcd and "
         "Pos may carry, with its state or territory; 96 is a place of supply outside India",
     .mime_type = "application/json",
     .text = state_codes_json},
    {.uri = "kestrelle-einvoice:reference/uqc-units.json",
     .name = "uqc-units.json",
     .title = "Unit Quantity Codes (UQC)",
     .description =
         "The portal's unit master: the codes an item's Unit may carry (error 2177 otherwise), "
         "each with the unit it stands for",
     .mime_type = "application/json",
     .text = uqc_units_json},
};

// Ties the operations, exit statuses and references into one program. The version comes from
// KESTRELLE_VERSION in project_version.h. The instructions text names every tool row of
// kOperations, so adding or renaming a tool means editing it as well. Being constexpr, kProgram is
// constant-initialized, so a call from another file's static initializer already sees it filled
// in.
constexpr Program kProgram{
    .name = "kestrelle-einvoice",
    .version = KESTRELLE_VERSION,
    .about = "Check, price and identify real GST e-invoice documents offline",
    .operations = kOperations,
    .exit_statuses = kExitStatuses,
    .instructions =
        "For real e-invoices (GST e-invoice schema 1.1) use the document tools: "
        "draft_einvoice makes a priced document from the facts of a sale, check_einvoice "
        "checks a document (or an array of them) against the schema and the portal's rules and "
        "gives the IRN the portal will compute, prepare_einvoice fills in its computed values, "
        "render_tax_invoice renders it as a PDF tax invoice and check_gstin checks a GSTIN. "
        "Nothing is sent to the portal: only its signed answer makes a registered e-invoice.",
    .references = kReferences,
};

}  // namespace

// Returns a reference to the one static kProgram, so every caller gets the same object, which
// lives for the whole run. Nothing can change it, since it is const.
const Program& einvoice_program() { return kProgram; }

}  // namespace einvoice_rows
