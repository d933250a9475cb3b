// The reports about a BDD machine: sizes, reachable and fair states, fair
// state-input pairs and fair transitions, the transition tables (SMV-like
// text, tab-separated values, dot) and the dot dump of its parts.

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/bdd/BddFsm_private.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"

// At most this many transitions are printed in a table.
static const double kMaxPrintedTransitions = 65536.0;

// Walks the transitions as a nested loop, the outer one over pairs and the inner one over the
// destinations of the current pair. It owns one reference on each BDD field that is not null; null
// marks what has not been produced yet.
struct BddFsmTransIter_TAG {
  BddFsm_ptr fsm;
  BddEnc_ptr enc;
  DDMgr_ptr dd;
  // The fair state-input pairs not yet visited, and the current pair.
  bdd_ptr pairs_left;
  bdd_ptr pair;
  bdd_ptr pair_state;  // the pair without its inputs
  // The destinations of the current pair not yet visited, and the current one.
  bdd_ptr dests_left;
  bdd_ptr dest;
  NodeList_ptr state_vars;
  // NEXT of each entry of state_vars, in the same order.
  NodeList_ptr next_names;
  NodeList_ptr input_vars;
  // Number of the transition being printed, starting at 1.
  double counter;
  // Keyed by pointer: BDDs of one manager are canonical, so equal states share a node. The
  // reference kept in states stops a numbered node from being reclaimed and its address reused for
  // another state.
  std::unordered_map<bdd_ptr, int> numbers;
  std::vector<bdd_ptr> states;  // in number order, one reference each
};

// What a printer sees of one step. The pair is borrowed from the iterator and lasts until the
// iterator moves on; the other BDDs are references that release_transition gives back.
struct BddFsmTransition_TAG {
  BddEnc_ptr enc;
  bdd_ptr pair;
  bdd_ptr state;
  int state_id;
  // Null for the dot format, which does not show it.
  bdd_ptr next_state_as_next;
  bdd_ptr next_state;
  int next_state_id;
};

namespace {

struct Printer {
  const char* name;
  BddFsmTransPrinter fn;
};

// Order matters: format number n is entry n - 1, so the entries must follow the
// BDD_FSM_TRANS_PRINTER_ constants.
const Printer kPrinters[] = {
    {"smv", BddFsmTrans_print_smv},
    {"csv", BddFsmTrans_print_csv},
    {"dot", BddFsmTrans_print_dot},
};

double log2_of(double n) {
  return std::log(n) / std::log(2.0);
}

// The exponents come from log2_of, so 8 states out of 16 print as 8 (2^3) out of 16 (2^4), and an
// empty set prints its exponent as -inf.
void print_count_line(FILE* out, const char* what, double n, double total) {
  fprintf(out, "%s: %g (2^%g) out of %g (2^%g)\n", what, n, log2_of(n), total, log2_of(total));
}

// The state and frozen (or input) variables of the table, without the bits
// of encoded words.
NodeList_ptr scalar_vars(BddEnc_ptr enc, uint32_t mask) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(enc));
  // Owned by the caller, which must destroy it.
  NodeList_ptr vars = NodeList_create();
  SymbTableIter iter;
  for (SymbTable_gen_iter(st, &iter, mask); !SymbTable_iter_is_end(st, &iter);
       SymbTable_iter_next(st, &iter)) {
    node_ptr v = SymbTable_iter_get_symbol(st, &iter);
    if (!BoolEnc_is_var_bit(bool_enc, v)) NodeList_append(vars, v);
  }
  return vars;
}

// The next-state successors of a state-input minterm, over state and
// frozen bits.
bdd_ptr destinations_of(BddFsm_ptr fsm, bdd_ptr pair) {
  // The source set is left unconstrained; the pair, passed as the constraint, fixes both the state
  // and the inputs.
  bdd_ptr all = bdd_true(fsm->dd);
  bdd_ptr image = BddFsm_get_constrained_forward_image(fsm, all, pair);
  bdd_free(fsm->dd, all);
  bdd_ptr result = BddEnc_apply_state_frozen_vars_mask_bdd(fsm->enc, image);
  bdd_free(fsm->dd, image);
  return result;
}

