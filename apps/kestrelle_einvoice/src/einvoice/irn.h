#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "einvoice/date.h"
#include "einvoice/document.h"

namespace einvoice {

// The Invoice Reference Number the portal gives a document: the lowercase
// hexadecimal SHA-256 of the seller's GSTIN, the financial year ("2019-20"),
// the document type and the document number, joined without separators.
std::string portal_irn(std::string_view seller_gstin, std::string_view financial_year,
                       std::string_view document_type, std::string_view document_number);

// The IRN of a document, when it carries the four parts: the financial year
// is taken from its date, and the number is hashed by the portal's rule in
// force on that date. The portal hashed the number as written until 31 May
// 2025; from 1 June 2025 (its advisory of April 2025) it takes numbers without
// regard to case and hashes them in capitals, so "inv-1" and "INV-1" have one
// IRN, as they are one document to it.
std::optional<std::string> document_irn(const Document& doc);

// Whether `irn` is the document's IRN by either of the portal's rules: a
// document registered near the change may carry either, and the portal's
// answer is its own word.
bool is_document_irn(const Document& doc, std::string_view irn);

// The first day the portal hashed document numbers in capitals.
inline constexpr CivilDate kIrnInCapitalsFrom{2025, 6, 1};

// The portal's duplicate key of a document (seller GSTIN, financial year,
// type and number, in capitals), or nothing when a part is missing.
std::optional<std::string> duplicate_key(const Document& doc);

// A 64-bit fingerprint of a key, for remembering many keys in little memory.
std::uint64_t key_fingerprint(std::string_view key);

}  // namespace einvoice
