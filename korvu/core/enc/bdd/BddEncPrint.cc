// Variable order read back and written, and printing of sets of states as
// assignments.

#include <cmath>
#include <set>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/enc/bdd/BddEnc_private.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/utils_env.h"

namespace {

// Turns the BDD variable order into a list of names and writes it out, and decodes BDDs into
// symbol assignments printed as text. Sets of states or inputs are counted, refused when too
// large, split into minterms, and each minterm is decoded by BddEnc_assign_symbols. The symbols to
// decode and the values printed last sit in a stack of frames on the encoder, so BddEnc_print_bdd
// needs a frame pushed first unless the BDD is false. Transition models take another path: a model
// is picked, printed and subtracted until nothing is left.
MasterPrinter_ptr printer_of(const BddEnc_ptr self) {
  return node_env_wff_printer(bdd_enc_env_of(self));
}
ErrorMgr_ptr print_errors_of(const BddEnc_ptr self) {
  return node_env_error_mgr(bdd_enc_env_of(self));
}
StreamMgr_ptr streams_of(const BddEnc_ptr self) {
  return node_env_streams(bdd_enc_env_of(self));
}

// The value of an ADD under the cube.
node_ptr value_under(BddEnc_ptr self, add_ptr a, add_ptr cube) {
  add_ptr r = add_if_then(self->dd, cube, a);
  node_ptr v = add_value(self->dd, r);
  add_free(self->dd, r);
  return v;
}

}  // namespace

// Walks the levels from the top, so the list follows the current order and not the index numbers.
// With kind 1 bits stay as they are; with another kind a bit is replaced by its scalar variable,
// which lands where its topmost bit is. For levels x.0, y, x.1, kind 1 gives x.0, y, x.1 and
// another kind gives x, y. The caller destroys the list.
NodeList_ptr BddEnc_get_var_ordering(const BddEnc_ptr self, int kind) {
  NodeList_ptr result = NodeList_create();
  std::set<node_ptr> listed;
  BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self));
  const int size = dd_get_size(self->dd);
  for (int level = 0; level < size; ++level) {
    const int index = dd_get_index_at_level(self->dd, level);
    if (!BddEnc_has_var_at_index(self, index)) continue;
    node_ptr name = BddEnc_get_var_name_from_index(self, index);
    // Next-state copies are left out, so the current-state name alone marks the place in the
    // order.
    if (name == nullptr || node_get_type(name) == NEXT) continue;
    if (kind != 1 && BoolEnc_is_var_bit(bool_enc, name)) {
      name = BoolEnc_get_scalar_var_from_bit(bool_enc, name);
    }
    // The insert succeeds only the first time a name is seen, which drops the lower bits of a
    // scalar variable already listed.
    if (listed.insert(name).second) NodeList_append(result, name);
  }
  return result;
}

// A null or empty file name sends the order to the output stream of the environment, and the
// option is then left alone.
int BddEnc_write_var_ordering(const BddEnc_ptr self, const char* output_order_file_name, int kind) {
  KorvuEnv_ptr env = bdd_enc_env_of(self);
  OptsHandler_ptr opts = node_env_options(env);
  const bool named = output_order_file_name != nullptr && *output_order_file_name != '\0';
  if (named) {
    const char* current = get_output_order_file(opts);
    // The option may be unset, so the null test has to come before strcmp.
    if (current == nullptr || strcmp(current, output_order_file_name) != 0) {
      set_output_order_file(opts, output_order_file_name);
    }
  }
  NodeList_ptr order = BddEnc_get_var_ordering(self, kind);
  // A selector variable stored in the environment must appear in the written order even if the
  // walk over the levels did not list it. A name already in the list keeps its place; a missing
  // one goes to the head.
  if (KorvuEnv_has_value(env, "proc_selector_vname")) {
    node_ptr selector = static_cast<node_ptr>(KorvuEnv_get_value(env, "proc_selector_vname"));
    BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self));
    // With kind 1 the order consists of bits, so the selector is expanded to its bits too;
    // otherwise its scalar name would be compared with bit names and never match.
    NodeList_ptr front = kind == 1 ? BoolEnc_get_var_bits(bool_enc, selector)
                                   : NodeList_create_from_element(selector);
    NODE_LIST_FOREACH(front, iter) {
      node_ptr v = NodeList_get_elem_at(front, iter);
      if (!NodeList_belongs_to(order, v)) NodeList_prepend(order, v);
    }
    NodeList_destroy(front);
  }
  FILE* out = StreamMgr_get_output_stream(streams_of(self));
  if (named) {
    out = fopen(output_order_file_name, "w");
    if (out == nullptr) {
      NodeList_destroy(order);
      ErrorMgr_rpterr(print_errors_of(self), "output_order: unable to open file %s",
                      output_order_file_name);
    }
  }
  NODE_LIST_FOREACH(order, iter) {
    print_node(printer_of(self), out, NodeList_get_elem_at(order, iter));
    fputc('\n', out);
  }
  NodeList_destroy(order);
  // Only a file opened here is closed; the output stream is shared and stays open. The result of
  // fclose matters because buffered text may fail to reach the file only at this point.
  if (named) {
    if (fclose(out) != 0) {
      ErrorMgr_rpterr(print_errors_of(self), "cannot close %s", output_order_file_name);
    }
    if (opt_verbose_level_gt(opts, 0)) {
      Logger_log(node_env_logger(env), "%s: variable order output to file %s\n",
                 KorvuCore_get_tool_name(), output_order_file_name);
    }
  }
  return 0;
}