// Takes one minterm out of *set (which keeps one reference) and returns it;
// null when the set is empty. The minterms are visited one at a time, so
// that a large set is never expanded into an array.
bdd_ptr take_minterm(BddEnc_ptr enc, DDMgr_ptr dd, bdd_ptr* set, bool states_only) {
  if (bdd_is_false(dd, *set)) return nullptr;
  bdd_ptr m =
      states_only ? BddEnc_pick_one_state(enc, *set) : BddEnc_pick_one_input_state(enc, *set);
  // Removing the minterm is what makes progress: a set of three minterms yields three results on
  // successive calls, then is false and yields null.
  bdd_ptr not_m = bdd_not(dd, m);
  bdd_and_accumulate(dd, set, not_m);
  bdd_free(dd, not_m);
  return m;
}

// Numbers follow first appearance, starting at 1, so state n sits at states[n - 1], which the dot
// legend relies on. A state seen before gets its old number and no second reference.
int number_state(BddFsmTransIter_TAG* it, bdd_ptr state) {
  auto found = it->numbers.find(state);
  if (found != it->numbers.end()) return found->second;
  const int n = static_cast<int>(it->states.size()) + 1;
  it->states.push_back(bdd_dup(state));
  it->numbers.emplace(state, n);
  return n;
}

// Moves to the next pair and prepares its destinations without choosing one. The previous pair's
// BDDs are freed and nulled first, so after the last pair next_dest finds no destinations left
// over.
bool next_pair(BddFsmTransIter_TAG* it) {
  for (bdd_ptr* b : {&it->pair, &it->pair_state, &it->dests_left}) {
    if (*b != nullptr) bdd_free(it->dd, *b);
    *b = nullptr;
  }
  it->pair = take_minterm(it->enc, it->dd, &it->pairs_left, false);
  if (it->pair == nullptr) return false;
  bdd_ptr inputs = BddEnc_get_input_vars_cube(it->enc);
  // Quantifying out the inputs leaves the state alone, so pairs that differ only in their inputs
  // give the same source state and number.
  it->pair_state = bdd_forsome(it->dd, it->pair, inputs);
  bdd_free(it->dd, inputs);
  it->dests_left = destinations_of(it->fsm, it->pair);
  return true;
}

bool next_dest(BddFsmTransIter_TAG* it) {
  if (it->dest != nullptr) bdd_free(it->dd, it->dest);
  it->dest = nullptr;
  // Before the first pair there are no destinations yet; returning false sends advance on to
  // next_pair.
  if (it->dests_left == nullptr) return false;
  it->dest = take_minterm(it->enc, it->dd, &it->dests_left, true);
  return it->dest != nullptr;
}

// Positions the iterator on the next transition; false at the end.
bool advance(BddFsmTransIter_TAG* it) {
  // The current pair's destinations are finished before another pair is taken. The loop below
  // skips pairs without destinations: with p1 leading to a and b, p2 to nothing and p3 to c, the
  // successive results are (p1, a), (p1, b), (p3, c), then false.
  if (next_dest(it)) return true;
  while (next_pair(it)) {
    if (next_dest(it)) return true;
  }
  return false;
}

// The next state over next-state variables is made only for the printers
// that show it: the renaming is the costly part of a step.
void make_transition(BddFsmTransIter_TAG* it, BddFsmTransition_TAG* t, bool with_next_vars) {
  t->enc = it->enc;
  t->pair = it->pair;
  t->state = bdd_dup(it->pair_state);
  // The source is numbered before the destination, so the first transition printed is 1 to 2, or 1
  // to 1 for a self-loop.
  t->state_id = number_state(it, t->state);
  t->next_state = bdd_dup(it->dest);
  t->next_state_as_next =
      with_next_vars ? BddEnc_state_var_to_next_state_var(it->enc, it->dest) : nullptr;
  t->next_state_id = number_state(it, t->next_state);
}

