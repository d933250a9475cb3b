// BDDs turned back into formulas over scalar variables, and printed.

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/bdd/BddEnc_private.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

// Rebuilds formulas over scalar variables from BDDs and prints them, and reports on formulas
// through model counts, models and prime implicants. BddEnc_bdd_to_wff sets up a job with the
// expanded variables and starts the recursive to_wff, which first peels off the values a BDD
// forces and then splits on its top variable. The memo lives as long as the job, so a sub-BDD met
// again is not translated twice. BddEnc_print_formula checks the type and passes on to
// BddEnc_print_formula_info, which prints either models or the rebuilt formula.
struct WffJob {
  BddEnc_ptr self;
  std::vector<node_ptr> vars;  // expanded: bits and NEXT copies
  std::unordered_map<bdd_ptr, node_ptr> memo;
  ExprMgr_ptr exprs;
  NodeMgr_ptr nodes;
  SymbTable_ptr st;
  BoolEnc_ptr bool_enc;
};

// A name without a variable type counts as no word.
bool is_word_var(WffJob* job, node_ptr v) {
  SymbType_ptr t = SymbTable_get_var_type(job->st, v);
  return t != nullptr && SymbType_is_word(t);
}

// The Boolean expression of a Boolean variable or a bit (a word bit is
// written as a cast of a one-bit selection), under NEXT for a NEXT node.
node_ptr boolean_of(WffJob* job, node_ptr sym) {
  const bool is_next = node_get_type(sym) == NEXT;
  node_ptr v = is_next ? car(sym) : sym;
  if (node_get_type(v) == BIT && is_word_var(job, car(v))) {
    // A BIT node carries its index in the cdr, which is reused as the value of a NUMBER. Bit 3 of
    // w becomes a Boolean cast of w[3:3], and under NEXT the whole cast is wrapped, not just w.
    node_ptr i = NodeMgr_find_node(job->nodes, NUMBER, cdr(v), nullptr);
    node_ptr sel = NodeMgr_find_node(job->nodes, BIT_SELECTION, car(v),
                                     NodeMgr_find_node(job->nodes, COLON, i, i));
    v = NodeMgr_find_node(job->nodes, CAST_BOOL, sel, nullptr);
  }
  return is_next ? NodeMgr_find_node(job->nodes, NEXT, v, nullptr) : v;
}

// Builds the formula saying that sym has this value. A Boolean variable or a bit gives the
// expression itself for TRUE and its negation otherwise; other variables give an equality, such as
// n = 3.
node_ptr literal(WffJob* job, node_ptr sym, node_ptr value) {
  const bool is_next = node_get_type(sym) == NEXT;
  node_ptr v = is_next ? car(sym) : sym;
  if (SymbTable_is_symbol_bool_var(job->st, v) || node_get_type(v) == BIT) {
    node_ptr b = boolean_of(job, sym);
    return node_get_type(value) == TRUE ? b : ExprMgr_not(job->exprs, b);
  }
  return ExprMgr_equal(job->exprs, sym, value, job->st);
}

bdd_ptr support_of_bdd(BddEnc_ptr self, bdd_ptr b) {
  return bdd_support(self->dd, b);
}

