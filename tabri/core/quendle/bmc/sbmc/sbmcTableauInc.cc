/*
 * Declares the variables of an incremental SBMC encoding in a symbol layer and builds its
 * constraints as expressions over timed copies of those variables. Set-up creates the layer, gives
 * the subformulas their records in a map and commits the layer to the encoders; shut-down undoes
 * this. In between, brox_sbmc_init_state_vector fills the records' expressions for a time index,
 * and brox_sbmc_x refuses to read an index that has not been built. The InLoop vector has to be
 * filled step by step before the simple-path and bound-dependent constraints use it. The
 * constraint builders return lists and assert nothing themselves.
 */
#include "tabri/core/quendle/bmc/sbmc/sbmcTableauInc.h"
#include "tabri/core/quendle/bmc/sbmc/sbmcTableauInc_private.h"

#include <algorithm>
#include <string>
#include <utility>

#include "korvu/core/bmc/sbmc/sbmcTableauInc.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/utils.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"

namespace {

constexpr int kL = 0;
constexpr int kE = 1;

KorvuEnv_ptr inc_env_of(BroxEnc_ptr enc) {
  return brox_enc_env(enc);
}

ExprMgr_ptr inc_exprs_of(BroxEnc_ptr enc) {
  return wff_env_expr_mgr(inc_env_of(enc));
}

// Takes a time index, not a step number, so callers go through brox_sbmc_real_k first: step 3 is
// index 5.
node_ptr at(BroxEnc_ptr enc, node_ptr e, int t) {
  return BroxBmc_untimed_expr_to_time(inc_exprs_of(enc), e, t);
}

// Kinds outside negation normal form are listed too, so the subformula walk descends into them and
// brox_sbmc_check_kind has to reject them before it asks here.
bool has_operands(node_ptr node) {
  switch (node_get_type(node)) {
    case AND:
    case OR:
    case NOT:
    case IMPLIES:
    case IFF:
    case XOR:
    case XNOR:
    case X:
    case F:
    case G:
    case U:
    case V:
    case Y:
    case Z:
    case H:
    case O:
    case S:
    case T:
      return true;
    default:
      return false;
  }
}

// Decides whether cdr is an operand. A binary kind listed in has_operands but not here would have
// its right side left out of the walk.
bool is_binary(node_ptr node) {
  switch (node_get_type(node)) {
    case AND:
    case OR:
    case IMPLIES:
    case IFF:
    case XOR:
    case XNOR:
    case U:
    case V:
    case S:
    case T:
      return true;
    default:
      return false;
  }
}

[[noreturn]] void internal(BroxEnc_ptr enc, const char* message, const char* file, int line) {
  ErrorMgr_internal_error(node_env_error_mgr(inc_env_of(enc)), message, file, line);
}

// The map owns its records but not the nodes used as keys, so only the values are deleted before
// the table itself goes.
void free_map(hash_ptr map) {
  clear_assoc_and_free_entries(map, [](void*, void* v, void*) {
    delete static_cast<brox_sbmc_node_info*>(v);
    return ST_DELETE;
  });
  free_assoc(map);
}

// The records of the SMT encoding, their variables declared in the layer
// and put in front of the lists.
struct BroxInfoBuilder {
  KorvuEnv_ptr env;
  SymbLayer_ptr layer;
  hash_ptr map;
  NodeList_ptr pd0;
  NodeList_ptr pdx;
  NodeList_ptr aux;
  // Starts at 0 for each set-up and is shared by translation and auxiliary variables, so no two of
  // them get the same name in a layer.
  unsigned counter_of_setup = 0;

