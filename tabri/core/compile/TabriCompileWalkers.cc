/*
 * Extends four expression walks (dependencies, flattening, predicate normalisation and predicate
 * extraction) to AT_NEXT, AT_LAST and +oo. Each walk function handles its own kinds and passes the
 * rest to the matching core function; operands go back through the base's throw functions, so an
 * expression can mix both sorts at any depth. Dependencies, normalised expressions and extracted
 * predicates are stored in memo tables, which the walks share through their arguments. The create
 * functions build a core walker and then swap in these functions. The package functions replace
 * the core versions: a registered walker for dependencies and flattening, a named list entry with
 * a create function for the two predicate walkers.
 */
#include "korvu/core/node/NodeLineScope.h"
#include "tabri/core/compile/TabriCompileWalkers.h"

#include <cstring>

#include "korvu/core/compile/dependency/DependencyBase_private.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener_private.h"
#include "korvu/core/compile/pne/PredicateExtractor_private.h"
#include "korvu/core/compile/pne/PredicateNormaliser_private.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/utils/tabriWalkers.h"

namespace {

// The extended walkers claim every core kind up to +oo (272).
constexpr int kFirstKind = 100;
// The range runs from 100 to 272 inclusive, so the count is 272 - 100 + 1 = 173; a change to
// either end must change this too.
constexpr size_t kKinds = 173;

bool is_at_operator(node_ptr e) {
  return e != nullptr && (node_get_type(e) == AT_NEXT || node_get_type(e) == AT_LAST);
}

bool is_plus_infinity(node_ptr e) {
  return e != nullptr && node_get_type(e) == PLUS_INFINITY;
}

// ---------------------------------------------------------------------------
// Dependencies

bool is_real_constant(node_ptr e) {
  return e != nullptr && (node_get_type(e) == NUMBER_FRAC || node_get_type(e) == NUMBER_REAL ||
                          node_get_type(e) == NUMBER_EXP);
}

}  // namespace

// Real constants and +oo depend on nothing; an application on its function
// and its arguments.
Set_t tabri_get_dependencies(DependencyBase_ptr self, SymbTable_ptr st, node_ptr e,
                             node_ptr context, DependencyFilter filter, bool preserve_time,
                             int time, hash_ptr hash) {
  // For an application, car holds the function and cdr the argument list.
  const bool application = e != nullptr && node_get_type(e) == NFUNCTION;
  // A null expression fails all four tests and so goes to the core walk; below this point e can be
  // read without a null check.
  if (!is_at_operator(e) && !is_plus_infinity(e) && !is_real_constant(e) && !application) {
    return dependency_core_get_dependencies(self, st, e, context, filter, preserve_time, time,
                                            hash);
  }
  // With no filter nothing can be collected, so the operands are not walked and nothing is stored
  // in the hash.
  if (filter == 0) return Set_MakeEmpty();
  Set_t res = Set_MakeEmpty();
  // Each operand's set is merged into res and then released, so res is the only set still held
  // when the walk ends.
  auto add = [&](node_ptr operand) {
    Set_t part = dependency_base_throw_get_dependencies(self, st, operand, context, filter,
                                                        preserve_time, time, hash);
    res = Set_Union(res, part);
    Set_ReleaseSet(part);
  };
  if (is_at_operator(e)) {
    add(car(e));
    add(cdr(e));
  } else if (application) {
    add(car(e));
    // Arguments form a list linked through cdr, ended by null; an application without arguments
    // depends on its function alone.
    for (node_ptr args = cdr(e); args != nullptr; args = cdr(args)) add(car(args));
  }
  Tuple5 key;
  formula_dependency_mk_hash_key(e, context, filter, preserve_time, time, &key);
  // Real constants and +oo arrive here with res still empty. The table gets the mark in place of
  // an empty set, while the caller still receives the empty set itself. A non-empty res is both
  // stored and returned, so the caller and the table share it.
  formula_dependency_insert_hash(hash, &key, Set_IsEmpty(res) ? DEPENDENCY_EMPTY_MARK : res);
  return res;
}

// ---------------------------------------------------------------------------
// Flattening

node_ptr tabri_flatten(FlattenerBase_ptr self, SymbTable_ptr st, hash_ptr def_hash, node_ptr e,
                       node_ptr context, int mode) {
  // Null goes to the core flattener, which lets the next line read the line number of e directly.
  if (!is_at_operator(e) && !is_plus_infinity(e)) {
    return flattener_core_flatten(self, st, def_hash, e, context, mode);
  }
  const NodeLineScope line(node_get_lineno(e));
  NodeMgr_ptr nodes = node_env_node_mgr(node_env_of(self));
  if (is_plus_infinity(e)) return NodeMgr_find_node(nodes, PLUS_INFINITY, nullptr, nullptr);
  // Both operands are flattened in the same context and mode, and the node is rebuilt with its own
  // type, so AT_NEXT stays AT_NEXT and AT_LAST stays AT_LAST.
  node_ptr left = flattener_base_throw_flatten(self, st, def_hash, car(e), context, mode);
  node_ptr right = flattener_base_throw_flatten(self, st, def_hash, cdr(e), context, mode);
  return NodeMgr_new_node(nodes, node_get_type(e), left, right);
}

