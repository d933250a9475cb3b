/*
 * Turns an LTL formula into BE constraints for bounded model checking, one bound at a time.
 * sbmc_init_LTL_info comes first and makes a map with one record per subformula;
 * sbmc_init_state_vector then fills those records with the BEs of one time index, and the
 * constraint builders read them back through sbmc_tableau_x. A time index therefore needs its
 * vectors before a constraint mentions it. InLoop_array is the other state carried between calls:
 * sbmc_build_InLoop_i extends it bound by bound, and sbmc_SimplePaths and sbmc_dependent read it.
 * The case analysis per operator sits in templates shared with the SMT encoder, to which the
 * structs here are the Boolean adapters.
 */
#include "korvu/core/bmc/sbmc/sbmcTableauInc.h"
#include "korvu/core/bmc/sbmc/sbmcTableauInc_private.h"

#include <algorithm>
#include <cstdarg>

#include "korvu/core/bmc/sbmc/sbmcStructs.h"
#include "korvu/core/bmc/sbmc/sbmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"

namespace {

constexpr unsigned kL = 0;  // time index of the loop state
constexpr unsigned kE = 1;  // time index of the end state

bool verbose(KorvuEnv_ptr env, int level) {
  return opt_verbose_level_ge(node_env_options(env), level);
}

// Grows an array of pointers to hold index i, new slots null.
template <typename T>
void extend_to(array_t* array, int i) {
  while (array_n(array) <= i) array_insert_last(T, array, static_cast<T>(nullptr));
}

// Here t is a time index of the encoding, not a model time; callers holding a model time convert
// it with sbmc_real_k first.
be_ptr timed(BeEnc_ptr be_enc, node_ptr var, unsigned t) {
  return BeEnc_name_to_timed(be_enc, var, static_cast<int>(t));
}

bool is_unary(node_ptr node) {
  return node_kind_is_ltl_unary(node_get_type(node));
}

// The connectives and temporal operators; any other node is a leaf of the
// walk (variables, constants, and the kinds the builders reject, whose
// children need not be expressions).
bool has_operands(node_ptr node) {
  const int kind = node_get_type(node);
  return node_kind_is_binary_boolean(kind) || node_kind_is_ltl_unary(kind) || kind == NOT ||
         kind == S || kind == T || kind == U || kind == V;
}

}  // namespace

// Walks the formula in postorder with an explicit stack, so deep nesting does not use up the call
// stack. For p & X q the result is q, X q, p, p & X q. The builders depend on this order, because
// a node's depth and vector are computed from those of its operands.
std::vector<node_ptr> sbmc_tableau_subformulas(node_ptr ltlspec) {
  std::vector<node_ptr> order;
  hash_ptr seen = sbmc_set_create();
  // Each entry: a node and whether its operands are done.
  std::vector<std::pair<node_ptr, bool>> work = {{ltlspec, false}};
  while (!work.empty()) {
    auto [node, expanded] = work.back();
    work.pop_back();
    // A shared subformula can be on the stack several times; only the first one finished enters
    // the order, so its record and constraints are made once.
    if (sbmc_set_is_in(seen, node)) continue;
    // On the first visit a node with operands is pushed back marked as expanded; it reaches the
    // order only when popped again, after everything above it on the stack is done.
    if (expanded || !has_operands(node)) {
      sbmc_set_insert(seen, node);
      order.push_back(node);
      continue;
    }
    work.push_back({node, true});
    // Popped last, so the right operand is done before the left one.
    work.push_back({car(node), false});
    // Only a binary node has a right operand to visit; the cdr of a NOT or of a unary temporal
    // node is not treated as a formula.
    if (node_get_type(node) != NOT && !is_unary(node)) work.push_back({cdr(node), false});
  }
  sbmc_set_destroy(seen);
  return order;
}

// Constants are not variables here, and neither is a negated variable, so callers that accept them
// as leaves test for them separately.
bool sbmc_tableau_is_variable(node_ptr node) {
  switch (node_get_type(node)) {
    case ARRAY:
    case ATOM:
    case DOT:
    case BIT:
      return true;
    default:
      return false;
  }
}