// Picks one satisfying cube of bdd and reads each symbol's value under it. The result is a list of
// EQUAL(symbol, value) nodes in the order of symbols, null when no symbol is kept. With
// only_relevant, symbols that share no variable with the cube are dropped. A non-null result_bdd
// receives the conjunction of the equalities. The caller frees both the list and that BDD. Callers
// rule out the false BDD first, since it has no cube to pick.
node_ptr BddEnc_assign_symbols(BddEnc_ptr self, bdd_ptr bdd, NodeList_ptr symbols,
                               bool only_relevant, bdd_ptr* result_bdd) {
  SymbTable_ptr st = bdd_enc_table_of(self);
  NodeMgr_ptr nodes = bdd_enc_nodes_of(self);
  bdd_ptr cube_bdd = bdd_get_one_sparse_sat(self->dd, bdd);
  add_ptr cube = bdd_to_add(self->dd, cube_bdd);
  // The support of a cube is exactly the set of variables it fixes; variables outside it are free.
  bdd_ptr support = only_relevant ? bdd_support(self->dd, cube_bdd) : nullptr;
  // True is the neutral start for the conjunction, and it is also what the caller gets when no
  // symbol is kept.
  if (result_bdd != nullptr) *result_bdd = bdd_true(self->dd);
  hash_ptr cache = new_assoc();
  node_ptr assignments = nullptr;
  node_ptr tail = nullptr;
  NODE_LIST_FOREACH(symbols, iter) {
    node_ptr sym = NodeList_get_elem_at(symbols, iter);
    // The symbol table knows only the plain name, so NEXT is stripped for the lookup. The value is
    // still computed from sym, so it reads the next-state variables.
    node_ptr plain = node_get_type(sym) == NEXT ? car(sym) : sym;
    SymbType_ptr type = SymbTable_is_symbol_var(st, plain)
                            ? SymbTable_get_var_type(st, plain)
                            : TypeChecker_get_expression_type(self->type_checker, sym, nullptr);
    if (type == nullptr) UTIL_REACHED_INVALID_CODE();
    // A symbol that cannot be expressed in Booleans has no ADD to read a value from, so it is
    // passed over without a message. The cache is shared by the whole loop.
    if (!Compile_is_expr_booleanizable(st, sym, false, cache)) continue;
    AddArray_ptr value = BddEnc_expr_to_addarray(self, sym, nullptr);
    if (only_relevant) {
      bool meets = false;
      for (int i = 0; i < AddArray_get_size(value) && !meets; ++i) {
        // The intersection of two variable cubes is the constant true when they have nothing in
        // common. For a word, one bit that meets the cube is enough to keep the whole symbol.
        bdd_ptr s = bdd_support(self->dd, AddArray_get_n(value, i));
        bdd_ptr common = bdd_cube_intersection(self->dd, s, support);
        meets = !bdd_is_true(self->dd, common);
        bdd_free(self->dd, s);
        bdd_free(self->dd, common);
      }
      if (!meets) {
        AddArray_destroy(self->dd, value);
        continue;
      }
    }
    node_ptr v = nullptr;
    if (SymbType_is_word(type)) {
      const int w = AddArray_get_size(value);
      uint64_t bits = 0;
      // Entry i holds bit i, so the loop starts at the highest one and shifts left. With w = 3 and
      // entries 2, 1, 0 being TRUE, FALSE, TRUE, bits goes 1, 2, 5.
      for (int i = w - 1; i >= 0; --i) {
        if (w != 1) bits <<= 1;
        if (node_get_type(value_under(self, AddArray_get_n(value, i), cube)) == TRUE) bits |= 1;
      }
      WordNumberMgr_ptr words = utils_env_word_number_mgr(bdd_enc_env_of(self));
      v = NodeMgr_find_node(
          nodes, SymbType_is_signed_word(type) ? NUMBER_SIGNED_WORD : NUMBER_UNSIGNED_WORD,
          reinterpret_cast<node_ptr>(WordNumberMgr_integer_to_word_number(words, bits, w)),
          nullptr);
    } else {
      v = value_under(self, AddArray_get_add(value), cube);
    }
    AddArray_destroy(self->dd, value);
    node_ptr eq = NodeMgr_find_node(nodes, EQUAL, sym, v);
    TypeChecker_is_expression_wellformed(self->type_checker, eq, nullptr);
    if (result_bdd != nullptr) {
      bdd_ptr b = BddEnc_expr_to_bdd(self, eq, nullptr);
      bdd_and_accumulate(self->dd, result_bdd, b);
      bdd_free(self->dd, b);
    }
    // The equality is a shared node from find_node, but the cell must be a new one: setcdr changes
    // it later, and callers free the list.
    node_ptr cell = NodeMgr_new_node(nodes, CONS, eq, nullptr);
    if (tail == nullptr) {
      assignments = cell;
    } else {
      setcdr(tail, cell);
    }
    tail = cell;
  }
  free_assoc(cache);
  if (support != nullptr) bdd_free(self->dd, support);
  add_free(self->dd, cube);
  bdd_free(self->dd, cube_bdd);
  return assignments;
}

