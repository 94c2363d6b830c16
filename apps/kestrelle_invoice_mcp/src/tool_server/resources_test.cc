/*
 * Tests the resources a tool-server session offers: the reference tables, refusals by protocol
 * error code, the PDF each render keeps, and saving into the root folders the host lends. Most
 * tests drive a session with handle_message one JSON-RPC line at a time and parse what comes out;
 * the last sends a whole input through serve_stdio. Each session is initialized first. With the
 * roots capability, the notifications/initialized line makes the server ask roots/list, and a save
 * made before the host answers waits until that answer brings out its own.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/console.h"
#include "einvoice/check.h"
#include "einvoice/gstin.h"
#include "einvoice/uqc.h"
#include "einvoice/writer.h"
#include "mcp/base64.h"
#include "mcp/server.h"
#include "mcp/stdio_server.h"
#include "temporary_folder.h"
#include "tool_server/served_programs.h"

namespace tool_server {

using mcp::base64_encode;
using mcp::end_session;
using mcp::handle_message;
using mcp::make_mcp_session;
using mcp::McpSession;

using test_support::file_bytes;
using test_support::TemporaryFolder;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The resources of a session, the documents its renders keep, and the root
// folders a host lends it for saving them.

constexpr std::string_view kInitialize =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25",)"
    R"("capabilities":{},"clientInfo":{"name":"test","version":"1"}}})";
// Declares the roots capability, without which the server never asks for roots and refuses every
// save.
constexpr std::string_view kInitializeWithRoots =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25",)"
    R"("capabilities":{"roots":{"listChanged":true}},"clientInfo":{"name":"test","version":"1"}}})";
constexpr std::string_view kInitialized =
    R"({"jsonrpc":"2.0","method":"notifications/initialized"})";
// The question the server sends once the handshake is done; the tests answer it by this id, and
// the line feed is part of the line the server writes.
constexpr std::string_view kAskRoots1 =
    R"({"jsonrpc":"2.0","id":"kestrelle-roots-1","method":"roots/list"})"
    "\n";

// One invoice from a seller in state 29 to a buyer in state 27. Its number KA/2026/101 comes back
// as the file and resource name KA_2026_101.pdf.
constexpr std::string_view kDocument =
    R"({"Version":"1.1","TranDtls":{"TaxSch":"GST","SupTyp":"B2B"},)"
    R"("DocDtls":{"Typ":"INV","No":"KA/2026/101","Dt":"10/12/2026"},)"
    R"("SellerDtls":{"Gstin":"29AAFCC9980M1ZR","LglNm":"Cauvery Components Pvt Ltd",)"
    R"("Addr1":"12 Residency Road","Loc":"Bengaluru","Pin":560025,"Stcd":"29"},)"
    R"("BuyerDtls":{"Gstin":"27AAPFU0939F1ZV","LglNm":"Umiya Fabricators","Pos":"27",)"
    R"("Addr1":"Plot 7, MIDC Bhosari","Loc":"Pune","Pin":411026,"Stcd":"27"},)"
    R"("ItemList":[{"SlNo":"1","PrdDesc":"Brass valve 25 mm","IsServc":"N","HsnCd":"84818030",)"
    R"("Qty":10,"Unit":"NOS","UnitPrice":250.05,"GstRt":18}],"ValDtls":{}})";

// All output of several lines, joined together; it is empty when none of them was answered, as
// happens with a save that waits for roots.
std::string converse(McpSession& session, std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) handle_message(session, line, out);
  return out;
}

// Expects the output to be one line whose only line feed ends it, then parses that line.
Json answer(McpSession& session, std::string_view line) {
  std::string out;
  handle_message(session, line, out);
  EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
  return Json::parse(out);
}

// The id and the params go in verbatim, so an id of "1" is the number 1, which is why the answers'
// ids are compared with integers.
std::string request(std::string_view id, std::string_view method, std::string_view params) {
  return R"({"jsonrpc":"2.0","id":)" + std::string(id) + R"(,"method":")" + std::string(method) +
         R"(","params":)" + std::string(params) + "}";
}

// `more` is added inside the arguments after today, so it must begin with a comma. A fixed today
// keeps the renders alike.
std::string render(std::string_view id, std::string_view more = "") {
  return request(id, "tools/call",
                 R"({"name":"render_tax_invoice","arguments":{"document":)" +
                     std::string(kDocument) + R"(,"today":"2026-12-15")" + std::string(more) +
                     "}}");
}

std::string read(std::string_view id, std::string_view uri) {
  return request(id, "resources/read", R"({"uri":")" + std::string(uri) + R"("})");
}

std::string roots_answer(std::string_view id, const fs::path& folder) {
  return R"({"jsonrpc":"2.0","id":")" + std::string(id) +
         R"(","result":{"roots":[{"uri":"file://)" + folder.string() + R"(","name":"invoices"}]}})";
}

// The text of the first content item, where a tool call's message is.
std::string text_of(const Json& result) { return result["content"][0]["text"].get<std::string>(); }

// Each resource is listed with its name, title, description and type, and
// reads back as JSON made from the engine's own table.
TEST(McpResources, TheReferenceDataIsListedAndReadFromTheEnginesTables) {
  McpSession session = make_mcp_session(served_programs());
  converse(session, {kInitialize});
  // Every resource must have a non-empty name, title, description and type.
  const Json listed = answer(session, R"({"jsonrpc":"2.0","id":1,"method":"resources/list"})");
  std::vector<std::string> uris;
  for (const Json& resource : listed["result"]["resources"]) {
    uris.push_back(resource["uri"]);
    for (const char* member : {"name", "title", "description", "mimeType"}) {
      EXPECT_TRUE(resource[member].is_string() && !resource[member].empty())
          << resource.dump() << member;
    }
  }
  // Listed in this order, so the indexes below pick schema [0], rates [1], states [2] and units
  // [3].
  EXPECT_EQ((std::vector<std::string>{"kestrelle-einvoice:reference/document-schema.json",
                                      "kestrelle-einvoice:reference/gst-rates.json",
                                      "kestrelle-einvoice:reference/state-codes.json",
                                      "kestrelle-einvoice:reference/uqc-units.json"}),
            uris);
  // Reads one resource, checks that its URI is echoed back, and parses its text as JSON.
  const auto contents = [&](std::string_view uri) {
    const Json read_back = answer(session, read("2", uri));
    EXPECT_EQ(uri, read_back["result"]["contents"][0]["uri"]);
    return Json::parse(read_back["result"]["contents"][0]["text"].get<std::string>());
  };

  const Json rates = contents(uris[1])["rates"];
  EXPECT_EQ(einvoice::accepted_gst_rates().size(), rates.size());
  for (const Json& rate : rates) {
    // The rates are per cent; times 1000 gives thousandths, rounded so that a binary fraction
    // cannot miss, e.g. 0.25 becomes 250 and 7.5 becomes 7500.
    EXPECT_TRUE(einvoice::accepted_gst_rate(std::llround(rate.get<double>() * 1000))) << rate;
  }
  EXPECT_EQ(Json::parse("[0,0.1,0.25,1,1.5,3,5,6,7.5,12,18,28,40]"), rates);

  const Json states = contents(uris[2])["states"];
  EXPECT_EQ(einvoice::state_master().size(), states.size());
  for (const Json& state : states) {
    const einvoice::State* known = einvoice::find_state(state["code"].get<std::string>());
    ASSERT_NE(nullptr, known) << state;
    EXPECT_EQ(known->name, state["name"].get<std::string>());
  }
  // The test expects the entry at index 28 to be code 29.
  EXPECT_EQ(Json::parse(R"({"code":"29","name":"Karnataka"})"), states[28]);

  const Json units = contents(uris[3])["units"];
  EXPECT_EQ(einvoice::uqc_master().size(), units.size());
  for (const Json& unit : units) EXPECT_TRUE(einvoice::is_uqc(unit["code"].get<std::string>()));
  EXPECT_EQ(Json::parse(R"({"code":"NOS","name":"numbers"})"), units[26]);

  // The document's schema is the one the tools describe documents by.
  EXPECT_EQ(Json::parse(einvoice::document_json_schema()), contents(uris[0]));
  // The document schema the prepare_einvoice tool describes its output with must equal the schema
  // resource.
  const Json tools =
      answer(session, R"({"jsonrpc":"2.0","id":3,"method":"tools/list"})")["result"]["tools"];
  for (const Json& tool : tools) {
    if (tool["name"] == "prepare_einvoice") {
      EXPECT_EQ(tool["outputSchema"]["$defs"]["document"], contents(uris[0]));
    }
  }
}

TEST(McpResources, WhatIsNotThereIsRefusedWithTheProtocolsCodes) {
  McpSession session = make_mcp_session(served_programs());
  // A read before initialize is refused with a message that mentions it.
  const std::string before = converse(session, {read("1", "kestrelle-einvoice:x")});
  EXPECT_NE(std::string::npos, before.find("before initialize")) << before;
  converse(session, {kInitialize});
  struct Case {
    int code;
    std::string line;
  };
  // -32002 for a URI this session has no resource for, whether a render never made here or a file
  // URI; -32602 for params with no uri, a uri that is not a string, params that are an array, or a
  // cursor the listing never gave.
  const Case cases[] = {
      {-32002, read("1", "kestrelle-einvoice:tax-invoice/KA_2026_101.pdf")},
      {-32002, read("2", "file:///etc/passwd")},
      {-32602, request("3", "resources/read", "{}")},
      {-32602, request("4", "resources/read", R"({"uri":7})")},
      {-32602, request("5", "resources/read", "[]")},
      {-32602, request("6", "resources/list", R"({"cursor":"2"})")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.code, answer(session, c.line)["error"]["code"]);
  }
  // No templates are offered, so the list is empty.
  EXPECT_EQ(Json::parse(R"({"resourceTemplates":[]})"),
            answer(session, request("7", "resources/templates/list", "{}"))["result"]);
}

// A render answers with a link to the PDF, which resources/read gives back
// for the rest of the session; the PDF itself is in the answer only when
// asked for, and is the same bytes.
TEST(McpResources, ARenderLinksToThePdfAndEmbedsItOnlyWhenAsked) {
  McpSession session = make_mcp_session(served_programs());
  converse(session, {kInitialize});
  const Json linked = answer(session, render("1"))["result"];
  ASSERT_EQ(false, linked["isError"]) << linked.dump();
  // Two items: the text and the link, with no embedded PDF.
  ASSERT_EQ(2u, linked["content"].size());
  const Json& link = linked["content"][1];
  EXPECT_EQ("resource_link", link["type"]);
  EXPECT_EQ("kestrelle-einvoice:tax-invoice/KA_2026_101.pdf", link["uri"]);
  EXPECT_EQ("KA_2026_101.pdf", link["name"]);
  EXPECT_EQ("application/pdf", link["mimeType"]);
  // The link's size is the byte count the structured result reports.
  EXPECT_EQ(linked["structuredContent"]["bytes"], link["size"]);
  EXPECT_NE(std::string::npos,
            text_of(linked).find("Kept for this session as "
                                 "kestrelle-einvoice:tax-invoice/KA_2026_101.pdf, which "
                                 "resources/read gives back.\n"));
  // No file is claimed: nothing was written anywhere.
  EXPECT_EQ(std::string::npos, text_of(linked).find(" as KA_2026_101.pdf"));

  // A second render of the same number gets the suffix -2, so the first one stays readable under
  // its own URI.
  const Json embedded = answer(session, render("2", R"(,"embed":true)"))["result"];
  ASSERT_EQ(3u, embedded["content"].size());
  EXPECT_EQ("kestrelle-einvoice:tax-invoice/KA_2026_101-2.pdf", embedded["content"][1]["uri"]);
  const Json& resource = embedded["content"][2]["resource"];
  EXPECT_EQ("kestrelle-einvoice:tax-invoice/KA_2026_101-2.pdf", resource["uri"]);
  const std::string blob = resource["blob"];
  // The 6 bytes of "%PDF-1" are a multiple of 3, so their base64 has no padding and is a true
  // prefix of the whole file's base64.
  EXPECT_TRUE(
      blob.starts_with(base64_encode(std::vector<std::uint8_t>{'%', 'P', 'D', 'F', '-', '1'})));

  // Both renders read back as the embedded bytes, so two renders with the same document and day
  // give the same PDF.
  for (const char* uri : {"kestrelle-einvoice:tax-invoice/KA_2026_101.pdf",
                          "kestrelle-einvoice:tax-invoice/KA_2026_101-2.pdf"}) {
    const Json contents = answer(session, read("3", uri))["result"]["contents"][0];
    EXPECT_EQ("application/pdf", contents["mimeType"]);
    EXPECT_EQ(blob, contents["blob"]) << uri;
  }
}

TEST(McpResources, SavingWithoutRootsIsAToolErrorThatSaysWhy) {
  McpSession session = make_mcp_session(served_programs());
  const std::string out = converse(session, {kInitialize, kInitialized});
  // Without the capability, the server must never send roots/list.
  EXPECT_EQ(std::string::npos, out.find("roots/list")) << "roots asked of a host without them";
  const Json result = answer(session, render("1", R"(,"save":true)"))["result"];
  EXPECT_EQ(true, result["isError"]);
  // Only the text comes back: nothing is kept to link to.
  EXPECT_EQ(1u, result["content"].size());
  EXPECT_TRUE(text_of(result).ends_with(
      "Nothing was saved: the host declared no root folders (the client capability roots), so "
      "there is no folder this server may write into; call again without save, and read the "
      "PDF through its resource link.\n"))
      << text_of(result);
}

// Roots are asked for once the handshake is done. A save that comes before
// the answer waits for it, while the calls after it are answered; then the
// PDF is written whole into the first root, and never over itself.
TEST(McpResources, ASaveWaitsForTheRootsAndWritesIntoTheFirst) {
  const TemporaryFolder first;
  const TemporaryFolder second;
  McpSession session = make_mcp_session(served_programs());
  const std::string handshake = converse(session, {kInitializeWithRoots, kInitialized});
  // The handshake's output ends with the answer to initialize followed by the server's question.
  EXPECT_TRUE(handshake.ends_with("}\n" + std::string(kAskRoots1))) << handshake;

  // The save waits for the roots, so nothing is answered yet.
  EXPECT_EQ("", converse(session, {render("1", R"(,"save":true)")}));
  // Other calls are answered while the save waits.
  const Json pong = answer(session, R"({"jsonrpc":"2.0","id":2,"method":"ping"})");
  EXPECT_EQ(2, pong["id"]);
  // Two roots are given; the test expects only the first to be written into.
  const std::string both =
      R"({"jsonrpc":"2.0","id":"kestrelle-roots-1","result":{"roots":[{"uri":"file://)" +
      first.path().string() + R"("},{"uri":"file://)" + second.path().string() + R"("}]}})";
  // Answering the question brings out the answer to the waiting save, id 1.
  const Json saved = answer(session, both);
  EXPECT_EQ(1, saved["id"]);
  ASSERT_EQ(false, saved["result"]["isError"]) << saved.dump();
  const fs::path pdf = first.path() / "KA_2026_101.pdf";
  EXPECT_NE(std::string::npos, text_of(saved["result"]).find("\nSaved as " + pdf.string() + ".\n"))
      << text_of(saved["result"]);
  // The link's URI is the second content item of the save's answer.
  const Json kept =
      answer(session, read("3", saved["result"]["content"][1]["uri"].get<std::string>()));
  const std::string bytes = file_bytes(pdf);
  EXPECT_EQ(base64_encode(std::vector<std::uint8_t>(bytes.begin(), bytes.end())),
            kept["result"]["contents"][0]["blob"]);
  // The second root stays empty.
  EXPECT_TRUE(fs::is_empty(second.path()));

  // The roots are known now: a second save answers at once, and refuses to
  // write over the first.
  const Json again = answer(session, render("4", R"(,"save":true)"))["result"];
  EXPECT_EQ(true, again["isError"]);
  EXPECT_TRUE(text_of(again).ends_with("Nothing was saved: " + pdf.string() +
                                       " already exists, and is never written over.\n"))
      << text_of(again);
  // The refused save left the first file unchanged.
  EXPECT_EQ(bytes, file_bytes(pdf));
}

// Whatever the host's answer, each waiting save gets one answer; a change of
// roots is asked for again, and an answer to the old question is ignored.
TEST(McpResources, EachWaitingSaveIsAnsweredWhateverTheHostSays) {
  const TemporaryFolder folder;
  struct Case {
    std::string_view what;
    std::string answer;  // empty: the input ends
    std::string said;
  };
  const Case cases[] = {
      {"an error",
       R"({"jsonrpc":"2.0","id":"kestrelle-roots-1","error":{"code":-1,)"
       R"("message":"the user said no"}})",
       "Nothing was saved: the host gave no root folders: it answered roots/list with an error: "
       "the user said no.\n"},
      {"no list", R"({"jsonrpc":"2.0","id":"kestrelle-roots-1","result":{"roots":"none"}})",
       "Nothing was saved: the host gave no root folders: its answer to roots/list holds no "
       "list of roots.\n"},
      {"an empty list", R"({"jsonrpc":"2.0","id":"kestrelle-roots-1","result":{"roots":[]}})",
       "Nothing was saved: the host's list of root folders is empty.\n"},
      {"a root elsewhere",
       R"({"jsonrpc":"2.0","id":"kestrelle-roots-1","result":{"roots":[{"uri":"https://x.in/"}]}})",
       "Nothing was saved: the first root folder, https://x.in/, cannot be written into: it is "
       "not a file:// URI.\n"},
      {"nothing before the end", "",
       "Nothing was saved: the host's input ended before it answered roots/list.\n"},
  };
  // Each case gets a fresh session in which two saves wait for the same question.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    McpSession session = make_mcp_session(served_programs());
    converse(session, {kInitializeWithRoots, kInitialized, render("1", R"(,"save":true)"),
                       render("2", R"(,"save":true)")});
    std::string out;
    // An empty answer stands for the end of input, which end_session reports.
    if (c.answer.empty()) {
      end_session(session, out);
    } else {
      handle_message(session, c.answer, out);
    }
    // Exactly two lines: one answer to each waiting save, and nothing else.
    ASSERT_EQ(2, std::count(out.begin(), out.end(), '\n')) << out;
    for (const std::string_view line : {std::string_view(out).substr(0, out.find('\n')),
                                        std::string_view(out).substr(out.find('\n') + 1)}) {
      const Json result = Json::parse(line)["result"];
      EXPECT_EQ(true, result["isError"]);
      EXPECT_TRUE(text_of(result).ends_with(c.said)) << text_of(result);
    }
  }
}

TEST(McpResources, ChangedRootsAreAskedForAgain) {
  const TemporaryFolder old_root;
  const TemporaryFolder new_root;
  McpSession session = make_mcp_session(served_programs());
  converse(session, {kInitializeWithRoots, kInitialized});
  // The change notice makes the server ask again under a new id, at once, while the save that
  // follows waits for that answer.
  EXPECT_EQ(R"({"jsonrpc":"2.0","id":"kestrelle-roots-2","method":"roots/list"})"
            "\n",
            converse(session, {R"({"jsonrpc":"2.0","method":"notifications/roots/list_changed"})",
                               render("1", R"(,"save":true)")}));
  // The answer to the first question is out of date: the save still waits.
  EXPECT_EQ("", converse(session, {roots_answer("kestrelle-roots-1", old_root.path())}));
  // Only the answer to the newest question serves the save; the file goes into the new root alone.
  const Json saved = answer(session, roots_answer("kestrelle-roots-2", new_root.path()));
  EXPECT_EQ(false, saved["result"]["isError"]) << saved.dump();
  EXPECT_TRUE(fs::exists(new_root.path() / "KA_2026_101.pdf"));
  EXPECT_TRUE(fs::is_empty(old_root.path()));
}

// A host that never answers cannot make the waiting saves grow without end.
TEST(McpResources, OnlySoManySavesWaitForTheRoots) {
  McpSession session = make_mcp_session(served_programs());
  converse(session, {kInitializeWithRoots, kInitialized});
  const std::string save = render("1", R"(,"save":true)");
  // Up to mcp::kMostWaitingSaves saves wait silently.
  for (std::size_t k = 0; k < mcp::kMostWaitingSaves; ++k) {
    ASSERT_EQ("", converse(session, {save})) << k;
  }
  // One more is refused at once rather than queued.
  const Json refused = answer(session, save)["result"];
  EXPECT_EQ(true, refused["isError"]);
  EXPECT_TRUE(text_of(refused).ends_with(
      "Nothing was saved: the host has not answered roots/list, and as many saves as this "
      "server holds wait for it.\n"));
  std::string out;
  // An empty list of roots answers every waiting save with one line each; the one refused earlier
  // is not among them.
  handle_message(session, R"({"jsonrpc":"2.0","id":"kestrelle-roots-1","result":{"roots":[]}})",
                 out);
  EXPECT_EQ(mcp::kMostWaitingSaves,
            static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')));
}

// A whole pipelined session through the transport: the server's question
// goes out among the answers, the save waits for its answer while the ping
// is answered, and a save still waiting when the input ends is answered then.
TEST(McpResources, PipelinedSavesThroughTheTransport) {
  const TemporaryFolder folder;
  const std::string input =
      std::string(kInitializeWithRoots) + "\n" + std::string(kInitialized) + "\n" +
      render("1", R"(,"save":true)") + "\n" + R"({"jsonrpc":"2.0","id":2,"method":"ping"})" + "\n" +
      roots_answer("kestrelle-roots-1", folder.path()) + "\n" +
      R"({"jsonrpc":"2.0","method":"notifications/roots/list_changed"})" + "\n" +
      render("3", R"(,"save":true)");  // no line feed: the input ends here
  // In-memory files stand in for standard input and output; each is rewound before being read from
  // the start.
  const int in = memfd_create("in", 0);
  const int out = memfd_create("out", 0);
  ASSERT_EQ(0, base::write_all(in, input));
  lseek(in, 0, SEEK_SET);
  McpSession session = make_mcp_session(served_programs());
  base::TextOut err;
  // The transport exits with status 0 and writes no errors.
  EXPECT_EQ(0, mcp::serve_stdio(session, in, out, err));
  EXPECT_EQ("", err.str());
  lseek(out, 0, SEEK_SET);
  std::string written;
  char block[65536];
  for (ssize_t got; (got = ::read(out, block, sizeof block)) > 0;) written.append(block, got);
  ::close(in);
  ::close(out);

  // Splits the output at line feeds; a last piece with no line feed would be dropped.
  std::vector<Json> lines;
  for (std::size_t start = 0, end; (end = written.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(Json::parse(written.substr(start, end - start)));
  }
  // Six lines: initialize's answer, the first roots question, the ping, save 1, the second
  // question, and save 3.
  ASSERT_EQ(6u, lines.size()) << written;
  EXPECT_EQ(0, lines[0]["id"]);
  // The initialized notification gets no answer, so the question comes straight after initialize's
  // answer.
  EXPECT_EQ("roots/list", lines[1]["method"]);
  EXPECT_EQ(2, lines[2]["id"]);
  // Save 1 comes out after the ping, once the roots answer arrived.
  EXPECT_EQ(1, lines[3]["id"]);
  EXPECT_EQ(false, lines[3]["result"]["isError"]);
  // The change notice gives the second question.
  EXPECT_EQ("kestrelle-roots-2", lines[4]["id"]);
  // Save 3, with no line feed after it, is still read, and waits until the input ends.
  EXPECT_EQ(3, lines[5]["id"]);
  EXPECT_TRUE(
      text_of(lines[5]["result"])
          .ends_with("Nothing was saved: the host's input ended before it answered roots/list.\n"));
  // Only the first save wrote a file.
  EXPECT_EQ(std::vector<std::string>{"KA_2026_101.pdf"}, folder.names());
}

}  // namespace

}  // namespace tool_server
