#include "main/cli.h"

ParseResult parse_command_line(std::span<const std::string_view>) { return Cli{}; }