  // Null for a node without a record. The accessors below dereference the result unchecked, so
  // add_info must have run for a node before they are asked about it.
  brox_sbmc_node_info* info(node_ptr n) const {
    return static_cast<brox_sbmc_node_info*>(find_assoc(map, n));
  }
  bool is_leaf(node_ptr n) const {
    const int kind = node_get_type(n);
    return brox_sbmc_is_atom(n) || kind == TRUE || kind == FALSE;
  }
  unsigned past_depth(node_ptr n) const { return info(n)->past_depth; }
  bool has_vars(node_ptr n) const { return !info(n)->trans_vars.empty(); }
  // The internal error does not return, so the map is freed first; no caller has a pointer to it
  // yet.
  [[noreturn]] void fail() {
    free_map(map);
    ErrorMgr_internal_error(node_env_error_mgr(env), "%s:%d: Something not yet implemented\n",
                            "tabri/core/quendle/bmc/sbmc/sbmcTableauInc", __LINE__);
  }
  void add_info(node_ptr n, unsigned pd) {
    auto* created = new brox_sbmc_node_info;
    created->past_depth = pd;
    insert_assoc(map, n, created);
    if (opt_verbose_level_ge(node_env_options(env), 6)) {
      Logger_nlog(node_env_logger(env), node_env_wff_printer(env), " The past depth of %N is %u\n",
                  n, pd);
    }
  }
  void give_vars(node_ptr n) {
    brox_sbmc_allocate_trans_vars(env, info(n), layer, pd0, pdx, &counter_of_setup);
    brox_sbmc_print_varmap(env, nullptr, n, info(n));
  }
  node_ptr aux_F(node_ptr n) const { return info(n)->aux_F; }
  node_ptr aux_G(node_ptr n) const { return info(n)->aux_G; }
  node_ptr fresh_aux() {
    node_ptr var = brox_sbmc_1_fresh_state_var(env, layer, &counter_of_setup);
    NodeList_prepend(aux, var);
    return var;
  }
  void give_aux_F(node_ptr n) {
    info(n)->aux_F = fresh_aux();
    brox_sbmc_print_Fvarmap(env, nullptr, info(n)->aux_F, n);
  }
  void give_aux_G(node_ptr n) {
    info(n)->aux_G = fresh_aux();
    brox_sbmc_print_Gvarmap(env, nullptr, info(n)->aux_G, n);
  }
};

}  // namespace

node_ptr brox_sbmc_1_fresh_state_var(KorvuEnv_ptr env, SymbLayer_ptr layer, unsigned* counter) {
  const std::string name = "#LTL_t" + std::to_string((*counter)++);
  return brox_sbmc_add_new_state_variable(env, layer, name.c_str());
}

std::vector<node_ptr> brox_sbmc_n_fresh_state_vars(KorvuEnv_ptr env, SymbLayer_ptr layer,
                                                   unsigned n, unsigned* counter) {
  std::vector<node_ptr> vars;
  for (unsigned i = 0; i < n; ++i) vars.push_back(brox_sbmc_1_fresh_state_var(env, layer, counter));
  return vars;
}

void brox_sbmc_allocate_trans_vars(KorvuEnv_ptr env, brox_sbmc_node_info* info, SymbLayer_ptr layer,
                                   NodeList_ptr pd0, NodeList_ptr pdx, unsigned* counter) {
  // One variable per depth from 0 to the past depth. With past depth 2 and the counter at 4,
  // #LTL_t4 goes to pd0, then #LTL_t5 and #LTL_t6 go to pdx, which ends up with #LTL_t6 in front.
  // The split matters to brox_sbmc_SimplePaths, which weighs the two lists differently.
  info->trans_vars = brox_sbmc_n_fresh_state_vars(env, layer, info->past_depth + 1, counter);
  NodeList_prepend(pd0, info->trans_vars[0]);
  for (unsigned d = 1; d <= info->past_depth; ++d) NodeList_prepend(pdx, info->trans_vars[d]);
}

