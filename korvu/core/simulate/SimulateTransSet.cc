/*
 * Turns a BDD of candidate next states into an explicit list for a simulation step to choose from
 * and, when there is a predecessor state, lists the inputs that lead to each candidate. Creation
 * does the whole enumeration; after that the set is only read until it is destroyed. A choice by
 * index, at random or of the first entry hands out a state with at most one input. Printing
 * numbers the entries just as the choice by index counts them, so a printed number can be passed
 * back. BDDs handed out are new references for the caller to free.
 */
#include "korvu/core/simulate/SimulateTransSet.h"

#include <cstdlib>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/simulate/simulateInt.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/util.h"

struct SimulateTransSet_TAG {
  SymbTable_ptr symb_table;
  BddEnc_ptr enc;
  // Borrowed from the encoding; it must still be alive in destroy, which frees the BDDs through
  // it.
  DDMgr_ptr dd;
  bdd_ptr from_state;  // null: no predecessor, hence no inputs
  // Number of valid entries in next_states_array, and in the two input arrays when they exist.
  int next_states_num;
  bdd_ptr* next_states_array;
  int* num_of_inputs_per_state;  // null without from_state
  bdd_ptr** inputs_per_state;    // null without from_state
};

// Asks the layers committed to this encoding, whereas default_class_declares_inputs goes by the
// symbol table's layer names. One layer with a state or frozen variable settles the answer.
static bool committed_layers_declare_sf_vars(BddEnc_ptr enc) {
  NodeList_ptr layers = BaseEnc_get_committed_layers(BASE_ENC(enc));
  NODE_LIST_FOREACH(layers, it) {
    SymbLayer_ptr layer = reinterpret_cast<SymbLayer_ptr>(NodeList_get_elem_at(layers, it));
    if (SymbLayer_get_state_vars_num(layer) > 0 || SymbLayer_get_frozen_vars_num(layer) > 0) {
      return true;
    }
  }
  return false;
}

static bool default_class_declares_inputs(SymbTable_ptr st) {
  array_t* names = SymbTable_get_class_layer_names(st, nullptr);
  for (int i = 0; i < array_n(names); ++i) {
    SymbLayer_ptr layer = SymbTable_get_layer(st, array_fetch(const char*, names, i));
    if (layer != nullptr && SymbLayer_get_input_vars_num(layer) > 0) return true;
  }
  return false;
}

// Takes its own reference to from_state and owns the terms it enumerates; next_states stays with
// the caller. num_of_states sizes the array given to the enumeration, so it has to match the
// number of states in next_states.
SimulateTransSet_ptr SimulateTransSet_create(BddFsm_ptr fsm, BddEnc_ptr enc, bdd_ptr from_state,
                                             bdd_ptr next_states, double num_of_states) {
  SimulateTransSet_ptr self = ALLOC(SimulateTransSet_TAG, 1);
  self->symb_table = BaseEnc_get_symb_table(BASE_ENC(enc));
  self->enc = enc;
  self->dd = BddEnc_get_dd_manager(enc);
  self->from_state = from_state == nullptr ? nullptr : bdd_dup(from_state);
  // Both input arrays stay null when there is no from_state, which is how destroy and the input
  // count recognise that case.
  self->num_of_inputs_per_state = nullptr;
  self->inputs_per_state = nullptr;
  DDMgr_ptr dd = self->dd;

  if (committed_layers_declare_sf_vars(enc)) {
    // The count arrives as a double and is truncated, 3.0 giving 3; zero or less gives an empty
    // set.
    self->next_states_num = num_of_states > 0 ? static_cast<int>(num_of_states) : 0;
    // At least one slot is requested, so an empty set still has an array for destroy to free.
    self->next_states_array = ALLOC(bdd_ptr, self->next_states_num > 0 ? self->next_states_num : 1);
    // Null marks a slot not yet filled, so the cleanup after a failure frees only BDDs that were
    // stored.
    for (int i = 0; i < self->next_states_num; ++i) self->next_states_array[i] = nullptr;
    if (self->next_states_num > 0 &&
        BddEnc_pick_all_terms_states(enc, next_states, self->next_states_array,
                                     self->next_states_num)) {
      // A failed enumeration leaves nothing to offer.
      for (int i = 0; i < self->next_states_num; ++i) {
        if (self->next_states_array[i] != nullptr) bdd_free(dd, self->next_states_array[i]);
      }
      self->next_states_num = 0;
    }
  } else {
    // With no state or frozen variables there is nothing to tell states apart, so the set offers
    // the single state "true" and ignores next_states and num_of_states.
    self->next_states_num = 1;
    self->next_states_array = ALLOC(bdd_ptr, 1);
    self->next_states_array[0] = bdd_true(dd);
  }

  if (self->from_state == nullptr) return self;

  const int n = self->next_states_num;
  self->num_of_inputs_per_state = ALLOC(int, n > 0 ? n : 1);
  self->inputs_per_state = ALLOC(bdd_ptr*, n > 0 ? n : 1);
  const bool has_inputs = default_class_declares_inputs(self->symb_table);
  for (int i = 0; i < n; ++i) {
    // Set before the skip and the enumeration, so a state without inputs, or one whose enumeration
    // fails, reads as zero inputs with a null array.
    self->num_of_inputs_per_state[i] = 0;
    self->inputs_per_state[i] = nullptr;
    if (!has_inputs) continue;
    bdd_ptr masked =
        simulate_inputs_to_state(fsm, enc, self->from_state, self->next_states_array[i]);
    const int k = static_cast<int>(BddEnc_count_inputs_of_bdd(enc, masked));
    if (k > 0) {
      bdd_ptr* array = ALLOC(bdd_ptr, k);
      for (int j = 0; j < k; ++j) array[j] = nullptr;
      // A nonzero result means failure. It costs only the inputs: the state itself stays on offer
      // with a count of zero.
      if (BddEnc_pick_all_terms_inputs(enc, masked, array, k)) {
        for (int j = 0; j < k; ++j) {
          if (array[j] != nullptr) bdd_free(dd, array[j]);
        }
        FREE(array);
      } else {
        self->num_of_inputs_per_state[i] = k;
        self->inputs_per_state[i] = array;
      }
    }
    // The enumerated inputs are held separately in the array, so the BDD they came from can go.
    bdd_free(dd, masked);
  }
  return self;
}

