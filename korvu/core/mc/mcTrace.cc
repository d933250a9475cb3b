/*
 * Turns a path of BDDs, alternating states and inputs, into the steps of a trace. For each BDD one
 * satisfying assignment is picked and flattened into a vector indexed by DD variable, and each
 * symbol's encoding is then walked under that vector to find its value. Words are put together bit
 * by bit, while other types take the leaf that is reached. States and inputs go through the same
 * routine and differ only in the list of symbols read from the trace.
 */
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/utils/AddArray.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/wff/wff_env.h"

static KorvuEnv_ptr env_of_enc(BddEnc_ptr enc) {
  return EnvObject_get_environment(ENV_OBJECT(enc));
}

// A NEXT wrapper is stripped first, so next(x) has the type of x. Variables have their type in the
// symbol table, while a define gets the type the checker works out for it. Any other symbol is an
// invalid call.
static SymbType_ptr symbol_type(SymbTable_ptr st, node_ptr symbol) {
  node_ptr var = node_get_type(symbol) == NEXT ? car(symbol) : symbol;
  if (SymbTable_is_symbol_var(st, var)) return SymbTable_get_var_type(st, var);
  if (SymbTable_is_symbol_define(st, var)) {
    return TypeChecker_get_expression_type(SymbTable_get_type_checker(st), var, nullptr);
  }
  UTIL_REACHED_INVALID_CODE();
}

// Both forms of false count, the boolean constant and the number zero, so the test works for
// either kind of ADD leaf.
static bool is_false_leaf(DDMgr_ptr dd, add_ptr a) {
  return add_isleaf(a) && (add_is_false(dd, a) || add_is_zero(dd, a));
}

// The values of an assignment cube, by DD index: 1 true, 0 false or absent.
static std::vector<char> assignment_values(DDMgr_ptr dd, add_ptr cube) {
  std::vector<char> values;
  // Each node of a cube has one branch that leads to false, and the walk follows the other. For a
  // cube of variable 2 true and variable 5 false, node 2 has a false else branch, so values[2] is
  // 1 and the then branch is taken; node 5 has a live else branch, so values[5] stays 0. The
  // vector grows to 3 and then 6 entries, and the gaps are filled with 0.
  for (add_ptr node = cube; !add_isleaf(node);) {
    const size_t index = static_cast<size_t>(add_index(dd, node));
    if (index >= values.size()) values.resize(index + 1, 0);
    add_ptr t = add_then(dd, node);
    add_ptr e = add_else(dd, node);
    values[index] = is_false_leaf(dd, e) ? 1 : 0;
    node = values[index] != 0 ? t : e;
  }
  return values;
}

// The leaf of f under the assignment, a variable outside it read as false:
// what restricting f to the cube and taking its first value gives, without
// a walk over the whole cube for every bit.
static node_ptr value_under(DDMgr_ptr dd, add_ptr f, const std::vector<char>& values) {
  while (!add_isleaf(f)) {
    // The bound test comes before the read because f may depend on variables with a higher index
    // than any in the cube; those take the else branch.
    const size_t index = static_cast<size_t>(add_index(dd, f));
    f = index < values.size() && values[index] != 0 ? add_then(dd, f) : add_else(dd, f);
  }
  return add_value(dd, f);
}