// Translates b into an equivalent formula: a conjunction of literals for the variables b forces to
// one value, and a case split for what is left. Constants return before the memo is used, so they
// never become keys.
node_ptr to_wff(WffJob* job, bdd_ptr b) {
  BddEnc_ptr self = job->self;
  DDMgr_ptr dd = self->dd;
  if (bdd_is_false(dd, b)) return ExprMgr_false(job->exprs);
  if (bdd_is_true(dd, b)) return ExprMgr_true(job->exprs);
  auto found = job->memo.find(b);
  if (found != job->memo.end()) return found->second;

  node_ptr r = ExprMgr_true(job->exprs);
  bdd_ptr remaining = bdd_dup(b);
  // The essentials are the literals that hold in every model of b. For x & (y | z) the cube is x
  // alone.
  bdd_ptr cube = bdd_compute_essentials(dd, b);
  if (!bdd_is_true(dd, cube) && !bdd_is_false(dd, cube)) {
    std::vector<std::pair<node_ptr, bdd_ptr>> pairs;  // literal, its assignment
    for (node_ptr v : job->vars) {
      // Once all essential literals are used up, the other variables cannot contribute.
      if (bdd_is_true(dd, cube)) break;
      add_ptr cube_add = bdd_to_add(dd, cube);
      const bool meets = BddEnc_is_var_in_cube(self, v, cube_add);
      add_free(dd, cube_add);
      if (!meets) continue;
      NodeList_ptr one = NodeList_create_from_element(v);
      bdd_ptr res = nullptr;
      node_ptr assignment = BddEnc_assign_symbols(self, cube, one, true, &res);
      NodeList_destroy(one);
      bdd_ptr cube_vars = support_of_bdd(self, cube);
      bdd_ptr res_vars = support_of_bdd(self, res);
      // The variables of res must all be among those of the cube; only then is the value fully
      // forced. If a four-valued variable has just one of its two bits in the cube, several values
      // are still possible, so it is left for the split below.
      if (assignment != nullptr && bdd_entailed(dd, cube_vars, res_vars)) {
        pairs.emplace_back(literal(job, car(car(assignment)), cdr(car(assignment))), bdd_dup(res));
        // Quantifying out the variables just used takes them off the cube, so no later variable is
        // checked against them.
        bdd_ptr rest = bdd_forsome(dd, cube, res_vars);
        bdd_free(dd, cube);
        cube = rest;
      }
      free_list(job->nodes, assignment);
      bdd_free(dd, cube_vars);
      bdd_free(dd, res_vars);
      bdd_free(dd, res);
    }
    for (auto& [lit, res] : pairs) {
      r = ExprMgr_and(job->exprs, r, lit);
      bdd_ptr vars = support_of_bdd(self, res);
      // The literal now states this part, so its variables are removed from the BDD as well. For x
      // & (y | z), with x taken out, y | z remains.
      bdd_ptr rest = bdd_forsome(dd, remaining, vars);
      bdd_free(dd, remaining);
      remaining = rest;
      bdd_free(dd, vars);
      bdd_free(dd, res);
    }
  }
  bdd_free(dd, cube);

  // If the literals already say everything, remaining is true and no split is needed.
  if (!bdd_is_true(dd, remaining)) {
    node_ptr name = BddEnc_get_var_name_from_index(self, bdd_index(dd, remaining));
    const bool is_next = node_get_type(name) == NEXT;
    node_ptr plain = is_next ? car(name) : name;
    node_ptr split = nullptr;
    // The top variable is a bit of a scalar that is not a word. Such a bit has no meaning in the
    // formula, so the split goes over the values of the whole variable instead.
    if (node_get_type(plain) == BIT && !is_word_var(job, car(plain))) {
      node_ptr x = car(plain);
      node_ptr xs = is_next ? NodeMgr_find_node(job->nodes, NEXT, x, nullptr) : x;
      Set_t bits = Set_MakeEmpty();
      NodeList_ptr bit_list = BoolEnc_get_var_bits(job->bool_enc, x);
      NODE_LIST_FOREACH(bit_list, it) {
        node_ptr bit = NodeList_get_elem_at(bit_list, it);
        // The bits must be of the same kind as the top variable, current or next; otherwise the
        // quantification below would remove the wrong ones.
        bits =
            Set_AddMember(bits, is_next ? NodeMgr_find_node(job->nodes, NEXT, bit, nullptr) : bit);
      }
      NodeList_destroy(bit_list);
      bdd_ptr bits_cube = BddEnc_get_unfiltered_vars_cube(self, bits);
      Set_ReleaseSet(bits);
      node_ptr d = ExprMgr_false(job->exprs);
      SymbType_ptr type = SymbTable_get_var_type(job->st, x);
      // Builds a chain of ITEs from the inside out, starting from false. With values a, b, c the
      // result reads: if x = c then Fc, else if x = b then Fb, else if x = a then Fa, else false.
      for (node_ptr l = SymbType_get_enum_type_values(type); l != nullptr; l = cdr(l)) {
        node_ptr e = ExprMgr_equal(job->exprs, xs, car(l), job->st);
        bdd_ptr eb = BddEnc_expr_to_bdd(self, e, nullptr);
        // Restricts the BDD to x = value and removes the bits of x in one step, so the recursive
        // call works on fewer variables. A false part means the value is impossible here and gets
        // no branch.
        bdd_ptr part = bdd_and_abstract(dd, remaining, eb, bits_cube);
        if (!bdd_is_false(dd, part)) d = ExprMgr_ite(job->exprs, e, to_wff(job, part), d, job->st);
        bdd_free(dd, part);
        bdd_free(dd, eb);
      }
      bdd_free(dd, bits_cube);
      split = d;
    } else {
      // A Boolean variable or word bit is split directly into its two branches.
      bdd_ptr t = bdd_then(dd, remaining);
      bdd_ptr e = bdd_else(dd, remaining);
      // The children belong to the node without its complement mark, so the negation has to be
      // passed down to both. If remaining is !x stored as the complement of x, the children are
      // true and false, and negating them gives the right false and true.
      if (bdd_iscomplement(dd, remaining)) {
        t = Bdp_Not(t);
        e = Bdp_Not(e);
      }
      split =
          ExprMgr_ite(job->exprs, boolean_of(job, name), to_wff(job, t), to_wff(job, e), job->st);
    }
    r = ExprMgr_and(job->exprs, r, split);
  }
  bdd_free(dd, remaining);
  // The key takes a reference of its own. Without it, b could be freed by the caller and its
  // address reused for another BDD, which would then find the wrong formula.
  job->memo[bdd_dup(b)] = r;
  return r;
}

}  // namespace

