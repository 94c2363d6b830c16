/*
 * Tests TextOut's streaming in whole units, the defaults values_with_defaults gives a test
 * program's rows, which texts read_option_value accepts, and that the test program's rows have no
 * gaps. It also checks that command and tool lookup go by their own names.
 */
#include "frontend/operation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "second_program.h"

namespace frontend {

using base::TextOut;
using base::TextSink;

namespace {

// A front end that streams gets the report in whole units once enough has
// gathered; without a sink, everything stays for one write at the end.
TEST(TextOut, HandsWholeUnitsToItsSinkPastTheThreshold) {
  struct Chunks : TextSink {
    std::vector<std::string> taken;
    void take(std::string_view text) override { taken.emplace_back(text); }
  } sink;
  // With a threshold of 6, "abc" (3 bytes) stays held; adding "defg" reaches 7 but is handed over
  // only at the end of the unit, as one chunk "abcdefg".
  TextOut out(sink, 6);
  out << "abc";
  out.end_of_unit();
  EXPECT_TRUE(sink.taken.empty());
  out << "def" << 'g';
  EXPECT_TRUE(sink.taken.empty());  // never in mid-unit
  out.end_of_unit();
  out << "h";
  out.end_of_unit();
  // The first flush hands over the held "h"; the second has nothing left and adds no empty chunk.
  out.flush();
  out.flush();
  EXPECT_EQ((std::vector<std::string>{"abcdefg", "h"}), sink.taken);
  EXPECT_EQ("", out.str());

  // With no sink, the whole text stays in str() after flush.
  TextOut collected;
  collected << "abcdefgh";
  collected.end_of_unit();
  collected.flush();
  EXPECT_EQ("abcdefgh", collected.str());
}

TEST(OpValues, DefaultsReadAsTheirKinds) {
  const OpValues check = values_with_defaults(test_support::second_program::kRows[0]);
  EXPECT_FALSE(check.flag("json"));
  EXPECT_EQ("2026-12-15", check.text("today"));
  // A repeated option with a default of "-" reads as a one-item list.
  EXPECT_EQ(std::vector<std::string>{"-"}, check.list("file"));
  EXPECT_EQ("", check.text("document"));
  const OpValues gstin = values_with_defaults(test_support::second_program::kRows[1]);
  // A repeated option without a default reads as an empty list.
  EXPECT_TRUE(gstin.list("gstin").empty());

  struct Case {
    bool accepted;
    ValueKind kind;
    std::string_view text;
  };
  // A flag takes only "true" or "false"; a number takes an exponent but refuses a unit suffix;
  // empty text is accepted as text.
  const Case cases[] = {
      {true, ValueKind::kFlag, "true"},  {true, ValueKind::kFlag, "false"},
      {false, ValueKind::kFlag, "yes"},  {true, ValueKind::kNumber, "1e3"},
      {false, ValueKind::kNumber, "1k"}, {true, ValueKind::kText, ""},
  };
  for (const Case& c : cases) {
    OptionValue value;
    EXPECT_EQ(c.accepted, read_option_value(c.kind, c.text, value)) << c.text;
  }
}

TEST(Gaps, ASecondProgramsRowsAreComplete) {
  EXPECT_EQ(std::vector<std::string>{}, manual_gaps(test_support::second_program::kProgram));
  EXPECT_EQ(std::vector<std::string>{}, tool_gaps(test_support::second_program::kProgram));
  // The row's tool is named check_document, but no command has that name.
  EXPECT_EQ(nullptr, find_command(test_support::second_program::kProgram, "check_document"));
  EXPECT_EQ(&test_support::second_program::kRows[0],
            find_tool(test_support::second_program::kProgram.operations, "check_document"));
  // The empty name finds nothing, even though command-only rows have an empty tool name.
  EXPECT_EQ(nullptr, find_tool(test_support::second_program::kProgram.operations, ""));
}

}  // namespace

}  // namespace frontend
