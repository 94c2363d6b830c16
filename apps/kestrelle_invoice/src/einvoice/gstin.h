#pragma once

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

struct GstinCheck {
  bool valid = false;
  std::string problem;  // what is wrong, when not valid
  const State* state = nullptr;
  std::string_view pan;  // characters 3 to 12
};

// Checks the form of a GSTIN (state code, PAN, entity number, `Z`, check
// character) and its check character, computed over the first fourteen
// characters with the mod-36 weighting GSTN publishes.
GstinCheck check_gstin(std::string_view gstin);

// The check character the first fourteen characters of a GSTIN call for, or
// '\0' when one of them is not a digit or a capital letter.
char gstin_check_character(std::string_view first_fourteen);

}  // namespace einvoice
