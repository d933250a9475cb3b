/*
 * Classifies a flow into numbered dynamics kinds and turns it into a list of modes, each a
 * discrete condition paired with a system of the dynamics that hold under it. The flow comes as
 * two sides, flow and explicit flow, and both are cut into pairs of condition and body.
 * Classification runs on first demand and decides how modes are built: one for each constraint
 * when the kinds are simple, otherwise one for each possible combination of conditions, found with
 * Brox. The modes must be built before they are iterated over, and the handler owns them until it
 * is destroyed.
 */
#include "senvil/core/dynamics/SenvilDynHandler.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/node/NodeWalker_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/compile/senvilCompileUtils.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/utils/SenvilExpr.h"
#include "senvil/core/utils/senvilUtils.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/models/quendleModels.h"

// Owns cont_vars, kinds and the modes with their systems, which the finalizer releases. The
// encoder and the expression nodes are borrowed and must outlive the handler.
struct SenvilDynHandler_TAG {
  EnvObject_TAG parent;
  BroxEnc_ptr enc;
  node_ptr ind_var;
  Set_t cont_vars;
  node_ptr flow;
  node_ptr explicit_flow;
  node_ptr invariant;
  Set_t kinds;
  // Raised last by guess_dynamics, which then does nothing on later calls.
  bool guessed;
  // False at creation, true when classification begins, and lowered again by constraints that lose
  // accuracy.
  bool accurate;
  // Null until the modes are built; the build functions test for null so as to run once.
  Olist_ptr modes;  // Pair(condition, SenvilDynSys_ptr)
  // Per dynamics kind, the first constraint found of that kind: what an
  // error about the kind points at.
  node_ptr first_of_kind[10];
};

