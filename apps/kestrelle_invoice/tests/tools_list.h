#pragma once

// The tool list the server sends for tools/list, committed as
// mcp_tools_list.json: the one place a test states the names, titles,
// descriptions and schemas of the tools. The file holds the result's exact
// bytes with line breaks and indentation laid between its members, so that a
// change to one tool shows as a change to its lines; the server's own text has
// no line break, so dropping them gives back its bytes.

#include <string>
#include <string_view>

namespace test_support {

// Where the committed list is.
std::string tools_list_path();

// The committed result, its layout dropped: the bytes the server must send.
std::string committed_tools_list();

// `compact` (JSON without white space) with a line break and indentation
// before each member of a container too wide for one line.
std::string lay_out_tools_list(std::string_view compact);

// `laid_out` without the line breaks and indentation lay_out_tools_list adds.
std::string drop_layout(std::string_view laid_out);

}  // namespace test_support