// The map must come from sbmc_init_LTL_info on a formula containing this node. The error call does
// not return, so the result is never null.
sbmc_node_info* sbmc_tableau_info(BeEnc_ptr be_enc, hash_ptr info_map, node_ptr node) {
  sbmc_node_info* info = sbmc_node_info_assoc_find(info_map, node);
  if (info == nullptr) {
    ErrorMgr_internal_error(node_env_error_mgr(sbmc_enc_env(be_enc)), "%s:%d: Should not happen",
                            __FILE__, __LINE__);
  }
  return info;
}

// Requires d to be at most the node's past depth, as the vector has just that many entries plus
// one; nothing is capped here.
be_ptr sbmc_tableau_x(BeEnc_ptr be_enc, hash_ptr info_map, node_ptr node, unsigned t, unsigned d) {
  sbmc_node_info* info = sbmc_tableau_info(be_enc, info_map, node);
  array_t* at_t = array_fetch(array_t*, sbmc_node_info_get_trans_bes(info), static_cast<int>(t));
  // A null slot means that the array was grown past t but sbmc_init_state_vector has not filled
  // this time index for the node.
  if (at_t == nullptr) {
    ErrorMgr_internal_error(node_env_error_mgr(sbmc_enc_env(be_enc)), "%s:%d: Should not happen",
                            __FILE__, __LINE__);
  }
  return array_fetch(be_ptr, at_t, static_cast<int>(d));
}

void sbmc_tableau_add(BeEnc_ptr be_enc, lsList list, be_ptr constraint, const char* fmt, ...) {
  // The constraint is stored before the verbosity is looked at, so logging cannot change what the
  // solver gets. A null fmt only silences the message.
  lsNewEnd(list, constraint, nullptr);
  KorvuEnv_ptr env = sbmc_enc_env(be_enc);
  if (fmt == nullptr || !verbose(env, 2)) return;
  Logger_ptr logger = node_env_logger(env);
  va_list args;
  va_start(args, fmt);
  OStream_vprintf(Logger_get_ostream(logger), fmt, args);
  va_end(args);
  if (verbose(env, 6)) {
    Logger_log(logger, ": ");
    Be_DumpSexpr(BeEnc_get_be_manager(be_enc), constraint, Logger_get_stream(logger));
  }
  Logger_log(logger, "\n");
}

void sbmc_tableau_not_nnf(BeEnc_ptr be_enc, const char* file, int line) {
  ErrorMgr_internal_error(node_env_error_mgr(sbmc_enc_env(be_enc)), "%s:%d: Formula not in NNF\n",
                          file, line);
}

// The message is used as a format and must take a string and an integer, in that order, for the
// source position.
void sbmc_tableau_unexpected(BeEnc_ptr be_enc, node_ptr node, const char* message, const char* file,
                             int line) {
  KorvuEnv_ptr env = sbmc_enc_env(be_enc);
  auto streams = node_env_streams(env);
  StreamMgr_nprint_error(streams, node_env_wff_printer(env), "%N", node);
  ErrorMgr_internal_error(node_env_error_mgr(env), message, file, line);
}

// Returns quietly for a supported kind, even one for which the calling builder adds nothing, such
// as a past operator in the future part.
void sbmc_tableau_check_kind(BeEnc_ptr be_enc, node_ptr node, lsList built, const char* unknown) {
  switch (node_get_type(node)) {
    case IMPLIES:
    case IFF:
    case XOR:
    case XNOR:
      // The error leaves the builder for good, so its caller never receives the list and it has to
      // be released here. The null argument means that only the list goes, not the BEs it refers
      // to.
      lsDestroy(built, nullptr);
      // This call never returns, which is why no break separates it from the accepted kinds below.
      sbmc_tableau_not_nnf(be_enc, __FILE__, __LINE__);
    case ARRAY:
    case ATOM:
    case DOT:
    case BIT:
    case TRUE:
    case FALSE:
    case OR:
    case AND:
    case NOT:
    case S:
    case T:
    case U:
    case V:
    case X:
    case G:
    case F:
    case Y:
    case Z:
    case H:
    case O:
      return;
    default:
      lsDestroy(built, nullptr);
      sbmc_tableau_unexpected(be_enc, node, unknown, __FILE__, __LINE__);
  }
}

