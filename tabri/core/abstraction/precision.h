// The precision of the environment's predicate abstraction (the manager
// under "abstraction_mgr"): filled from the model's PRED and MIRROR
// declarations, printed, and written to and read from a precision file:
//
//   PREDICATES
//   PRED <expression>;      one line a predicate, in insertion order
//   MIRROR <variable>;      one line a mirror (a bit as "var.index")
//
// Messages go to the environment's error stream; predicates and mirrors
// added before a failure stay in the manager.
#ifndef TABRI_CORE_ABSTRACTION_PRECISION_H
#define TABRI_CORE_ABSTRACTION_PRECISION_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// With all, every declaration of the flat hierarchy; otherwise only the
// predicate and the mirror at the given positions of its lists (a negative
// index takes none). 0 on success, 1 on failure.
int Abstraction_compute_precision(KorvuEnv_ptr env, bool all, int pred_index, int mirror_index);
// "Predicates:" and "Mirrors:" with their lines (or "  ---") on the output
// stream; 0.
int Abstraction_print_precision(KorvuEnv_ptr env);
// 1 when the file cannot be opened, else 0.
int write_precision_to_file(KorvuEnv_ptr env, const char* path);
// 1 when the file does not parse, 2 when it is no precision section, else
// 0 (the items the manager lacks added in file order).
int read_precision_from_file(KorvuEnv_ptr env, const char* path);

#endif