// The pair is left alone, since the iterator owns it.
void release_transition(DDMgr_ptr dd, BddFsmTransition_TAG* t) {
  bdd_free(dd, t->state);
  bdd_free(dd, t->next_state);
  if (t->next_state_as_next != nullptr) bdd_free(dd, t->next_state_as_next);
}

// Null fields are skipped, so this can run before the first pair as well as after the last, when
// pairs_left still holds a reference to false. The numbers map needs no release, as its keys
// borrow the references in states.
void release_iter(BddFsmTransIter_TAG* it) {
  for (bdd_ptr b : {it->pairs_left, it->pair, it->pair_state, it->dests_left, it->dest}) {
    if (b != nullptr) bdd_free(it->dd, b);
  }
  for (bdd_ptr s : it->states) bdd_free(it->dd, s);
  NodeList_destroy(it->state_vars);
  NodeList_destroy(it->next_names);
  NodeList_destroy(it->input_vars);
}

// Callback for BddEnc_print_bdd. The argument points to the indent level, at two spaces a level: 1
// gives two spaces, 2 gives four.
void print_indented(BddEnc_ptr enc, FILE* out, node_ptr symbol, node_ptr value, void* arg) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
  fprintf(out, "%*s", 2 * *static_cast<int*>(arg), "");
  print_node(node_env_wff_printer(env), out, symbol);
  fprintf(out, " = ");
  print_node(node_env_wff_printer(env), out, value);
  fprintf(out, "\n");
}

// Prints "\"%N\"\t" for the value of every listed symbol in the minterm.
void print_csv_values(KorvuEnv_ptr env, BddEnc_ptr enc, bdd_ptr minterm, NodeList_ptr symbols,
                      FILE* out) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // Each cell of the list holds a symbol with its value, and only the value is printed. The list
  // is freed here once printed.
  node_ptr values = BddEnc_assign_symbols(enc, minterm, symbols, false, nullptr);
  for (node_ptr l = values; l != nullptr; l = cdr(l)) {
    fprintf(out, "\"");
    print_node(node_env_wff_printer(env), out, cdr(car(l)));
    fprintf(out, "\"%s", "\t");
  }
  free_list(nodes, values);
}

// The lines go to the environment's output stream while the report writes to its own file, so the
// two may end up in different places. The void pointer carries the report's arguments because a
// plain function pointer cannot capture them.
void print_between_lines(KorvuEnv_ptr env, void (*report)(void*), void* arg) {
  FILE* std_out = StreamMgr_get_output_stream(node_env_streams(env));
  const std::string line(70, '#');
  fprintf(std_out, "%s\n", line.c_str());
  report(arg);
  fprintf(std_out, "%s\n", line.c_str());
}

}  // namespace

void BddFsm_print_info(const BddFsm_ptr self, FILE* file) {
  fprintf(file, "Statistics on BDD FSM machine.\n");
  fprintf(file, "BDD nodes representing init set of states: %d\n", bdd_size(self->dd, self->init));
  fprintf(file, "BDD nodes representing state constraints: %d\n",
          bdd_size(self->dd, self->invar_states));
  fprintf(file, "BDD nodes representing input constraints: %d\n",
          bdd_size(self->dd, self->invar_inputs));
  BddTrans_print_short_info(self->trans, file);
}