// Selects the subformulas that the past part of a model time translates; the future part passes
// over exactly these operators.
bool sbmc_tableau_is_past(node_ptr node) {
  switch (node_get_type(node)) {
    case S:
    case T:
    case Y:
    case Z:
    case H:
    case O:
      return true;
    default:
      return false;
  }
}

namespace {

// The records of the Boolean encoding, their variables declared in the
// layer and put in front of the lists, with the encoding's log lines.
struct BeInfoBuilder {
  KorvuEnv_ptr env;
  SymbLayer_ptr layer;
  hash_ptr map;
  lsList pd0, pdx, aux;
  // A single counter serves both the translation and the auxiliary variables of the formula, and
  // it runs on across all subformulas.
  unsigned counter = 0;

  // Gives null for a node without a record; the accessors below do not check for that, so add_info
  // must have run for the node before they are used.
  sbmc_node_info* info(node_ptr n) const { return sbmc_node_info_assoc_find(map, n); }
  bool is_leaf(node_ptr n) const {
    const int kind = node_get_type(n);
    return sbmc_tableau_is_variable(n) || kind == TRUE || kind == FALSE;
  }
  unsigned past_depth(node_ptr n) const { return sbmc_node_info_get_past_depth(info(n)); }
  bool has_vars(node_ptr n) const { return sbmc_node_info_get_trans_vars(info(n)) != nullptr; }
  // The map is freed first because the error does not return and the caller would never get hold
  // of it.
  [[noreturn]] void fail() {
    sbmc_node_info_assoc_free(&map);
    ErrorMgr_internal_error(node_env_error_mgr(env), "%s:%d: Something not yet implemented\n",
                            __FILE__, __LINE__);
  }
  void add_info(node_ptr n, unsigned pd) {
    sbmc_node_info* record = sbmc_alloc_node_info();
    sbmc_node_info_set_past_depth(record, pd);
    // The record goes into the map before any variables are given, since give_vars, give_aux_F and
    // give_aux_G look it up there.
    sbmc_node_info_assoc_insert(map, n, record);
    if (verbose(env, 6)) {
      Logger_nlog(node_env_logger(env), node_env_wff_printer(env), " The past depth of %N is %u\n",
                  n, sbmc_node_info_get_past_depth(record));
    }
  }
  // Called at most once per node: the walk asks has_vars before giving variables to the operand of
  // X, Y or Z, which may have received them on its own visit.
  void give_vars(node_ptr n) {
    sbmc_node_info* record = info(n);
    sbmc_allocate_trans_vars(env, record, layer, pd0, pdx, &counter);
    sbmc_print_varmap(env, nullptr, n, record);
  }
  node_ptr aux_F(node_ptr n) const { return sbmc_node_info_get_aux_F_node(info(n)); }
  node_ptr aux_G(node_ptr n) const { return sbmc_node_info_get_aux_G_node(info(n)); }
  node_ptr fresh_aux() {
    node_ptr var = sbmc_1_fresh_state_var(env, layer, &counter);
    lsNewBegin(aux, var, nullptr);
    return var;
  }
  // The variable belongs to the operand, not to the F or U above it. F p and q U p thus share one
  // variable, as the walk calls this only while aux_F(p) is null.
  void give_aux_F(node_ptr n) {
    node_ptr var = fresh_aux();
    sbmc_node_info_set_aux_F_node(info(n), var);
    sbmc_print_Fvarmap(env, nullptr, var, n);
  }
  void give_aux_G(node_ptr n) {
    node_ptr var = fresh_aux();
    sbmc_node_info_set_aux_G_node(info(n), var);
    sbmc_print_Gvarmap(env, nullptr, var, n);
  }
};

// The state vectors of the Boolean encoding: per time index an array of a
// BE per depth. It builds no constraints, so it keeps no list.
struct BeStateVectors : BeTableau {
  BeStateVectors(BeEnc_ptr be_enc, hash_ptr info_map)
      : BeTableau(be_enc, info_map, nullptr, nullptr, nullptr) {}

