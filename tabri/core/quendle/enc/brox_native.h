// The reader of terms in the solver's native infix syntax (x + 2 * y <= 3,
// f(x, y), a iff b ...). The scanner's state (its line count goes on across
// parses) is process-wide: one parse at a time.
#ifndef TABRI_CORE_QUENDLE_ENC_BROX_NATIVE_H
#define TABRI_CORE_QUENDLE_ENC_BROX_NATIVE_H

#include "smtsolver/api/quendle.h"

// The term the text denotes, built in env; null when the text is not a
// term ("%d: unknown character" or "%d: syntax error" with the line count
// on the standard output). Names are looked up among env's declarations; a
// name without one gives the flat interface's error value.
brox_term brox_from_brox_string(brox_env env, const char* text);

// The scanner's line count.
extern int brox_quendlelineno;
// Installs a copy of text as the scanner's input; the buffer is released
// with brox_del_lexer_buffer (null is ignored).
void* brox_set_lexer_buffer(const char* text);
void brox_del_lexer_buffer(void* buffer);

#endif
