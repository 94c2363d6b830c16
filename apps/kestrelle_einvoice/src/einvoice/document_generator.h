#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "einvoice/date.h"

namespace einvoice {

// Valid e-invoice documents at random from a seed, for the round-trip test
// and the benchmarks (a fixture of theirs, built only with them, never part of
// the engine): B2B (inter- and intra-state), SEZ and export supplies,
// goods and services, discounts, every accepted rate. Dates fall in the 20
// days before `today`, so every document is valid on that day.
class DocumentGenerator {
 public:
  DocumentGenerator(std::uint64_t seed, CivilDate today) : random_(seed), today_(today) {}

  // The next document as one line of JSON (no newline), numbered `serial`
  // so that no two documents of a run share an IRN. Unpriced: computed values
  // left out, as a billing system would hand it over.
  std::string unpriced(std::uint64_t serial, int items);

  // The same document priced (every computed value in it), as prepare writes it.
  std::string priced(std::uint64_t serial, int items);

  // The priced document as the portal hands it back once registered: with
  // its IRN, an acknowledgement number and time, and a signed QR code the
  // size of the portal's (a JSON Web Token of about 1,000 characters whose
  // payload names the document; its signature is a fixed made-up one, as
  // this is benchmark input, never a real signature).
  std::string registered(std::uint64_t serial, int items);

 private:
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::string gstin(std::string_view state);
  std::string priced_document(std::uint64_t serial, int items, bool with_portal_answer);

  std::mt19937_64 random_;
  CivilDate today_;
};

}  // namespace einvoice