// Pushes a frame that later BddEnc_print_bdd calls read. It keeps the pointer to symbols, so the
// list must live until the matching end call. Frames nest, and the one pushed last is in force.
void BddEnc_print_bdd_begin(BddEnc_ptr self, NodeList_ptr symbols, bool changes_only) {
  self->print_stack.push_back(new BddEncPrintFrame{symbols, changes_only, {}});
}

// Drops the top frame together with its remembered values; each begin needs exactly one end.
void BddEnc_print_bdd_end(BddEnc_ptr self) {
  delete self->print_stack.back();
  self->print_stack.pop_back();
}

// Prints one assignment of bdd for the symbols of the top frame and returns the number of symbols
// printed, not counting those skipped as unchanged. A false BDD prints FALSE and returns 0 without
// touching the stack.
int BddEnc_print_bdd(BddEnc_ptr self, bdd_ptr bdd, VPFBEFNNV p_fun, FILE* out, void* arg) {
  if (bdd_is_false(self->dd, bdd)) {
    fprintf(out, "FALSE\n");
    return 0;
  }
  BddEncPrintFrame* frame = self->print_stack.back();
  node_ptr assignments = BddEnc_assign_symbols(self, bdd, frame->symbols, false, nullptr);
  int lines = 0;
  const int indent = 0;
  for (node_ptr l = assignments; l != nullptr; l = cdr(l)) {
    node_ptr sym = car(car(l));
    node_ptr value = cdr(car(l));
    if (frame->changes_only) {
      // Values are compared as node pointers. The first time a symbol is met it has no entry and
      // is printed; afterwards it is printed only when its value differs from the one stored, even
      // if several BDDs lie in between.
      auto it = frame->last_values.find(sym);
      if (it != frame->last_values.end() && it->second == value) continue;
      frame->last_values[sym] = value;
    }
    if (p_fun != nullptr) {
      p_fun(self, out, sym, value, arg);
    } else {
      fprintf(out, "%*s", indent, "");
      print_node(printer_of(self), out, sym);
      fprintf(out, " = ");
      print_node(printer_of(self), out, value);
      fprintf(out, "\n");
    }
    ++lines;
  }
  free_list(bdd_enc_nodes_of(self), assignments);
  return lines;
}

