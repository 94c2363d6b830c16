/*
 * Tests the hsn report in two ways: by calling run_hsn_command on the built-in directory and
 * comparing the bytes written, and by running whole command lines in process. Each expected output
 * is built with join_lines and starts with an empty line, which the header's leading newline
 * produces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app_run.h"
#include "lib/hsn_directory.h"
#include "main/commands.h"
#include "main/console.h"
#include "text_test_support.h"

using namespace test_support;

namespace gateway_rows {

using gateway::builtin_hsn_directory;
using gateway::HsnEntry;

using base::TextOut;

namespace {

// Each case pairs a query with the full expected report, header included. A failure prints the
// query between quotes so that stray spaces show.
TEST(HsnCommand, PrintsHeaderAndHits) {
  struct Case {
    std::string expected;
    std::string_view query;
  };
  // The last case, the empty query, lists the whole directory in its own order.
  const Case cases[] = {
      {join_lines(
           {"", "🔍 Querying In-Memory HSN/SAC Directory for '8471'...",
            " -> Code: 8471 | Rate: 18.0% | Desc: Automatic data processing machines, computers, "
            "hardware"}),
       "8471"},
      {join_lines(
           {"", "🔍 Querying In-Memory HSN/SAC Directory for 'Motor cars'...",
            " -> Code: 8703 | Rate: 28.0% | Desc: Motor cars and motor vehicles for transport of "
            "persons"}),
       "Motor cars"},
      // The header keeps the query as typed, spaces included.
      {join_lines(
           {"", "🔍 Querying In-Memory HSN/SAC Directory for '  paper '...",
            " -> Code: 4811 | Rate: 12.0% | Desc: Paper, paperboard, thermal receipt rolls"}),
       "  paper "},
      {join_lines(
           {"", "🔍 Querying In-Memory HSN/SAC Directory for ''...",
            " -> Code: 8471 | Rate: 18.0% | Desc: Automatic data processing machines, computers, "
            "hardware",
            " -> Code: 8517 | Rate: 18.0% | Desc: Telephone sets, smartphones, telecommunication "
            "apparatus",
            " -> Code: 9983 | Rate: 18.0% | Desc: Information technology consultancy and support "
            "services",
            " -> Code: 9984 | Rate: 18.0% | Desc: Telecommunications and broadcasting services",
            " -> Code: 4811 | Rate: 12.0% | Desc: Paper, paperboard, thermal receipt rolls",
            " -> Code: 1905 | Rate: 5.0% | Desc: Bread, pastry, cakes, biscuits and bakers wares",
            " -> Code: 8703 | Rate: 28.0% | Desc: Motor cars and motor vehicles for transport of "
            "persons",
            " -> Code: 9963 | Rate: 5.0% | Desc: Accommodation, food and beverage restaurant "
            "services"}),
       ""},
  };
  const std::vector<HsnEntry> directory = builtin_hsn_directory();
  for (const Case& c : cases) {
    TextOut out;
    run_hsn_command(directory, c.query, out);
    EXPECT_TRUE(BytesEqual(c.expected, out.str())) << "query: '" << c.query << "'";
  }
}

TEST(HsnCommand, ReportsNoMatch) {
  const std::vector<HsnEntry> directory = builtin_hsn_directory();
  // None of these four queries matches. 84711 is a digit query longer than any code. 71 is a digit
  // query, so it matches only as a code prefix even though 8471 contains it. xyzzy is a keyword
  // absent from every description. A lone zero-width space matches nothing either.
  for (std::string_view query : {"84711", "71", "xyzzy", "\u200B"}) {
    TextOut out;
    run_hsn_command(directory, query, out);
    EXPECT_TRUE(BytesEqual(
        join_lines({"",
                    "🔍 Querying In-Memory HSN/SAC Directory for '" + std::string(query) + "'...",
                    " No matching HSN/SAC records found."}),
        out.str()))
        << "query: '" << query << "'";
  }
}

// Command lines through to the report, hits in directory order.
TEST(HsnCommand, CommandLinesSearchTheDirectory) {
  // The 8471 line expected from several cases below: the default query, the spaced ' 71' that
  // becomes a keyword, and COMPUTER matched ignoring case.
  const std::string computers =
      " -> Code: 8471 | Rate: 18.0% | Desc: Automatic data processing machines, computers, "
      "hardware";
  struct Case {
    std::vector<std::string> args;
    std::string expected_out;
  };
  // A bare {"hsn"} runs with the option's default query, 8471.
  const Case cases[] = {
      {{"hsn"},
       join_lines({"", "🔍 Querying In-Memory HSN/SAC Directory for '8471'...", computers})},
      {{"hsn", "-q", "99"},
       join_lines(
           {"", "🔍 Querying In-Memory HSN/SAC Directory for '99'...",
            " -> Code: 9983 | Rate: 18.0% | Desc: Information technology consultancy and "
            "support services",
            " -> Code: 9984 | Rate: 18.0% | Desc: Telecommunications and broadcasting services",
            " -> Code: 9963 | Rate: 5.0% | Desc: Accommodation, food and beverage restaurant "
            "services"})},
      {{"hsn", "--query=84711"},
       join_lines({"", "🔍 Querying In-Memory HSN/SAC Directory for '84711'...",
                   " No matching HSN/SAC records found."})},
      {{"hsn", "--query", " 71"},
       join_lines({"", "🔍 Querying In-Memory HSN/SAC Directory for ' 71'...", computers})},
      {{"hsn", "-q", "COMPUTER"},
       join_lines({"", "🔍 Querying In-Memory HSN/SAC Directory for 'COMPUTER'...", computers})},
      {{"hsn", "-q", "Motor cars"},
       join_lines(
           {"", "🔍 Querying In-Memory HSN/SAC Directory for 'Motor cars'...",
            " -> Code: 8703 | Rate: 28.0% | Desc: Motor cars and motor vehicles for transport "
            "of persons"})},
  };
  for (const Case& c : cases) {
    // Labels each failure with the command line that produced it.
    SCOPED_TRACE(describe_args(c.args));
    EXPECT_TRUE(RunsQuietlyTo(c.args, c.expected_out));
  }

  // An empty query is all digits, so it matches every code as a prefix; counting newlines checks
  // this without spelling out each line.
  const AppRun all = run_in_process({"hsn", "-q", ""});
  EXPECT_EQ(0, all.exit_status);
  // Ten newlines: the blank line, the header and the eight directory entries.
  EXPECT_EQ(10, std::count(all.out.begin(), all.out.end(), '\n')) << all.out;
}

}  // namespace

}  // namespace gateway_rows
