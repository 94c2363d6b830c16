#pragma once

#include <cstdint>
#include <string>

namespace tax_invoice {

// Amounts and numbers as an Indian tax invoice prints them: digits grouped
// in the Indian system (the last three, then pairs: 1,18,000), the rupee
// sign, and the total in words in lakhs and crores.

// "1,18,000" for 118000; a minus sign leads a negative number.
void append_indian_grouped(std::string& out, std::int64_t value);

// "₹1,18,000.00" for 11800000 paise; "-₹0.50" for -50.
void append_rupees(std::string& out, std::int64_t paise);
std::string format_rupees(std::int64_t paise);

// A unit price counted in thousandths of a rupee, with paise always and the
// third decimal only where the price has one: "₹33.333", "₹250.05".
std::string format_unit_price(std::int64_t thousandths);

// A quantity or a rate counted in thousandths, with only the decimals it
// needs: "10", "2.5", "1,250.125".
std::string format_thousandths(std::int64_t thousandths);

// "Rupees One Lakh Eighteen Thousand Only" for 11800000 paise, and
// "Rupees Ten and Fifty Paise Only" for 1050. A negative amount (a credit)
// starts with "Minus".
std::string rupees_in_words(std::int64_t paise);

}  // namespace tax_invoice