namespace {

// Accepts state and frozen variables, and a define only when its category is one of the two
// tested.
bool take_sf_symbol(const SymbTable_ptr st, const node_ptr sym, void*) {
  const int cat = SymbTable_get_symbol_category(st, sym);
  return SymbTable_is_symbol_state_var(st, sym) || SymbTable_is_symbol_frozen_var(st, sym) ||
         (SymbTable_is_symbol_define(st, sym) && (cat == 1 || cat == 5));
}

}  // namespace

namespace {

// Enumerates the set over a minterm array into n minterms; false when the
// enumeration failed. Without variables every entry is TRUE.
bool enumerate(BddEnc_ptr self, bdd_ptr set, BddEncMintermArray which, std::vector<bdd_ptr>* out) {
  std::vector<bdd_ptr>& vars = self->minterms[which];
  if (vars.empty()) {
    for (bdd_ptr& m : *out) m = bdd_true(self->dd);
    return true;
  }
  // A set with a count of 0 gives an empty array, and there is nothing to pick.
  if (out->empty()) return true;
  // The array was sized from the count of this same set, so the number of terms asked for matches
  // the number there is. A result of 0 means success.
  return bdd_pick_all_terms(self->dd, set, vars.data(), static_cast<int>(vars.size()), out->data(),
                            static_cast<int>(out->size())) == 0;
}

void free_all(BddEnc_ptr self, std::vector<bdd_ptr>* minterms) {
  // Slots start as null and may remain so after a failed enumeration.
  for (bdd_ptr m : *minterms) {
    if (m != nullptr) bdd_free(self->dd, m);
  }
}

bool too_many(BddEnc_ptr self, double count, const char* what) {
  // Exactly 65536 still passes and 65537 does not. The bound also keeps the callers' casts of the
  // count to size_t and int in range.
  if (count <= 65536.0) return false;
  StreamMgr_print_error(streams_of(self),
                        "\nwarning: the %s are more than 2^16: they will not be printed\n", what);
  return true;
}

// The symbols of a class (iteration mask) in the committed layers.
NodeList_ptr class_symbols(BddEnc_ptr self, uint32_t mask, bool print_defines) {
  SymbTable_ptr st = bdd_enc_table_of(self);
  BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self));
  NodeList_ptr symbols = NodeList_create();
  SymbTableIter iter;
  for (SymbTable_gen_iter(st, &iter,
                          mask | (print_defines ? static_cast<uint32_t>(STT_DEFINE) : 0u));
       !SymbTable_iter_is_end(st, &iter); SymbTable_iter_next(st, &iter)) {
    node_ptr sym = SymbTable_iter_get_symbol(st, &iter);
    SymbLayer_ptr layer = SymbTable_symbol_get_layer(st, sym);
    // Symbols outside any layer, or in a layer this encoder does not hold, are skipped.
    if (layer == nullptr || !BaseEnc_layer_occurs(BASE_ENC(self), SymbLayer_get_name(layer))) {
      continue;
    }
    if (SymbTable_is_symbol_var(st, sym)) {
      // Bits are left out because their scalar variable is listed and already shows their value.
      if (!BoolEnc_is_var_bit(bool_enc, sym)) NodeList_append(symbols, sym);
    } else if (print_defines && (mask & STT_SF_VAR) != 0 && take_sf_symbol(st, sym, nullptr)) {
      NodeList_append(symbols, sym);
    }
  }
  return symbols;
}

