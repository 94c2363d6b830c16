/*
 * An overload of run_hsn_command for std::ostream whose body writes nothing.
 */
#include "main/commands.h"

void run_hsn_command(std::span<const HsnEntry>, std::string_view, std::ostream&) {}
