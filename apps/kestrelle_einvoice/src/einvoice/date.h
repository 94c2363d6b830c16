#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace einvoice {

// A calendar date of the proleptic Gregorian calendar.
struct CivilDate {
  int year = 0, month = 0, day = 0;
};

// A date written dd/mm/yyyy, as the schema writes every date, when it is a
// real calendar date.
std::optional<CivilDate> parse_document_date(std::string_view text);

// A date written yyyy-mm-dd, when it is a real calendar date.
std::optional<CivilDate> parse_iso_date(std::string_view text);

// What a date a user gives (--today) turned out to be: written yyyy-mm-dd or
// dd/mm/yyyy, the form of the document's own dates, it is a date or a day the
// calendar lacks ("2026-02-30"); anything else is not written as a date.
enum class GivenDate : unsigned char { date, no_such_date, not_a_date };
GivenDate read_given_date(std::string_view text, CivilDate& date);

// Days since 1 January 1970, for comparing and subtracting dates.
long days_since_epoch(const CivilDate& date);

// The date of a day count.
CivilDate date_of_day(long days);

// The financial year a date falls in, written as the portal writes it:
// "2019-20" for 1 April 2019 to 31 March 2020.
std::string financial_year(const CivilDate& date);

// dd/mm/yyyy.
std::string format_document_date(const CivilDate& date);

// The first day e-invoices (and GST itself) can bear: 1 July 2017.
inline constexpr CivilDate kGstStart{2017, 7, 1};

}  // namespace einvoice
