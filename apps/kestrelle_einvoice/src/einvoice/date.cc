/*
 * Reads and writes calendar dates in the two text forms the program uses, and turns dates into a
 * day count and back. Reading has two steps: a form reader fills a CivilDate from fixed digit
 * positions without judging it, then real() rejects days the calendar lacks, which lets
 * read_given_date tell a badly written date from an impossible one. days_since_epoch and
 * date_of_day undo each other; both count years from March, so the leap day falls last in the
 * year.
 */
#include "einvoice/date.h"

namespace einvoice {
namespace {

// Takes exactly two ASCII digits; a sign, a space or a third digit fails, and value is only
// written on success.
bool two_digits(std::string_view text, int& value) {
  if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') {
    return false;
  }
  value = (text[0] - '0') * 10 + (text[1] - '0');
  return true;
}

// On a non-digit, value is left holding the digits read so far; callers throw the date away
// whenever this returns false.
bool four_digits(std::string_view text, int& value) {
  if (text.size() != 4) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// 2024 and 2000 are leap years, 1900 is not.
bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool real(const CivilDate& date) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Year 0 and below are rejected, so a parsed date always has year 1 or later.
  if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1) return false;
  // February gets 29 days only in a leap year: 29/02/2024 passes, 29/02/2023 fails.
  const int days = kDays[date.month - 1] + (date.month == 2 && is_leap(date.year) ? 1 : 0);
  return date.day <= days;
}

void append_two(std::string& out, int value) {
  // Only the last two digits are written, each zero-padded: 5 gives "05", 2021 gives "21".
  out.push_back(static_cast<char>('0' + value / 10 % 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

// dd/mm/yyyy read into its numbers, real date or not.
bool document_date_form(std::string_view text, CivilDate& date) {
  // The separators are checked before any digit is read; the fields are filled day, month, year.
  return text.size() == 10 && text[2] == '/' && text[5] == '/' &&
         two_digits(text.substr(0, 2), date.day) && two_digits(text.substr(3, 2), date.month) &&
         four_digits(text.substr(6, 4), date.year);
}

// yyyy-mm-dd read into its numbers, real date or not.
bool iso_date_form(std::string_view text, CivilDate& date) {
  return text.size() == 10 && text[4] == '-' && text[7] == '-' &&
         four_digits(text.substr(0, 4), date.year) && two_digits(text.substr(5, 2), date.month) &&
         two_digits(text.substr(8, 2), date.day);
}

}  // namespace

std::optional<CivilDate> parse_document_date(std::string_view text) {
  CivilDate date;
  if (!document_date_form(text, date) || !real(date)) return std::nullopt;
  return date;
}

std::optional<CivilDate> parse_iso_date(std::string_view text) {
  CivilDate date;
  if (!iso_date_form(text, date) || !real(date)) return std::nullopt;
  return date;
}

GivenDate read_given_date(std::string_view text, CivilDate& date) {
  // Read into a local so that the caller's date changes only when the result is GivenDate::date.
  CivilDate read;
  // The yyyy-mm-dd form is tried first. The two forms put their separators at different places, so
  // at most one of them can match.
  if (!iso_date_form(text, read) && !document_date_form(text, read)) return GivenDate::not_a_date;
  if (!real(read)) return GivenDate::no_such_date;
  date = read;
  return GivenDate::date;
}

// Howard Hinnant's days-from-civil algorithm.
long days_since_epoch(const CivilDate& date) {
  // January and February count as the end of the year before: 15/02/2024 is handled as year 2023.
  const long y = date.year - (date.month <= 2 ? 1 : 0);
  // Rounds toward minus infinity for years below zero, so every era starts on a multiple of 400.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long year_of_era = y - era * 400;
  // Day of a year that starts in March: March 1 is 0, and 1 January has month index 10,
  // (153*10+2)/5 = 306.
  const long day_of_year = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // An era is 146097 days (400*365 + 97 leap days); the subtraction makes 1 January 1970 day 0.
  return era * 146097 + day_of_era - 719468;
}

CivilDate date_of_day(long days) {
  // Moves day 0 back to the start of the March-based count, to undo the shift made in
  // days_since_epoch.
  days += 719468;
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const long day_of_era = days - era * 146097;
  // Takes out the leap days at the 4-, 100- and 400-year marks, so that dividing by 365 gives the
  // year within the era.
  const long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long mp = (5 * day_of_year + 2) / 153;
  CivilDate date;
  date.day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  // mp 0 is March, so mp 10 and 11 are January and February of the following calendar year.
  date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  date.year = static_cast<int>(year_of_era + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

std::string financial_year(const CivilDate& date) {
  // The financial year starts in April: 15/03/2020 gives start 2019 and "2019-20", while
  // 01/04/2020 gives "2020-21".
  const int start = date.month >= 4 ? date.year : date.year - 1;
  std::string out = std::to_string(start);
  out.push_back('-');
  append_two(out, (start + 1) % 100);
  return out;
}

std::string format_document_date(const CivilDate& date) {
  std::string out;
  append_two(out, date.day);
  out.push_back('/');
  append_two(out, date.month);
  out.push_back('/');
  out += std::to_string(date.year);
  return out;
}

}  // namespace einvoice