  // Finds or creates the node's array at time index t. A node of past depth 2 gets three slots,
  // for depths 0, 1 and 2, all null until set fills them.
  array_t* vector(node_ptr n, unsigned t) {
    array_t* trans_bes = sbmc_node_info_get_trans_bes(info(n));
    const int i = static_cast<int>(t);
    extend_to<array_t*>(trans_bes, i);
    array_t* at_t = array_fetch(array_t*, trans_bes, i);
    // A second call for the same time index returns the existing array, so filling it again
    // overwrites the entries instead of leaking an array.
    if (at_t == nullptr) {
      const int pd = static_cast<int>(past_depth(n));
      at_t = array_alloc(be_ptr, pd + 1);
      extend_to<be_ptr>(at_t, pd);
      array_insert(array_t*, trans_bes, i, at_t);
    }
    return at_t;
  }
  // Writes through the array that the node's record points to, so the value is visible to
  // sbmc_tableau_x at once.
  void set(array_t* v, unsigned d, be_ptr value) {
    array_insert(be_ptr, v, static_cast<int>(d), value);
  }
  node_ptr trans_var(node_ptr n, unsigned d) { return sbmc_node_info_get_trans_vars(info(n))[d]; }
  // Reached only by a node that has no translation variables and is not an atom, a constant, AND,
  // OR or NOT. Temporal operators do not get here, because the walk always gives them variables.
  [[noreturn]] void reject_in_vector(node_ptr n) {
    switch (node_get_type(n)) {
      case IMPLIES:
      case IFF:
      case XOR:
      case XNOR:
        sbmc_tableau_not_nnf(be_enc, __FILE__, __LINE__);
      default:
        sbmc_tableau_unexpected(be_enc, n, "%s:%d: Something not implemented", __FILE__, __LINE__);
    }
  }
};

}  // namespace

hash_ptr sbmc_init_LTL_info(KorvuEnv_ptr env, SymbLayer_ptr layer, node_ptr ltlspec,
                            lsList state_vars_formula_pd0, lsList state_vars_formula_pdx,
                            lsList state_vars_formula_aux, bool opt_force_state_vars,
                            bool do_virtual_unrolling) {
  if (verbose(env, 4)) {
    Logger_nlog(node_env_logger(env), node_env_wff_printer(env),
                "Computing the past depth information and allocating variables for %N\n", ltlspec);
  }
  BeInfoBuilder builder{env,
                        layer,
                        sbmc_node_info_assoc_create(),
                        state_vars_formula_pd0,
                        state_vars_formula_pdx,
                        state_vars_formula_aux};
  // Each depth is computed from the operands' records, so the list must have operands first. With
  // p a variable, Y p has depth 1 and Y Y p has depth 2, or 0 for both without virtual unrolling.
  sbmc_init_LTL_info_walk(builder, sbmc_tableau_subformulas(ltlspec), opt_force_state_vars,
                          do_virtual_unrolling);
  // Ownership of the map passes to the caller.
  return builder.map;
}

// Call this once sbmc_init_LTL_info has made the map, and for each time index that later
// constraints use. Those of bound k also read the index after that of k, so it needs vectors too.
void sbmc_init_state_vector(BeEnc_ptr be_enc, node_ptr ltlspec, hash_ptr info_map, unsigned i_real,
                            node_ptr LastState_var, be_ptr be_LoopExists) {
  KorvuEnv_ptr env = sbmc_enc_env(be_enc);
  if (verbose(env, 2)) {
    char* when = sbmc_real_k_string(i_real);
    Logger_log(node_env_logger(env), "Initializing state vector at time %s\n", when);
    FREE(when);
  }
  BeStateVectors vectors(be_enc, info_map);
  sbmc_init_state_vector_entries(vectors, sbmc_tableau_subformulas(ltlspec), i_real, LastState_var,
                                 be_LoopExists);
}

// Kept beside brox_sbmc_equal_vectors_formula: over BEs every name is compared by iff, there a
// non-Boolean variable by equality.
be_ptr sbmc_equal_vectors_formula(BeEnc_ptr be_enc, lsList vars, unsigned i, unsigned j) {
  Be_Manager_ptr be = BeEnc_get_be_manager(be_enc);
  // Starting from true makes an empty list count as equal, so its negation is false and drops out
  // of the disjunctions in sbmc_SimplePaths.
  be_ptr all = Be_Truth(be);
  lsGen gen = lsStart(vars);
  for (lsGeneric v; lsNext(gen, &v, nullptr) == LS_OK;) {
    node_ptr var = static_cast<node_ptr>(v);
    all = Be_And(be, all, Be_Iff(be, timed(be_enc, var, i), timed(be_enc, var, j)));
  }
  lsFinish(gen);
  return all;
}

