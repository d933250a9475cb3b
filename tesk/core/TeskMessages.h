// The one way the contract tool reports a user error or a warning.
#ifndef TESK_CORE_TESK_MESSAGES_H
#define TESK_CORE_TESK_MESSAGES_H

#include <cstdarg>

#include "korvu/core/cinit/KorvuEnv.h"

// warning is 1 for a warning, 0 for an error. An error is printed and ends
// the current command with status 1 through the error manager; a warning is
// dropped under "tesk_ignore_warnings" and ends the command like an error
// under "tesk_make_warnings_errors". The format may print nodes with "%N".
void Tesk_warning_or_error_message(KorvuEnv_ptr env, int warning, const char* fmt, ...);

// Prints a message on the error stream at the left margin, as every message
// of the contract tool is printed; it ends nothing.
void Tesk_vprint_message(KorvuEnv_ptr env, const char* fmt, va_list args);

#endif
