// The process-ending stop for branches that must never be reached. It
// bypasses the error manager on purpose: the containers sit below it, and an
// impossible state is not something a command can recover from.
#ifndef KORVU_CORE_UTILS_INVALID_CODE_H
#define KORVU_CORE_UTILS_INVALID_CODE_H

// Prints "<file>:<line>:<function>: reached invalid code" on the standard
// error and ends the process with status 4.
[[noreturn]] void util_reached_invalid_code(const char* file, int line, const char* function);

#define UTIL_REACHED_INVALID_CODE() util_reached_invalid_code(__FILE__, __LINE__, __func__)

#endif