// Kept beside brox_sbmc_build_InLoop_i: this one logs each InLoop and constraint it builds, that
// one logs nothing.
be_ptr sbmc_build_InLoop_i(BeEnc_ptr be_enc, state_vars_struct_ptr state_vars,
                           array_t* InLoop_array, unsigned i_model) {
  KorvuEnv_ptr env = sbmc_enc_env(be_enc);
  Be_Manager_ptr be = BeEnc_get_be_manager(be_enc);
  const int i = static_cast<int>(i_model);
  extend_to<be_ptr>(InLoop_array, i);
  // All three numbers are passed every time; a format that uses fewer ignores the rest.
  auto log = [&](be_ptr value, const char* fmt, unsigned a, unsigned b, unsigned c) {
    if (!verbose(env, 2)) return;
    Logger_ptr logger = node_env_logger(env);
    Logger_log(logger, fmt, a, b, c);
    if (verbose(env, 6)) {
      Logger_log(logger, ": ");
      Be_DumpSexpr(be, value, Logger_get_stream(logger));
    }
    Logger_log(logger, "\n");
  };
  // Model time 0 is never inside the loop, and there is no earlier time to constrain. The caller
  // must expect the null result and not add it to its constraints.
  if (i == 0) {
    if (array_fetch(be_ptr, InLoop_array, 0) == nullptr) {
      array_insert(be_ptr, InLoop_array, 0, Be_Falsity(be));
      log(Be_Falsity(be), "Constructed InLoop_%u := FALSE", 0, 0, 0);
    }
    return nullptr;
  }
  // Reads the entry of the time before, so model times have to be built in increasing order from
  // 0.
  be_ptr before = array_fetch(be_ptr, InLoop_array, i - 1);
  be_ptr l_i = timed(be_enc, sbmc_state_vars_get_l_var(state_vars), sbmc_real_k(i));
  // Allows at most one loop start. If l_2 is true, InLoop_2 and all later entries are true, and
  // the constraints of the later times force l_3, l_4 and so on to false.
  be_ptr constraint = Be_Implies(be, before, Be_Not(be, l_i));
  log(constraint, "Created the constraint (InLoop_%u => !l_%u)", i_model - 1, i_model, 0);
  // The entry is kept if it exists already, while the constraint is returned on every call.
  if (array_fetch(be_ptr, InLoop_array, i) == nullptr) {
    be_ptr in_loop = Be_Or(be, before, l_i);
    array_insert(be_ptr, InLoop_array, i, in_loop);
    log(in_loop, "Constructed InLoop_%u := InLoop_%u | l_%u", i_model, i_model - 1, i_model);
  }
  return constraint;
}

// Kept beside brox_sbmc_SimplePaths, the same constraints without this one's log line each: a
// template over both managers' connectives would be no shorter.
lsList sbmc_SimplePaths(BeEnc_ptr be_enc, state_vars_struct_ptr state_vars, array_t* InLoop_array,
                        unsigned k) {
  Be_Manager_ptr be = BeEnc_get_be_manager(be_enc);
  lsList result = lsCreate();
  const unsigned tk = sbmc_real_k(static_cast<int>(k));
  be_ptr in_loop_k = array_fetch(be_ptr, InLoop_array, static_cast<int>(k));
  // Pairs k with each earlier time only: k = 2 gives {0,2} and {1,2}, while {0,1} belongs to the
  // call for k = 1. For k = 0 the list is empty. InLoop_array must be filled up to k.
  for (unsigned i = 0; i < k; ++i) {
    const unsigned ti = sbmc_real_k(static_cast<int>(i));
    be_ptr in_loop_i = array_fetch(be_ptr, InLoop_array, static_cast<int>(i));
    auto differ = [&](lsList vars) {
      return Be_Not(be, sbmc_equal_vectors_formula(be_enc, vars, ti, tk));
    };
    // Differences in the deeper copies and the auxiliary variables count only when both times lie
    // in the loop; outside it they do not make two times distinct.
    be_ptr both_in_loop =
        Be_And(be, Be_And(be, in_loop_i, in_loop_k),
               Be_Or(be, differ(sbmc_state_vars_get_translation_vars_pdx(state_vars)),
                     differ(sbmc_state_vars_get_translation_vars_aux(state_vars))));
    // One difference is enough: in the system state, in being inside the loop, in the depth 0
    // variables, or in the loop-only part above. Two times that agree on all of these violate the
    // constraint, which rules out paths that merely repeat a step.
    be_ptr constraint = Be_Or(
        be,
        Be_Or(be, differ(sbmc_state_vars_get_simple_path_system_vars(state_vars)),
              Be_Not(be, Be_Iff(be, in_loop_i, in_loop_k))),
        Be_Or(be, differ(sbmc_state_vars_get_translation_vars_pd0(state_vars)), both_in_loop));
    sbmc_tableau_add(be_enc, result, constraint, "Created SimplePath_{%u,%u}", i, k);
  }
  return result;
}

