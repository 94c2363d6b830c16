#include "einvoice/irn.h"

#include <nettle/sha2.h>

#include <cstdint>

#include "einvoice/date.h"

namespace einvoice {
namespace {

void digest(std::string_view text, std::uint8_t (&out)[SHA256_DIGEST_SIZE]) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
  sha256_digest(&context, SHA256_DIGEST_SIZE, out);
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The date of a document that carries the four parts of its identity
// (seller GSTIN, type, number and a date written dd/mm/yyyy), or nothing.
std::optional<CivilDate> identity_date(const Document& doc) {
  if (!doc.seller.gstin.given || !doc.document.type.given || !doc.document.number.given) {
    return std::nullopt;
  }
  return parse_document_date(doc.document.date.value);
}

}  // namespace

std::string portal_irn(std::string_view seller_gstin, std::string_view financial_year,
                       std::string_view document_type, std::string_view document_number) {
  std::string identity;
  identity.reserve(seller_gstin.size() + financial_year.size() + document_type.size() +
                   document_number.size());
  identity.append(seller_gstin)
      .append(financial_year)
      .append(document_type)
      .append(document_number);
  std::uint8_t bytes[SHA256_DIGEST_SIZE];
  digest(identity, bytes);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * SHA256_DIGEST_SIZE);
  for (std::uint8_t byte : bytes) {
    hex.push_back(kHex[byte >> 4]);
    hex.push_back(kHex[byte & 15]);
  }
  return hex;
}

std::optional<std::string> duplicate_key(const Document& doc) {
  const auto date = identity_date(doc);
  if (!date) return std::nullopt;
  return upper(doc.seller.gstin.value) + financial_year(*date) + upper(doc.document.type.value) +
         upper(doc.document.number.value);
}

std::optional<std::string> document_irn(const Document& doc) {
  const auto date = identity_date(doc);
  if (!date) return std::nullopt;
  const bool in_capitals = days_since_epoch(*date) >= days_since_epoch(kIrnInCapitalsFrom);
  return portal_irn(doc.seller.gstin.value, financial_year(*date), doc.document.type.value,
                    in_capitals ? upper(doc.document.number.value) : doc.document.number.value);
}

bool is_document_irn(const Document& doc, std::string_view irn) {
  const auto date = identity_date(doc);
  if (!date) return false;
  const std::string year = financial_year(*date);
  const std::string& number = doc.document.number.value;
  return irn == portal_irn(doc.seller.gstin.value, year, doc.document.type.value, number) ||
         irn == portal_irn(doc.seller.gstin.value, year, doc.document.type.value, upper(number));
}

std::uint64_t key_fingerprint(std::string_view key) {
  // FNV-1a over the key, then a finaliser that spreads every bit over the
  // whole word: keys are not chosen against it, so 64 bits make a collision
  // in a million documents about one chance in 10^7.
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (char c : key) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdu;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53u;
  hash ^= hash >> 33;
  return hash;
}

}  // namespace einvoice