namespace {

KorvuEnv_ptr env_of(SenvilDynHandler_ptr self) {
  return node_env_of(self);
}
SymbTable_ptr table(SenvilDynHandler_ptr self) {
  return compile_env_symb_table(env_of(self));
}
ExprMgr_ptr exprs(SenvilDynHandler_ptr self) {
  return wff_env_expr_mgr(env_of(self));
}

// Each system is destroyed by hand before its pair, while the pair can still be read. Null means
// that no modes were built.
void free_modes(SenvilDynHandler_ptr self) {
  if (self->modes == nullptr) return;
  OLIST_FOREACH(self->modes, it) {
    auto mode = static_cast<Pair_ptr>(Oiter_element(it));
    SenvilDynSys_destroy(static_cast<SenvilDynSys_ptr>(Pair_get_second(mode)));
    Pair_destroy(mode);
  }
  Olist_destroy(self->modes);
  self->modes = nullptr;
}

void handler_finalize(Object_ptr object, void*) {
  SenvilDynHandler_ptr self = SENVIL_DYN_HANDLER(object);
  free_modes(self);
  Set_ReleaseSet(self->cont_vars);
  Set_ReleaseSet(self->kinds);
  env_object_deinit(ENV_OBJECT(self));
  FREE(self);
}

// Defines are expanded by the core flattener once a flattener for the
// hybrid kinds is registered; until then the flows are taken as the
// caller flattened them.
node_ptr expand_defines(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr e) {
  auto* master = static_cast<MasterNodeWalker_ptr>(KorvuEnv_get_value(env, ENV_FLATTENER));
  // An empty DER node serves as the probe: a walker that can handle it is the flattener for the
  // hybrid kinds.
  node_ptr der = NodeMgr_find_node(node_env_node_mgr(env), DER, nullptr, nullptr);
  NodeList_ptr walkers = MASTER_NODE_WALKER(master)->walkers;
  for (ListIter_ptr it = NodeList_get_first_iter(walkers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    if (NodeWalker_can_handle(NODE_WALKER(NodeList_get_elem_at(walkers, it)), der)) {
      return Compile_FlattenSexpExpandDefine(st, e, nullptr);
    }
  }
  return e;
}

// The constraints of a side, with the condition each holds under (TRUE
// for an unconditional one), in conjunct order.
std::vector<std::pair<node_ptr, node_ptr>> constraints(KorvuEnv_ptr env, ExprMgr_ptr em,
                                                       node_ptr side) {
  // From "m -> der(x) = 1" and "der(y) = 2" the result is (m, der(x) = 1) and (TRUE, der(y) = 2).
  // A body may still be a conjunction, which conjuncts() splits later.
  std::vector<std::pair<node_ptr, node_ptr>> out;
  SenvilExprIter_ptr it = SenvilExprIter_create(side);
  for (; !SenvilExprIter_is_empty(it); SenvilExprIter_next(it)) {
    node_ptr c = SenvilExprIter_get_expr(it);
    if (c == nullptr || node_get_type(c) == TRUE) continue;
    if (node_get_type(c) == OR) {
      // The iterator is destroyed first because the refusal does not return.
      SenvilExprIter_destroy(it);
      sen_vil_compile_utils_refuse_flow(env, c);
    }
    if (node_get_type(c) == IMPLIES) {
      // Shared, so that a mode's condition built from flag literals drops
      // a literal met twice (m and !(!m) both give the shared m).
      out.emplace_back(MasterNormalizer_normalize_node(node_env_normalizer(env), car(c)), cdr(c));
    } else {
      out.emplace_back(ExprMgr_true(em), c);
    }
  }
  SenvilExprIter_destroy(it);
  return out;
}

// TRUE conjuncts are dropped, so a body that is just TRUE gives an empty list and adds no
// dynamics.
std::vector<node_ptr> conjuncts(node_ptr e) {
  std::vector<node_ptr> out;
  SenvilExprIter_ptr it = SenvilExprIter_create(e);
  for (; !SenvilExprIter_is_empty(it); SenvilExprIter_next(it)) {
    node_ptr c = SenvilExprIter_get_expr(it);
    if (c != nullptr && node_get_type(c) != TRUE) out.push_back(c);
  }
  SenvilExprIter_destroy(it);
  return out;
}

[[noreturn]] void unexpected_relation(KorvuEnv_ptr env, node_ptr c) {
  ErrorMgr_internal_error(node_env_error_mgr(env), "%s:%d:%s: Unexpected node type found %d.",
                          "senvil/core/dynamics/SenvilDynHandler", __LINE__, "guess_pred_dynamics",
                          node_get_type(c));
}

// Maps one conjunct to its kind and clears accurate where needed. On the flow side der(x) = 2
// gives 1, der(x) = y + 1 with y continuous gives 3, or 4 if a real variable appears as well, and
// der(x) <= y gives 9, as does a nonlinear relation. On the explicit side a linear relation gives
// 2 and a nonlinear one 7.
int guess_pred_dynamics(SenvilDynHandler_ptr self, node_ptr c, bool is_explicit) {
  KorvuEnv_ptr env = env_of(self);
  SymbTable_ptr st = table(self);
  const int kind = node_get_type(c);
  if (!is_explicit && (kind == TRUE || kind == FALSE)) return 1;
  if (kind != EQUAL && kind != LT && kind != GT && kind != LE && kind != GE) {
    unexpected_relation(env, c);
  }
  const bool linear = sen_vil_compile_utils_is_pred_linear(env, st, c);
  if (is_explicit) {
    if (linear) return 2;
    // A nonlinear explicit equality keeps the accuracy; a nonlinear inequality loses it.
    if (kind != EQUAL) self->accurate = false;
    return 7;
  }
  if (!linear) return 9;
  // The pair goes as soon as its two sets are taken out. The sets stay valid and are released at
  // the end.
  Pair_ptr vars = sen_vil_compile_utils_get_flow_var(env, st, c);
  auto ders = static_cast<Set_t>(Pair_get_first(vars));
  auto plain = static_cast<Set_t>(Pair_get_second(vars));
  Pair_destroy(vars);
  // Without a plain variable the derivatives are bounded by constants alone, and the kind stays 1
  // for inequalities too, as in der(x) >= 1.
  int res = 1;
  if (!Set_IsEmpty(plain)) {
    if (kind != EQUAL) {
      res = 9;
    } else if (sen_vil_utils_set_has_vars_of_type(st, plain, SymbType_is_continuous)) {
      // Accuracy is lost when a continuous variable stands beside the derivatives. By contrast
      // der(x) = p, with p real and nothing continuous, gives 4 and keeps it.
      self->accurate = false;
      res = sen_vil_utils_set_has_vars_of_type(st, plain, SymbType_is_real) ? 4 : 3;
    } else {
      res = 4;
    }
  }
  Set_ReleaseSet(ders);
  Set_ReleaseSet(plain);
  return res;
}

// Conditions play no part here: a kind found under one condition counts for the whole side.
void guess_expr_dynamics(SenvilDynHandler_ptr self, node_ptr side, bool is_explicit,
                         std::set<int>& kinds) {
  bool classified = false;
  for (auto& [condition, body] : constraints(env_of(self), exprs(self), side)) {
    (void)condition;
    for (node_ptr c : conjuncts(body)) {
      const int kind = guess_pred_dynamics(self, c, is_explicit);
      if (self->first_of_kind[kind] == nullptr) self->first_of_kind[kind] = c;
      kinds.insert(kind);
      classified = true;
    }
  }
  // A side with nothing to classify, such as TRUE, counts as kind 1, so the set is not empty after
  // this call.
  if (!classified) kinds.insert(1);
}

// Kinds are gathered in a local set and guessed is raised last, so an error on the way leaves the
// handler's set empty and the classification still to be done.
void guess_dynamics(SenvilDynHandler_ptr self) {
  if (self->guessed) return;
  // Set before the walk, because guess_pred_dynamics can lower it but does not raise it.
  self->accurate = true;
  std::set<int> kinds;
  if (node_get_type(self->flow) == TRUE && node_get_type(self->explicit_flow) == TRUE) {
    kinds.insert(1);
  } else {
    guess_expr_dynamics(self, self->flow, false, kinds);
    guess_expr_dynamics(self, self->explicit_flow, true, kinds);
  }
  KorvuEnv_ptr env = env_of(self);
  if (opt_verbose_level_ge(node_env_options(env), 2)) {
    FILE* err = StreamMgr_get_error_stream(node_env_streams(env));
    fputs("Found dynamics:\n", err);
    for (int k : kinds) fprintf(err, "%d\n", k);
  }
  for (int k : kinds) self->kinds = Set_AddMember(self->kinds, NODE_FROM_INT(k));
  // Frozen because SenvilDynHandler_get_dynamics hands this very set out.
  self->kinds = Set_Freeze(self->kinds);
  self->guessed = true;
}

// Each system starts from the same encoder, invariant and variables; modes differ by the dynamics
// added afterwards.
SenvilDynSys_ptr new_system(SenvilDynHandler_ptr self) {
  return SenvilDynSys_create(env_of(self), self->enc, self->invariant, self->cont_vars,
                             self->ind_var);
}

// is_solution tells the system whether the conjuncts come from the explicit side.
void add_all(SenvilDynSys_ptr sys, node_ptr part, bool is_solution) {
  for (node_ptr c : conjuncts(part)) SenvilDynSys_add_dynamic(sys, c, is_solution);
}

// Prints the systems without the conditions they hold under.
void print_modes(SenvilDynHandler_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  if (!opt_verbose_level_ge(node_env_options(env), 2)) return;
  FILE* err = StreamMgr_get_error_stream(node_env_streams(env));
  fputs("DynHandler print nodes:\n", err);
  OLIST_FOREACH(self->modes, it) {
    auto mode = static_cast<Pair_ptr>(Oiter_element(it));
    SenvilDynSys_print(static_cast<SenvilDynSys_ptr>(Pair_get_second(mode)),
                       node_env_wff_printer(env), err);
  }
}

// State that reaches add_mode through the void pointer of the enumeration. The maps are keyed by
// node pointer, so a condition has to be the same shared node wherever it appears, which is why
// constraints() normalises it.
struct Enumeration {
  SenvilDynHandler_ptr self;
  std::map<node_ptr, node_ptr> flag_condition;
  std::map<node_ptr, std::pair<node_ptr, node_ptr>> parts;  // condition -> (flow, explicit)
  std::exception_ptr failure;
};

// A model of the flags becomes a mode. The mode is listed before it is
// filled, so that the handler owns it whatever happens; an error is kept
// and raised again once the enumeration has returned, never through the
// solver's frames.
int add_mode(NodeList_ptr model, void* arg) {
  auto* e = static_cast<Enumeration*>(arg);
  SenvilDynHandler_ptr self = e->self;
  ExprMgr_ptr em = exprs(self);
  SenvilDynSys_ptr sys = new_system(self);
  Pair_ptr mode = Pair_create(ExprMgr_true(em), sys);
  Olist_append(self->modes, mode);
  try {
    // Say flag f1 stands for TRUE and f2 for m. The model {f1, !f2} gives a condition that amounts
    // to !m and the unconditional parts alone; {f1, f2} gives m and the parts of both.
    node_ptr cond = ExprMgr_true(em);
    for (ListIter_ptr it = NodeList_get_first_iter(model); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      node_ptr literal = NodeList_get_elem_at(model, it);
      const bool negated = node_get_type(literal) == NOT;
      node_ptr condition = e->flag_condition.at(negated ? car(literal) : literal);
      // A condition that is false in this model narrows the mode but contributes no dynamics.
      if (negated) {
        cond = ExprMgr_and(em, cond, ExprMgr_not(em, condition));
        continue;
      }
      cond = ExprMgr_and(em, cond, condition);
      const auto& [flow, explicit_flow] = e->parts.at(condition);
      add_all(sys, flow, false);
      add_all(sys, explicit_flow, true);
    }
    // The pair holds TRUE up to here, since the full condition is known once all literals have
    // been read.
    Pair_set_first(mode, cond);
  } catch (...) {
    e->failure = std::current_exception();
    return 0;
  }
  return 1;
}

}  // namespace

// cont_vars is copied, so the caller keeps its own set. Classification and mode building wait
// until they are asked for.
SenvilDynHandler_ptr SenvilDynHandler_create(KorvuEnv_ptr env, BroxEnc_ptr enc, node_ptr flow,
                                             node_ptr explicit_flow, node_ptr invariant,
                                             Set_t cont_vars, node_ptr ind_var) {
  SenvilDynHandler_ptr self = ALLOC(SenvilDynHandler_TAG, 1);
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = handler_finalize;
  auto* st = compile_env_symb_table(env);
  self->enc = enc;
  self->ind_var = ind_var;
  self->cont_vars = Set_Copy(cont_vars);
  self->flow = expand_defines(env, st, flow);
  self->explicit_flow = expand_defines(env, st, explicit_flow);
  self->invariant = invariant;
  self->kinds = Set_MakeEmpty();
  self->guessed = false;
  self->accurate = false;
  self->modes = nullptr;
  // ALLOC runs no constructor, so the slots must be cleared before guess_expr_dynamics tests them
  // for null.
  for (node_ptr& c : self->first_of_kind) c = nullptr;
  return self;
}

void SenvilDynHandler_destroy(SenvilDynHandler_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// The set returned is the handler's own and goes with it, so a caller must not release it.
Set_t SenvilDynHandler_get_dynamics(SenvilDynHandler_ptr self) {
  guess_dynamics(self);
  return self->kinds;
}

// A number outside 1 to 9 gives null. So does kind 1 when it was assumed for an empty side and not
// found in a constraint.
node_ptr SenvilDynHandler_get_constraint_of_kind(SenvilDynHandler_ptr self, int kind) {
  guess_dynamics(self);
  return kind >= 1 && kind <= 9 ? self->first_of_kind[kind] : nullptr;
}

// Reads the flag without classifying: the answer is false until a function that calls
// guess_dynamics has run.
bool SenvilDynHandler_is_dynamic_accurate(SenvilDynHandler_ptr self) {
  return self->accurate;
}

// Kinds {1, 2} with the accuracy kept give true; {1, 7} gives false.
bool SenvilDynHandler_is_dynamic_lha(SenvilDynHandler_ptr self) {
  guess_dynamics(self);
  if (!self->accurate || Set_IsEmpty(self->kinds)) return false;
  for (Set_Iterator_t it = Set_GetFirstIter(self->kinds); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    const int k = NODE_TO_INT(Set_GetMember(self->kinds, it));
    if (k != 1 && k != 2) return false;
  }
  return true;
}

// Does nothing when a list exists. In the simple case each constraint becomes a mode of its own:
// "m -> der(x) = 1" and "der(y) = 2" give one mode under m with der(x) and one under TRUE with
// der(y), and nothing is combined. Other dynamics go to the enumeration, whose modes carry all the
// dynamics that hold together.
void SenvilDynHandler_build_flow_expr(SenvilDynHandler_ptr self) {
  if (self->modes != nullptr) return;
  if (!SenvilDynHandler_is_dynamic_lha(self)) {
    SenvilDynHandler_enumerate_modes(self);
    print_modes(self);
    return;
  }
  self->modes = Olist_create();
  ExprMgr_ptr em = exprs(self);
  // Flow constraints come first in the list, then the explicit ones.
  for (const bool is_solution : {false, true}) {
    node_ptr side = is_solution ? self->explicit_flow : self->flow;
    for (auto& [condition, body] : constraints(env_of(self), em, side)) {
      SenvilDynSys_ptr sys = new_system(self);
      add_all(sys, body, is_solution);
      Olist_append(self->modes, Pair_create(condition, sys));
    }
  }
  print_modes(self);
}

// Makes one flag for each distinct condition, asserts that flag and condition agree, and lets Brox
// list the flag assignments that are possible. The conditions m and !m leave two modes, not four,
// since their flags cannot be equal.
void SenvilDynHandler_enumerate_modes(SenvilDynHandler_ptr self) {
  if (self->modes != nullptr) return;
  KorvuEnv_ptr env = env_of(self);
  ExprMgr_ptr em = exprs(self);
  SymbTable_ptr st = table(self);
  Enumeration e{self, {}, {}, nullptr};
  // Keeps the order in which conditions are first met for declaring the flags; the maps order
  // their keys by address, which can differ between runs.
  std::vector<node_ptr> conditions;
  for (const bool is_solution : {false, true}) {
    node_ptr side = is_solution ? self->explicit_flow : self->flow;
    for (auto& [condition, body] : constraints(env, em, side)) {
      // Bodies under the same condition are merged, so m -> a and m -> b need one flag, and the
      // flow and explicit parts of m meet in one entry.
      auto found = e.parts.find(condition);
      if (found == e.parts.end()) {
        conditions.push_back(condition);
        found =
            e.parts.emplace(condition, std::make_pair(ExprMgr_true(em), ExprMgr_true(em))).first;
      }
      node_ptr& part = is_solution ? found->second.second : found->second.first;
      part = ExprMgr_and(em, body, part);
    }
  }

  // The flags live in a layer of their own, so that they can be taken out of the encodings and the
  // symbol table together.
  SymbLayer_ptr layer = SymbTable_create_layer(st, nullptr, SYMB_LAYER_POS_DEFAULT);
  const char* layer_name = SymbLayer_get_name(layer);
  Set_t flags = Set_MakeEmpty();
  for (node_ptr condition : conditions) {
    node_ptr flag = sen_vil_utils_get_fresh_symbol(st, nullptr, "FLAG");
    SymbLayer_declare_state_var(layer, flag, SymbTablePkg_boolean_type(env));
    e.flag_condition[flag] = condition;
    flags = Set_AddMember(flags, flag);
  }
  BddEnc_ptr bdd = BroxEnc_get_bdd_enc(self->enc);
  BaseEnc_ptr bool_enc = BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd)));
  // The Boolean encoding gets the layer first, then the BDD one, then the Brox one; the cleanup
  // removes it in the opposite order.
  BaseEnc_commit_layer(bool_enc, layer_name);
  BaseEnc_commit_layer(BASE_ENC(bdd), layer_name);
  BaseEnc_commit_layer(BASE_ENC(self->enc), layer_name);
  // Assertions left from earlier work could rule out models, so they are dropped first.
  BroxEnc_reset_assertions(self->enc);
  for (auto& [flag, condition] : e.flag_condition) {
    // A condition of TRUE forces its flag, so the unconditional dynamics end up in every mode.
    BroxEnc_assert_expr(self->enc, ExprMgr_iff(em, flag, condition));
  }
  // Must exist before the enumeration starts, because add_mode appends to it.
  self->modes = Olist_create();
  // Run on both ways out; without it the temporary flags and assertions would stay in an encoder
  // that the handler merely borrows.
  auto cleanup = [&] {
    BroxEnc_reset_assertions(self->enc);
    BaseEnc_remove_layer(BASE_ENC(self->enc), layer_name);
    BaseEnc_remove_layer(BASE_ENC(bdd), layer_name);
    BaseEnc_remove_layer(bool_enc, layer_name);
    SymbTable_remove_layer(st, layer);
    Set_ReleaseSet(flags);
  };
  try {
    // Errors raised by the solver itself come out of this call, while those raised while add_mode
    // fills a mode wait in e.failure.
    Brox_untimed_all_sat(self->enc, flags, add_mode, &e);
  } catch (...) {
    cleanup();
    throw;
  }
  cleanup();
  // Raised after the cleanup, so that the flags and their layer are gone by the time the caller
  // sees the error.
  if (e.failure) std::rethrow_exception(e.failure);
}