// Returns a formula equivalent to bdd. The list vars must hold plain names, no NEXT nodes or bits,
// as both are added here. It decides which variables can become direct literals; one that is not
// listed is still reached when to_wff splits on it.
node_ptr BddEnc_bdd_to_wff(BddEnc_ptr self, bdd_ptr bdd, NodeList_ptr vars) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
  WffJob job{self,
             {},
             {},
             wff_env_expr_mgr(env),
             node_env_node_mgr(env),
             BaseEnc_get_symb_table(BASE_ENC(self)),
             BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self))};
  if (bdd_is_false(self->dd, bdd)) return ExprMgr_false(job.exprs);
  if (bdd_is_true(self->dd, bdd)) return ExprMgr_true(job.exprs);
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  NODE_LIST_FOREACH(vars, it) {
    node_ptr v = NodeList_get_elem_at(vars, it);
    if (node_get_type(v) == NEXT || node_get_type(v) == BIT) {
      char* text = sprint_node(printer, v);
      // The text is copied so that the printer's buffer can be released before the error is
      // reported.
      std::string name = text == nullptr ? "" : text;
      MMfree(text);
      ErrorMgr_internal_error(errmgr,
                              node_get_type(v) == NEXT
                                  ? "No NEXT variables allowed here (got %s)"
                                  : "No bit encoding variables allowed here (got %s)",
                              name.c_str());
    }
    const bool state = SymbTable_is_symbol_state_var(job.st, v);
    auto add = [&](node_ptr x) {
      job.vars.push_back(x);
      // The NEXT copy follows its variable directly, and only state variables have one.
      if (state) job.vars.push_back(NodeMgr_find_node(job.nodes, NEXT, x, nullptr));
    };
    // A word is treated bit by bit, so bits that are forced can be stated even when others are
    // not. A two-bit state word w adds w.0, next(w.0), w.1, next(w.1), in the order the bits are
    // listed.
    if (is_word_var(&job, v)) {
      NodeList_ptr bits = BoolEnc_get_var_bits(job.bool_enc, v);
      NODE_LIST_FOREACH(bits, b) add(NodeList_get_elem_at(bits, b));
      NodeList_destroy(bits);
    } else {
      add(v);
    }
  }
  node_ptr r = to_wff(&job, bdd);
  // Releases the references taken when the entries were stored.
  for (auto& [key, value] : job.memo) bdd_free(self->dd, key);
  return r;
}