void BddFsm_print_reachable_states_info(const BddFsm_ptr self, bool print_states,
                                        bool print_defines, bool print_formula, FILE* file) {
  DDMgr_ptr dd = self->dd;
  bdd_ptr mask = BddEnc_get_state_frozen_vars_mask_bdd(self->enc);
  bdd_ptr reachable = BddFsm_get_reachable_states(self);
  // The set and the total are taken under the same mask, so a machine that reaches everything
  // reports two equal numbers.
  bdd_and_accumulate(dd, &reachable, mask);
  const double n = BddEnc_count_states_of_bdd(self->enc, reachable);
  const double total = BddEnc_count_states_of_bdd(self->enc, mask);
  if (BddFsm_reachable_states_computed(self)) {
    fprintf(file, "system diameter: %d\n", BddFsm_get_diameter(self));
  } else {
    fprintf(file, "system diameter: N/A\n");
  }
  print_count_line(file, "reachable states", n, total);
  // The listing wins over the formula: with both flags set, only the states are printed.
  if (print_states) {
    BddEnc_print_set_of_states(self->enc, reachable, false, print_defines, nullptr, file, nullptr);
  } else if (print_formula) {
    fprintf(file, "\nFORMULA = \n");
    SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(self->enc));
    BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self->enc));
    NodeList_ptr sf =
        SymbTable_get_layers_sf_vars(st, BaseEnc_get_committed_layer_names(BASE_ENC(self->enc)));
    NodeList_ptr vars = NodeList_create();
    // The formula is written over whole variables, so the bits that encode them are filtered out.
    NODE_LIST_FOREACH(sf, it) {
      node_ptr v = NodeList_get_elem_at(sf, it);
      if (!BoolEnc_is_var_bit(bool_enc, v)) NodeList_append(vars, v);
    }
    NodeList_destroy(sf);
    BddEnc_print_bdd_wff(self->enc, reachable, vars, true, false, 0, file);
    NodeList_destroy(vars);
  }
  bdd_free(dd, reachable);
  bdd_free(dd, mask);
}

void BddFsm_print_fair_states_info(const BddFsm_ptr self, bool print_states, FILE* file) {
  DDMgr_ptr dd = self->dd;
  bdd_ptr mask = BddEnc_get_state_frozen_vars_mask_bdd(self->enc);
  bdd_ptr fair = BddFsm_get_fair_states(self);
  bdd_and_accumulate(dd, &fair, mask);
  print_count_line(file, "fair states", BddEnc_count_states_of_bdd(self->enc, fair),
                   BddEnc_count_states_of_bdd(self->enc, mask));
  // A listing here includes the defines unconditionally: the fourth argument is the one the
  // reachable-states report fills from print_defines.
  if (print_states) {
    BddEnc_print_set_of_states(self->enc, fair, false, true, nullptr, file, nullptr);
  }
  bdd_free(dd, fair);
  bdd_free(dd, mask);
}

void BddFsm_print_fair_state_input_pairs_info(const BddFsm_ptr self, bool print, FILE* file) {
  DDMgr_ptr dd = self->dd;
  // Here the mask and the counts span the inputs as well, so one state with two fair inputs counts
  // as two pairs.
  bdd_ptr mask = BddEnc_get_state_frozen_input_vars_mask_bdd(self->enc);
  bdd_ptr pairs = BddFsm_get_fair_states_inputs(self);
  bdd_and_accumulate(dd, &pairs, mask);
  print_count_line(file, "Fair state-input pairs", BddEnc_get_minterms_of_bdd(self->enc, pairs),
                   BddEnc_get_minterms_of_bdd(self->enc, mask));
  if (print) BddEnc_print_set_of_state_input_pairs(self->enc, pairs, false, nullptr, file, nullptr);
  bdd_free(dd, pairs);
  bdd_free(dd, mask);
}

// The pairs are visited one minterm at a time rather than expanded into one
// array: a model with many fair pairs costs time, not memory.
double BddFsm_count_transitions(const BddFsm_ptr self, bdd_ptr constraints) {
  DDMgr_ptr dd = self->dd;
  // take_minterm replaces the set it is given with a smaller one, so the borrowed argument needs a
  // reference of our own to work on.
  bdd_ptr left = bdd_dup(constraints);
  double count = 0;
  for (bdd_ptr pair = take_minterm(self->enc, dd, &left, false); pair != nullptr;
       pair = take_minterm(self->enc, dd, &left, false)) {
    bdd_ptr dests = destinations_of(self, pair);
    // A pair with three next states adds 3, so two such pairs give 6; an empty set of pairs gives
    // 0.
    count += BddEnc_count_states_of_bdd(self->enc, dests);
    bdd_free(dd, dests);
    bdd_free(dd, pair);
  }
  bdd_free(dd, left);
  return count;
}

