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

}  // namespace

}  // namespace mcp
