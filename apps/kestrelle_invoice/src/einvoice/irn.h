#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "einvoice/document.h"

namespace einvoice {

// The Invoice Reference Number the portal gives a document: the lowercase
// hexadecimal SHA-256 of the seller's GSTIN, the financial year ("2019-20"),
// the document type and the document number, joined without separators.
std::string portal_irn(std::string_view seller_gstin, std::string_view financial_year,
                       std::string_view document_type, std::string_view document_number);

// The IRN of a document, when it carries the four parts: the financial year
// is taken from its date. Since June 2025 the portal takes document numbers
// without regard to case, so the number is hashed in capitals, and "inv-1"
// and "INV-1" have one IRN as they are one document to the portal.
std::optional<std::string> document_irn(const Document& doc);

// The portal's duplicate key of a document (seller GSTIN, financial year,
// type and number, in capitals), or nothing when a part is missing.
std::optional<std::string> duplicate_key(const Document& doc);

// A 64-bit fingerprint of a key, for remembering many keys in little memory.
std::uint64_t key_fingerprint(std::string_view key);

}  // namespace einvoice