// Prints the count, then the table in the chosen format. The count walks the whole set first, so
// it is complete even where the table is cut short; the walk is then repeated for printing.
void BddFsm_print_fair_transitions_info(const BddFsm_ptr self, int format, FILE* file) {
  DDMgr_ptr dd = self->dd;
  KorvuEnv_ptr env = bdd_fsm_env(self);
  bdd_ptr mask = BddEnc_get_state_frozen_input_vars_mask_bdd(self->enc);
  bdd_ptr pairs = BddFsm_get_fair_states_inputs(self);
  bdd_and_accumulate(dd, &pairs, mask);
  const double n = BddFsm_count_transitions(self, pairs);
  print_count_line(file, "Fair transitions", n, BddEnc_get_minterms_of_bdd(self->enc, mask));
  bdd_free(dd, mask);
  if (format == 0) {
    bdd_free(dd, pairs);
    return;
  }
  if (format < 1 || format > 3) {
    // Freed before the error is raised, because no iterator owns the pairs yet.
    bdd_free(dd, pairs);
    ErrorMgr_internal_error(node_env_error_mgr(env), "Invalid value for format: %d\n", format);
  }
  const BddFsmTransPrinter printer = kPrinters[format - 1].fn;
  const bool smv = format == 1;

  // Value initialisation nulls the BDD fields, which the first advance and release_iter depend on.
  BddFsmTransIter_TAG it{};
  it.fsm = self;
  it.enc = self->enc;
  it.dd = dd;
  // Ownership of the pairs passes to the iterator, which shrinks the set as it goes.
  it.pairs_left = pairs;
  it.counter = 1;
  it.state_vars = scalar_vars(self->enc, STT_STATE_VAR | STT_FROZEN_VAR);
  it.input_vars = scalar_vars(self->enc, STT_INPUT_VAR);
  it.next_names = NodeList_create();
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  NODE_LIST_FOREACH(it.state_vars, li) {
    NodeList_append(
        it.next_names,
        NodeMgr_find_node(nodes, NEXT, NodeList_get_elem_at(it.state_vars, li), nullptr));
  }
  // Tracks whether the encoder's print frame is open, so that the handler closes it only if it was
  // begun.
  bool frame_open = false;
  try {
    // The first step is taken before the frame and the header, so a failure in it leaves nothing
    // printed beyond the count line.
    bool more = advance(&it);
    if (smv) {
      BddEnc_print_bdd_begin(self->enc, it.state_vars, false);
      frame_open = true;
    }
    // Header and footer are printed even without a transition, so an empty set still gives a
    // complete table or graph.
    printer(env, &it, nullptr, 0, file);
    while (more) {
      BddFsmTransition_TAG t{};
      make_transition(&it, &t, format != BDD_FSM_TRANS_PRINTER_DOT);
      printer(env, &it, &t, 1, file);
      release_transition(dd, &t);
      // This may free the pair that t borrows, so t must not be used afterwards.
      more = advance(&it);
      if (!more) break;
      it.counter += 1;
      // Checked only when another transition exists. Exactly 65536 transitions print without a
      // warning; with 65537 the counter passes the limit once 65536 are printed, and the last one
      // is left out.
      if (it.counter > kMaxPrintedTransitions) {
        StreamMgr_print_error(node_env_streams(env), "warning: stopped printing earlier\n");
        break;
      }
    }
    // Also reached after the early stop, so the dot graph is closed and its legend lists just the
    // states numbered in printed transitions.
    printer(env, &it, nullptr, 2, file);
    if (smv) BddEnc_print_bdd_end(self->enc);
    frame_open = false;
  } catch (...) {
    if (frame_open) BddEnc_print_bdd_end(self->enc);
    release_iter(&it);
    throw;
  }
  release_iter(&it);
}

