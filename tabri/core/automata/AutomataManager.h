// The settings every construction of the automata library reads: the
// encodings labels are built over, the algorithm, label and reduction
// types, and the flags that say what constructions keep up to date.
//
// Ownership: the manager borrows both encodings; the caller owns the
// manager and destroys it with AutomataManager_destroy.
#ifndef TABRI_CORE_AUTOMATA_AUTOMATA_MANAGER_H
#define TABRI_CORE_AUTOMATA_AUTOMATA_MANAGER_H

#include "korvu/core/set/Set.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BoolEnc_TAG* BoolEnc_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct AutomataManager_TAG* AutomataManager_ptr;

#define AUTOMATA_MANAGER(x) (reinterpret_cast<AutomataManager_ptr>(x))

// Algorithm types: a step enumerates letters, intersects labels, or lets
// the algorithm chooser decide.
enum {
  AUTOMATA_ALPHABET_BASED = 0,
  AUTOMATA_LABEL_BASED = 1,
  AUTOMATA_ALGORITHM_AUTOMATIC = 2,
};
// Label types.
enum { AUTOMATA_BDD_LABEL = 0, AUTOMATA_HYBRID_LABEL = 1 };
// Reduction algorithm types.
enum { AUTOMATA_SIM_REDUCTION = 0, AUTOMATA_MIN_REDUCTION = 1 };
// Automaton and location types.
enum { AUTOMATA_DETERMINISTIC = 0, AUTOMATA_NONDETERMINISTIC = 1, AUTOMATA_TYPE_UNKNOWN = 2 };

// The environment's Boolean and BDD encodings when it holds them; label
// type BDD, label-based algorithm, reduction by simulation, nothing kept.
AutomataManager_ptr AutomataManager_create(KorvuEnv_ptr env);
void AutomataManager_destroy(AutomataManager_ptr self);

BoolEnc_ptr AutomataManager_get_bool_enc(AutomataManager_ptr self);
BddEnc_ptr AutomataManager_get_bdd_enc(AutomataManager_ptr self);

int AutomataManager_get_algorithm_type(AutomataManager_ptr self);
void AutomataManager_set_algorithm_type(AutomataManager_ptr self, int type);
int AutomataManager_get_label_type(AutomataManager_ptr self);
void AutomataManager_set_label_type(AutomataManager_ptr self, int type);
int AutomataManager_get_reduction_algo_type(AutomataManager_ptr self);
void AutomataManager_set_reduction_algo_type(AutomataManager_ptr self, int type);
bool AutomataManager_is_keep_automaton_type(AutomataManager_ptr self);
void AutomataManager_set_keep_automaton_type(AutomataManager_ptr self, bool value);
bool AutomataManager_is_keep_complete(AutomataManager_ptr self);
void AutomataManager_set_keep_complete(AutomataManager_ptr self, bool value);
bool AutomataManager_is_keep_support_set_in_location(AutomataManager_ptr self);
void AutomataManager_set_keep_support_set_in_location(AutomataManager_ptr self, bool value);
bool AutomataManager_is_use_length_abstraction(AutomataManager_ptr self);
void AutomataManager_set_use_length_abstraction(AutomataManager_ptr self, bool value);
bool AutomataManager_is_minimize_automaton(AutomataManager_ptr self);
void AutomataManager_set_minimize_automaton(AutomataManager_ptr self, bool value);
bool AutomataManager_is_use_sim_reduction(AutomataManager_ptr self);
void AutomataManager_set_use_sim_reduction(AutomataManager_ptr self, bool value);

// The 2^k letters over the k expressions of support: every conjunction
// taking each one plainly or negated. The caller owns the new set; the
// support is left as it is.
Set_t AutomataManager_get_alphabet(AutomataManager_ptr self, Set_t support);

#endif
