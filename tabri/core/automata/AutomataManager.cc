/*
 * Holds the settings constructions read and builds the alphabet over a support. A public setting
 * function calls a slot in the record, and automata_manager_init fills the slots with the manager_
 * operations defined here, which read or write the field; a subclass can replace a slot after that
 * call. The encodings are looked up once, at initialisation, and are read without a slot. Macros
 * generate the operations, the slot assignments and the public functions, so the names used in the
 * three places must match.
 */
#include "tabri/core/automata/AutomataManager.h"

#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/automata/AutomataManager_private.h"

namespace {

// Each setting is read and written by one base operation of the same name
// and by one public function that dispatches through the slot.
#define AUTOMATA_MANAGER_SETTING(type, field, getter, setter)   \
  type manager_##getter(AutomataManager_ptr self) {             \
    return self->field;                                         \
  }                                                             \
  void manager_##setter(AutomataManager_ptr self, type value) { \
    self->field = value;                                        \
  }
// This line defines manager_get_algorithm_type and manager_set_algorithm_type over the field
// algorithm_type. The setters store the value as given, without a range check.
AUTOMATA_MANAGER_SETTING(int, algorithm_type, get_algorithm_type, set_algorithm_type)
AUTOMATA_MANAGER_SETTING(int, label_type, get_label_type, set_label_type)
AUTOMATA_MANAGER_SETTING(int, reduction_algo_type, get_reduction_algo_type, set_reduction_algo_type)
AUTOMATA_MANAGER_SETTING(bool, keep_automaton_type, is_keep_automaton_type, set_keep_automaton_type)
AUTOMATA_MANAGER_SETTING(bool, keep_complete, is_keep_complete, set_keep_complete)
AUTOMATA_MANAGER_SETTING(bool, keep_support_set_in_location, is_keep_support_set_in_location,
                         set_keep_support_set_in_location)
AUTOMATA_MANAGER_SETTING(bool, use_length_abstraction, is_use_length_abstraction,
                         set_use_length_abstraction)
AUTOMATA_MANAGER_SETTING(bool, minimize_automaton, is_minimize_automaton, set_minimize_automaton)
AUTOMATA_MANAGER_SETTING(bool, use_sim_reduction, is_use_sim_reduction, set_use_sim_reduction)
#undef AUTOMATA_MANAGER_SETTING

// Built from the last element backwards: the letters over e_i ... e_k are
// those over e_(i+1) ... e_k, each conjoined with e_i and then with its
// negation.
Set_t manager_get_alphabet(AutomataManager_ptr self, Set_t support) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(EnvObject_get_environment(ENV_OBJECT(self)));
  std::vector<node_ptr> elements;
  // The set is walked forwards only, so its members are collected first to be taken from the back.
  for (Set_Iterator_t it = Set_GetFirstIter(support); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    elements.push_back(Set_GetMember(support, it));
  }
  // No expressions means one letter, true, in line with 2^0 = 1. The return also protects the call
  // of back() below, which needs an element.
  if (elements.empty()) return Set_MakeSingleton(ExprMgr_true(exprs));
  node_ptr last = elements.back();
  // The result of Set_AddMember has to be used in place of the set passed in, here and in the
  // loop.
  Set_t alphabet = Set_AddMember(Set_MakeSingleton(last), ExprMgr_not(exprs, last));
  // The last element is already in, so this starts with the one before it. The test compares
  // before it decrements, which lets the unsigned index reach 0 and then stop; with one element
  // the body does not run. For a, b the set goes from b, !b to b & a, b & !a, !b & a, !b & !a.
  // Each round doubles the letters, so 10 expressions give 1024.
  for (size_t i = elements.size() - 1; i-- > 0;) {
    node_ptr e = elements[i];
    Set_t next = Set_MakeEmpty();
    for (Set_Iterator_t it = Set_GetFirstIter(alphabet); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      node_ptr m = Set_GetMember(alphabet, it);
      next = Set_AddMember(next, ExprMgr_and(exprs, m, e));
      next = Set_AddMember(next, ExprMgr_and(exprs, m, ExprMgr_not(exprs, e)));
    }
    // The old set can go only now, because the loop above was still iterating over it.
    Set_ReleaseSet(alphabet);
    alphabet = next;
  }
  return alphabet;
}

void manager_finalize(Object_ptr object, void*) {
  AutomataManager_ptr self = AUTOMATA_MANAGER(object);
  automata_manager_deinit(self);
  FREE(self);
}

}  // namespace