// Stores the values of the symbols read from one concrete assignment of
// the BDD, so that all values of the step belong to the same state.
static void put_values(Trace_ptr trace, TraceIter step, BddEnc_ptr enc, bdd_ptr bdd,
                       NodeList_ptr symbols) {
  KorvuEnv_ptr env = env_of_enc(enc);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  WordNumberMgr_ptr words = utils_env_word_number_mgr(env);
  OptsHandler_ptr opts = node_env_options(env);
  const bool keep_single = opt_keep_single_value_vars(opts);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);

  // The assignment may leave out variables that the BDD does not constrain. The BDD form is freed
  // once its ADD copy exists, and the support is kept apart for the test on each symbol below.
  bdd_ptr one = bdd_get_one_sparse_sat(dd, bdd);
  add_ptr assignment = bdd_to_add(dd, one);
  add_ptr support = add_support(dd, assignment);
  bdd_free(dd, one);
  const std::vector<char> values = assignment_values(dd, assignment);

  for (ListIter_ptr it = NodeList_get_first_iter(symbols); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr symbol = NodeList_get_elem_at(symbols, it);
    SymbType_ptr type = symbol_type(st, symbol);
    // Symbols that cannot be booleanized have no bits to read and get no value in this step.
    if (!Compile_is_expr_booleanizable(st, symbol, false, nullptr)) continue;
    // Unless single values are to be kept, a symbol not found in the support of the assignment is
    // left without a value instead of being given the default of false bits.
    if (!keep_single && !BddEnc_is_var_in_cube(enc, symbol, support)) continue;
    AddArray_ptr bits = BddEnc_expr_to_addarray(enc, symbol, nullptr);
    node_ptr value;
    if (SymbType_is_word(type)) {
      const int width = AddArray_get_size(bits);
      uint64_t v = 0;
      // Goes from the highest array position down, so position 0 ends as the least significant
      // bit. With width 4 and true bits at positions 3 and 0, v goes 1, 2, 4, 9.
      for (int b = width - 1; b >= 0; --b) {
        if (width != 1) v <<= 1;
        node_ptr leaf = value_under(dd, AddArray_get_n(bits, b), values);
        if (leaf != nullptr && ExprMgr_is_true(exprs, leaf)) v += 1;
      }
      value = NodeMgr_find_node(
          nodes, SymbType_is_signed_word(type) ? NUMBER_SIGNED_WORD : NUMBER_UNSIGNED_WORD,
          reinterpret_cast<node_ptr>(WordNumberMgr_integer_to_word_number(words, v, width)),
          nullptr);
    } else {
      // For a type that is not a word, the leaf of the first ADD is the value node itself, so
      // nothing has to be assembled.
      value = value_under(dd, AddArray_get_n(bits, 0), values);
    }
    AddArray_destroy(dd, bits);
    Trace_step_put_value(trace, step, symbol, value);
  }
  add_free(dd, support);
  add_free(dd, assignment);
}

void Mc_trace_step_put_state_from_bdd(Trace_ptr trace, TraceIter step, BddEnc_ptr enc,
                                      bdd_ptr bdd) {
  put_values(trace, step, enc, bdd, Trace_get_sf_vars(trace));
}

void Mc_trace_step_put_input_from_bdd(Trace_ptr trace, TraceIter step, BddEnc_ptr enc,
                                      bdd_ptr bdd) {
  put_values(trace, step, enc, bdd, Trace_get_i_vars(trace));
}

// The path must not be null and starts with a state, which goes into the step the trace already
// has. Each following pair of input and state shares one new step: S0, I1, S1, I2, S2 gives three
// steps, with I1 beside S1.
Trace_ptr Mc_fill_trace_from_bdd_state_input_list(BddEnc_ptr enc, Trace_ptr trace, node_ptr path) {
  Mc_trace_step_put_state_from_bdd(trace, Trace_first_iter(trace), enc,
                                   reinterpret_cast<bdd_ptr>(car(path)));
  // Needs both halves of a pair, so an input at the end with no state after it adds no step.
  for (node_ptr l = cdr(path); l != nullptr && cdr(l) != nullptr; l = cdr(cdr(l))) {
    TraceIter step = Trace_append_step(trace);
    Mc_trace_step_put_input_from_bdd(trace, step, enc, reinterpret_cast<bdd_ptr>(car(l)));
    Mc_trace_step_put_state_from_bdd(trace, step, enc, reinterpret_cast<bdd_ptr>(car(cdr(l))));
  }
  return trace;
}

// A null path gives null before any trace is created; otherwise the trace returned is the new one,
// filled in place.
Trace_ptr Mc_create_trace_from_bdd_state_input_list(BddEnc_ptr enc, NodeList_ptr symbols,
                                                    const char* desc, TraceType type,
                                                    node_ptr path) {
  if (path == nullptr) return nullptr;
  Trace_ptr trace = Trace_create(BaseEnc_get_symb_table(BASE_ENC(enc)), desc, type, symbols, false);
  return Mc_fill_trace_from_bdd_state_input_list(enc, trace, path);
}