void SimulateTransSet_destroy(SimulateTransSet_ptr self) {
  DDMgr_ptr dd = self->dd;
  for (int i = 0; i < self->next_states_num; ++i) {
    bdd_free(dd, self->next_states_array[i]);
    // The state is already freed at this point, so the skip leaves out only its inputs.
    if (self->inputs_per_state == nullptr || self->inputs_per_state[i] == nullptr) continue;
    for (int j = 0; j < self->num_of_inputs_per_state[i]; ++j) {
      bdd_free(dd, self->inputs_per_state[i][j]);
    }
    FREE(self->inputs_per_state[i]);
  }
  FREE(self->next_states_array);
  if (self->inputs_per_state != nullptr) FREE(self->inputs_per_state);
  if (self->num_of_inputs_per_state != nullptr) FREE(self->num_of_inputs_per_state);
  if (self->from_state != nullptr) bdd_free(dd, self->from_state);
  FREE(self);
}

bdd_ptr SimulateTransSet_get_from_state(const SimulateTransSet_ptr self) {
  return self->from_state == nullptr ? nullptr : bdd_dup(self->from_state);
}

int SimulateTransSet_get_next_state_num(const SimulateTransSet_ptr self) {
  return self->next_states_num;
}

// The caller keeps state_index between 0 and the number of next states minus one.
bdd_ptr SimulateTransSet_get_next_state(const SimulateTransSet_ptr self, int state_index) {
  return bdd_dup(self->next_states_array[state_index]);
}

// Zero covers both a set without a predecessor and a state with no recorded inputs.
int SimulateTransSet_get_inputs_num_at_state(const SimulateTransSet_ptr self, int state_index) {
  if (self->num_of_inputs_per_state == nullptr) return 0;
  return self->num_of_inputs_per_state[state_index];
}

// Call this only when the state's input count is greater than input_index; with a count of zero
// there is no array to read.
bdd_ptr SimulateTransSet_get_input_at_state(const SimulateTransSet_ptr self, int state_index,
                                            int input_index) {
  return bdd_dup(self->inputs_per_state[state_index][input_index]);
}

// Maps a flat number to a state and input by walking the states and adding up their entries. With
// 2, 0 and 3 inputs, state 0 takes numbers 0 and 1, state 1 takes 2, and state 2 takes 3 to 5;
// index 4 therefore gives state 2 with input 4 - 3 = 1. A negative index, or one past the end such
// as 6, leaves both outputs null.
void SimulateTransSet_get_state_input_at(const SimulateTransSet_ptr self, int index, bdd_ptr* state,
                                         bdd_ptr* input) {
  *state = nullptr;
  *input = nullptr;
  if (index < 0) return;
  int item = 0;
  for (int i = 0; i < self->next_states_num; ++i) {
    const int k = SimulateTransSet_get_inputs_num_at_state(self, i);
    // A state without inputs still takes up one number.
    const int items = k > 0 ? k : 1;
    if (index < item + items) {
      *state = SimulateTransSet_get_next_state(self, i);
      if (k > 0) *input = SimulateTransSet_get_input_at_state(self, i, index - item);
      return;
    }
    item += items;
  }
}