// Sets up the base object first, then the fields, then the slots. The defaults are written to the
// fields directly, since the setters work only once their slots are filled.
void automata_manager_init(AutomataManager_ptr self, KorvuEnv_ptr env) {
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = manager_finalize;
  // Null when the environment holds no such encoding at this moment. One added to the environment
  // later is not picked up, so the encodings have to be in place before the manager is created.
  self->bool_enc = static_cast<BoolEnc_ptr>(KorvuEnv_has_value(env, ENV_BOOL_ENCODER)
                                                ? KorvuEnv_get_value(env, ENV_BOOL_ENCODER)
                                                : nullptr);
  self->bdd_enc = static_cast<BddEnc_ptr>(KorvuEnv_has_value(env, ENV_BDD_ENCODER)
                                              ? KorvuEnv_get_value(env, ENV_BDD_ENCODER)
                                              : nullptr);
  // With this default AutomataAlgoChooser computes no supports; that takes the alphabet-based or
  // the automatic type.
  self->algorithm_type = AUTOMATA_LABEL_BASED;
  self->label_type = AUTOMATA_BDD_LABEL;
  self->reduction_algo_type = AUTOMATA_SIM_REDUCTION;
  self->keep_automaton_type = false;
  self->keep_complete = false;
  // Locations created from the manager then rebuild their support on each request instead of
  // extending it with each transition.
  self->keep_support_set_in_location = false;
  self->minimize_automaton = false;
  self->use_sim_reduction = true;
  self->use_length_abstraction = false;
// Pairs a slot with the base operation of the same name. The public functions call the slots
// without a null check, so each slot needs its line here.
#define AUTOMATA_MANAGER_SLOT(name) self->name = manager_##name
  AUTOMATA_MANAGER_SLOT(get_algorithm_type);
  AUTOMATA_MANAGER_SLOT(set_algorithm_type);
  AUTOMATA_MANAGER_SLOT(get_label_type);
  AUTOMATA_MANAGER_SLOT(set_label_type);
  AUTOMATA_MANAGER_SLOT(get_reduction_algo_type);
  AUTOMATA_MANAGER_SLOT(set_reduction_algo_type);
  AUTOMATA_MANAGER_SLOT(is_keep_automaton_type);
  AUTOMATA_MANAGER_SLOT(set_keep_automaton_type);
  AUTOMATA_MANAGER_SLOT(is_keep_complete);
  AUTOMATA_MANAGER_SLOT(set_keep_complete);
  AUTOMATA_MANAGER_SLOT(is_keep_support_set_in_location);
  AUTOMATA_MANAGER_SLOT(set_keep_support_set_in_location);
  AUTOMATA_MANAGER_SLOT(is_use_length_abstraction);
  AUTOMATA_MANAGER_SLOT(set_use_length_abstraction);
  AUTOMATA_MANAGER_SLOT(is_minimize_automaton);
  AUTOMATA_MANAGER_SLOT(set_minimize_automaton);
  AUTOMATA_MANAGER_SLOT(is_use_sim_reduction);
  AUTOMATA_MANAGER_SLOT(set_use_sim_reduction);
  AUTOMATA_MANAGER_SLOT(get_alphabet);
#undef AUTOMATA_MANAGER_SLOT
}

// Both encodings are borrowed, so they are left alone here. The record is freed by finalize, not
// by this routine, which lets a subclass chain to it.
void automata_manager_deinit(AutomataManager_ptr self) {
  env_object_deinit(ENV_OBJECT(self));
}

AutomataManager_ptr AutomataManager_create(KorvuEnv_ptr env) {
  AutomataManager_ptr self = ALLOC(AutomataManager_TAG, 1);
  automata_manager_init(self, env);
  return self;
}

// Goes through the object's finalize, so the clean-up a subclass installed there is the one that
// runs.
void AutomataManager_destroy(AutomataManager_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

BoolEnc_ptr AutomataManager_get_bool_enc(AutomataManager_ptr self) {
  return self->bool_enc;
}

BddEnc_ptr AutomataManager_get_bdd_enc(AutomataManager_ptr self) {
  return self->bdd_enc;
}

// Calls the slot, not the base operation, so a replaced slot also takes effect for callers of the
// public function. A new setting needs a field with a default, two slots, an entry in each of the
// two macro lists and two slot assignments in automata_manager_init.
#define AUTOMATA_MANAGER_FORWARD(type, getter, setter)                  \
  type AutomataManager_##getter(AutomataManager_ptr self) {             \
    return self->getter(self);                                          \
  }                                                                     \
  void AutomataManager_##setter(AutomataManager_ptr self, type value) { \
    self->setter(self, value);                                          \
  }
AUTOMATA_MANAGER_FORWARD(int, get_algorithm_type, set_algorithm_type)
AUTOMATA_MANAGER_FORWARD(int, get_label_type, set_label_type)
AUTOMATA_MANAGER_FORWARD(int, get_reduction_algo_type, set_reduction_algo_type)
AUTOMATA_MANAGER_FORWARD(bool, is_keep_automaton_type, set_keep_automaton_type)
AUTOMATA_MANAGER_FORWARD(bool, is_keep_complete, set_keep_complete)
AUTOMATA_MANAGER_FORWARD(bool, is_keep_support_set_in_location, set_keep_support_set_in_location)
AUTOMATA_MANAGER_FORWARD(bool, is_use_length_abstraction, set_use_length_abstraction)
AUTOMATA_MANAGER_FORWARD(bool, is_minimize_automaton, set_minimize_automaton)
AUTOMATA_MANAGER_FORWARD(bool, is_use_sim_reduction, set_use_sim_reduction)
#undef AUTOMATA_MANAGER_FORWARD

Set_t AutomataManager_get_alphabet(AutomataManager_ptr self, Set_t support) {
  return self->get_alphabet(self, support);
}