void print_set(BddEnc_ptr self, bdd_ptr set, double count, BddEncMintermArray which,
               NodeList_ptr symbols, bool changes_only, const char* header, VPFBEFNNV p_fun,
               FILE* out, void* arg) {
  // One slot per minterm, null at first so that free_all can run whether or not the enumeration
  // succeeds.
  std::vector<bdd_ptr> minterms(static_cast<size_t>(count), nullptr);
  if (enumerate(self, set, which, &minterms)) {
    // One frame spans all minterms, which lets changes_only compare each state with the one before
    // it.
    BddEnc_print_bdd_begin(self, symbols, changes_only);
    for (size_t i = 0; i < minterms.size(); ++i) {
      // The header is a format string taking one int. The numbers start at 1, which matters
      // because a precision of zero would print 0 as blanks.
      fprintf(out, header, static_cast<int>(i + 1));
      BddEnc_print_bdd(self, minterms[i], p_fun, out, arg);
    }
    fprintf(out, "-------------------------\n");
    BddEnc_print_bdd_end(self);
  }
  free_all(self, &minterms);
}

}  // namespace

// Prints the states as numbered blocks, or only a warning when there are too many. With
// print_defines, the defines accepted by take_sf_symbol are shown as well. The symbol list belongs
// to this function and is destroyed after print_set has popped its frame.
void BddEnc_print_set_of_states(BddEnc_ptr self, bdd_ptr states, bool changes_only,
                                bool print_defines, VPFBEFNNV p_fun, FILE* out, void* arg) {
  const double count = BddEnc_count_states_of_bdd(self, states);
  if (too_many(self, count, "states")) return;
  NodeList_ptr symbols = class_symbols(self, STT_SF_VAR, print_defines);
  print_set(self, states, count, MINTERM_STATE_FROZEN, symbols, changes_only,
            "------- State %4.d ------\n", p_fun, out, arg);
  NodeList_destroy(symbols);
}

// Inputs get the same bound as states, so a huge set is not enumerated.
void BddEnc_print_set_of_inputs(BddEnc_ptr self, bdd_ptr inputs, bool changes_only, VPFBEFNNV p_fun,
                                FILE* out, void* arg) {
  const double count = BddEnc_count_inputs_of_bdd(self, inputs);
  if (too_many(self, count, "inputs")) return;
  NodeList_ptr symbols = class_symbols(self, STT_INPUT_VAR, false);
  print_set(self, inputs, count, MINTERM_INPUT, symbols, changes_only,
            "------- Input %4.d ------\n", p_fun, out, arg);
  NodeList_destroy(symbols);
}

// Each minterm is printed twice under one header: first for the state and frozen variables, then
// for the inputs.
void BddEnc_print_set_of_state_input_pairs(BddEnc_ptr self, bdd_ptr pairs, bool changes_only,
                                           VPFBEFNNV p_fun, FILE* out, void* arg) {
  const double count = BddEnc_get_minterms_of_bdd(self, pairs);
  if (too_many(self, count, "transitions")) return;
  std::vector<bdd_ptr> minterms(static_cast<size_t>(count), nullptr);
  if (enumerate(self, pairs, MINTERM_ALL, &minterms)) {
    NodeList_ptr states = class_symbols(self, STT_SF_VAR, false);
    NodeList_ptr inputs = class_symbols(self, STT_INPUT_VAR, false);
    BddEnc_print_bdd_begin(self, states, changes_only);
    for (size_t i = 0; i < minterms.size(); ++i) {
      fprintf(out, "------- State-Input Pair %4.d ------\n", static_cast<int>(i + 1));
      BddEnc_print_bdd(self, minterms[i], p_fun, out, arg);
      // The input frame lies on top of the state frame for this one print. Being new each time, it
      // always shows all inputs, while the state frame below keeps its values for the next pair.
      BddEnc_print_bdd_begin(self, inputs, false);
      BddEnc_print_bdd(self, minterms[i], p_fun, out, arg);
      BddEnc_print_bdd_end(self);
    }
    fprintf(out, "-------------------------\n");
    BddEnc_print_bdd_end(self);
    NodeList_destroy(inputs);
    NodeList_destroy(states);
  }
  free_all(self, &minterms);
}

