#pragma once

// The exit statuses the programs end with. Each program lists the ones it
// uses, with their meaning, in its manual (Program::exit_statuses); the
// numbers above 63 are those of BSD's sysexits, which scripts already know.
inline constexpr int kExitSuccess = 0;
// An engine operation failed.
inline constexpr int kExitEngineError = 1;
inline constexpr int kExitUsage = 2;
// The input data were wrong: a document with an error, an invalid GSTIN
// (EX_DATAERR).
inline constexpr int kExitDataError = 65;
// An input file could not be opened or read (EX_NOINPUT).
inline constexpr int kExitNoInput = 66;
// A self-check of the demonstration failed (EX_SOFTWARE: the program found
// a fault in itself).
inline constexpr int kExitSelfCheckFailed = 70;
// The run could not get the memory it needed (EX_OSERR).
inline constexpr int kExitOutOfMemory = 71;
// An output file could not be created (EX_CANTCREAT).
inline constexpr int kExitCannotCreate = 73;
// Standard output could not be written (a closed pipe, a full disk), or
// another write failed (EX_IOERR).
inline constexpr int kExitOutputError = 74;
