#pragma once

#include <string_view>

namespace base {

// The exit statuses the programs end with, each once with its number, its
// name and what it means; a program's manual lists the ones it uses
// (Program::exit_statuses), in its own words where the program says more of
// what leads to it. The numbers above 63 are those of BSD's sysexits, which
// scripts already know.
struct ExitStatus {
  int code{};
  std::string_view name{};     // as sysexits names it, where it does
  std::string_view meaning{};  // roff, for a manual's EXIT STATUS section
};

inline constexpr ExitStatus kSuccess = {0, "EX_OK", "Success, or help was printed."};
inline constexpr ExitStatus kEngineError = {
    1, "engine error",
    R"(An engine operation failed; \(lqError: \(rq and the message are written to
standard error.)"};
inline constexpr ExitStatus kUsageError = {2, "usage", "The command line could not be read."};
inline constexpr ExitStatus kDataError = {65, "EX_DATAERR",
                                          "A document has an error, or a GSTIN is invalid."};
inline constexpr ExitStatus kNoInput = {66, "EX_NOINPUT", "An input cannot be read."};
// The program found a fault in itself.
inline constexpr ExitStatus kSelfCheckFailed = {
    70, "EX_SOFTWARE", "A self\\-check of \\fBdemo\\fR failed; the report is on standard error."};
inline constexpr ExitStatus kOutOfMemory = {71, "EX_OSERR", "The run ran out of memory."};
// Only the tax invoice renderer reads fonts.
inline constexpr ExitStatus kFontUnreadable = {72, "EX_OSFILE",
                                               "A font to set the tax invoice in cannot be read."};
inline constexpr ExitStatus kCannotCreate = {73, "EX_CANTCREAT",
                                             "An output file cannot be created."};
// Standard output could not be written (a closed pipe, a full disk), or
// another write failed.
inline constexpr ExitStatus kOutputError = {74, "EX_IOERR", "Writing an output failed."};

// The numbers, for code that ends a run or compares a status.
inline constexpr int kExitSuccess = kSuccess.code;
inline constexpr int kExitEngineError = kEngineError.code;
inline constexpr int kExitUsage = kUsageError.code;
inline constexpr int kExitDataError = kDataError.code;
inline constexpr int kExitNoInput = kNoInput.code;
inline constexpr int kExitSelfCheckFailed = kSelfCheckFailed.code;
inline constexpr int kExitOutOfMemory = kOutOfMemory.code;
inline constexpr int kExitFontUnreadable = kFontUnreadable.code;
inline constexpr int kExitCannotCreate = kCannotCreate.code;
inline constexpr int kExitOutputError = kOutputError.code;

}  // namespace base
