// The manager record and its virtual operations, for subclasses.
#ifndef TABRI_CORE_AUTOMATA_AUTOMATA_MANAGER_PRIVATE_H
#define TABRI_CORE_AUTOMATA_AUTOMATA_MANAGER_PRIVATE_H

#include "korvu/core/utils/EnvObject_private.h"
#include "tabri/core/automata/AutomataManager.h"

// Keeps one manager's settings next to the function pointers through which they are read and
// changed, so that a subclass can replace an operation without its callers changing. The parent
// record stands first, which lets a manager pointer be cast to its environment object, as
// Automaton.cc does to reach the environment.
struct AutomataManager_TAG {
  EnvObject_TAG parent;

  BoolEnc_ptr bool_enc;  // borrowed
  BddEnc_ptr bdd_enc;    // borrowed
  // A plain int, so the type itself does not limit its value; automaton_check_algorithm_type
  // accepts three values and reports others as an error.
  int algorithm_type;
  int label_type;
  int reduction_algo_type;
  bool keep_automaton_type;
  // When set, Automaton_create_from_expr sends the letters its label does not match to a sink;
  // when clear, automaton_update_type_and_complete marks the result incomplete.
  bool keep_complete;
  bool keep_support_set_in_location;
  bool minimize_automaton;
  bool use_sim_reduction;
  bool use_length_abstraction;

  int (*get_algorithm_type)(AutomataManager_ptr self);
  void (*set_algorithm_type)(AutomataManager_ptr self, int type);
  int (*get_label_type)(AutomataManager_ptr self);
  void (*set_label_type)(AutomataManager_ptr self, int type);
  int (*get_reduction_algo_type)(AutomataManager_ptr self);
  void (*set_reduction_algo_type)(AutomataManager_ptr self, int type);
  bool (*is_keep_automaton_type)(AutomataManager_ptr self);
  void (*set_keep_automaton_type)(AutomataManager_ptr self, bool value);
  bool (*is_keep_complete)(AutomataManager_ptr self);
  void (*set_keep_complete)(AutomataManager_ptr self, bool value);
  bool (*is_keep_support_set_in_location)(AutomataManager_ptr self);
  void (*set_keep_support_set_in_location)(AutomataManager_ptr self, bool value);
  bool (*is_use_length_abstraction)(AutomataManager_ptr self);
  void (*set_use_length_abstraction)(AutomataManager_ptr self, bool value);
  bool (*is_minimize_automaton)(AutomataManager_ptr self);
  void (*set_minimize_automaton)(AutomataManager_ptr self, bool value);
  bool (*is_use_sim_reduction)(AutomataManager_ptr self);
  void (*set_use_sim_reduction)(AutomataManager_ptr self, bool value);
  Set_t (*get_alphabet)(AutomataManager_ptr self, Set_t support);
};

void automata_manager_init(AutomataManager_ptr self, KorvuEnv_ptr env);
void automata_manager_deinit(AutomataManager_ptr self);

#endif
