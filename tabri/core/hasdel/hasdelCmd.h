// The commands of the timed analyses: the zeno-state check, the k-zeno
// check of LTL properties, the five timed pattern checks and the clock
// divergence check, all on the environment's scalar machine once its SMT
// encoding is built; and the parser of a time-variable name that the
// contract tool's commands use.
#ifndef TABRI_CORE_HASDEL_HASDEL_CMD_H
#define TABRI_CORE_HASDEL_HASDEL_CMD_H

#include "korvu/core/node/node.h"

// Registers the eight commands (reentrant, not changing the hierarchy).
void HasdelCmd_init(KorvuEnv_ptr env);
// Removes them in the same order; false at the first that fails.
bool HasdelCmd_quit(KorvuEnv_ptr env);

// The time-variable name the text spells, or null (the reason printed on
// the error stream) when it is not an identifier.
node_ptr HasdelCmd_parse_time_var(KorvuEnv_ptr env, const char* text);

int CommandHasdelIsStateZeno(KorvuEnv_ptr env, int argc, char** argv);
int CommandCheckLtlSpecKZeno(KorvuEnv_ptr env, int argc, char** argv);
int CommandHasdelCheckAbsence(KorvuEnv_ptr env, int argc, char** argv);
int CommandHasdelCheckExistence(KorvuEnv_ptr env, int argc, char** argv);
int CommandHasdelCheckUniversality(KorvuEnv_ptr env, int argc, char** argv);
int CommandHasdelCheckPrecedence(KorvuEnv_ptr env, int argc, char** argv);
int CommandHasdelCheckResponseGlobal(KorvuEnv_ptr env, int argc, char** argv);
int CommandHasdelCheckDivergence(KorvuEnv_ptr env, int argc, char** argv);

#endif