hash_ptr brox_sbmc_init_LTL_info(KorvuEnv_ptr env, SymbLayer_ptr layer, node_ptr formula,
                                 NodeList_ptr pd0, NodeList_ptr pdx, NodeList_ptr aux,
                                 bool all_subformulas, bool virtual_unrolling) {
  if (opt_verbose_level_ge(node_env_options(env), 4)) {
    Logger_nlog(node_env_logger(env), node_env_wff_printer(env),
                "Computing the past depth information and allocating variables for %N\n", formula);
  }
  BroxInfoBuilder builder{env, layer, new_assoc(), pd0, pdx, aux};
  sbmc_init_LTL_info_walk(builder, brox_sbmc_subformulas(formula), all_subformulas,
                          virtual_unrolling);
  return builder.map;
}

// Post-order walk with a stack of its own instead of recursion, so deep formulas do not use up the
// call stack. A node with operands is pushed again as expanded and listed once its operands are
// done. A shared node is listed once: (p U q) & p gives p, q, p U q, then the conjunction.
std::vector<node_ptr> brox_sbmc_subformulas(node_ptr formula) {
  std::vector<node_ptr> order;
  hash_ptr seen = new_assoc();
  std::vector<std::pair<node_ptr, bool>> work = {{formula, false}};
  while (!work.empty()) {
    auto [node, expanded] = work.back();
    work.pop_back();
    if (find_assoc(seen, node) != nullptr) continue;
    if (expanded || !has_operands(node)) {
      // A missing key is recognised by a null answer, so the stored value only has to be non-null;
      // the node itself serves.
      insert_assoc(seen, node, node);
      order.push_back(node);
      continue;
    }
    work.push_back({node, true});
    // Popped last, so the right operand is done before the left one.
    work.push_back({car(node), false});
    if (is_binary(node)) work.push_back({cdr(node), false});
  }
  free_assoc(seen);
  return order;
}

// Comparisons, casts and function applications count as atoms, so brox_sbmc_subformulas does not
// descend into their operands. TRUE and FALSE are not included, and callers test for them
// separately.
bool brox_sbmc_is_atom(node_ptr node) {
  switch (node_get_type(node)) {
    case ATOM:
    case DOT:
    case BIT:
    case ARRAY:
    case CAST_BOOL:
    case NFUNCTION:
    case EQDEF:
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
    case SETIN:
      return true;
    default:
      return false;
  }
}

bool brox_sbmc_is_input_var(BroxEnc_ptr enc, node_ptr node) {
  const int kind = node_get_type(node);
  return (kind == ATOM || kind == DOT || kind == BIT || kind == ARRAY) &&
         SymbTable_is_symbol_input_var(brox_enc_st(enc), node);
}

void brox_sbmc_check_kind(BroxEnc_ptr enc, node_ptr node) {
  const int kind = node_get_type(node);
  // These kinds also pass has_operands, so this test has to stand before the accepting one below.
  if (kind == IMPLIES || kind == IFF || kind == XOR || kind == XNOR) {
    internal(enc, "%s:%d: Formula not in NNF\n",
             "tabri/core/quendle/bmc/sbmc/sbmcTableauIncLTLformula", __LINE__);
  }
  if (brox_sbmc_is_atom(node) || kind == TRUE || kind == FALSE || has_operands(node)) return;
  KorvuEnv_ptr env = inc_env_of(enc);
  StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env), "%N", node);
  internal(enc, "%s:%d: Something not yet implemented\n",
           "tabri/core/quendle/bmc/sbmc/sbmcTableauIncLTLformula", __LINE__);
}

brox_sbmc_node_info* brox_sbmc_info(BroxEnc_ptr enc, hash_ptr map, node_ptr node) {
  auto* info = static_cast<brox_sbmc_node_info*>(find_assoc(map, node));
  if (info == nullptr) {
    internal(enc, "%s:%d: Should not happen", "tabri/core/quendle/bmc/sbmc/sbmcTableauInc",
             __LINE__);
  }
  return info;
}

