#include "mcp/message_limits.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "mcp/server.h"

namespace mcp {

namespace {

// The id read from `line`, fed to the scan `piece` bytes at a time.
std::string scanned_id(std::string_view line, std::size_t piece) {
  IdScan scan;
  for (std::size_t at = 0; at < line.size(); at += piece) scan.read(line.substr(at, piece));
  return std::string(scan.id());
}

// The id a refused line is read with, wherever it stands in the line and
// however the line arrives: whole, or a few bytes at a time (the pieces a
// pipe hands over cut it anywhere, inside a key or an escape as well).
TEST(IdScan, ReadsTheTopLevelIdWithoutParsing) {
  struct Case {
    std::string_view expected;  // empty: none could be read
    std::string_view line;
  };
  const Case cases[] = {
      {"7", R"({"jsonrpc":"2.0","id":7,"method":"ping"})"},
      {R"("a-1")", R"({"jsonrpc":"2.0","id":"a-1","method":"ping"})"},
      // As a JavaScript client writes it: the id after the parameters.
      {"12", R"({"method":"tools/call","params":{"name":"x","id":99},"jsonrpc":"2.0","id":12})"},
      {"-3", R"(  { "id" : -3 , "method" : "ping" })"},
      {"123456789012345678901234567890", R"({"id":123456789012345678901234567890,"method":"p"})"},
      {R"("say \"hi\" \\")", R"({"id":"say \"hi\" \\","method":"ping"})"},
      {R"("\u0069d")", R"({"id":"\u0069d"})"},
      // The parser keeps the last of a repeated key.
      {"2", R"({"id":1,"method":"ping","id":2})"},
      {"", R"({"id":1,"method":"ping","id":null})"},
      // Members of inner objects and values that only look like the key.
      {"", R"({"params":{"id":5},"method":"ping"})"},
      {"", R"({"method":"id","params":["id",1]})"},
      {"", R"({"idx":5,"xid":6,"i":7})"},
      {"", R"({"id":{"n":1}})"},
      {"", R"({"id":[1]})"},
      {"", R"({"id":true})"},
      // Not an object at all.
      {"", R"([{"id":1}])"},
      {"", R"("id")"},
      {"", ""},
      // A line cut off inside the id's string has no id; one cut off after
      // a number has it whole.
      {"", R"({"id":"abc)"},
      {"8", R"({"id":8)"},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {std::size_t{1000}, std::size_t{1}, std::size_t{3}}) {
      EXPECT_EQ(c.expected, scanned_id(c.line, piece)) << c.line << " in pieces of " << piece;
    }
  }
}

TEST(IdScan, GivesUpOnAnIdLongerThanItsLimit) {
  const std::string longest = '"' + std::string(kMaxScannedIdBytes - 2, 'x') + '"';
  EXPECT_EQ(longest, scanned_id(R"({"id":)" + longest + "}", 7));
  const std::string longer = '"' + std::string(kMaxScannedIdBytes - 1, 'x') + '"';
  EXPECT_EQ("", scanned_id(R"({"id":)" + longer + "}", 7));
  // A later id is still read.
  EXPECT_EQ("5", scanned_id(R"({"id":)" + longer + R"(,"id":5})", 7));
}

// A refused line is answered with its id where it has one a request may
// have, and with null otherwise.
TEST(IdScan, ARefusedLineIsAnsweredWithItsId) {
  struct Case {
    std::string_view expected_id;
    std::string_view scanned;
  };
  const Case cases[] = {
      {"7", "7"},
      {R"("a-1")", R"("a-1")"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {R"("é")", R"("\u00e9")"},
      {"null", ""},
      {"null", "1.5"},
      {"null", "1e3"},
      {"null", "-"},
      {"null", "01"},
      {"null", R"("\x")"},
      {"null", "\"\x01\""},
  };
  for (const Case& c : cases) {
    std::string out;
    answer_refused_line(Refusal::too_deep, c.scanned, out);
    EXPECT_EQ(R"({"jsonrpc":"2.0","id":)" + std::string(c.expected_id) +
                  R"(,"error":{"code":-32600,"message":"Invalid request: nested deeper than 64 )"
                  R"(levels; it was not parsed"}})"
                  "\n",
              out)
        << c.scanned;
  }
}

}  // namespace

}  // namespace mcp
