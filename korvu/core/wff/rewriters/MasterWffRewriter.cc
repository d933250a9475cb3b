// The master of the formula rewriters: property rewriting over monitors,
// and the conversion of LTL properties of invariant shape.

#include "korvu/core/wff/rewriters/MasterWffRewriter.h"

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/Slist.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff.h"
#include "korvu/core/wff/wff_env.h"

// Turns a property into one that no longer reads inputs or next(), by moving such parts into
// boolean monitor variables constrained in the flat hierarchy. On request it first classifies the
// flattened property: an invariant shape loses its G and becomes an INVARSPEC, and the premise of
// an implication becomes constraints on the model. The registered rewriters do the work on the
// formula and only collect monitors in a WffRewrite record; the monitors are declared after that
// pass has succeeded. The caller owns the returned Pair.
struct MasterWffRewriter_TAG {
  MasterNodeWalker_TAG __parent__;
};

namespace {

// Shapes of a property for the invariant conversion.
enum {
  // The order of these values matters: classify compares them by range and also with the literals
  // 0, 1 and 2, so a new shape cannot be put in between without changing those tests.
  CLASS_PROPOSITIONAL = 0,
  CLASS_INVARIANT = 1,      // G p, conjunctions of those
  CLASS_CONJUNCTION = 2,    // top-level conjunction with an invariant part
  CLASS_PREMISE_INVAR = 3,  // p -> G q
  CLASS_INVAR_INVAR = 4,    // G p -> G q
  CLASS_CONJ_INVAR = 5,     // (p & G r) -> G q
  CLASS_OTHER = 6,
};
enum { CTX_INSIDE_G = 1, CTX_TOP = 6 };

KorvuEnv_ptr env_of(MasterWffRewriter_ptr self) {
  return node_env_of(self);
}
NodeMgr_ptr nodes_of(MasterWffRewriter_ptr self) {
  return node_env_node_mgr(env_of(self));
}

// The first registered walker that accepts the node wins, so registration order decides between
// overlapping ranges. Null means that none accepts it, and callers must test for that.
WffRewriterBase_ptr handler(MasterWffRewriter_ptr self, node_ptr expr) {
  NodeList_ptr walkers = MASTER_NODE_WALKER(self)->walkers;
  for (ListIter_ptr it = NodeList_get_first_iter(walkers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    NodeWalker_ptr w = NODE_WALKER(NodeList_get_elem_at(walkers, it));
    if (NodeWalker_can_handle(w, expr)) return WFF_REWRITER_BASE(w);
  }
  return nullptr;
}

// The list holds Pairs cast to node_ptr, so each Pair has to be destroyed through its own type
// before the list goes. The nodes inside the Pairs are left alone.
void free_monitors(NodeList_ptr monitors) {
  for (ListIter_ptr it = NodeList_get_first_iter(monitors); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    Pair_destroy(PAIR(NodeList_get_elem_at(monitors, it)));
  }
  NodeList_destroy(monitors);
}

// Does not return and releases nothing of the caller's, so whatever the caller owns must be freed
// before the call.
[[noreturn]] void no_rewriter(MasterWffRewriter_ptr self, node_ptr e) {
  KorvuEnv_ptr env = env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_error(streams, "Error: no compatible wff rewriter found for expression:\n");
  StreamMgr_nprint_error(streams, node_env_wff_printer(env), "%N\n", e);
  StreamMgr_nprint_error(streams, node_env_sexp_printer(env), "%N", e);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

bool is_propositional(SymbTable_ptr st, node_ptr e) {
  return Wff_is_propositional(st, e, nullptr, true);
}

// Null stands for "not a negation", which lets the OR cases try one side and then the other.
node_ptr negated_operand(node_ptr e) {
  return e != nullptr && node_get_type(e) == NOT ? car(e) : nullptr;
}

// Works bottom up on a flattened formula. ctx tells whether the node lies under a G; implications
// and disjunctions are given a shape only outside one. Example: in (p & G r) -> G q the premise
// has parts 0 and 1 and so is CLASS_CONJUNCTION (2), the conclusion is CLASS_INVARIANT (1), and
// the whole is CLASS_CONJ_INVAR.
int classify(SymbTable_ptr st, node_ptr e, int ctx) {
  if (e == nullptr) return CLASS_OTHER;
  if (is_propositional(st, e)) return CLASS_PROPOSITIONAL;
  const int kind = node_get_type(e);
  if (kind == CONTEXT) return classify(st, cdr(e), ctx);
  switch (kind) {
    case G: {
      // Nested G's collapse, since G G p says the same as G p; that is why an operand that is
      // itself an invariant is accepted.
      const int c = classify(st, car(e), CTX_INSIDE_G);
      return (c == CLASS_PROPOSITIONAL || c == CLASS_INVARIANT) ? CLASS_INVARIANT : CLASS_OTHER;
    }
    case IMPLIES: {
      if (ctx != CTX_TOP) return CLASS_OTHER;
      const int cf = classify(st, car(e), CTX_TOP);
      const int cg = classify(st, cdr(e), CTX_TOP);
      // A premise may only be built of propositional and G parts, because process_members has to
      // turn it into constraints on the model.
      if (cf > CLASS_CONJUNCTION) return CLASS_OTHER;
      if (cf == 0 && cg == 0) return CLASS_PROPOSITIONAL;
      if (cf == 0 && cg == 1) return CLASS_PREMISE_INVAR;
      if (cf == 1 && cg == 1) return CLASS_INVAR_INVAR;
      if (cf == 2 && cg == 1) return CLASS_CONJ_INVAR;
      return CLASS_OTHER;
    }
    case OR: {
      if (ctx != CTX_TOP) return CLASS_OTHER;
      // A disjunction with a negated side is an implication: !p | G q reads as p -> G q. The left
      // side is tried first, and premise_and_invariant must choose in the same order, or it would
      // split the formula differently from how it was classified.
      node_ptr f = negated_operand(car(e));
      node_ptr g = cdr(e);
      if (f == nullptr) {
        f = negated_operand(cdr(e));
        g = car(e);
      }
      if (f == nullptr) return CLASS_OTHER;
      const int cf = classify(st, f, CTX_TOP);
      const int cg = classify(st, g, CTX_TOP);
      if (cf > CLASS_INVARIANT) return CLASS_OTHER;
      if (cf == 0 && cg == 0) return CLASS_PROPOSITIONAL;
      if (cf == 0 && cg == 1) return CLASS_PREMISE_INVAR;
      if (cf == 1 && cg == 1) return CLASS_INVAR_INVAR;
      return CLASS_OTHER;
    }
    case AND: {
      const int cf = classify(st, car(e), ctx);
      const int cg = classify(st, cdr(e), ctx);
      if (cf > CLASS_CONJUNCTION) return CLASS_OTHER;
      // Under a G, a plain p and a G q join into one invariant, as in G (p & G q). At the top both
      // sides must be invariants, because there a plain p speaks of the first state only.
      if (cf <= 1 && cg <= 1 && (ctx == CTX_INSIDE_G || (cf == 1 && cg == 1))) {
        return CLASS_INVARIANT;
      }
      if (ctx == CTX_TOP && cg <= CLASS_CONJUNCTION) return CLASS_CONJUNCTION;
      return CLASS_OTHER;
    }
    default:
      return CLASS_OTHER;
  }
}

// The body of an invariant shape: G removed, conjunctions kept.
node_ptr invariant_body(MasterWffRewriter_ptr self, SymbTable_ptr st, node_ptr e) {
  // A propositional part is already a body. This also ends the recursion.
  if (e == nullptr || is_propositional(st, e)) return e;
  switch (node_get_type(e)) {
    case G:
      return invariant_body(self, st, car(e));
    case AND:
      // Dropping G on each side is right only for CLASS_INVARIANT: G p & G q becomes p & q. A
      // top-level p & G q would wrongly become the same p & q, so CLASS_CONJUNCTION must not be
      // passed here.
      return NodeMgr_find_node(nodes_of(self), AND, invariant_body(self, st, car(e)),
                               invariant_body(self, st, cdr(e)));
    case CONTEXT:
      return NodeMgr_find_node(nodes_of(self), CONTEXT, car(e), invariant_body(self, st, cdr(e)));
    default:
      return e;
  }
}

// Premise and invariant of an implication-shaped property.
void premise_and_invariant(node_ptr e, node_ptr* premise, node_ptr* invariant) {
  while (node_get_type(e) == CONTEXT) e = cdr(e);
  // Expects one of the three implication shapes. Anything that is not an IMPLIES is taken to be a
  // disjunction with a negated side, so no other kind may arrive.
  if (node_get_type(e) == IMPLIES) {
    *premise = car(e);
    *invariant = cdr(e);
    return;
  }
  node_ptr f = negated_operand(car(e));
  if (f != nullptr) {
    *premise = f;
    *invariant = cdr(e);
  } else {
    *premise = negated_operand(cdr(e));
    *invariant = car(e);
  }
}

bool reads_next_or_input(SymbTable_ptr st, node_ptr e) {
  // The set belongs to this function and must be released after the emptiness test.
  Set_t deps = CompileSvc_get_dependencies(st, e, nullptr, VFT_NEXT | VFT_INPUT, true);
  const bool result = !Set_IsEmpty(deps);
  Set_ReleaseSet(deps);
  return result;
}

// An invariant constraint speaks of a single state, so a formula over inputs or next() has to
// constrain the transitions instead.
void add_invar_or_trans(SymbTable_ptr st, FlatHierarchy_ptr fh, node_ptr e) {
  if (reads_next_or_input(st, e)) {
    CompileSvc_fh_add_trans(st, fh, e);
  } else {
    CompileSvc_fh_add_invar(st, fh, e);
  }
}

// Adds the premise of an implication to fh as constraints, so that only runs satisfying it remain.
// For p & G r, p lies outside any G and restricts the initial states, while r has to hold
// throughout and goes to add_invar_or_trans.
void process_members(SymbTable_ptr st, FlatHierarchy_ptr fh, node_ptr e, bool inside_g) {
  if (is_propositional(st, e)) {
    if (inside_g) {
      add_invar_or_trans(st, fh, e);
    } else {
      CompileSvc_fh_add_init(st, fh, e);
    }
    return;
  }
  switch (node_get_type(e)) {
    case AND:
    case IMPLIES:
    case OR:
      process_members(st, fh, car(e), inside_g);
      process_members(st, fh, cdr(e), inside_g);
      return;
    case G:
      if (is_propositional(st, car(e))) {
        add_invar_or_trans(st, fh, car(e));
      } else {
        process_members(st, fh, car(e), true);
      }
      return;
    case CONTEXT:
      fprintf(stdout, "Expression expected to be already flattened");
      UTIL_REACHED_INVALID_CODE();
    default:
      fprintf(stdout, "Unexpected expression structure");
      UTIL_REACHED_INVALID_CODE();
  }
}

// Rewrites one property, then declares and constrains the monitors this produced. property is
// flattened with its defines expanded first, so the walkers meet variables and operators, not
// define names.
Pair_ptr rewrite_generalized_property(MasterWffRewriter_ptr self, SymbTable_ptr st,
                                      WffRewriteMethod method, SymbLayer_ptr layer,
                                      FlatHierarchy_ptr fh, node_ptr property, int spec_type,
                                      bool init_value) {
  KorvuEnv_ptr env = env_of(self);
  NodeMgr_ptr nodes = nodes_of(self);
  node_ptr e = CompileSvc_flatten_sexp_expand_define(st, property, nullptr);
  const bool invar = spec_type == INVARSPEC;
  // The temporary G makes the body a temporal operand. For the body next(x) the core rewriter puts
  // a monitor m under the G, and taking car(e) afterwards leaves m as the invariant.
  if (invar) e = Wff_make_globally(nodes, e);
  WffRewrite rw{st, method, spec_type, NodeList_create(), layer, fh};
  WffRewriterBase_ptr walker = handler(self, e);
  // No monitor exists yet, so destroying the empty list is enough here.
  if (walker == nullptr) {
    NodeList_destroy(rw.monitors);
    no_rewriter(self, e);
  }
  int code;
  rw.memo = WffRewriteMemo_create();
  try {
    code = WffRewriterBase_rewrite_formula(walker, &rw, &e);
  } catch (...) {
    WffRewriteMemo_destroy(rw.memo);
    free_monitors(rw.monitors);  // the command failed: nothing is declared
    throw;
  }
  WffRewriteMemo_destroy(rw.memo);
  rw.memo = nullptr;
  if (invar) e = car(e);
  // The formula as a whole still reads inputs or next(), so one monitor replaces all of it. A code
  // of 2 (input) or 4 (next) enters here; 8 (temporal) does not, since its operands were already
  // replaced below.
  if ((code & (WFF_CODE_INPUT | WFF_CODE_NEXT)) != 0) {
    node_ptr monitor = SymbTable_get_fresh_symbol_name(st, "__WFF_MONITOR_");
    NodeList_append(rw.monitors, reinterpret_cast<node_ptr>(Pair_create(monitor, e)));
    // In the deadlock-free method the monitor shows the value one step late, so the property has
    // to look at it in the next state.
    e = (method == WFF_REWRITE_METHOD_DEADLOCK_FREE && !invar) ? Wff_make_opnext(nodes, monitor)
                                                               : monitor;
  }
  for (ListIter_ptr it = NodeList_get_first_iter(rw.monitors); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    Pair_ptr pair = PAIR(NodeList_get_elem_at(rw.monitors, it));
    node_ptr monitor = static_cast<node_ptr>(Pair_get_first(pair));
    node_ptr subformula = static_cast<node_ptr>(Pair_get_second(pair));
    // The variable has to be declared before the constraints below mention it.
    SymbLayer_declare_state_var(layer, monitor, SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
    CompileSvc_fh_add_var(st, fh, monitor);
    switch (method) {
      case WFF_REWRITE_METHOD_STANDARD:
        // The monitor equals its subformula in the same step, so no initial value is needed.
        CompileSvc_fh_add_trans(st, fh, Wff_make_iff(nodes, monitor, subformula));
        break;
      case WFF_REWRITE_METHOD_DEADLOCK_FREE:
        // No step precedes the first state, so the delayed monitor has no value of its own there
        // and takes init_value.
        CompileSvc_fh_add_init(st, fh, init_value ? monitor : Wff_make_not(nodes, monitor));
        // The value of the subformula during a step is stored in the state that the step reaches.
        // The current state is left unconstrained, so it is not cut off from its successors.
        CompileSvc_fh_add_trans(st, fh,
                                Wff_make_iff(nodes, Wff_make_next(nodes, monitor), subformula));
        break;
      default:
        UTIL_REACHED_INVALID_CODE();
    }
    // Each Pair is released as it is consumed, which leaves only the list itself to destroy after
    // the loop.
    Pair_destroy(pair);
  }
  NodeList_destroy(rw.monitors);
  // The property kind travels as an integer packed in the pointer; it is not an address and must
  // not be dereferenced or freed.
  return Pair_create(e, PTR_FROM_INT(void*, spec_type));
}

}  // namespace

static void master_wff_rewriter_finalize(Object_ptr object, void*) {
  master_node_walker_deinit(MASTER_NODE_WALKER(object));
  MMfree(object);
}

MasterWffRewriter_ptr MasterWffRewriter_create(KorvuEnv_ptr env) {
  // The base initializer runs before finalize is set, so that the finalizer of this type is the
  // one left in place.
  MasterWffRewriter_ptr self = ALLOC(MasterWffRewriter_TAG, 1);
  master_node_walker_init(MASTER_NODE_WALKER(self), env);
  OBJECT(self)->finalize = master_wff_rewriter_finalize;
  Slist_ptr creators = static_cast<Slist_ptr>(KorvuEnv_get_value(env, ENV_WFF_REWRITER_LIST));
  bool core_kinds_covered = false;
  for (Siter it = Slist_first(creators); !Siter_is_end(it); it = Siter_next(it)) {
    WffRewriterConstructor create = reinterpret_cast<WffRewriterConstructor>(Siter_element(it));
    NodeWalker_ptr walker = create(env);
    // A walker covers the kinds from low up to, but not including, low + num. Only the first core
    // kind is tested, so a replacement for the core rewriter must include it to keep the default
    // one out.
    core_kinds_covered =
        core_kinds_covered || (walker->low <= NODE_KIND_CORE_FIRST &&
                               NODE_KIND_CORE_FIRST < walker->low + static_cast<int>(walker->num));
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(self), walker);
  }
  // The core rewriter is there unless a layer put its own in its place;
  // other layers add rewriters for kinds of their own beside it.
  if (!core_kinds_covered) {
    WffPkg_register_rewriter(env, WffRewriterCore_create);
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(self), WffRewriterCore_create(env));
  }
  return self;
}

void MasterWffRewriter_destroy(MasterWffRewriter_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

bool MasterWffRewriter_is_rewriting_needed(MasterWffRewriter_ptr self, SymbTable_ptr st,
                                           WffRewriterExpectedProperty kind, node_ptr expr,
                                           node_ptr context) {
  // Answered before looking for a handler: the shape has to be examined whether or not anything
  // reads inputs or next(). For the other kind, a property that no walker handles counts as
  // needing no rewriting.
  if (kind == WFF_REWRITER_LTL_2_INVAR) return true;
  WffRewriterBase_ptr walker = handler(self, expr);
  if (walker == nullptr) return false;
  return WffRewriterBase_is_rewriting_needed(walker, st, kind, expr, context);
}

Pair_ptr MasterWffRewriter_rewrite_formula(MasterWffRewriter_ptr self, SymbTable_ptr st,
                                           WffRewriteMethod method,
                                           WffRewriterExpectedProperty kind, SymbLayer_ptr layer,
                                           FlatHierarchy_ptr outfh, node_ptr property,
                                           int spec_type, bool init_value, bool negate) {
  // Relies on the specification kinds being numbered contiguously from SPEC to COMPUTE.
  if (spec_type < SPEC || spec_type > COMPUTE) {
    fprintf(stdout, "Unrecognized specification type");
    UTIL_REACHED_INVALID_CODE();
  }
  if (property == nullptr) return nullptr;
  if (!MasterWffRewriter_is_rewriting_needed(self, st, kind, property, nullptr)) {
    // The property goes back exactly as given, neither flattened nor expanded.
    return Pair_create(property, PTR_FROM_INT(void*, spec_type));
  }
  ExprMgr_ptr exprs = wff_env_expr_mgr(env_of(self));
  // An INVARSPEC is already an invariant, so it skips the classification and is treated like a
  // plain input and next() rewriting.
  if (kind == WFF_REWRITER_REWRITE_INPUT_NEXT ||
      (kind == WFF_REWRITER_LTL_2_INVAR && spec_type == INVARSPEC)) {
    return rewrite_generalized_property(self, st, method, layer, outfh, property, spec_type,
                                        init_value);
  }
  if (kind != WFF_REWRITER_LTL_2_INVAR) {
    fprintf(stdout, "Unrecognized rewriting of expected input property");
    UTIL_REACHED_INVALID_CODE();
  }
  // Defines are expanded first because a G or an implication hidden behind a define name could not
  // be classified.
  node_ptr flat = CompileSvc_flatten_sexp_expand_define(st, property, nullptr);
  const int shape = classify(st, flat, CTX_TOP);
  switch (shape) {
    case CLASS_INVARIANT: {
      node_ptr p = invariant_body(self, st, flat);
      // Negation applies to the body once G is gone, so the result is an invariant over !p, not
      // the negation of G p.
      if (negate) p = ExprMgr_not(exprs, p);
      return rewrite_generalized_property(self, st, method, layer, outfh, p, INVARSPEC, init_value);
    }
    case CLASS_PREMISE_INVAR:
    case CLASS_INVAR_INVAR:
    case CLASS_CONJ_INVAR: {
      node_ptr premise = nullptr;
      node_ptr invariant = nullptr;
      premise_and_invariant(flat, &premise, &invariant);
      // The premise's constraints gather in a hierarchy of their own and reach outfh only after
      // the rewriting has succeeded, so a failure does not leave outfh with them. Monitors of the
      // invariant go directly to outfh.
      FlatHierarchy_ptr fh = CompileSvc_fh_create(st);
      Pair_ptr result;
      try {
        process_members(st, fh, premise, false);
        node_ptr q = invariant_body(self, st, invariant);
        if (negate) q = ExprMgr_not(exprs, q);
        // Asks about inputs and next() only, because the LTL_2_INVAR kind is always answered with
        // true. When q reads neither, it is returned as an INVARSPEC without any monitor.
        if (MasterWffRewriter_is_rewriting_needed(self, st, WFF_REWRITER_REWRITE_INPUT_NEXT, q,
                                                  nullptr)) {
          result = rewrite_generalized_property(self, st, method, layer, outfh, q, INVARSPEC,
                                                init_value);
        } else {
          result = Pair_create(q, PTR_FROM_INT(void*, INVARSPEC));
        }
      } catch (...) {
        CompileSvc_fh_destroy(st, fh);
        throw;
      }
      CompileSvc_fh_mergeinto(st, outfh, fh);
      CompileSvc_fh_destroy(st, fh);
      return result;
    }
    default:
      // Other shapes, the top-level conjunctions included, are rewritten as
      // they are: a conjunction such as p & G q is an ordinary property.
      if (!MasterWffRewriter_is_rewriting_needed(self, st, WFF_REWRITER_REWRITE_INPUT_NEXT,
                                                 property, nullptr)) {
        return Pair_create(property, PTR_FROM_INT(void*, spec_type));
      }
      return rewrite_generalized_property(self, st, method, layer, outfh, property, spec_type,
                                          init_value);
  }
}