// Called before the modes are built, this installs an empty list, after which the build functions
// find a list and return at once. The modes therefore have to be built first.
SenvilDynHandlerIter SenvilDynHandlerIter_get_first(SenvilDynHandler_ptr self) {
  if (self->modes == nullptr) self->modes = Olist_create();
  return SenvilDynHandlerIter{self, Olist_first(self->modes)};
}
bool SenvilDynHandlerIter_is_end(SenvilDynHandlerIter iter) {
  return Oiter_is_end(iter.pos);
}
// Iterators are plain values: the one passed in is not moved, and the result has to be kept.
SenvilDynHandlerIter SenvilDynHandlerIter_get_next(SenvilDynHandlerIter iter) {
  return SenvilDynHandlerIter{iter.handler, Oiter_next(iter.pos)};
}
// The system belongs to the handler and is destroyed with it, so the caller must not destroy it.
SenvilDynSys_ptr SenvilDynHandlerIter_get_dyn_sys(SenvilDynHandlerIter iter) {
  return static_cast<SenvilDynSys_ptr>(
      Pair_get_second(static_cast<Pair_ptr>(Oiter_element(iter.pos))));
}
// The condition under which the system at the same position holds; it is TRUE for an unconditional
// constraint that became a mode of its own.
node_ptr SenvilDynHandlerIter_get_disc_expr(SenvilDynHandlerIter iter) {
  return static_cast<node_ptr>(Pair_get_first(static_cast<Pair_ptr>(Oiter_element(iter.pos))));
}
