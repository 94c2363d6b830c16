#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// GSTINs, the state master and the PIN ranges of each state: the facts about
// parties that hold without asking the portal.

namespace einvoice {

// A state or territory of the GST state master.
struct State {
  std::string_view code;  // two digits, "01" to "38", or 96, 97, 99
  std::string_view name;
};

// The whole master, in the order of its codes.
std::span<const State> state_master();

// The state of a two-digit code, or nullptr when the master has no such code.
// `96` (a place of supply outside India), `97` (other territory) and `99`
// (centre jurisdiction) are in the master; a one-digit code is read with its
// leading zero ("7" is Delhi), as the portal reads state codes.
const State* find_state(std::string_view code);

// The two-digit form of a state code as documents may give it ("7" → "07").
std::string normal_state_code(std::string_view code);

// The number of a state code of one or two digits ("07" and "7" are 7), or -1.
int state_number(std::string_view code);

// Whether a six-digit PIN can belong to the state: its leading digits are in
// one of the postal ranges that serve the state. A place outside India (96)
// takes only 999999; other territories and the centre take any PIN.
bool pin_belongs_to_state(long pin, std::string_view state_code);

// The kinds of registration GSTN issues, told apart by their form. The first
// three carry a PAN (a tax deductor's may carry its TAN instead) and an entity
// number; the last three a year, a country and a serial number instead.
enum class GstinKind : std::uint8_t {
  regular,        // a taxpayer: Z in the 14th place
  tax_deductor,   // deducts tax at source (TDS): D in the 14th place
  tax_collector,  // an e-commerce operator collecting tax at source (TCS): C
  uin_holder,     // an embassy, a UN body or another notified person: UN or ON
  non_resident,   // a non-resident taxable person: NF
  oidar,          // online services supplied from outside India, state 99: OS
};

// "a regular taxpayer", "a tax deductor (TDS)" and so on, for reports.
std::string_view gstin_kind_name(GstinKind kind);

// The kinds' ids for records, in the order of GstinKind.
inline constexpr std::string_view kGstinKindIds[] = {"regular",    "tax_deductor", "tax_collector",
                                                     "uin_holder", "non_resident", "oidar"};

// "regular", "tax_deductor" and so on, for records.
std::string_view gstin_kind_id(GstinKind kind);

struct GstinCheck {
  bool valid = false;
  std::string problem;                  // what is wrong, when not valid
  GstinKind kind = GstinKind::regular;  // when valid
  const State* state = nullptr;         // also when only a later character is wrong
  std::string_view pan;                 // characters 3 to 12, when they are a PAN
  std::string_view tan;                 // characters 3 to 12, when they are a tax deductor's TAN
};

// Checks the form of a GSTIN of any kind GSTN issues (state code, PAN or TAN,
// entity number and kind letter; or year, country, serial number and kind
// letters) and its check character, computed over the first fourteen
// characters with the mod-36 weighting GSTN publishes.
GstinCheck check_gstin(std::string_view gstin);

// The members a GSTIN stands in.
enum class GstinPlace : std::uint8_t { seller, buyer, ship_to, ecommerce_operator };

// Why a valid GSTIN of `kind` cannot stand in `place`, as the end of a
// sentence ("is the GSTIN of a tax deductor (TDS), ..."), or empty
// when it may.
std::string misplaced_gstin(GstinKind kind, GstinPlace place);

// The check character the first fourteen characters of a GSTIN call for, or
// '\0' when one of them is not a digit or a capital letter.
char gstin_check_character(std::string_view first_fourteen);

}  // namespace einvoice