void BddFsmTrans_print_smv(KorvuEnv_ptr env, BddFsmTransIter_ptr iter, BddFsmTransition_ptr trans,
                           int action, FILE* out) {
  (void)env;
  // The header and footer calls pass a null transition, so this return must come before trans is
  // read.
  if (action != 1) return;
  BddEnc_ptr enc = trans->enc;
  fprintf(out, "------- Trans: %4.f (Curr State ID: %d, Next State ID: %d) ------\n", iter->counter,
          trans->state_id, trans->next_state_id);
  int indent = 1;
  // The state part is printed in the frame over state_vars that BddFsm_print_fair_transitions_info
  // opened, so this printer must be called inside it. Nested frames follow for the inputs,
  // indented four spaces, and for the next state, indented two.
  BddEnc_print_bdd(enc, trans->pair, print_indented, out, &indent);
  int inner = 2;
  BddEnc_print_bdd_begin(enc, iter->input_vars, false);
  BddEnc_print_bdd(enc, trans->pair, print_indented, out, &inner);
  BddEnc_print_bdd_end(enc);
  BddEnc_print_bdd_begin(enc, iter->next_names, false);
  BddEnc_print_bdd(enc, trans->next_state_as_next, print_indented, out, &indent);
  BddEnc_print_bdd_end(enc);
}

void BddFsmTrans_print_csv(KorvuEnv_ptr env, BddFsmTransIter_ptr iter, BddFsmTransition_ptr trans,
                           int action, FILE* out) {
  switch (action) {
    case 0:
      // The column order must match the three value calls of action 1 and the two ids after them.
      // Each name carries a trailing tab, so the ids follow without a separator of their own.
      for (NodeList_ptr list : {iter->state_vars, iter->input_vars, iter->next_names}) {
        NODE_LIST_FOREACH(list, it) {
          fprintf(out, "\"");
          print_node(node_env_wff_printer(env), out, NodeList_get_elem_at(list, it));
          fprintf(out, "\"%s", "\t");
        }
      }
      fprintf(out, "CurrID%sNextID", "\t");
      fprintf(out, "\n");
      return;
    case 1:
      print_csv_values(env, trans->enc, trans->pair, iter->state_vars, out);
      print_csv_values(env, trans->enc, trans->pair, iter->input_vars, out);
      // The next names are looked up in the next state written over next-state variables, which is
      // why this format needs the renaming in make_transition.
      print_csv_values(env, trans->enc, trans->next_state_as_next, iter->next_names, out);
      fprintf(out, "%d%s%d", trans->state_id, "\t", trans->next_state_id);
      fprintf(out, "\n");
      return;
    case 2:
      return;
    default:
      ErrorMgr_internal_error(node_env_error_mgr(env), "Invalid section");
  }
}

void BddFsmTrans_print_dot(KorvuEnv_ptr env, BddFsmTransIter_ptr iter, BddFsmTransition_ptr trans,
                           int action, FILE* out) {
  switch (action) {
    case 0:
      // With strict, dot merges repeated edges: two inputs leading from state 1 to state 2 print
      // the edge twice but draw it once.
      fprintf(out, "strict digraph {\n");
      return;
    case 1:
      fprintf(out, "%d -> %d\n", trans->state_id, trans->next_state_id);
      return;
    case 2: {
      // The legend comes last because states get their numbers while the transitions are printed.
      fprintf(out,
              "{ rank = sink;\n  Legend [shape=none, margin=0, label=<\n    <TABLE BORDER=\"1\" "
              "CELLBORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"2\">\n     <TR>\n      <TD "
              "COLSPAN=\"2\"><B>States Legend</B></TD>\n     </TR>\n");
      NodeMgr_ptr nodes = node_env_node_mgr(env);
      for (size_t i = 0; i < iter->states.size(); ++i) {
        fprintf(out, "<TR><TD><FONT COLOR=\"blue\">%d:</FONT></TD><TD><FONT COLOR=\"black\">",
                static_cast<int>(i + 1));
        node_ptr values =
            BddEnc_assign_symbols(iter->enc, iter->states[i], iter->state_vars, false, nullptr);
        for (node_ptr l = values; l != nullptr; l = cdr(l)) {
          // Prints the whole cell, symbol and value, where the CSV rows print the value alone.
          print_node(node_env_wff_printer(env), out, car(l));
          fprintf(out, "%s", cdr(l) != nullptr ? ", " : "");
        }
        free_list(nodes, values);
        fprintf(out, "</FONT></TD></TR>\n");
      }
      fprintf(out, " </TABLE> >];\n}\n");
      // Closes the digraph; the brace printed just before closed the legend's own group.
      fprintf(out, "\n}");
      return;
    }
    default:
      ErrorMgr_internal_error(node_env_error_mgr(env), "Invalid section");
  }
}

