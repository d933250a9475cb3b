/*
 * Teaches the predicate normaliser how to treat transcendental function applications. Expressions
 * are rebuilt over normalised operands, with results memoised in the support structure that the
 * caller passes along, and operands go back through the base class because they may be of any
 * kind. Whole specifications take the same path and are then type checked, while the predicate
 * collection only marks a node as visited. The package puts a constructor, not an instance, in the
 * environment's walker list, and its quit takes that entry out.
 */
#include "korvu/core/node/NodeLineScope.h"
#include "tabri/core/quendle/pne/TranscendentalPredicateNormaliser.h"

#include <cstring>

#include "korvu/core/compile/pne/PredicateNormaliser_private.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/checkers/TranscendentalChecker.h"

namespace {

constexpr const char* kNormaliserName = "Transcendental Predicate Normaliser";

// A function application holds no conditional of its own to lift: it is
// rebuilt over its normalised operands.
node_ptr normalise(PredicateNormaliserBase_ptr self, PredicateNormaliserSupport_ptr support,
                   node_ptr e, node_ptr ctx, bool expand_defines) {
  if (e == nullptr) return nullptr;
  const NodeLineScope line(-1);
  KorvuEnv_ptr env = node_env_of(self);
  // The key covers the context and the define expansion as well as the expression, because the
  // same e can normalise differently under another context or with defines left in place.
  node_ptr key = predicate_normaliser_memo_key(node_env_node_mgr(env), ctx, e, expand_defines);
  auto* hit = static_cast<node_ptr>(find_assoc(support->memo, key));
  if (hit != nullptr) return hit;
  // Each nested application is one more level of this recursion.
  StackDepth_check(env);
  const int kind = node_get_type(e);
  if (kind <= TRANSCENDENTAL_FIRST_KIND || kind > PI_CONST) UTIL_REACHED_INVALID_CODE();
  // PI_CONST has no operands to normalise, so it stays its own result and is memoised like the
  // rest.
  node_ptr res = e;
  if (kind != PI_CONST) {
    // Operands keep the context and expansion mode of the whole application; only the node
    // changes.
    auto sub = [&](node_ptr n) {
      return predicate_normaliser_base_throw_normalise_expr(self, support, n, ctx, expand_defines);
    };
    auto* exprs = wff_env_expr_mgr(env);
    // Only pow has a second operand: pow(x, 2) is resolved over the normalised x and the
    // normalised 2, while sin(x) gets null in second place.
    res =
        ExprMgr_resolve(exprs, nullptr, kind, sub(car(e)), kind == POW_FUN ? sub(cdr(e)) : nullptr);
  }
  insert_assoc(support->memo, key, res);
  return res;
}

// Normalises from the empty context with defines expanded, then wraps the result in a SPEC node,
// the form handed to the type checker. The caller gets the bare result, without that wrapper.
node_ptr normalise_specification(PredicateNormaliserBase_ptr self,
                                 PredicateNormaliserSupport_ptr support, node_ptr e) {
  const NodeLineScope line(-1);
  node_ptr res = normalise(self, support, e, nullptr, true);
  NodeMgr_ptr nodes = node_env_node_mgr(node_env_of(self));
  TypeChecker_is_specification_wellformed(support->type_checker,
                                          NodeMgr_find_node(nodes, SPEC, res, nullptr));
  return res;
}

// A function application is a non-Boolean term: like the core, the
// collection never looks for predicates below one.
void predicates_only(PredicateNormaliserBase_ptr self, PredicateNormaliserSupport_ptr support,
                     Set_t*, node_ptr e) {
  // Without a visited table there is nothing to record, so the call ends before the kind is even
  // looked at.
  if (e == nullptr || support->visited == nullptr) return;
  const int kind = node_get_type(e);
  if (kind <= TRANSCENDENTAL_FIRST_KIND || kind > PI_CONST) {
    KorvuEnv_ptr env = node_env_of(self);
    StreamMgr_nprint_error(node_env_streams(env), node_env_sexp_printer(env), "%N", e);
    ErrorMgr_internal_error(node_env_error_mgr(env), "unknown kind of an expression (see above)");
  }
  // Marking the node is the whole effect: the set parameter is left unnamed and untouched, so no
  // predicate is added for e or its operands.
  insert_assoc(support->visited, e, e);
}

}  // namespace

// Create, destroy and start-up have the extractor's shape over another base class: kept apart.
NodeWalker_ptr TranscendentalPredicateNormaliser_create(KorvuEnv_ptr env, const char* name) {
  PredicateNormaliserBase_ptr self = PredicateNormaliserBase_create(
      env, name, TRANSCENDENTAL_FIRST_KIND, TRANSCENDENTAL_KINDS_NUM, true);
  self->normalise_expr = normalise;
  self->normalise_specification = normalise_specification;
  self->get_predicates_only = predicates_only;
  return NODE_WALKER(self);
}

void TranscendentalPredicateNormaliser_destroy(NodeWalker_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void TranscendentalPredicateNormaliserPkg_init(KorvuEnv_ptr env) {
  pne_walkers_add(env,
                  "Instantiating the Predicate Normaliser Tabri instance within the given "
                  "environment...\n",
                  PnePkg_register_predicate_normaliser_walker, kNormaliserName,
                  TranscendentalPredicateNormaliser_create);
}

void TranscendentalPredicateNormaliserPkg_quit(KorvuEnv_ptr env) {
  Logger_vlog(node_env_logger(env), node_env_options(env), 5,
              "Clearing the Predicate Normaliser Tabri instance in the given environment...\n");
  // The list forgets the entry without freeing it: it is ours to free.
  Slist_ptr list = pne_walkers_list(env, PNE_NORMALISER_WALKERS);
  // No walker list means that there is no entry to remove or free.
  if (list == nullptr) return;
  for (Siter it = Slist_first(list); !Siter_is_end(it); it = Siter_next(it)) {
    auto* entry = static_cast<PneWalkerEntry*>(Siter_element(it));
    if (strcmp(entry->name, kNormaliserName) == 0) {
      PnePkg_unregister_predicate_normaliser_walker(env, kNormaliserName);
      // The entry is freed only after the unregister call, which still has to find it by name.
      // Returning at once matters too, as the iterator stood on the element just removed.
      MMfree(entry);
      return;
    }
  }
}