// Prints bdd as a formula followed by a newline. With do_sharing, repeated parts are replaced by
// names whose definitions are printed after the formula; start_at_column matters only with
// do_indent.
void BddEnc_print_bdd_wff(BddEnc_ptr self, bdd_ptr bdd, NodeList_ptr vars, bool do_sharing,
                          bool do_indent, int start_at_column, FILE* out) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  node_ptr formula = BddEnc_bdd_to_wff(self, bdd, vars);
  hash_ptr dag_info = nullptr;
  hash_ptr defines = nullptr;
  if (do_sharing) {
    dag_info = new_assoc();
    defines = new_assoc();
    Compile_make_dag_info(env, formula, dag_info);
    formula = Compile_convert_to_dag(env, BaseEnc_get_symb_table(BASE_ENC(self)), formula, dag_info,
                                     defines);
  }
  if (do_indent) {
    print_node_indent_at(printer, out, formula, start_at_column);
  } else {
    print_node(printer, out, formula);
  }
  fprintf(out, "\n");
  if (do_sharing) {
    fprintf(out, "\n");
    Compile_write_dag_defines(env, out, defines);
    // The tables are still read while the definitions are written, so they are destroyed last.
    Compile_destroy_dag_info(env, dag_info, defines);
  }
}

void BddEnc_print_formula_info(BddEnc_ptr self, node_ptr formula, bool print_models,
                               bool print_formula, FILE* out) {
  bdd_ptr b = BddEnc_expr_to_bdd(self, formula, nullptr);
  const double models = BddEnc_get_minterms_of_bdd(self, b);
  // The count is shown with its base-2 logarithm, so 8 models print as 8 (2^3). The test avoids
  // taking the logarithm of 0, which is minus infinity.
  fprintf(out, "formula models: %g (2^%g)\n", models, models > 0 ? std::log2(models) : 0.0);
  // When both flags are set, the models are printed and the formula is not.
  if (print_models) {
    BddEnc_print_set_of_trans_models(self, b, out);
  } else if (print_formula) {
    fprintf(out, "\nFORMULA = \n");
    SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(self));
    BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self));
    NodeList_ptr vars = NodeList_create();
    const array_t* layers = BaseEnc_get_committed_layer_names(BASE_ENC(self));
    NodeList_ptr sf = SymbTable_get_layers_sf_vars(st, layers);
    NODE_LIST_FOREACH(sf, it) {
      node_ptr v = NodeList_get_elem_at(sf, it);
      // Bits are dropped because BddEnc_bdd_to_wff rejects BIT nodes and expands words itself.
      if (!BoolEnc_is_var_bit(bool_enc, v)) NodeList_append(vars, v);
    }
    NodeList_destroy(sf);
    BddEnc_print_bdd_wff(self, b, vars, true, false, 0, out);
    NodeList_destroy(vars);
  }
  bdd_free(self->dd, b);
}