// Prints one model per line, values separated by tabs, until the whole BDD is covered. There is no
// bound on the number of lines.
void BddEnc_print_set_of_trans_models(BddEnc_ptr self, bdd_ptr bdd, FILE* out) {
  if (bdd_is_false(self->dd, bdd)) {
    fprintf(out, "-- The BDD is the constant 0\n");
    return;
  }
  SymbTable_ptr st = bdd_enc_table_of(self);
  NodeList_ptr symbols = class_symbols(self, STT_VAR, false);
  NodeList_ptr nexts = NodeList_create();
  NODE_LIST_FOREACH(symbols, it) {
    node_ptr v = NodeList_get_elem_at(symbols, it);
    // Only state variables have a next-state copy; inputs and frozen variables are listed once.
    if (SymbTable_is_symbol_state_var(st, v))
      NodeList_append(nexts, NodeMgr_find_node(bdd_enc_nodes_of(self), NEXT, v, nullptr));
  }
  NodeList_concat(symbols, nexts);
  NodeList_destroy(nexts);
  // The loop shrinks its own reference, so the caller's BDD is left as it was.
  bdd_ptr rest = bdd_dup(bdd);
  while (!bdd_is_false(self->dd, rest)) {
    bdd_ptr model = nullptr;
    // Only symbols that meet the picked cube are printed, so one line can stand for many
    // assignments. For x | y, if the first cube is x, the line is x = TRUE and y is left open;
    // what remains is !x & y, which gives a second line with both.
    node_ptr assignment = BddEnc_assign_symbols(self, rest, symbols, true, &model);
    for (node_ptr l = assignment; l != nullptr; l = cdr(l)) {
      print_node(printer_of(self), out, car(car(l)));
      fprintf(out, " = ");
      print_node(printer_of(self), out, cdr(car(l)));
      fprintf(out, "\t");
    }
    fprintf(out, "\n");
    free_list(bdd_enc_nodes_of(self), assignment);
    // Removing the printed model is what makes the loop advance. If no symbol met the cube, model
    // is true, its negation is false, and the loop ends.
    bdd_ptr not_model = bdd_not(self->dd, model);
    bdd_and_accumulate(self->dd, &rest, not_model);
    bdd_free(self->dd, not_model);
    bdd_free(self->dd, model);
  }
  bdd_free(self->dd, rest);
  NodeList_destroy(symbols);
}

// Returns the variables of vars that occur in the cube, each followed by its NEXT copy if that is
// wanted and occurs too. The caller destroys the list.
NodeList_ptr BddEnc_get_vars_in_cube(BddEnc_ptr self, bdd_ptr cube, NodeList_ptr vars,
                                     bool include_next) {
  // Converted once before the loop, since the membership test takes the cube as an ADD.
  add_ptr cube_add = bdd_to_add(self->dd, cube);
  NodeList_ptr result = NodeList_create();
  NODE_LIST_FOREACH(vars, it) {
    node_ptr v = NodeList_get_elem_at(vars, it);
    if (BddEnc_is_var_in_cube(self, v, cube_add)) NodeList_append(result, v);
    node_ptr n = NodeMgr_find_node(bdd_enc_nodes_of(self), NEXT, v, nullptr);
    if (include_next && SymbTable_is_symbol_state_var(bdd_enc_table_of(self), v) &&
        BddEnc_is_var_in_cube(self, n, cube_add)) {
      NodeList_append(result, n);
    }
  }
  add_free(self->dd, cube_add);
  return result;
}

// Makes two passes over vars, so all current names come before all next ones. Both headings are
// printed even when nothing follows them.
void BddEnc_print_vars_in_cube(BddEnc_ptr self, bdd_ptr cube, NodeList_ptr vars, FILE* out) {
  add_ptr cube_add = bdd_to_add(self->dd, cube);
  fprintf(out, "Current VARS:\n");
  NODE_LIST_FOREACH(vars, it) {
    node_ptr v = NodeList_get_elem_at(vars, it);
    if (BddEnc_is_var_in_cube(self, v, cube_add)) {
      print_node(printer_of(self), out, v);
      fprintf(out, " ");
    }
  }
  fprintf(out, "\nNext VARS:\n");
  NODE_LIST_FOREACH(vars, it) {
    node_ptr v = NodeList_get_elem_at(vars, it);
    if (!SymbTable_is_symbol_state_var(bdd_enc_table_of(self), v)) continue;
    node_ptr n = NodeMgr_find_node(bdd_enc_nodes_of(self), NEXT, v, nullptr);
    if (BddEnc_is_var_in_cube(self, n, cube_add)) {
      print_node(printer_of(self), out, n);
      fprintf(out, " ");
    }
  }
  fprintf(out, "\n");
  add_free(self->dd, cube_add);
}
