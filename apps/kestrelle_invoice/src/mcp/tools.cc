#include "mcp/tools.h"

#include <charconv>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "lib/einvoicing.h"
#include "lib/gateway_status.h"
#include "lib/hsn_directory.h"
#include "lib/pos_router.h"
#include "lib/tds_194q.h"
#include "main/cli_table.h"
#include "main/console.h"
#include "main/reports.h"
#include "mcp/json_writer.h"

namespace {

using Json = nlohmann::json;

// What a model reads about each argument. The names, types and defaults
// come from the command table; only these explanations are the server's.
struct ArgumentHelp {
  std::string_view name;
  std::string_view description;
};
constexpr ArgumentHelp kArgumentHelp[] = {
    {"invoice_no", "Invoice number, printed on the document as given"},
    {"amount", "Taxable value of the invoice's one line in rupees, before GST"},
    {"buyer_gstin", "The buyer's GSTIN (15 characters when well formed; not validated)"},
    {"total", "Invoice total in rupees, tax included"},
    {"query", "A code prefix made of digits, or a keyword matched in the descriptions"},
    {"buyer_state", "The buyer's two-digit GST state code, such as 27 (Maharashtra)"},
    {"taxable_value", "Taxable value of the supply in rupees"},
    {"gst_rate", "GST rate in percent, such as 18"},
    {"purchase_value", "The purchase being paid, in rupees"},
    {"prior_purchases", "Purchases from the same seller earlier in this financial year, in rupees"},
};

std::string describe_argument(std::string_view name) {
  for (const ArgumentHelp& help : kArgumentHelp) {
    if (help.name == name) return std::string(help.description);
  }
  return {};
}

// The command line's options as tool arguments: the option's id, its type and
// its default.
std::vector<ToolArgument> command_arguments(std::string_view command_name) {
  std::vector<ToolArgument> arguments;
  const CommandSpec* command = find_command(command_name);
  if (command == nullptr) return arguments;
  for (const OptionSpec& option : command->options) {
    ToolArgument argument;
    argument.name = std::string(option.id);
    argument.type =
        option.type == ValueType::kFloat ? ArgumentType::kNumber : ArgumentType::kString;
    argument.description = describe_argument(argument.name);
    argument.default_text = std::string(option.default_text);
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

ToolArgument required_number(std::string_view name) {
  ToolArgument argument;
  argument.name = std::string(name);
  argument.type = ArgumentType::kNumber;
  argument.description = describe_argument(name);
  argument.required = true;
  return argument;
}

const ArgumentValue& argument(const ToolArguments& arguments, std::string_view name) {
  for (const ArgumentValue& value : arguments) {
    if (value.name == name) return value;
  }
  // Each tool asks only for the arguments its own list declares.
  throw std::logic_error("tool argument not declared: " + std::string(name));
}

std::string_view text(const ToolArguments& arguments, std::string_view name) {
  return argument(arguments, name).text;
}

double number(const ToolArguments& arguments, std::string_view name) {
  return argument(arguments, name).number;
}

// --- the tools -----------------------------------------------------------
//
// Amounts go into the records as the engine's doubles exactly (the writer
// gives the shortest text that reads back to the same double, and null for
// one that is not finite).

ToolOutput run_status(ToolContext context, const ToolArguments&) {
  const GatewayStatus status = gateway_status(context.engine);
  ToolOutput output;
  TextOut out;
  write_status_report(status, out);
  output.report = out.str();
  JsonWriter(output.structured)
      .begin_object()
      .key("gateway_id")
      .string(status.gateway_id)
      .key("organization_name")
      .string(status.organization_name)
      .key("registered_gstin")
      .string(status.registered_gstin)
      .key("hsn_entries_loaded")
      .integer(status.hsn_entries_loaded)
      .key("invoices_compiled")
      .integer(status.invoices_compiled)
      .key("einvoices_acknowledged")
      .integer(status.einvoices_acknowledged)
      .key("air_gap_enforced")
      .boolean(status.air_gap_enforced)
      .end_object();
  return output;
}

ToolOutput run_compile_invoice(ToolContext context, const ToolArguments& arguments) {
  const std::string_view invoice_no = text(arguments, "invoice_no");
  ToolOutput output;
  TextOut out;
  write_compile_header(invoice_no, out);
  Expected<CompiledInvoice> compiled =
      compile_sample_invoice(context.engine, invoice_no, number(arguments, "amount"));
  if (!compiled) {
    output.report = out.str();
    output.error = compiled.error().message;
    return output;
  }
  write_compile_report(*compiled, out);
  output.report = out.str();

  const Invoice& invoice = compiled->invoice;
  JsonWriter json(output.structured);
  json.begin_object()
      .key("invoice_no")
      .string(invoice.invoice_no)
      .key("invoice_date")
      .string(invoice.invoice_date)
      .key("taxable_subtotal")
      .number(invoice.taxable_subtotal)
      .key("total_cgst")
      .number(invoice.total_cgst)
      .key("total_sgst")
      .number(invoice.total_sgst)
      .key("total_igst")
      .number(invoice.total_igst)
      .key("grand_total")
      .number(invoice.grand_total)
      .key("pdf_size")
      .integer(compiled->pdf.size())
      .key("lines")
      .begin_array();
  for (const InvoiceLine& line : invoice.lines) {
    json.begin_object()
        .key("description")
        .string(line.description)
        .key("hsn")
        .string(line.hsn)
        .key("quantity")
        .number(line.quantity)
        .key("rate")
        .number(line.rate)
        .key("gst_rate")
        .number(line.gst_rate)
        .key("taxable_value")
        .number(line.taxable_value)
        .key("cgst")
        .number(line.cgst)
        .key("sgst")
        .number(line.sgst)
        .key("igst")
        .number(line.igst)
        .key("total")
        .number(line.total)
        .end_object();
  }
  json.end_array().end_object();
  output.pdf = std::move(compiled->pdf);
  return output;
}

ToolOutput run_generate_einvoice(ToolContext context, const ToolArguments& arguments) {
  const std::string_view invoice_no = text(arguments, "invoice_no");
  ToolOutput output;
  TextOut out;
  write_einvoice_header(invoice_no, out);
  const EInvoiceAck ack =
      generate_einvoice(context.engine, invoice_no, text(arguments, "buyer_gstin"),
                        number(arguments, "total"), context.clock);
  write_einvoice_report(ack, out);
  output.report = out.str();
  // The report shows the start of the QR text; the record carries all of it.
  JsonWriter(output.structured)
      .begin_object()
      .key("ack_no")
      .integer(ack.ack_no)
      .key("ack_timestamp")
      .string(ack.ack_timestamp)
      .key("irn")
      .string(ack.irn)
      .key("signed_qr")
      .string(ack.signed_qr)
      .end_object();
  return output;
}

ToolOutput run_hsn_lookup(ToolContext context, const ToolArguments& arguments) {
  const std::string_view query = text(arguments, "query");
  ToolOutput output;
  TextOut out;
  write_hsn_header(query, out);
  const std::vector<HsnEntry> hits = hsn_lookup(context.engine.hsn_directory, query);
  write_hsn_report(hits, out);
  output.report = out.str();
  JsonWriter json(output.structured);
  json.begin_object().key("hits").begin_array();
  for (const HsnEntry& hit : hits) {
    json.begin_object()
        .key("code")
        .string(hit.code)
        .key("description")
        .string(hit.description)
        .key("gst_rate")
        .number(hit.gst_rate)
        .key("cess_rate")
        .number(hit.cess_rate)
        .key("is_service")
        .boolean(hit.is_service)
        .end_object();
  }
  json.end_array().end_object();
  return output;
}

ToolOutput run_route_pos(ToolContext context, const ToolArguments& arguments) {
  const std::string_view buyer_state = text(arguments, "buyer_state");
  ToolOutput output;
  TextOut out;
  write_pos_route_header(buyer_state, out);
  // The seller is always the gateway's own business.
  const GstSplit split =
      route_pos(context.engine.supplier.state_code, buyer_state, number(arguments, "taxable_value"),
                number(arguments, "gst_rate"));
  write_pos_route_report(split, out);
  output.report = out.str();
  JsonWriter json(output.structured);
  json.begin_object().key("rate_split").begin_object();
  if (const auto* halves = std::get_if<CgstSgst>(&split.rate_split)) {
    json.key("cgst_rate").number(halves->cgst_rate).key("sgst_rate").number(halves->sgst_rate);
  } else {
    json.key("igst_rate").number(std::get<Igst>(split.rate_split).igst_rate);
  }
  json.end_object()
      .key("taxable_value")
      .number(split.taxable_value)
      .key("cgst_amount")
      .number(split.cgst_amount)
      .key("sgst_amount")
      .number(split.sgst_amount)
      .key("igst_amount")
      .number(split.igst_amount)
      .key("total_gst")
      .number(split.total_gst)
      .key("is_interstate")
      .boolean(split.is_interstate)
      .end_object();
  return output;
}

// The calculator has no command of its own, so its report is the server's:
// the inputs in the header, then the result in the labelled lines of the
// other reports.
void write_tds_report(double purchase_value, double prior_purchases, double threshold,
                      const TdsResult& result, TextOut& out) {
  out << "\n🧾 Calculating Section 194Q TDS on a Purchase of " << format_inr(purchase_value)
      << "...\n"
      << " Prior Purchases  : " << format_inr(prior_purchases) << '\n'
      << " Threshold        : " << format_inr(threshold) << '\n'
      << " TDS 194Q Applies : " << (result.applies_tds_194q ? "YES" : "NO") << '\n'
      << " TDS Amount       : " << format_inr(result.tds_amount) << '\n'
      << " Net Payable      : " << format_inr(result.net_payable) << '\n';
}

ToolOutput run_calculate_tds(ToolContext context, const ToolArguments& arguments) {
  const double purchase_value = number(arguments, "purchase_value");
  const double prior_purchases = number(arguments, "prior_purchases");
  const double threshold = context.engine.tds_194q_threshold;
  const TdsResult result = calculate_tds(purchase_value, prior_purchases, threshold);
  ToolOutput output;
  TextOut out;
  write_tds_report(purchase_value, prior_purchases, threshold, result, out);
  output.report = out.str();
  JsonWriter(output.structured)
      .begin_object()
      .key("purchase_value")
      .number(result.purchase_value)
      .key("tds_amount")
      .number(result.tds_amount)
      .key("net_payable")
      .number(result.net_payable)
      .key("applies_tds_194q")
      .boolean(result.applies_tds_194q)
      .end_object();
  return output;
}

// --- result schemas --------------------------------------------------------

// An amount is a number, or null when the engine's double is not finite.
// Written as anyOf rather than a list of types, which some hosts and
// validators read only with warnings.
OrderedJson amount_schema() {
  return {{"anyOf", OrderedJson::array({{{"type", "number"}}, {{"type", "null"}}})}};
}

OrderedJson object_schema(std::initializer_list<std::pair<const char*, OrderedJson>> properties) {
  OrderedJson schema = {{"type", "object"}, {"properties", OrderedJson::object()}};
  OrderedJson required = OrderedJson::array();
  for (const auto& [name, property] : properties) {
    schema["properties"][name] = property;
    required.push_back(name);
  }
  schema["required"] = std::move(required);
  return schema;
}

OrderedJson of_type(const char* type) { return {{"type", type}}; }

OrderedJson status_schema() {
  return object_schema({
      {"gateway_id", of_type("string")},
      {"organization_name", of_type("string")},
      {"registered_gstin", of_type("string")},
      {"hsn_entries_loaded", of_type("integer")},
      {"invoices_compiled", of_type("integer")},
      {"einvoices_acknowledged", of_type("integer")},
      {"air_gap_enforced", of_type("boolean")},
  });
}

OrderedJson compile_schema() {
  const OrderedJson line = object_schema({
      {"description", of_type("string")},
      {"hsn", of_type("string")},
      {"quantity", amount_schema()},
      {"rate", amount_schema()},
      {"gst_rate", amount_schema()},
      {"taxable_value", amount_schema()},
      {"cgst", amount_schema()},
      {"sgst", amount_schema()},
      {"igst", amount_schema()},
      {"total", amount_schema()},
  });
  return object_schema({
      {"invoice_no", of_type("string")},
      {"invoice_date", of_type("string")},
      {"taxable_subtotal", amount_schema()},
      {"total_cgst", amount_schema()},
      {"total_sgst", amount_schema()},
      {"total_igst", amount_schema()},
      {"grand_total", amount_schema()},
      {"pdf_size", of_type("integer")},
      {"lines", {{"type", "array"}, {"items", line}}},
  });
}

OrderedJson einvoice_schema() {
  return object_schema({
      {"ack_no", of_type("integer")},
      {"ack_timestamp", of_type("string")},
      {"irn", of_type("string")},
      {"signed_qr", of_type("string")},
  });
}

OrderedJson hsn_schema() {
  const OrderedJson row = object_schema({
      {"code", of_type("string")},
      {"description", of_type("string")},
      {"gst_rate", amount_schema()},
      {"cess_rate", amount_schema()},
      {"is_service", of_type("boolean")},
  });
  return object_schema({{"hits", {{"type", "array"}, {"items", row}}}});
}

OrderedJson route_pos_schema() {
  // Intrastate supplies carry the two half rates, interstate ones the whole
  // rate; `is_interstate` says which.
  const OrderedJson rate_split = {
      {"type", "object"},
      {"properties",
       {{"cgst_rate", amount_schema()},
        {"sgst_rate", amount_schema()},
        {"igst_rate", amount_schema()}}},
  };
  return object_schema({
      {"rate_split", rate_split},
      {"taxable_value", amount_schema()},
      {"cgst_amount", amount_schema()},
      {"sgst_amount", amount_schema()},
      {"igst_amount", amount_schema()},
      {"total_gst", amount_schema()},
      {"is_interstate", of_type("boolean")},
  });
}

OrderedJson tds_schema() {
  return object_schema({
      {"purchase_value", amount_schema()},
      {"tds_amount", amount_schema()},
      {"net_payable", amount_schema()},
      {"applies_tds_194q", of_type("boolean")},
  });
}

OrderedJson input_schema(const std::vector<ToolArgument>& arguments) {
  OrderedJson properties = OrderedJson::object();
  OrderedJson required = OrderedJson::array();
  for (const ToolArgument& argument : arguments) {
    OrderedJson property;
    property["type"] = argument.type == ArgumentType::kNumber ? "number" : "string";
    if (!argument.description.empty()) property["description"] = argument.description;
    if (argument.required) {
      required.push_back(argument.name);
    } else if (argument.type == ArgumentType::kNumber) {
      double value = 0.0;
      const std::string& text = argument.default_text;
      std::from_chars(text.data(), text.data() + text.size(), value);
      property["default"] = value;
    } else {
      property["default"] = argument.default_text;
    }
    properties[argument.name] = std::move(property);
  }
  OrderedJson schema = {{"type", "object"}, {"properties", std::move(properties)}};
  if (!required.empty()) schema["required"] = std::move(required);
  schema["additionalProperties"] = false;
  return schema;
}

std::string_view json_type_name(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "a number";
  }
}

}  // namespace

std::vector<Tool> make_tools(const GatewayEngine& engine) {
  std::vector<Tool> tools;
  tools.push_back(Tool{
      .name = "status",
      .title = "Gateway status",
      .description =
          "The gateway's identity (ID, organisation, GSTIN), the HSN/SAC entries loaded, and "
          "the invoices compiled and e-invoices acknowledged by this server since it started.",
      .arguments = command_arguments("status"),
      .output_schema = status_schema,
      .run = run_status,
  });
  tools.push_back(Tool{
      .name = "compile_invoice",
      .title = "Compile a tax invoice",
      .description =
          "Prices a one-line sample tax invoice (the software licence line, HSN 9983, sold to "
          "the sample buyer in Maharashtra at 18 % IGST) at the given amount, rounds to paise "
          "and renders it as a one-page PDF 1.4 document in memory. Returns the compile "
          "report, the totals and priced lines, and the PDF itself. Nothing is written to "
          "disk.",
      .arguments = command_arguments("compile"),
      .output_schema = compile_schema,
      .run = run_compile_invoice,
  });
  tools.push_back(Tool{
      .name = "generate_einvoice",
      .title = "E-invoice acknowledgement (offline)",
      .description =
          "Computes an offline e-invoice acknowledgement on this machine: the IRN (SHA-256 of "
          "the supplier GSTIN, financial year, document type and invoice number), an "
          "acknowledgement number, the acknowledgement time from this machine's clock in UTC, "
          "and the QR text. Nothing is sent to or registered with any government portal and "
          "nothing is signed: this is not a registered e-invoice.",
      .arguments = command_arguments("einvoice"),
      .output_schema = einvoice_schema,
      .run = run_generate_einvoice,
  });
  tools.push_back(Tool{
      .name = "hsn_lookup",
      .title = "Search the HSN/SAC directory",
      .description =
          "Searches the built-in directory of eight HSN (goods) and SAC (services) codes. A "
          "query of digits matches code prefixes; any other query is a keyword found in the "
          "descriptions, ignoring case. Returns the matching rows in directory order with "
          "their GST and cess rates in percent.",
      .arguments = command_arguments("hsn"),
      .output_schema = hsn_schema,
      .run = run_hsn_lookup,
  });
  tools.push_back(Tool{
      .name = "route_pos",
      .title = "Route GST by place of supply",
      .description =
          "Decides by place of supply whether a supply from the gateway's own business (state "
          "code " +
          engine.supplier.state_code +
          ") to a buyer in the given state is interstate (IGST at the whole rate) or "
          "intrastate (CGST and SGST at half the rate each), and splits the tax, rounded to "
          "paise. State codes are compared as text after trimming: 7 is not 07.",
      .arguments = command_arguments("pos-route"),
      .output_schema = route_pos_schema,
      .run = run_route_pos,
  });
  tools.push_back(Tool{
      .name = "calculate_tds",
      .title = "Section 194Q TDS",
      .description =
          "The tax a buyer withholds under Section 194Q on one purchase from a seller: 0.1 % of "
          "the part of the financial year's purchases from that seller above " +
          format_inr(engine.tds_194q_threshold) + ", rounded to paise, and the net amount payable.",
      .arguments = {required_number("purchase_value"), required_number("prior_purchases")},
      .output_schema = tds_schema,
      .run = run_calculate_tds,
  });
  return tools;
}

const Tool* find_tool(std::span<const Tool> tools, std::string_view name) {
  for (const Tool& tool : tools) {
    if (tool.name == name) return &tool;
  }
  return nullptr;
}

OrderedJson list_tools(std::span<const Tool> tools) {
  OrderedJson listed = OrderedJson::array();
  for (const Tool& tool : tools) {
    listed.push_back({
        {"name", tool.name},
        {"title", tool.title},
        {"description", tool.description},
        {"inputSchema", input_schema(tool.arguments)},
        {"outputSchema", tool.output_schema()},
        // Every tool computes in memory: nothing outside the server changes
        // and nothing outside this machine is reached.
        {"annotations", {{"readOnlyHint", true}, {"openWorldHint", false}}},
    });
  }
  return {{"tools", std::move(listed)}};
}

std::variant<ToolArguments, std::string> check_arguments(const Tool& tool,
                                                         const nlohmann::json& arguments) {
  std::string problems;
  const auto problem = [&](std::string_view text) {
    if (!problems.empty()) problems += '\n';
    problems += text;
  };
  for (const auto& [name, value] : arguments.items()) {
    bool known = false;
    for (const ToolArgument& argument : tool.arguments) known = known || argument.name == name;
    if (known) continue;
    std::string line = "unknown argument \"" + name + "\": " + std::string(tool.name);
    if (tool.arguments.empty()) {
      line += " takes no arguments";
    } else {
      line += " takes ";
      for (std::size_t i = 0; i < tool.arguments.size(); ++i) {
        if (i > 0) line += ", ";
        line += tool.arguments[i].name;
      }
    }
    problem(line);
  }

  ToolArguments values;
  for (const ToolArgument& argument : tool.arguments) {
    ArgumentValue value;
    value.name = argument.name;
    const bool is_number = argument.type == ArgumentType::kNumber;
    const std::string_view wanted = is_number ? "a number" : "a string";
    const auto given = arguments.find(argument.name);
    if (given == arguments.end()) {
      if (argument.required) {
        problem("missing required argument \"" + argument.name + "\" (" + std::string(wanted) +
                ")");
        continue;
      }
      if (is_number) {
        const std::string& text = argument.default_text;
        std::from_chars(text.data(), text.data() + text.size(), value.number);
      } else {
        value.text = argument.default_text;
      }
    } else if (is_number && given->is_number()) {
      value.number = given->get<double>();
    } else if (!is_number && given->is_string()) {
      value.text = given->get<std::string>();
    } else {
      problem("argument \"" + argument.name + "\" must be " + std::string(wanted) + ", not " +
              std::string(json_type_name(*given)));
      continue;
    }
    values.push_back(std::move(value));
  }
  if (!problems.empty()) return problems;
  return values;
}