// Reads vectors at the loop and end states only, so those two must be initialized before the call.
// The caller owns the returned list.
lsList sbmc_unroll_base(BeEnc_ptr be_enc, node_ptr ltlspec, hash_ptr info_map, be_ptr be_LoopExists,
                        bool do_optimization) {
  KorvuEnv_ptr env = sbmc_enc_env(be_enc);
  if (verbose(env, 2)) Logger_log(node_env_logger(env), "Creating the base constraints\n");
  BeTableau tableau{be_enc, info_map, "%s:%d: Something not yet implemented\n"};
  sbmc_unroll_base_constraints(tableau, sbmc_tableau_subformulas(ltlspec), be_LoopExists,
                               do_optimization);
  return tableau.result;
}

// Kept beside brox_sbmc_dependent: the same three forced constraints, here each with its log line.
lsList sbmc_dependent(BeEnc_ptr be_enc, node_ptr ltlspec, unsigned k,
                      state_vars_struct_ptr state_vars, array_t* InLoop_array, be_ptr be_LoopExists,
                      hash_ptr info_map) {
  Be_Manager_ptr be = BeEnc_get_be_manager(be_enc);
  lsList result = lsCreate();
  const unsigned tk = sbmc_real_k(static_cast<int>(k));
  sbmc_tableau_add(
      be_enc, result,
      Be_Iff(be, timed(be_enc, sbmc_state_vars_get_l_var(state_vars), tk + 1), Be_Falsity(be)),
      "Forced (l_%u <=> FALSE)", k + 1);
  // The end state stands for the last step of the current bound, which lets the base constraints
  // speak about it without knowing k.
  sbmc_tableau_add(be_enc, result,
                   sbmc_equal_vectors_formula(
                       be_enc, sbmc_state_vars_get_simple_path_system_vars(state_vars), kE, tk),
                   "Forced (s_E = s_%u)", k);
  sbmc_tableau_add(
      be_enc, result,
      Be_Iff(be, be_LoopExists, array_fetch(be_ptr, InLoop_array, static_cast<int>(k))),
      "Forced (LoopExists <=> InLoop_%u)", k);
  lsList specific = sbmc_formula_dependent(be_enc, ltlspec, k, info_map);
  lsGen gen = lsStart(specific);
  for (lsGeneric c; lsNext(gen, &c, nullptr) == LS_OK;) lsNewEnd(result, c, nullptr);
  lsFinish(gen);
  // The constraints now also hang in result; the null argument releases the temporary list without
  // touching them.
  lsDestroy(specific, nullptr);
  return result;
}

// Ties the end state to step k, and step k + 1 to the loop state one copy deeper. At past depth 1,
// depth 0 of step k + 1 equals depth 1 of the loop state, and so does depth 1, since the last copy
// stands for all later ones.
lsList sbmc_formula_dependent(BeEnc_ptr be_enc, node_ptr ltlspec, unsigned k, hash_ptr info_map) {
  KorvuEnv_ptr env = sbmc_enc_env(be_enc);
  if (verbose(env, 2)) {
    Logger_log(node_env_logger(env),
               "Creating the formula specific k-dependent constraints for k=%u\n", k);
  }
  BeTableau tableau{be_enc, info_map, "%s:%d: Something not implemented"};
  sbmc_formula_dependent_constraints(tableau, sbmc_tableau_subformulas(ltlspec),
                                     sbmc_real_k(static_cast<int>(k)));
  return tableau.result;
}