namespace {

// Argument block shared by the four wrapped reports and passed through the void pointer of
// print_between_lines. Each wrapper fills the members its report reads and gives false or 0 for
// the rest; the pairs report carries its print flag in states.
struct ReachableArgs {
  BddFsm_ptr fsm;
  FILE* out;
  bool states;
  bool defines;
  bool formula;
  int format;
};

}  // namespace

void BddFsm_print_reachable_states(const BddFsm_ptr self, KorvuEnv_ptr env, FILE* file,
                                   bool print_states, bool print_defines, bool print_formula) {
  (void)self;
  OptsHandler_ptr opts = node_env_options(env);
  // Both options are set before the machine is fetched, and this function leaves them set after
  // the report.
  set_forward_search(opts);
  set_print_reachable(opts);
  // A local block is enough, since the report has finished by the time print_between_lines
  // returns.
  ReachableArgs args{fsm_env_bdd_fsm(env), file, print_states, print_defines, print_formula, 0};
  print_between_lines(
      env,
      [](void* a) {
        auto* r = static_cast<ReachableArgs*>(a);
        BddFsm_print_reachable_states_info(r->fsm, r->states, r->defines, r->formula, r->out);
      },
      &args);
}

void BddFsm_print_fair_states(const BddFsm_ptr self, KorvuEnv_ptr env, FILE* file,
                              bool print_states) {
  // Unlike the reachable-states wrapper, this one reports on the given machine and leaves the
  // options alone.
  ReachableArgs args{self, file, print_states, false, false, 0};
  print_between_lines(
      env,
      [](void* a) {
        auto* r = static_cast<ReachableArgs*>(a);
        BddFsm_print_fair_states_info(r->fsm, r->states, r->out);
      },
      &args);
}

void BddFsm_print_fair_transitions(const BddFsm_ptr self, KorvuEnv_ptr env, FILE* file,
                                   int format) {
  ReachableArgs args{self, file, false, false, false, format};
  print_between_lines(
      env,
      [](void* a) {
        auto* r = static_cast<ReachableArgs*>(a);
        BddFsm_print_fair_transitions_info(r->fsm, r->format, r->out);
      },
      &args);
}

void BddFsm_print_fair_state_input_pairs(const BddFsm_ptr self, KorvuEnv_ptr env, FILE* file,
                                         bool print) {
  ReachableArgs args{self, file, print, false, false, 0};
  print_between_lines(
      env,
      [](void* a) {
        auto* r = static_cast<ReachableArgs*>(a);
        BddFsm_print_fair_state_input_pairs_info(r->fsm, r->states, r->out);
      },
      &args);
}

int BddFsm_trans_printer_format_from_string(const char* text) {
  if (text == nullptr) return -1;
  for (size_t i = 0; i < sizeof(kPrinters) / sizeof(kPrinters[0]); ++i) {
    // The position gives the format number: csv is entry 1 and returns 2.
    if (strcmp(kPrinters[i].name, text) == 0) return static_cast<int>(i) + 1;
  }
  return -1;
}

