// The automata library: automata over finite words whose transitions carry
// Boolean labels over the model's encoded variables, their constructions,
// determinisation, reduction and language checks, the translation of SEREs
// and their printers. This header holds the package's start-up and the
// error reporters every part of the library shares.
#ifndef TABRI_CORE_AUTOMATA_AUTOMATA_H
#define TABRI_CORE_AUTOMATA_AUTOMATA_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct ErrorMgr_TAG* ErrorMgr_ptr;

// The package keeps no state in the environment: these only log their
// lines when "verbose_level" is above 0.
void Automata_init(KorvuEnv_ptr env);
void Automata_quit(KorvuEnv_ptr env);
void Automata_reset(KorvuEnv_ptr env);

// Internal errors of the library: each reports its message through the
// error manager and returns to the newest recovery point (or ends the
// program when there is none).
[[noreturn]] void automata_error_unknown_label_type(ErrorMgr_ptr errmgr, int type);
[[noreturn]] void automata_error_null_output_file(ErrorMgr_ptr errmgr);
[[noreturn]] void automata_error_wrong_label_type(ErrorMgr_ptr errmgr, int old_type, int new_type);
[[noreturn]] void automata_error_unknown_algorithm_type(ErrorMgr_ptr errmgr, int type);
[[noreturn]] void automata_error_unknown_reduction_algo_type(ErrorMgr_ptr errmgr, int type);
// A SERE operator the translation does not handle is the user's input, not
// a fault of the program: it is an ordinary error of the calling command.
[[noreturn]] void automata_error_unknown_sere_operator(ErrorMgr_ptr errmgr, int kind);

#endif