// ---------------------------------------------------------------------------
// Predicate normaliser

node_ptr tabri_normalise_expr(PredicateNormaliserBase_ptr self,
                              PredicateNormaliserSupport_ptr support, node_ptr e, node_ptr context,
                              bool expand) {
  if (!is_at_operator(e) && !is_plus_infinity(e)) {
    return predicate_normaliser_core_normalise_expr(self, support, e, context, expand);
  }
  const NodeLineScope line(-1);
  KorvuEnv_ptr env = node_env_of(self);
  // The key includes expand as well as the context and the expression, so the results with and
  // without expansion are kept apart.
  node_ptr key = predicate_normaliser_memo_key(node_env_node_mgr(env), context, e, expand);
  if (auto* hit = static_cast<node_ptr>(find_assoc(support->memo, key))) return hit;
  // Both stay null for +oo, which has no operands to normalise.
  node_ptr left = nullptr;
  node_ptr right = nullptr;
  if (is_at_operator(e)) {
    left = predicate_normaliser_base_throw_normalise_expr(self, support, car(e), context, expand);
    right = predicate_normaliser_base_throw_normalise_expr(self, support, cdr(e), context, expand);
  }
  node_ptr res =
      ExprMgr_resolve(wff_env_expr_mgr(env), support->symb_table, node_get_type(e), left, right);
  insert_assoc(support->memo, key, res);
  return res;
}

namespace {

// Adds nothing to the core pass; it fills the specification slot that
// TabriPredicateNormaliser_create sets.
node_ptr tabri_normalise_specification(PredicateNormaliserBase_ptr self,
                                       PredicateNormaliserSupport_ptr support, node_ptr e) {
  return predicate_normaliser_core_normalise_specification(self, support, e);
}

// Adds the predicates of both operands to *preds. A node is marked only after both operands are
// done, so one shared by several parents is walked once per collection, and one whose walk throws
// is not recorded as finished.
void tabri_collect(PredicateNormaliserBase_ptr self, PredicateNormaliserSupport_ptr support,
                   Set_t* preds, node_ptr e) {
  if (find_assoc(support->visited, e) != nullptr) return;
  predicate_normaliser_base_throw_get_predicates_only(self, support, preds, car(e));
  predicate_normaliser_base_throw_get_predicates_only(self, support, preds, cdr(e));
  insert_assoc(support->visited, e, e);
}

}  // namespace

void tabri_get_predicates_only(PredicateNormaliserBase_ptr self,
                               PredicateNormaliserSupport_ptr support, Set_t* preds, node_ptr e) {
  if (is_plus_infinity(e)) {
    // +oo only bounds time intervals, which this walk never enters.
    UTIL_REACHED_INVALID_CODE();
  }
  if (!is_at_operator(e)) {
    predicate_normaliser_core_get_predicates_only(self, support, preds, e);
    return;
  }
  // A table already in place means that this call is nested in a running collection; it shares
  // that table and leaves freeing it to the call that created it.
  if (support->visited != nullptr) {
    tabri_collect(self, support, preds, e);
    return;
  }
  // The outermost call of a collection owns its visited table.
  support->visited = new_assoc();
  try {
    tabri_collect(self, support, preds, e);
  } catch (...) {
    // The pointer is cleared along with the table on both ways out. Left set, it would make the
    // next collection take itself for a nested one and use freed memory.
    free_assoc(support->visited);
    support->visited = nullptr;
    throw;
  }
  free_assoc(support->visited);
  support->visited = nullptr;
}

