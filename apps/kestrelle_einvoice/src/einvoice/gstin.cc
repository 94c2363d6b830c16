/*
 * Checks GST identifiers against facts that need no portal lookup: the state master, the postal
 * PIN ranges of each state, the form of each kind of GSTIN and its mod-36 check character.
 * check_gstin runs its tests in a fixed order: length, alphabet, state code, kind letters, the
 * middle ten characters, entity number, then check character. It stops at the first failure,
 * keeping state and kind once each is known. find_state and pin_belongs_to_state both read codes
 * through state_number, so one-digit and two-digit codes behave alike. misplaced_gstin then judges
 * a valid GSTIN's kind against the member it stands in.
 */
#include "einvoice/gstin.h"

#include <array>
#include <cstddef>

namespace einvoice {
namespace {

// The GST state master, with the codes for supplies outside the states.
constexpr std::array<State, 41> kStates = {{
    {"01", "Jammu and Kashmir"},
    {"02", "Himachal Pradesh"},
    {"03", "Punjab"},
    {"04", "Chandigarh"},
    {"05", "Uttarakhand"},
    {"06", "Haryana"},
    {"07", "Delhi"},
    {"08", "Rajasthan"},
    {"09", "Uttar Pradesh"},
    {"10", "Bihar"},
    {"11", "Sikkim"},
    {"12", "Arunachal Pradesh"},
    {"13", "Nagaland"},
    {"14", "Manipur"},
    {"15", "Mizoram"},
    {"16", "Tripura"},
    {"17", "Meghalaya"},
    {"18", "Assam"},
    {"19", "West Bengal"},
    {"20", "Jharkhand"},
    {"21", "Odisha"},
    {"22", "Chhattisgarh"},
    {"23", "Madhya Pradesh"},
    {"24", "Gujarat"},
    {"25", "Daman and Diu"},
    {"26", "Dadra and Nagar Haveli and Daman and Diu"},
    {"27", "Maharashtra"},
    {"28", "Andhra Pradesh (before division)"},
    {"29", "Karnataka"},
    {"30", "Goa"},
    {"31", "Lakshadweep"},
    {"32", "Kerala"},
    {"33", "Tamil Nadu"},
    {"34", "Puducherry"},
    {"35", "Andaman and Nicobar Islands"},
    {"36", "Telangana"},
    {"37", "Andhra Pradesh"},
    {"38", "Ladakh"},
    {"96", "Other Country"},
    {"97", "Other Territory"},
    {"99", "Centre Jurisdiction"},
}};

// The first three digits of the PINs each postal circle serves, by state.
// Ranges overlap where one postal region serves two states (Chandigarh in the
// Punjab range, Uttarakhand in the Uttar Pradesh range, Puducherry's
// enclaves in three states' ranges).
struct PinRange {
  // The state number as state_number reads it from a master code, so 4 for Chandigarh's "04".
  int state;
  // Inclusive bounds on a PIN's first three digits, as pin / 1000 yields them: 560001 gives 560.
  int first, last;
};
// Searched linearly, and a state may have several entries (Puducherry has three, and 25 and 26
// share two); a PIN passes when any one of its state's entries covers it.
constexpr PinRange kPinRanges[] = {
    {1, 180, 194},  {2, 171, 177},  {3, 140, 160},  {4, 160, 160},  {5, 244, 263},  {6, 121, 136},
    {7, 110, 110},  {8, 301, 345},  {9, 201, 285},  {10, 800, 855}, {11, 737, 737}, {12, 790, 792},
    {13, 797, 798}, {14, 795, 795}, {15, 796, 796}, {16, 799, 799}, {17, 793, 794}, {18, 781, 788},
    {19, 700, 743}, {20, 813, 835}, {21, 751, 770}, {22, 490, 497}, {23, 450, 488}, {24, 360, 396},
    {25, 362, 362}, {25, 396, 396}, {26, 362, 362}, {26, 396, 396}, {27, 400, 445}, {28, 500, 535},
    {29, 560, 591}, {30, 403, 403}, {31, 682, 682}, {32, 670, 695}, {33, 600, 643}, {34, 533, 533},
    {34, 605, 609}, {34, 673, 673}, {35, 744, 744}, {36, 500, 509}, {37, 500, 535}, {38, 194, 194},
};

// Maps '0'-'9' to 0-9 and 'A'-'Z' to 10-35, the base-36 values the check character is computed
// from; lowercase letters and anything else give -1, which every caller treats as rejection.
int character_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Empty text passes, since no character fails the test.
bool all_of(std::string_view text, bool (*test)(char)) {
  for (char c : text) {
    if (!test(c)) return false;
  }
  return true;
}

// Five letters, four digits, a letter.
bool pan_form(std::string_view id) {
  // Expects exactly ten characters, because id[9] is read without a bounds check; check_gstin
  // always passes a ten-character slice.
  return all_of(id.substr(0, 5), is_upper) && all_of(id.substr(5, 4), is_digit) && is_upper(id[9]);
}

// A Tax Deduction and Collection Account Number: four letters, five digits, a
// letter.
bool tan_form(std::string_view id) {
  // Same ten-character precondition as pan_form, with the digit run starting one place earlier, at
  // index 4.
  return all_of(id.substr(0, 4), is_upper) && all_of(id.substr(4, 5), is_digit) && is_upper(id[9]);
}

// The registrations GSTN makes without a PAN, known by their 13th and 14th
// characters. UN is a UN body or an embassy, ON another notified person.
struct ForeignKind {
  // The GSTIN's 13th and 14th characters, at indices 12 and 13.
  std::string_view letters;
  GstinKind kind;
};
// Each pair appears once, so check_gstin's scan matches at most one entry; any other pair falls to
// the Z, D or C test of the 14th character.
constexpr ForeignKind kForeignKinds[] = {
    {"UN", GstinKind::uin_holder},
    {"ON", GstinKind::uin_holder},
    {"NF", GstinKind::non_resident},
    {"OS", GstinKind::oidar},
};

}  // namespace

// Takes one or two digits only: "7" and "07" both give 7 and "27" gives 27. Empty, longer or
// non-digit codes give -1. For two characters, code[0] and code.back() are the two digits tested.
int state_number(std::string_view code) {
  if (code.empty() || code.size() > 2 || !is_digit(code[0]) || !is_digit(code.back())) return -1;
  return code.size() == 1 ? code[0] - '0' : (code[0] - '0') * 10 + (code[1] - '0');
}

std::span<const State> state_master() { return kStates; }

// Indexed by state_number, so "7" and "07" both reach Delhi; numbers the master lacks, such as 0
// or 39, hold nullptr from the value-initialised table.
const State* find_state(std::string_view code) {
  // The master by number, built once.
  static const std::array<const State*, 100> kByNumber = [] {
    std::array<const State*, 100> table{};
    for (const State& state : kStates)
      table[static_cast<std::size_t>(state_number(state.code))] = &state;
    return table;
  }();
  const int number = state_number(code);
  return number < 0 ? nullptr : kByNumber[static_cast<std::size_t>(number)];
}

// Only a single digit gains the zero; anything else, valid or not, comes back unchanged, so "AB"
// stays "AB".
std::string normal_state_code(std::string_view code) {
  if (code.size() == 1 && is_digit(code[0])) return std::string("0") + code[0];
  return std::string(code);
}

// A code that state_number rejects gives -1, which matches no range, so the answer is false.
bool pin_belongs_to_state(long pin, std::string_view state_code) {
  const int state = state_number(state_code);
  if (state == 96) return pin == 999999;
  if (state == 97 || state == 99) return pin >= 100000 && pin <= 999999;
  // The six-digit bounds are tested before dividing, so leading always falls between 100 and 999.
  if (pin < 100000 || pin > 999999) return false;
  const int leading = static_cast<int>(pin / 1000);
  for (const PinRange& range : kPinRanges) {
    if (range.state == state && leading >= range.first && leading <= range.last) return true;
  }
  return false;
}

// Returns '\0' for a wrong length or for any character outside 0-9 and A-Z.
char gstin_check_character(std::string_view first_fourteen) {
  if (first_fourteen.size() != 14) return '\0';
  int sum = 0;
  for (std::size_t i = 0; i < 14; ++i) {
    const int value = character_value(first_fourteen[i]);
    if (value < 0) return '\0';
    // Every second character counts double; a product's "digits" in base 36
    // are added, as in the Luhn scheme.
    const int product = value * (i % 2 == 0 ? 1 : 2);
    // Example: 'Z' (35) at an odd index gives 70, which adds 70/36 + 70%36 = 1 + 34 = 35; at an
    // even index it adds 35 unchanged.
    sum += product / 36 + product % 36;
  }
  // Raises the total to a multiple of 36: a sum of 100 leaves 28, so check is 8 and the character
  // is '8'; a sum that already divides evenly gives 0, not 36.
  const int check = (36 - sum % 36) % 36;
  // Values 10 to 35 become 'A' to 'Z', the inverse of character_value.
  return static_cast<char>(check < 10 ? '0' + check : 'A' + check - 10);
}

// The final return is reached only for a value outside the six enumerators.
std::string_view gstin_kind_name(GstinKind kind) {
  switch (kind) {
    case GstinKind::regular:
      return "a regular taxpayer";
    case GstinKind::tax_deductor:
      return "a tax deductor (TDS)";
    case GstinKind::tax_collector:
      return "an e-commerce operator collecting tax at source (TCS)";
    case GstinKind::uin_holder:
      return "a UIN holder (an embassy, a UN body or another notified person)";
    case GstinKind::non_resident:
      return "a non-resident taxable person";
    case GstinKind::oidar:
      return "a supplier of online services from outside India (OIDAR)";
  }
  return "";
}

// Indexes kGstinKindIds by the enumerator's value, so that array must keep GstinKind's order and
// length.
std::string_view gstin_kind_id(GstinKind kind) {
  return kGstinKindIds[static_cast<std::size_t>(kind)];
}

GstinCheck check_gstin(std::string_view gstin) {
  GstinCheck result;
  // The length is tested first, so the fixed-offset substr calls and the reads up to gstin[14]
  // stay in range.
  if (gstin.size() != 15) {
    result.problem = "has " + std::to_string(gstin.size()) + " characters; a GSTIN has 15";
    return result;
  }
  // After this loop every character has a base-36 value, so the check-character computation below
  // cannot fail.
  for (char c : gstin) {
    if (character_value(c) < 0) {
      result.problem = "has a character other than a digit or a capital letter";
      return result;
    }
  }
  const State* state = find_state(gstin.substr(0, 2));
  // 96 is in the master but marks a place outside India, so it is refused as a GSTIN's state even
  // though find_state finds it.
  if (!is_digit(gstin[0]) || !is_digit(gstin[1]) || state == nullptr ||
      gstin.substr(0, 2) == "96") {
    result.problem = "starts with \"" + std::string(gstin.substr(0, 2)) +
                     "\", which is not a state code of the GST state master";
    return result;
  }
  // Kept when a later character is wrong, for what reads the state alone.
  result.state = state;
  // Characters 3 to 12: a PAN or TAN for Z, D and C registrations, or year, country and serial
  // number for the foreign kinds.
  const std::string_view middle = gstin.substr(2, 10);
  const std::string_view kind_letters = gstin.substr(12, 2);
  const ForeignKind* foreign = nullptr;
  for (const ForeignKind& candidate : kForeignKinds) {
    if (candidate.letters == kind_letters) foreign = &candidate;
  }
  // The kind is set before the middle is checked, so a failed check still reports the kind the
  // letters name.
  if (foreign != nullptr) {
    result.kind = foreign->kind;
    // Example: a middle of "19USA12345" passes as digits "19", letters "USA" and digits "12345".
    if (!all_of(middle.substr(0, 2), is_digit) || !all_of(middle.substr(2, 3), is_upper) ||
        !all_of(middle.substr(5, 5), is_digit)) {
      result.problem = "has \"" + std::string(middle) +
                       "\" where the year, country and serial number of " +
                       std::string(gstin_kind_name(foreign->kind)) +
                       " go (two digits, three letters, five digits)";
      return result;
    }
    // Such suppliers have one registration for the whole of India, with the
    // centre.
    if (foreign->kind == GstinKind::oidar && gstin.substr(0, 2) != "99") {
      result.problem = "has OS in the 13th and 14th places, the mark of " +
                       std::string(gstin_kind_name(GstinKind::oidar)) +
                       ", whose state code is 99 (Centre Jurisdiction), not " +
                       std::string(gstin.substr(0, 2));
      return result;
    }
  } else {
    // Here the 14th character alone fixes the kind, and the 13th is the entity number tested
    // further down.
    switch (gstin[13]) {
      case 'Z':
        result.kind = GstinKind::regular;
        break;
      case 'D':
        result.kind = GstinKind::tax_deductor;
        break;
      case 'C':
        result.kind = GstinKind::tax_collector;
        break;
      default:
        result.problem = std::string("has '") + gstin[13] +
                         "' as its 14th character, where Z goes (D for a tax deductor, C for a "
                         "tax collector)";
        return result;
    }
    const bool pan = pan_form(middle);
    // A TAN is tried only when the middle is not a PAN and the kind is D, so a Z or C registration
    // never accepts a TAN.
    const bool tan = !pan && result.kind == GstinKind::tax_deductor && tan_form(middle);
    if (!pan && !tan) {
      result.problem = "has \"" + std::string(middle) +
                       (result.kind == GstinKind::tax_deductor
                            ? "\" where a PAN (five letters, four digits, a letter) or a TAN (four "
                              "letters, five digits, a letter) goes"
                            : "\" where a PAN goes (five letters, four digits, a letter)");
      return result;
    }
    // Entity numbers run 1-9 then A-Z, so '0' is refused even though it is a valid base-36
    // character.
    if (gstin[12] == '0') {
      result.problem = "has 0 as its registration number within the PAN (1-9 or A-Z)";
      return result;
    }
    (pan ? result.pan : result.tan) = middle;
  }
  const char expected = gstin_check_character(gstin.substr(0, 14));
  if (gstin[14] != expected) {
    result.problem =
        std::string("ends in '") + gstin[14] + "', but its check character is '" + expected + "'";
    // Cleared on a mismatch, so pan and tan are filled only for a GSTIN that passed every test,
    // while state and kind stay set.
    result.pan = result.tan = {};
    return result;
  }
  result.valid = true;
  return result;
}

// For the e-commerce member only regular and TCS registrations pass. For seller, buyer and
// ship-to, regular and non-resident GSTINs pass everywhere and a TCS GSTIN passes nowhere. TDS and
// UIN GSTINs pass only as buyer or ship-to, and an OIDAR GSTIN only as seller.
std::string misplaced_gstin(GstinKind kind, GstinPlace place) {
  if (place == GstinPlace::ecommerce_operator) {
    // An operator that collects tax at source does it under its TCS
    // registration; one that pays the tax on the supplies it carries (as for
    // restaurant services) does it under its regular one.
    if (kind == GstinKind::regular || kind == GstinKind::tax_collector) return "";
    return "is the GSTIN of " + std::string(gstin_kind_name(kind)) +
           ", not of an e-commerce operator (C in the 14th place for one collecting tax at "
           "source, Z for one paying the tax itself)";
  }
  const bool seller = place == GstinPlace::seller;
  switch (kind) {
    case GstinKind::regular:
    case GstinKind::non_resident:
      return "";
    case GstinKind::tax_collector:
      return "is the GSTIN of " + std::string(gstin_kind_name(kind)) +
             ", which stands only in TranDtls.EcmGstin; the operator's own supplies and "
             "purchases carry its regular GSTIN (Z in the 14th place)";
    case GstinKind::tax_deductor:
      if (!seller) return "";
      return "is the GSTIN of " + std::string(gstin_kind_name(kind)) +
             ", a registration to deduct tax under which nothing is supplied; a supplier's "
             "GSTIN has Z in the 14th place";
    case GstinKind::uin_holder:
      if (!seller) return "";
      return "is the UIN of an embassy, a UN body or another notified person, which buys "
             "under it but supplies nothing";
    case GstinKind::oidar:
      if (seller) return "";
      return "is the GSTIN of " + std::string(gstin_kind_name(kind)) +
             ", which covers only its own supplies to persons in India; a supply to it is an "
             "export, to URP";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

}  // namespace einvoice