const char* BddFsm_trans_printer_format_to_string(int format) {
  // Format 0, which prints only the count, has no name and gives null like the other numbers
  // outside 1 to 3.
  if (format < 1 || format > 3) return nullptr;
  return kPrinters[format - 1].name;
}

int* BddFsm_trans_printer_get_avail_formats(int* count) {
  int* formats = ALLOC(int, 3);
  for (int i = 0; i < 3; ++i) formats[i] = i + 1;
  *count = 3;
  return formats;
}

// Collects the chosen parts as named ADDs, appends one ADD for each entry of the expression's
// array, and hands them to the dot writer together. names and adds grow in step, so index i links
// a label to its diagram.
int BddFsm_dump_fsm(const BddFsm_ptr self, KorvuEnv_ptr env, node_ptr expr, const char* label,
                    bool dump_init, bool dump_invar, bool dump_trans, bool dump_fair,
                    bool dump_reachable, FILE* outfile) {
  (void)self;
  BddFsm_ptr fsm = fsm_env_bdd_fsm(env);
  DDMgr_ptr dd = fsm->dd;
  std::vector<std::string> names;
  std::vector<add_ptr> adds;
  // Takes over the reference on b and frees it after the conversion; adds then owns the resulting
  // ADD.
  auto add_bdd = [&](const char* name, bdd_ptr b) {
    names.emplace_back(name);
    adds.push_back(bdd_to_add(dd, b));
    bdd_free(dd, b);
  };
  AddArray_ptr expr_adds = nullptr;
  int result = 1;
  try {
    if (dump_init) add_bdd("Init", BddFsm_get_init(fsm));
    if (dump_invar) add_bdd("Invar", BddFsm_get_state_constraints(fsm));
    if (dump_trans) add_bdd("Trans", BddFsm_get_monolithic_trans_bdd(fsm));
    if (dump_fair) add_bdd("Fair", BddFsm_get_fair_states(fsm));
    if (dump_reachable) add_bdd("Reachables", BddFsm_get_reachable_states(fsm));
    if (expr != nullptr) {
      expr_adds = BddEnc_expr_to_addarray(fsm->enc, expr, nullptr);
      const int size = AddArray_get_size(expr_adds);
      const int width = static_cast<int>(std::log10(static_cast<double>(size)));
      for (int j = 0; j < size; ++j) {
        // The first call only measures: for label x, width 1 and j 7 it returns 4, the length of
        // x[7]. The second call writes into the string, and the extra byte is the terminator that
        // a string keeps past its end.
        const int len = snprintf(nullptr, 0, "%s[%0*d]", label, width, j);
        std::string name(static_cast<size_t>(len), '\0');
        snprintf(name.data(), name.size() + 1, "%s[%0*d]", label, width, j);
        names.push_back(std::move(name));
        // A reference of its own, because adds and expr_adds are released separately.
        adds.push_back(add_dup(AddArray_get_n(expr_adds, j)));
      }
    }
    AddArray_ptr all = AddArray_create(static_cast<int>(adds.size()));
    // Pointers into names are taken only once names has stopped growing, since a reallocation
    // could move short strings and leave the pointers dangling.
    std::vector<const char*> labels;
    for (size_t i = 0; i < adds.size(); ++i) {
      // The array gets references of its own, so destroying it leaves those in adds valid for the
      // release below.
      AddArray_set_n(all, static_cast<int>(i), add_dup(adds[i]));
      labels.push_back(names[i].c_str());
    }
    result = BddEnc_dump_addarray_dot(fsm->enc, all, labels.data(), outfile);
    AddArray_destroy(dd, all);
  } catch (...) {
    // Whatever was collected before the failure is released, then the exception goes on to the
    // caller.
    for (add_ptr a : adds) add_free(dd, a);
    if (expr_adds != nullptr) AddArray_destroy(dd, expr_adds);
    throw;
  }
  for (add_ptr a : adds) add_free(dd, a);
  if (expr_adds != nullptr) AddArray_destroy(dd, expr_adds);
  return result;
}