namespace {

// ---------------------------------------------------------------------------
// Predicate extractor

Set_t tabri_compute_preds_uncached(PredicateExtractorBase_ptr self,
                                   PredicateExtractorSupport_ptr support, node_ptr e,
                                   node_ptr context) {
  KorvuEnv_ptr env = node_env_of(self);
  if (is_plus_infinity(e)) {
    node_ptr inf = ExprMgr_resolve(wff_env_expr_mgr(env), support->symb_table, PLUS_INFINITY,
                                   nullptr, nullptr);
    return pred_extract_own(support, Set_MakeSingleton(inf));
  }
  // The condition first: it registers its own predicates.
  if (predicate_extractor_base_throw_compute_preds(self, support, cdr(e), context) == PE_GIVE_UP) {
    return PE_GIVE_UP;
  }
  Set_t left = predicate_extractor_base_throw_compute_preds(self, support, car(e), context);
  if (left == PE_GIVE_UP) return PE_GIVE_UP;
  SymbType_ptr t = TypeChecker_get_expression_type(support->type_checker, e, context);
  // A boolean expression yields the predicates of its left operand, with an empty set turned into
  // PE_NONCONST. If the type is null, the expression is treated as non-boolean.
  if (t != nullptr && SymbType_is_boolean(t)) {
    return left != nullptr && !pe_is_mark(left) && Set_IsEmpty(left) ? PE_NONCONST : left;
  }
  // Without a context the expression is used as it stands; otherwise it is flattened first, so the
  // set receives the flattened form.
  node_ptr flat = context == nullptr ? e : Compile_FlattenSexp(support->symb_table, e, context);
  // The set is copied because left may also be held in the memo, and adding to it would change the
  // stored result of the operand. For example, a left set {p} gives {p, flat}, and a mark gives
  // just {flat}.
  Set_t res = pe_is_mark(left) ? Set_MakeEmpty() : Set_Copy(left);
  return pred_extract_own(support, Set_AddMember(res, flat));
}

}  // namespace

Set_t tabri_compute_preds(PredicateExtractorBase_ptr self, PredicateExtractorSupport_ptr support,
                          node_ptr e, node_ptr context) {
  if (!is_at_operator(e) && !is_plus_infinity(e)) {
    return predicate_extractor_core_compute_preds(self, support, e, context);
  }
  const NodeLineScope line(-1);
  // The memo is keyed by this node, so a hit depends on NodeMgr_find_node returning the same node
  // for the same context and expression.
  node_ptr key = NodeMgr_find_node(node_env_node_mgr(node_env_of(self)), CONTEXT, context, e);
  void* hit = nullptr;
  // st_lookup reports presence separately from the value, so even a stored null counts as a hit.
  // Marks such as PE_GIVE_UP are stored like sets and are not computed again.
  if (st_lookup(support->memo, key, &hit)) return static_cast<Set_t>(hit);
  Set_t res = tabri_compute_preds_uncached(self, support, e, context);
  // The memo and the caller receive the same set, so a caller must copy it before changing it.
  insert_assoc(support->memo, key, res);
  return res;
}

namespace {

// Deinit comes first, as it still needs the memory. MMfree is given the object pointer, so the
// object part must lie at the start of the block allocated in the create function; the three
// functions below rely on the same layout.
void deinit_and_free_dependency(Object_ptr object, void*) {
  dependency_core_deinit(reinterpret_cast<DependencyCore_ptr>(object));
  MMfree(object);
}

void deinit_and_free_flattener(Object_ptr object, void*) {
  flattener_core_deinit(reinterpret_cast<FlattenerCore_ptr>(object));
  MMfree(object);
}

void deinit_and_free_normaliser(Object_ptr object, void*) {
  predicate_normaliser_core_deinit(PREDICATE_NORMALISER_CORE(object));
  MMfree(object);
}

void deinit_and_free_extractor(Object_ptr object, void*) {
  predicate_extractor_core_deinit(PREDICATE_EXTRACTOR_CORE(object));
  MMfree(object);
}

// Removes the list entry of that name, freeing it (the normaliser's list
// hands removed entries back to whoever registered them).
void drop_entry(KorvuEnv_ptr env, const char* key, const char* name) {
  // A missing list or an unknown name leaves everything as it is, so dropping an entry twice does
  // no harm.
  Slist_ptr list = pne_walkers_list(env, key);
  if (list == nullptr) return;
  for (Siter it = Slist_first(list); !Siter_is_end(it); it = Siter_next(it)) {
    auto* entry = static_cast<PneWalkerEntry*>(Siter_element(it));
    if (strcmp(entry->name, name) != 0) continue;
    Slist_remove(list, entry);
    MMfree(entry);
    // Leaves at once, because the iterator may no longer be valid after the removal; at most one
    // entry of that name goes per call.
    return;
  }
}

PneWalkerEntry* new_entry(const char* name, PneWalkerCreateFun create) {
  auto* entry = ALLOC(PneWalkerEntry, 1);
  // Only the pointer is stored and drop_entry frees just the entry, so the name must outlive it;
  // the callers here pass string literals.
  entry->name = name;
  entry->create = create;
  return entry;
}

}  // namespace

