/*
 * Formats money for the reports: "INR " then the amount to two decimals.
 */
#include "main/console.h"

#include "text/number_format.h"

namespace gateway_rows {

using text::append_fixed;

std::string format_inr(double amount) {
  std::string text = "INR ";
  append_fixed(text, amount, 2);
  return text;
}

}  // namespace gateway_rows
