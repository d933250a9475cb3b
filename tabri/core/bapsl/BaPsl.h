// PSL satisfiability by Boolean abstraction: every maximal propositional or
// temporal subformula of the property becomes a fresh atom, the prime
// implicants of the abstraction are enumerated and each one, translated
// back, is searched for on the model by an automaton-based search (BDD
// fair states or SAT bounded model checking with the completeness check).
//
// Ownership: the property and the option record stay the caller's.
// Failure: an unexpected operator and the translation's refusals fail the
// caller through the error manager; a CPU-time budget that runs out ends
// the search with an undecided result, never the process.
#ifndef TABRI_CORE_BAPSL_BAPSL_H
#define TABRI_CORE_BAPSL_BAPSL_H

#include <cstdint>

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Prop_TAG* Prop_ptr;

struct BaPslCheckPslSpecBaOpts {
  int32_t construction_timeout;  // seconds of CPU per automaton construction, 0 none
  int32_t search_timeout;        // seconds of CPU per search, 0 none
  bool universal;                // the negation is searched
  bool noba;                     // the whole property at once, no abstraction
  bool use_bdd;                  // BDD fair states; else SAT bounded model checking
  bool feedback;                 // search results prune the abstraction
  bool date07;                   // the DATE07 normal-form pipeline
  bool ltl_modules;              // the LTL part as modules of its own
  bool autlib;                   // suffix-operator automata from the automata library
  bool monolithic;               // no normalisation
};

void BaPsl_Init(KorvuEnv_ptr env);
void BaPsl_Reset(KorvuEnv_ptr env);
void BaPsl_Quit(KorvuEnv_ptr env);

// Logs when the option verbose_level is at least level; at 3 and above the
// line starts with the local date and time. Messages are cut at 1001
// characters.
void BaPsl_Log(KorvuEnv_ptr env, int level, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
void BaPsl_Log_entryexit(KorvuEnv_ptr env, const char* name, bool exiting, bool is_private);

void BaPslCheckPslSpecBaOpts_init(BaPslCheckPslSpecBaOpts* opts);

// Runs one check and returns 0; the verdict is logged and kept in the
// property's status (true, false, or unchecked when undecided).
int BaPsl_check_pslspec_ba(KorvuEnv_ptr env, Prop_ptr prop, const BaPslCheckPslSpecBaOpts* opts);

// The size of e: mode 0 counts each distinct node once, mode 1 every
// further occurrence of a node as one, mode 2 the whole tree.
int bapsl_node_count(KorvuEnv_ptr env, node_ptr e, int mode);

#endif