NodeWalker_ptr TabriDependencyCore_create(KorvuEnv_ptr env, const char* name) {
  auto* self = ALLOC(DependencyCore_TAG, 1);
  dependency_core_init(self, env, name, kFirstKind, kKinds, true);
  // These slots are set after the core init so that they replace whatever it put there; the other
  // create functions follow the same order.
  OBJECT(self)->finalize = deinit_and_free_dependency;
  DEPENDENCY_BASE(self)->get_dependencies = tabri_get_dependencies;
  return NODE_WALKER(self);
}

NodeWalker_ptr TabriFlattener_create(KorvuEnv_ptr env, const char* name) {
  auto* self = ALLOC(FlattenerCore_TAG, 1);
  flattener_core_init(self, env, name, kFirstKind, kKinds, true);
  OBJECT(self)->finalize = deinit_and_free_flattener;
  FLATTENER_BASE(self)->flatten = tabri_flatten;
  return NODE_WALKER(self);
}

NodeWalker_ptr TabriPredicateNormaliser_create(KorvuEnv_ptr env, const char* name) {
  auto* self = ALLOC(PredicateNormaliserCore_TAG, 1);
  predicate_normaliser_core_init(self, env, name, kFirstKind, kKinds, true);
  OBJECT(self)->finalize = deinit_and_free_normaliser;
  PredicateNormaliserBase_ptr base = PREDICATE_NORMALISER_BASE(self);
  base->normalise_expr = tabri_normalise_expr;
  base->normalise_specification = tabri_normalise_specification;
  base->get_predicates_only = tabri_get_predicates_only;
  return NODE_WALKER(self);
}

NodeWalker_ptr TabriPredicateExtractor_create(KorvuEnv_ptr env, const char* name) {
  auto* self = ALLOC(PredicateExtractorCore_TAG, 1);
  predicate_extractor_core_init(self, env, name, kFirstKind, kKinds, true);
  OBJECT(self)->finalize = deinit_and_free_extractor;
  PREDICATE_EXTRACTOR_BASE(self)->compute_preds = tabri_compute_preds;
  return NODE_WALKER(self);
}

void TabriDependencyPkg_init(KorvuEnv_ptr env) {
  NodeWalker_ptr walker = TabriDependencyCore_create(env, "Tabri Dependency core");
  MasterNodeWalker_ptr master = tabri_master(env, ENV_DEPENDENCY);
  // The core walker leaves before the new one is registered, so the two are not in the master
  // together claiming the same kinds.
  tabri_unregister(master, "Dependency core");
  tabri_register(master, walker);
}

void TabriDependencyPkg_quit(KorvuEnv_ptr) {}

void TabriFlatteningPkg_init(KorvuEnv_ptr env) {
  NodeWalker_ptr walker = TabriFlattener_create(env, "Tabri Flattener");
  MasterNodeWalker_ptr master = tabri_master(env, ENV_FLATTENER);
  // Unregistering by name returns the walker, which is destroyed here once it is known not to be
  // null.
  NodeWalker_ptr core = MasterNodeWalker_unregister_walker(master, "Flattener core");
  if (core == nullptr) {
    ErrorMgr_internal_error(node_env_error_mgr(env), "The core flattener is not registered");
  }
  NodeWalker_destroy(core);
  tabri_register(master, walker);
}

void TabriFlatteningPkg_quit(KorvuEnv_ptr env) {
  tabri_unregister(tabri_master(env, ENV_FLATTENER), "Tabri Flattener");
}

void TabriPredicateNormaliserPkg_init(KorvuEnv_ptr env) {
  // The list has to exist before the swap, since drop_entry silently skips a missing one. What is
  // registered is a create function, not a walker, so no normaliser is built at this point.
  PnePkg_init_predicate_normaliser_walkers_list(env);
  drop_entry(env, PNE_NORMALISER_WALKERS, "Predicate Normaliser core");
  PnePkg_register_predicate_normaliser_walker(
      env, new_entry("Tabri Predicate Normaliser", TabriPredicateNormaliser_create));
}

void TabriPredicateNormaliserPkg_quit(KorvuEnv_ptr env) {
  drop_entry(env, PNE_NORMALISER_WALKERS, "Tabri Predicate Normaliser");
}

void TabriPredicateExtractorPkg_init(KorvuEnv_ptr env) {
  // Follows the same steps as the normaliser: make the list, drop the core entry, then add the
  // extended one.
  PnePkg_init_predicate_extractor_walkers_list(env);
  drop_entry(env, PNE_EXTRACTOR_WALKERS, "Predicate Extractor core");
  PnePkg_register_predicate_extractor_walker(
      env, new_entry("Tabri Predicate Extractor", TabriPredicateExtractor_create));
}

void TabriPredicateExtractorPkg_quit(KorvuEnv_ptr env) {
  drop_entry(env, PNE_EXTRACTOR_WALKERS, "Tabri Predicate Extractor");
}
