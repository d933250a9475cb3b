// The option set of one run of a contract tool command: one typed option per
// letter of the command's option string, in an options handler of its own,
// named by the letter. The type and default of a letter depend on the letter
// and, for some letters, on the command. Commands read the values back from
// TeskCmdOpts_get_handler with the handler's getters.
//
// Errors found while parsing and in the preconditions are reported through
// Tesk_warning_or_error_message: an error ends the command through the error
// manager (status 1 at the newest recovery point), a warning lets it go on.
#ifndef TESK_SHELL_TESK_CMD_OPTS_H
#define TESK_SHELL_TESK_CMD_OPTS_H

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/opt/OptsHandler.h"
#include "tesk/core/TeskSpec.h"

typedef struct TeskCmdOpts_TAG* TeskCmdOpts_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;

#define TESK_CMD_OPTS(x) (reinterpret_cast<TeskCmdOpts_ptr>(x))

// Leaf check modes of the letter S.
enum {
  TESK_LEAF_CHECK_FULL = 0,
  TESK_LEAF_CHECK_IMPLEMENTATION = 1,
  TESK_LEAF_CHECK_RECEPTIVENESS = 2,
  TESK_LEAF_CHECK_NONE = 3,
};

// Output formats of the letter f.
enum {
  TESK_OUTPUT_TEXT = 1,
  TESK_OUTPUT_XML = 2,
  TESK_OUTPUT_XML_NO_TEXT = 3,
};

// name and usage are not copied and must outlive the set; letters is. A
// letter the set does not know is a programming error: the program stops
// with status 4.
TeskCmdOpts_ptr TeskCmdOpts_create(KorvuEnv_ptr env, const char* name, const char* letters,
                                   const char* usage);
void TeskCmdOpts_destroy(TeskCmdOpts_ptr self);

// 0 when the words were parsed, 2 after the usage was printed (-h, an
// unknown letter, a missing argument, words left after the options).
int TeskCmdOpts_get_opts(TeskCmdOpts_ptr self, int argc, char** argv);
// Prints the usage of the command; returns 2.
int tesk_cmd_opts_usage(TeskCmdOpts_ptr self);

OptsHandler_ptr TeskCmdOpts_get_handler(const TeskCmdOpts_ptr self);
void TeskCmdOpts_set_handler(TeskCmdOpts_ptr self, OptsHandler_ptr handler);
KorvuEnv_ptr TeskCmdOpts_get_env(const TeskCmdOpts_ptr self);
void TeskCmdOpts_set_env(TeskCmdOpts_ptr self, KorvuEnv_ptr env);
const char* TeskCmdOpts_get_name(const TeskCmdOpts_ptr self);
void TeskCmdOpts_set_name(TeskCmdOpts_ptr self, const char* name);

// Whether the command's letters hold the letter.
bool TeskCmdOpts_has_letter(const TeskCmdOpts_ptr self, char letter);

// The rules between options, the time domain, the algorithm and the
// command state.
void TeskCmdOpts_precondition_output_fileformat(TeskCmdOpts_ptr self);
void TeskCmdOpts_precondition_fileformat(TeskCmdOpts_ptr self);
void TeskCmdOpts_precondition_bound(TeskCmdOpts_ptr self);
void TeskCmdOpts_precondition_impl_file(TeskCmdOpts_ptr self);
void TeskCmdOpts_precondition_map_file(TeskCmdOpts_ptr self);
void TeskCmdOpts_precondition_component2impl_file(TeskCmdOpts_ptr self);
void TeskCmdOpts_precondition_system_file(TeskCmdOpts_ptr self);
void TeskCmdOpts_precondition_kyv(TeskCmdOpts_ptr self);
void TeskCmdOpts_precondition_kyv_string(TeskCmdOpts_ptr self);
void TeskCmdOpts_precondition_S_opt(TeskCmdOpts_ptr self);
void TeskCmdOpts_precondition_instantiation(TeskCmdOpts_ptr self);
// The algorithm code to use. spec or fsm (or neither) is what the algorithm
// will run on: bdd on a machine beyond the finite fragment is an error.
int TeskCmdOpts_precondition_algorithm(TeskCmdOpts_ptr self, TeskSpec_ptr spec, SexpFsm_ptr fsm);

// When c is not set, c becomes the base name of the -I file.
void TeskCmdOpts_default_component(TeskCmdOpts_ptr self);

// A new copy of path without its extension (from the last ext character)
// and, when dir is not 0, without its directory part; null for null.
char* remove_ext(const char* path, char ext, char dir);

#endif