node_ptr brox_sbmc_x(BroxEnc_ptr enc, hash_ptr map, node_ptr node, int t, unsigned d) {
  brox_sbmc_node_info* info = brox_sbmc_info(enc, map, node);
  const auto& exprs = info->trans_exprs;
  // The vectors grow by resizing, so an index below the size can still hold an empty entry that
  // was skipped and not built.
  if (t < 0 || static_cast<size_t>(t) >= exprs.size() || exprs[t].empty()) {
    internal(enc, "%s:%d: Should not happen", "tabri/core/quendle/bmc/sbmc/sbmcTableauInc",
             __LINE__);
  }
  // Depths above the node's past depth share its last entry: with past depth 1, d = 3 reads entry
  // 1.
  return exprs[t][std::min(d, info->past_depth)];
}

hash_ptr Brox_Sbmc_inc_setup_layer(SexpFsm_ptr fsm, BroxEnc_ptr enc, const char* layer_name,
                                   brox_sbmc_state_vars* record, node_ptr formula,
                                   bool virtual_unrolling, bool all_subformulas,
                                   node_ptr* simple_path_var, hash_ptr* map) {
  // A non-null map means an earlier set-up still stands; it is torn down first, or its records
  // would be left behind. The caller must therefore start with a null map.
  if (*map != nullptr) Brox_Sbmc_inc_shutdown_layer(fsm, enc, layer_name, map);
  KorvuEnv_ptr env = inc_env_of(enc);
  SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
  SymbLayer_ptr layer = SymbTable_create_layer(st, layer_name, SYMB_LAYER_POS_DEFAULT);
  record->l_var = brox_sbmc_add_new_state_variable(env, layer, "#LTL_l");
  record->LoopExists_var = brox_sbmc_add_new_state_variable(env, layer, "#LTL_LoopExists");
  *simple_path_var = brox_sbmc_add_new_state_variable(env, layer, "#LTL_ass_SimplePath");
  record->LastState_var = brox_sbmc_add_new_state_variable(env, layer, "#LTL_LastState");
  *map = brox_sbmc_init_LTL_info(env, layer, formula, record->translation_vars_pd0,
                                 record->translation_vars_pdx, record->translation_vars_aux,
                                 all_subformulas, virtual_unrolling);
  SymbTable_layer_add_to_class(st, layer_name, ARTIFACTS_LAYERS_CLASS);
  // Both commits follow the last declaration, so the encoders take the layer with all its
  // variables.
  BaseEnc_commit_layer(BASE_ENC(enc->bool_enc), layer_name);
  BaseEnc_commit_layer(BASE_ENC(enc), layer_name);
  return *map;
}

void Brox_Sbmc_inc_shutdown_layer(SexpFsm_ptr fsm, BroxEnc_ptr enc, const char* layer_name,
                                  hash_ptr* map) {
  if (*map != nullptr) free_map(*map);
  *map = nullptr;
  SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
  BaseEnc_remove_layer(BASE_ENC(enc), layer_name);
  BaseEnc_ptr bdd = BASE_ENC(BroxEnc_get_bdd_enc(enc));
  // Set-up does not commit the layer to the BDD encoder, so its presence there is tested before
  // removal.
  if (BaseEnc_layer_occurs(bdd, layer_name)) BaseEnc_remove_layer(bdd, layer_name);
  BaseEnc_remove_layer(BASE_ENC(enc->bool_enc), layer_name);
  if (SymbTable_layer_class_exists(st, ARTIFACTS_LAYERS_CLASS)) {
    SymbTable_layer_remove_from_class(st, layer_name, ARTIFACTS_LAYERS_CLASS);
  }
  // Comes last, since the encoders and the class must let go of the layer before it is destroyed.
  SymbTable_remove_layer(st, SymbTable_get_layer(st, layer_name));
}

