#pragma once

#include <span>
#include <string_view>

// The portal's Unit Quantity Code master: the codes an item's `Unit` may
// carry (error 2177 otherwise), as the GST returns use them.

namespace einvoice {

// A code of the master and the unit it stands for, in the master's words.
struct Uqc {
  std::string_view code;
  std::string_view name;
};

// The whole master, in its order (alphabetical by code).
std::span<const Uqc> uqc_master();

// Whether `unit` is a code of the master, written as the master writes it
// (upper case).
bool is_uqc(std::string_view unit);

// The code a common spelling outside the master means ("KG" → "KGS",
// "NO" → "NOS"), upper or lower case; empty when there is no obvious one.
// Some GSPs rewrite these spellings before the portal sees them, so a user
// may meet 2177 only when sending directly; the hint names the code to use.
std::string_view uqc_hint(std::string_view unit);

}  // namespace einvoice
