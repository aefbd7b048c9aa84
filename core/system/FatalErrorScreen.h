// The one way the game stops on an unrecoverable condition (a module that will not
// load, memory exhausted, a missing or corrupt file, a failed display set-up): the
// message is formatted printf-style, shown on a cleared screen, and the machine halts.
// It never returns, so nothing after the call runs.
#pragma once

[[noreturn]] void FatalErrorScreen(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The message buffer's size: a longer message is cut at 4,999 characters.
inline constexpr int kFatalErrorMessageSize = 5000;
