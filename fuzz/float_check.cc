#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "frontend/cli.h"
#include "frontend/float_value.h"
#include "fuzz_checks.h"
#include "main/invoice_program.h"
#include "text/unicode_text.h"

namespace fuzz_checks {

using gateway_rows::invoice_program;

using frontend::Cli;
using frontend::FloatError;
using frontend::parse_command_line;
using frontend::parse_float;
using frontend::ParseResult;
using frontend::UsageError;

using base::is_valid_utf8;

namespace {

bool same_double(double a, double b) {
  if (std::isnan(a) || std::isnan(b))
    return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

// The C library's reading of the text, which knows nothing of this program.
// strtod takes more than the command line does (leading white space,
// hexadecimal, "nan(...)"), so those forms are refused before it is asked;
// for the rest, accepting means strtod read the whole text. The program never
// changes the locale, so strtod reads in the "C" locale.
bool c_library_reads(const std::string& text, double& value) {
  constexpr std::string_view kCWhiteSpace = " \t\n\v\f\r";
  if (text.empty() || kCWhiteSpace.find(text[0]) != std::string_view::npos) return false;
  if (text.find_first_of("xX(") != std::string::npos) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

}  // namespace

std::string check_float_value(std::string_view input) {
  const std::string text(input);
  double expected = 0.0;
  const bool readable = c_library_reads(text, expected);

  double value = 0.0;
  const FloatError error = parse_float(text, value);
  if (readable != (error == FloatError::kNone)) {
    return readable ? "refused what strtod reads: " + text
                    : "accepted what strtod refuses: " + text;
  }
  if (readable && !same_double(value, expected)) {
    return "not the double nearest to " + text;
  }
  if (text.empty() != (error == FloatError::kEmpty)) return "empty text misjudged";

  // The same text on the command line: the value, or the error text that
  // belongs to the way it was refused.
  const std::string option = "--amount=" + text;
  const std::vector<std::string_view> args = {"kestrelle-invoice", "compile", option};
  const ParseResult parsed = parse_command_line(invoice_program(), args);
  if (const Cli* cli = std::get_if<Cli>(&parsed)) {
    if (!readable) return "the command line accepted " + text;
    if (!same_double(cli->command->number("amount"), expected))
      return "the command line changed the value of " + text;
    return "";
  }
  const auto* usage = std::get_if<UsageError>(&parsed);
  if (usage == nullptr) return "help from an amount";
  if (readable) return "the command line refused " + text;
  std::string first_line;
  if (!is_valid_utf8(text)) {
    first_line = "error: invalid UTF-8 was detected\n";
  } else if (text.empty()) {
    first_line =
        "error: invalid value '' for '--amount <AMOUNT>': cannot parse float from empty string\n";
  } else {
    first_line = "error: invalid value '";
    first_line += text;
    first_line += "' for '--amount <AMOUNT>': invalid float literal\n";
  }
  if (!usage->text.starts_with(first_line)) return "wrong error text: " + usage->text;
  return "";
}

}  // namespace fuzz_checks