namespace {

// The state vectors of the SMT encoding: per time index a vector of an
// expression per depth. It builds no constraints.
struct BroxStateVectors : BroxSbmcTableau {
  // Returns the entry for time t with one null slot per depth, clearing what was built there
  // before. The pointer lasts only until the same node's vector is resized for a later time.
  std::vector<node_ptr>* vector(node_ptr n, unsigned t) {
    brox_sbmc_node_info* info = brox_sbmc_info(enc, map, n);
    if (info->trans_exprs.size() <= t) info->trans_exprs.resize(t + 1);
    std::vector<node_ptr>& entry = info->trans_exprs[t];
    entry.assign(info->past_depth + 1, nullptr);
    return &entry;
  }
  void set(std::vector<node_ptr>* v, unsigned d, node_ptr value) { (*v)[d] = value; }
  node_ptr trans_var(node_ptr n, unsigned d) { return brox_sbmc_info(enc, map, n)->trans_vars[d]; }
  [[noreturn]] void reject_in_vector(node_ptr n) {
    brox_sbmc_check_kind(enc, n);
    internal(enc, "%s:%d: Should not happen", "tabri/core/quendle/bmc/sbmc/sbmcTableauInc",
             __LINE__);
  }
};

}  // namespace

void brox_sbmc_init_state_vector(BroxEnc_ptr enc, node_ptr formula, hash_ptr map, int t,
                                 node_ptr LastState_var, node_ptr LoopExists) {
  // t is already a time index and is not shifted by brox_sbmc_real_k; it must not be negative, as
  // the cast would turn it into a huge index.
  BroxStateVectors vectors{{enc, inc_exprs_of(enc), map, {}}};
  sbmc_init_state_vector_entries(vectors, brox_sbmc_subformulas(formula), static_cast<unsigned>(t),
                                 LastState_var, LoopExists);
}

// Kept beside the Boolean sbmc_equal_vectors_formula: a non-Boolean variable is compared by
// equality here, every BE by iff there.
node_ptr brox_sbmc_equal_vectors_formula(BroxEnc_ptr enc, NodeList_ptr vars, int t1, int t2) {
  ExprMgr_ptr mgr = inc_exprs_of(enc);
  SymbTable_ptr st = brox_enc_st(enc);
  // An empty list yields true, so its negation in brox_sbmc_SimplePaths is false and adds no way
  // for two states to differ.
  node_ptr all = ExprMgr_true(mgr);
  for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr v = NodeList_get_elem_at(vars, it);
    node_ptr a = at(enc, v, t1), b = at(enc, v, t2);
    all = ExprMgr_and(mgr, all,
                      SymbTable_is_symbol_bool_var(st, v) ? ExprMgr_iff(mgr, a, b)
                                                          : ExprMgr_equal(mgr, a, b, st));
  }
  return all;
}

// Kept beside the Boolean sbmc_build_InLoop_i, which logs each InLoop and constraint it builds.
node_ptr brox_sbmc_build_InLoop_i(BroxEnc_ptr enc, brox_sbmc_state_vars* record,
                                  std::vector<node_ptr>* in_loop, int i) {
  ExprMgr_ptr mgr = inc_exprs_of(enc);
  if (in_loop->size() <= static_cast<size_t>(i)) in_loop->resize(i + 1, nullptr);
  if (i == 0) {
    if ((*in_loop)[0] == nullptr) (*in_loop)[0] = ExprMgr_false(mgr);
    return nullptr;
  }
  // Reads the entry of step i - 1, so steps are built in increasing order. InLoop_2 comes out as
  // l_1 or l_2, and the constraint, InLoop_1 implies not l_2, lets at most one l_i hold along the
  // path.
  node_ptr before = (*in_loop)[i - 1];
  node_ptr l_i = at(enc, record->l_var, brox_sbmc_real_k(i));
  node_ptr constraint = ExprMgr_implies(mgr, before, ExprMgr_not(mgr, l_i));
  if ((*in_loop)[i] == nullptr) (*in_loop)[i] = ExprMgr_or(mgr, before, l_i);
  return constraint;
}

