/*
 * Tests the document shelf and the resource answers: document names, numbering of repeated URIs,
 * eviction under kKeptDocumentBytes, and the JSON of resources/list and resources/read. Documents
 * come from pdf(), filled with one repeated byte, so which document a lookup found can be told by
 * its bytes. Resource answers are compared as parsed JSON, so key order and spacing do not matter.
 */
#include "mcp/resources.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "mcp/base64.h"

namespace mcp {

using frontend::OpDocument;
using frontend::ReferenceRow;

namespace {

using Json = nlohmann::json;

// `kept` is set as a tool asking the session to keep its document would set it; keep_document
// itself does not read it.
OpDocument pdf(std::string uri, std::size_t size, std::uint8_t fill = 'x') {
  return OpDocument{.uri = std::move(uri),
                    .mime_type = "application/pdf",
                    .bytes = std::vector<std::uint8_t>(size, fill),
                    .kept = true};
}

TEST(Resources, TheNameOfADocumentIsTheEndOfItsUri) {
  // A ':' ends a part as '/' does, so the scheme is cut off even where there is no path.
  EXPECT_EQ("KA_2026_101.pdf", document_name("kestrelle-einvoice:tax-invoice/KA_2026_101.pdf"));
  EXPECT_EQ("invoice.pdf", document_name("kestrelle-invoice:invoice.pdf"));
  EXPECT_EQ("plain", document_name("plain"));
}

// A second document of a name gets a URI of its own, so a link given
// earlier still reads the document it was given for.
TEST(Resources, EachDocumentKeptHasAUriOfItsOwn) {
  DocumentShelf shelf;
  const std::string base = "kestrelle-einvoice:tax-invoice/KA_2026_101.pdf";
  // Each fill differs so that a later lookup shows which of the same-named documents it found.
  EXPECT_EQ(base, keep_document(shelf, pdf(base, 3, 'a'))->uri);
  EXPECT_EQ("kestrelle-einvoice:tax-invoice/KA_2026_101-2.pdf",
            keep_document(shelf, pdf(base, 3, 'b'))->uri);
  EXPECT_EQ("kestrelle-einvoice:tax-invoice/KA_2026_101-3.pdf",
            keep_document(shelf, pdf(base, 3, 'c'))->uri);
  // The comma operator keeps the first NO_EXTENSION document and checks the second; with no dot in
  // the name, "-2" goes at the very end.
  EXPECT_EQ("kestrelle-einvoice:tax-invoice/NO_EXTENSION-2",
            (keep_document(shelf, pdf("kestrelle-einvoice:tax-invoice/NO_EXTENSION", 1)),
             keep_document(shelf, pdf("kestrelle-einvoice:tax-invoice/NO_EXTENSION", 1)))
                ->uri);
  // The first document is still read under the plain URI, with its own bytes, after later ones of
  // its name were kept.
  EXPECT_EQ(std::vector<std::uint8_t>(3, 'a'), find_document(shelf, base)->bytes);
  EXPECT_EQ(std::vector<std::uint8_t>(3, 'c'),
            find_document(shelf, "kestrelle-einvoice:tax-invoice/KA_2026_101-3.pdf")->bytes);
  // Only three documents of that name were kept, so no "-4" URI exists.
  EXPECT_EQ(nullptr, find_document(shelf, "kestrelle-einvoice:tax-invoice/KA_2026_101-4.pdf"));
}

// The shelf holds at most kKeptDocumentBytes: the oldest go first, and a
// document larger than the bound is not kept at all.
TEST(Resources, TheShelfKeepsTheNewestWithinItsBound) {
  DocumentShelf shelf;
  // Quarters fill the bound exactly: after the fourth, each further keep evicts the oldest, so six
  // keeps let go of 1 and 2.
  const std::size_t quarter = kKeptDocumentBytes / 4;
  for (int k = 1; k <= 6; ++k) {
    ASSERT_NE(nullptr, keep_document(shelf, pdf("s:" + std::to_string(k) + ".pdf", quarter)));
    EXPECT_LE(shelf.bytes, kKeptDocumentBytes);
  }
  EXPECT_EQ(nullptr, find_document(shelf, "s:2.pdf"));
  for (const char* kept : {"s:3.pdf", "s:4.pdf", "s:5.pdf", "s:6.pdf"}) {
    EXPECT_NE(nullptr, find_document(shelf, kept)) << kept;
  }
  // One byte over the bound is refused without evicting anything, so the four quarters stay and
  // their total is unchanged.
  EXPECT_EQ(nullptr, keep_document(shelf, pdf("s:huge.pdf", kKeptDocumentBytes + 1)));
  EXPECT_EQ(4 * quarter, shelf.bytes);
  // A document of exactly the bound is kept, and all four quarters are let go to make room for it.
  EXPECT_NE(nullptr, keep_document(shelf, pdf("s:whole.pdf", kKeptDocumentBytes)));
  EXPECT_EQ(1u, shelf.documents.size());
}

// The reference text, given as a function as ReferenceRow takes it.
std::string rates() { return R"({"rates":[5,18]})"; }

constexpr ReferenceRow kRates = {.uri = "test:rates.json",
                                 .name = "rates.json",
                                 .title = "Rates",
                                 .description = "The rates",
                                 .mime_type = "application/json",
                                 .text = rates};

TEST(Resources, ReferenceTextAndKeptDocumentsAreRead) {
  const ReferenceRow* const references[] = {&kRates};
  EXPECT_EQ(Json::parse(R"({"resources":[{"uri":"test:rates.json","name":"rates.json",)"
                        R"("title":"Rates","description":"The rates",)"
                        R"("mimeType":"application/json"}]})"),
            Json::parse(list_resources(references)));
  DocumentShelf shelf;
  keep_document(shelf, pdf("test:a.pdf", 4, 'p'));
  // The reference's JSON comes back as text, escaped inside the "text" string.
  EXPECT_EQ(Json::parse(R"({"contents":[{"uri":"test:rates.json","mimeType":"application/json",)"
                        R"("text":"{\"rates\":[5,18]}"}]})"),
            Json::parse(read_resource(references, shelf, "test:rates.json")));
  // The blob is the base64 of the four 'p' bytes kept under "test:a.pdf".
  EXPECT_EQ(Json::parse(R"({"contents":[{"uri":"test:a.pdf","mimeType":"application/pdf",)"
                        R"("blob":"cHBwcA=="}]})"),
            Json::parse(read_resource(references, shelf, "test:a.pdf")));
  // An unknown URI gives the empty string the server turns into a not-found error.
  EXPECT_EQ("", read_resource(references, shelf, "test:b.pdf"));
}

}  // namespace

}  // namespace mcp
