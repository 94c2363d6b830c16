#pragma once

#include <span>
#include <string_view>

#include "lib/gateway_engine.h"
#include "main/console.h"

// Exit statuses of a run.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitEngineError = 1;
inline constexpr int kExitUsage = 2;
// A self-check of the demonstration failed (EX_SOFTWARE: the program found
// a fault in itself).
inline constexpr int kExitSelfCheckFailed = 70;
// The run could not get the memory it needed (EX_OSERR).
inline constexpr int kExitOutOfMemory = 71;
// Standard output could not be written (a closed pipe, a full disk).
inline constexpr int kExitOutputError = 74;

// Parses `args`, runs the one command they name against `engine` and returns
// the exit status. Reports go to `out`; usage errors and the final "Error: "
// line go to `err`. The caller writes `out` before `err`, so that what a
// command printed before it stopped precedes the report of why.
int run_app(std::span<const std::string_view> args, GatewayEngine& engine, TextOut& out,
            TextOut& err);