// Kept beside the Boolean sbmc_SimplePaths, the same constraints with a log line each there: a
// template over both managers' connectives would be no shorter.
BroxSbmcConstraints brox_sbmc_SimplePaths(BroxEnc_ptr enc, brox_sbmc_state_vars* record,
                                          const std::vector<node_ptr>& in_loop, int k) {
  ExprMgr_ptr mgr = inc_exprs_of(enc);
  BroxSbmcConstraints res;
  const int tk = brox_sbmc_real_k(k);
  node_ptr in_loop_k = in_loop.at(k);
  // Pairs step k with each earlier step; pairs among earlier steps belong to the calls for smaller
  // k. For k = 2 the time indices compared are 2 with 4 and 3 with 4, and k = 0 gives no
  // constraint.
  for (int i = 0; i < k; ++i) {
    const int ti = brox_sbmc_real_k(i);
    node_ptr in_loop_i = in_loop.at(i);
    auto differ = [&](NodeList_ptr vars) {
      return ExprMgr_not(mgr, brox_sbmc_equal_vectors_formula(enc, vars, ti, tk));
    };
    node_ptr both_in_loop = ExprMgr_and(mgr, ExprMgr_and(mgr, in_loop_i, in_loop_k),
                                        ExprMgr_or(mgr, differ(record->translation_vars_pdx),
                                                   differ(record->translation_vars_aux)));
    // The two states must differ in a system variable, in being inside the loop, in a depth-0
    // translation variable or, when both lie in the loop, in a deeper or auxiliary one.
    res.push_back(ExprMgr_or(mgr,
                             ExprMgr_or(mgr, differ(record->simple_path_system_vars),
                                        ExprMgr_not(mgr, ExprMgr_iff(mgr, in_loop_i, in_loop_k))),
                             ExprMgr_or(mgr, differ(record->translation_vars_pd0), both_in_loop)));
  }
  return res;
}

BroxSbmcConstraints brox_sbmc_unroll_base(BroxEnc_ptr enc, node_ptr formula, hash_ptr map,
                                          node_ptr LoopExists, bool optional) {
  BroxSbmcTableau tableau{enc, inc_exprs_of(enc), map, {}};
  sbmc_unroll_base_constraints(tableau, brox_sbmc_subformulas(formula), LoopExists, optional);
  // A member of a local is not moved implicitly on return, so without std::move the list would be
  // copied.
  return std::move(tableau.res);
}

// Kept beside the Boolean sbmc_dependent: the same three forced constraints, there each logged.
BroxSbmcConstraints brox_sbmc_dependent(BroxEnc_ptr enc, node_ptr formula, int k,
                                        brox_sbmc_state_vars* record,
                                        const std::vector<node_ptr>& in_loop, node_ptr LoopExists,
                                        hash_ptr map) {
  ExprMgr_ptr mgr = inc_exprs_of(enc);
  const int tk = brox_sbmc_real_k(k);
  // For k = 3, l at index 6 is false, index 1 equals index 5 in the system variables, and
  // LoopExists is tied to InLoop_3. This holds for one bound only, since at bound 4 index 6 is
  // step 4 itself and its l must be free again.
  BroxSbmcConstraints res = {
      ExprMgr_iff(mgr, at(enc, record->l_var, tk + 1), ExprMgr_false(mgr)),
      brox_sbmc_equal_vectors_formula(enc, record->simple_path_system_vars, kE, tk),
      ExprMgr_iff(mgr, LoopExists, in_loop.at(k)),
  };
  // Gets the step k and not tk, because the callee converts to a time index itself.
  BroxSbmcConstraints specific = brox_sbmc_formula_dependent(enc, formula, k, map);
  res.insert(res.end(), specific.begin(), specific.end());
  return res;
}

BroxSbmcConstraints brox_sbmc_formula_dependent(BroxEnc_ptr enc, node_ptr formula, int k,
                                                hash_ptr map) {
  BroxSbmcTableau tableau{enc, inc_exprs_of(enc), map, {}};
  sbmc_formula_dependent_constraints(tableau, brox_sbmc_subformulas(formula),
                                     static_cast<unsigned>(brox_sbmc_real_k(k)));
  return std::move(tableau.res);
}
