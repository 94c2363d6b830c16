#include "mcp/tools.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "second_program.h"

namespace mcp {

using frontend::Program;

using base::system_utc_now;
using base::UtcClock;

namespace {

using Json = nlohmann::json;

// Tools come from any program's rows: a JSON object argument arrives as its
// text, and an option of the command line alone is no argument of the tool.
TEST(Tools, ASecondProgramsToolTakesAJsonDocument) {
  const Program* const programs[] = {&test_support::second_program::kProgram};
  const std::vector<Tool> tools = make_tools(programs);
  ASSERT_EQ(1u, tools.size());
  const Tool& tool = tools[0];
  EXPECT_EQ("check_document", tool.name);

  const Json listed = Json::parse(list_tools(tools));
  EXPECT_EQ(Json::parse(R"({"type":"object","properties":{)"
                        R"("today":{"type":"string","description":"The day taken as today",)"
                        R"("default":"2026-12-15"},)"
                        R"("document":{"type":"object","description":"The document"}},)"
                        R"("required":["document"],"additionalProperties":false})"),
            listed["tools"][0]["inputSchema"]);

  struct Case {
    std::string expected;  // the values the run sees, or the problems
    std::string arguments;
  };
  const Case cases[] = {
      {"json=false\ntoday=[2026-12-15]\nfile=[-]\ndocument=[{\"a\":[1,\"é\"]}]\n",
       R"({"document":{"a":[1,"é"]}})"},
      {"missing required argument \"document\" (an object)", R"({"today":"x"})"},
      {"argument \"document\" must be an object, not an array", R"({"document":[]})"},
      // Unknown arguments in the order of their names.
      {"unknown argument \"file\": check_document takes today, document\n"
       "unknown argument \"json\": check_document takes today, document",
       R"({"document":{},"json":true,"file":"-"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto checked = check_arguments(tool, Json::parse(c.arguments));
    if (const auto* problems = std::get_if<std::string>(&checked)) {
      EXPECT_EQ(c.expected, *problems);
      continue;
    }
    UtcClock clock = system_utc_now;
    const ToolOutput output = tool.run(nullptr, clock, std::get<ToolArguments>(checked));
    EXPECT_EQ(c.expected, output.report);
    EXPECT_EQ("", output.error);
  }
}

std::string part_schema() {
  return R"({"type":"object","properties":{"No":{"type":"string"}},"required":["No"]})";
}

constexpr frontend::OptionRow kPartsOptions[] = {
    {.id = "part",
     .kind = frontend::ValueKind::kJson,
     .required = true,
     .description = "A part",
     .reach = frontend::OptionReach::kTool,
     .schema = part_schema,
     .json_array_max = 2,
     .json_text = true},
};
constexpr frontend::OperationRow kPartsRows[] = {
    {.tool = "check_parts",
     .options = kPartsOptions,
     .run = test_support::second_program::echo,
     .title = "Check parts",
     .description = "Checks parts",
     .output_schema = part_schema},
};
constexpr Program kPartsProgram = {.name = "parts", .operations = kPartsRows};

// A JSON argument that may also be an array or text: its schema names the
// object once, in $defs, with the description first; an object arrives as
// its text, a string as given, an array as its items' texts, and an array
// beyond its bound or of anything but objects is refused.
TEST(Tools, AJsonArgumentMayBeAnArrayOfObjectsOrText) {
  const Program* const programs[] = {&kPartsProgram};
  const std::vector<Tool> tools = make_tools(programs);
  ASSERT_EQ(1u, tools.size());
  const std::string listed = list_tools(tools);
  EXPECT_NE(
      std::string::npos,
      listed.find(R"("inputSchema":{"type":"object","properties":{"part":{)"
                  R"("description":"A part","anyOf":[{"$ref":"#/$defs/part"},)"
                  R"({"type":"array","items":{"$ref":"#/$defs/part"},"minItems":1,)"
                  R"("maxItems":2},{"type":"string","contentMediaType":"application/json"}]}},)"
                  R"("required":["part"],"$defs":{"part":)" +
                  part_schema() + R"(},"additionalProperties":false})"))
      << listed;

  struct Case {
    std::string expected;  // the values the run sees, or the problems
    std::string arguments;
  };
  const std::string refused =
      "argument \"part\" must be an object, an array of 1 to 2 objects or a string of JSON text, "
      "not an array";
  const Case cases[] = {
      {"part=[{\"No\":\"1\"}]\n", R"({"part":{"No":"1"}})"},
      {"part=[{\"No\":\"1\",\"No\":2.50}]\n", R"({"part":"{\"No\":\"1\",\"No\":2.50}"})"},
      {"part=[{\"No\":\"1\"}][{}]\n", R"({"part":[{"No":"1"},{}]})"},
      {refused, R"({"part":[]})"},
      {refused, R"({"part":[{},{},{}]})"},
      {refused, R"({"part":[{},"{}"]})"},
      {"argument \"part\" must be an object, an array of 1 to 2 objects or a string of JSON text, "
       "not a number",
       R"({"part":1})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto checked = check_arguments(tools[0], Json::parse(c.arguments));
    if (const auto* problems = std::get_if<std::string>(&checked)) {
      EXPECT_EQ(c.expected, *problems);
      continue;
    }
    UtcClock clock = system_utc_now;
    EXPECT_EQ(c.expected, tools[0].run(nullptr, clock, std::get<ToolArguments>(checked)).report);
  }
}

}  // namespace

}  // namespace mcp