// The state at i with its input j, or with no input when it has none.
static void state_input(const SimulateTransSet_ptr self, int i, int j, bdd_ptr* state,
                        bdd_ptr* input) {
  *state = SimulateTransSet_get_next_state(self, i);
  *input = SimulateTransSet_get_inputs_num_at_state(self, i) > 0
               ? SimulateTransSet_get_input_at_state(self, i, j)
               : nullptr;
}

// Picks the state first and then one of its inputs, so the entries are not equally likely. With 2,
// 0 and 3 inputs, the lone entry of state 1 comes up about one time in three, each input of state
// 2 about one in nine.
void SimulateTransSet_get_state_input_rand(const SimulateTransSet_ptr self, bdd_ptr* state,
                                           bdd_ptr* input) {
  *state = nullptr;
  *input = nullptr;
  // Also keeps the modulo below from dividing by zero.
  if (self->next_states_num <= 0) return;
  const int i = static_cast<int>(random() % self->next_states_num);
  const int k = SimulateTransSet_get_inputs_num_at_state(self, i);
  state_input(self, i, k > 0 ? static_cast<int>(random() % k) : 0, state, input);
}

// Gives the same pair as index 0 in SimulateTransSet_get_state_input_at, so repeated calls on one
// set agree.
void SimulateTransSet_get_state_input_det(const SimulateTransSet_ptr self, bdd_ptr* state,
                                          bdd_ptr* input) {
  *state = nullptr;
  *input = nullptr;
  if (self->next_states_num <= 0) return;
  state_input(self, 0, 0, state, input);
}

// Returns the highest number printed, or -1 when there is nothing to offer, so valid choices run
// from 0 to the result. With 2, 0 and 3 inputs it returns 5.
int SimulateTransSet_print(const SimulateTransSet_ptr self, bool changes_only, OStream_ptr stream) {
  if (self->next_states_num <= 0) {
    OStream_printf(stream, "\n*******  THERE ARE NO AVAILABLE STATES  *******\n");
    return -1;
  }
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self->enc));
  SimulatePrintArg arg{stream, node_env_wff_printer(env)};
  FILE* out = OStream_get_stream(stream);
  array_t* layers = SymbTable_get_class_layer_names(self->symb_table, nullptr);
  NodeList_ptr sf_all = SymbTable_get_layers_sf_vars(self->symb_table, layers);
  NodeList_ptr i_all = SymbTable_get_layers_i_vars(self->symb_table, layers);
  NodeList_ptr sf_vars = TracePkg_get_filtered_symbols(env, sf_all);
  NodeList_ptr i_vars = TracePkg_get_filtered_symbols(env, i_all);

  OStream_printf(stream, "\n***************  AVAILABLE STATES  *************\n");
  OStream_inc_indent_size(stream);
  BddEnc_print_bdd_begin(self->enc, sf_vars, changes_only);
  int item = -1;
  for (int i = 0; i < self->next_states_num; ++i) {
    OStream_printf(stream, "\n================= State =================\n");
    const int k = SimulateTransSet_get_inputs_num_at_state(self, i);
    // A state with inputs gets no number of its own; its inputs are numbered instead, which keeps
    // the numbering in step with SimulateTransSet_get_state_input_at.
    if (k == 0) OStream_printf(stream, "%d) -------------------------\n", ++item);
    BddEnc_print_bdd(self->enc, self->next_states_array[i], simulate_print_value, out, &arg);
    if (k > 0) {
      // The inputs of each state are compared among themselves only.
      BddEnc_print_bdd_begin(self->enc, i_vars, changes_only);
      OStream_inc_indent_size(stream);
      OStream_printf(stream, "\nThis state is reachable through:");
      for (int j = 0; j < k; ++j) {
        OStream_printf(stream, "\n%d) -------------------------\n", ++item);
        BddEnc_print_bdd(self->enc, self->inputs_per_state[i][j], simulate_print_value, out, &arg);
      }
      OStream_dec_indent_size(stream);
      BddEnc_print_bdd_end(self->enc);
    }
    OStream_printf(stream, "\n");
  }
  // Closes the print opened for sf_vars, which spans the whole loop; the input prints were opened
  // and closed inside it.
  BddEnc_print_bdd_end(self->enc);
  OStream_dec_indent_size(stream);

  NodeList_destroy(i_vars);
  NodeList_destroy(sf_vars);
  NodeList_destroy(i_all);
  NodeList_destroy(sf_all);
  return item;
}