// The expression is the car of constr. One that has no type or is not Boolean is reported on the
// error stream, and nothing goes to the output.
void BddEnc_print_formula(KorvuEnv_ptr env, node_ptr constr, bool print_models,
                          bool print_formula) {
  BddEnc_ptr self = enc_env_bdd_encoder(env);
  StreamMgr_ptr streams = node_env_streams(env);
  node_ptr formula = car(constr);
  SymbType_ptr type = TypeChecker_get_expression_type(self->type_checker, formula, nullptr);
  if (type == nullptr || !SymbType_is_boolean(type)) {
    StreamMgr_print_error(streams, "expression is not a predicate.\n");
    return;
  }
  FILE* out = StreamMgr_get_output_stream(streams);
  const std::string line(70, '#');
  fprintf(out, "%s\n", line.c_str());
  BddEnc_print_formula_info(self, formula, print_models, print_formula, out);
  fprintf(out, "%s\n", line.c_str());
}

// Returns one list per prime implicant, in the order they are computed. Each inner list holds
// COLON(symbol, value) pairs for the symbols that occur in the prime, and is null when none does.
// Pairs are added at the front, so they stand in reverse order of symbols.
node_ptr BddEnc_ComputePrimeImplicants(BddEnc_ptr self, const array_t* layer_names,
                                       bdd_ptr formula) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(self));
  // Three groups of symbols are joined into one list, and each fetched list is destroyed once its
  // elements have been added.
  NodeList_ptr symbols = SymbTable_get_layers_sf_i_symbols(st, layer_names);
  NodeList_ptr more = SymbTable_get_layers_sf_symbols(st, layer_names);
  NodeList_concat(symbols, more);
  NodeList_destroy(more);
  more = SymbTable_get_layers_i_symbols(st, layer_names);
  NodeList_concat(symbols, more);
  NodeList_destroy(more);
  bdd_ptr masked = BddEnc_apply_state_frozen_input_vars_mask_bdd(self, formula);
  array_t* primes = bdd_compute_primes(self->dd, masked);
  bdd_free(self->dd, masked);
  node_ptr result = nullptr;
  node_ptr tail = nullptr;
  for (int i = 0; i < array_n(primes); ++i) {
    bdd_ptr prime = array_fetch(bdd_ptr, primes, i);
    add_ptr prime_add = bdd_to_add(self->dd, prime);
    node_ptr pairs = nullptr;
    NODE_LIST_FOREACH(symbols, it) {
      node_ptr sym = NodeList_get_elem_at(symbols, it);
      if (!BddEnc_is_var_in_cube(self, sym, prime_add)) continue;
      node_ptr plain = node_get_type(sym) == NEXT ? car(sym) : sym;
      SymbType_ptr type = SymbTable_is_symbol_var(st, plain)
                              ? SymbTable_get_var_type(st, plain)
                              : TypeChecker_get_expression_type(self->type_checker, sym, nullptr);
      // A word would need one ADD per bit, while the value below is read from a single ADD, so
      // words end in an internal error.
      if (type != nullptr && SymbType_is_word(type)) {
        ErrorMgr_internal_error(errmgr, "BddEnc_ComputePrimeImplicants: words not yet handled\n");
      }
      add_ptr value = BddEnc_expr_to_add(self, sym, nullptr);
      // Under the prime the ADD of the symbol gives its value, read in the same way as for a
      // printed assignment.
      add_ptr under = add_if_then(self->dd, prime_add, value);
      pairs = NodeMgr_new_node(
          nodes, CONS, NodeMgr_find_node(nodes, COLON, sym, add_value(self->dd, under)), pairs);
      add_free(self->dd, under);
      add_free(self->dd, value);
    }
    add_free(self->dd, prime_add);
    // Each prime is released as soon as it has been decoded, so only the array itself is left to
    // free after the loop.
    bdd_free(self->dd, prime);
    // A new cell is needed because the next round links to it through setcdr.
    node_ptr cell = NodeMgr_new_node(nodes, CONS, pairs, nullptr);
    if (tail == nullptr) {
      result = cell;
    } else {
      setcdr(tail, cell);
    }
    tail = cell;
  }
  array_free(primes);
  NodeList_destroy(symbols);
  return result;
}
