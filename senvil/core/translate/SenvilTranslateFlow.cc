/*
 * Turns the continuous evolution of a dynamic system into a constraint between the current and
 * next values of its variables over one step of length delta. Source expressions are analysed in
 * the source environment, ported, and combined into a formula of the destination environment. The
 * linear variant replaces derivatives by differences and multiplies the remaining terms by delta;
 * the polynomial variant solves the equations, sets next values to the solutions and encodes the
 * invariant along the step. Both share one record of function pointers, whose defaults stop with
 * an internal error, and the public functions dispatch through it.
 */
#include "senvil/core/translate/SenvilTranslateFlow.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/dynamics/SenvilDynSys.h"
#include "senvil/core/dynamics/senvilDynUtils.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/translate/SenvilTranslateFlow_private.h"
#include "senvil/core/utils/SenvilExpr.h"
#include "senvil/core/utils/senvilPoly.h"
#include "tabri/core/abstraction/utils/e2e.h"

struct SenvilTranslateLHAFlow_TAG {
  SenvilTranslateFlowBase_TAG parent;
};

struct SenvilTranslatePolyFlow_TAG {
  SenvilTranslateFlowBase_TAG parent;
  // Tested against zero alone, as a yes or no handed to the linear encoding of the invariant.
  int parameter;
};

namespace {

[[noreturn]] void pure_virtual(SenvilTranslateFlowBase_ptr self) {
  ErrorMgr_internal_error(node_env_error_mgr(self->src_env),
                          "SenvilTranslateFlowBase: Pure virtual method not implemented\n");
}

node_ptr expr_abstract(SenvilTranslateFlowBase_ptr self, node_ptr) {
  pure_virtual(self);
}
node_ptr ode_abstract(SenvilTranslateFlowBase_ptr self, node_ptr, node_ptr) {
  pure_virtual(self);
}
node_ptr sys_abstract(SenvilTranslateFlowBase_ptr self, SenvilDynSys_ptr) {
  pure_virtual(self);
}

// Shared by the base and both variants, since none of them owns more than its record. The
// environments and the delta node are borrowed and are left alone.
void finalize(Object_ptr object, void*) {
  auto* self = SENVIL_TRANSLATE_FLOW_BASE(object);
  senvil_translate_flow_base_deinit(self);
  FREE(self);
}

// The comparisons that are discretised as a unit. Other non-leaf kinds are treated as structure
// and rebuilt from their translated children.
bool is_relation(int kind) {
  return kind == EQUAL || kind == NOTEQUAL || kind == LT || kind == GT || kind == LE || kind == GE;
}

// Nodes at which the recursions stop. The children of a number or an atom are not subexpressions,
// so descending into them would misread their contents; a DOT name is likewise taken whole.
bool is_leaf_kind(int kind) {
  switch (kind) {
    case FAILURE:
    case TRUE:
    case FALSE:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case ATOM:
    case DOT:
      return true;
    default:
      return false;
  }
}

// der(x) becomes next(x) - x, over destination nodes.
node_ptr replace_der(SenvilTranslateFlowBase_ptr self, node_ptr e) {
  // Null is a normal input here: a node with one operand has a null right child.
  if (e == nullptr || is_leaf_kind(node_get_type(e))) return e;
  KorvuEnv_ptr dst = self->dst_env;
  ExprMgr_ptr em = wff_env_expr_mgr(dst);
  if (node_get_type(e) == DER)
    return ExprMgr_minus(em, ExprMgr_next(em, car(e), compile_env_symb_table(dst)), car(e));
  // The operator is kept and its operands rewritten, so 2 * der(x) becomes 2 * (next(x) - x).
  return NodeMgr_find_node(node_env_node_mgr(dst), node_get_type(e), replace_der(self, car(e)),
                           replace_der(self, cdr(e)));
}

// Linear rule: a relation on derivatives, multiplied by the step length, becomes a relation on
// differences. For example der(x) <= 3 turns into next(x) - x <= delta * 3. Keeping the sense of
// an inequality this way relies on delta not being negative. The input is a source expression and
// the result a destination one.
node_ptr lha_discretize_expr(SenvilTranslateFlowBase_ptr self, node_ptr expr) {
  if (expr == nullptr) return nullptr;
  KorvuEnv_ptr src = self->src_env, dst = self->dst_env;
  const int kind = node_get_type(expr);
  if (is_leaf_kind(kind)) return E2E_port_node(src, dst, expr);
  if (is_relation(kind)) {
    // The separation reads the relation in its normal form, whose sense
    // may differ from the text's (a negative divisor turns it, a sum on the
    // right mirrors it).
    node_ptr normal =
        sen_vil_dyn_utils_normalize_pred(wff_env_expr_mgr(src), compile_env_symb_table(src), expr);
    // A relation whose normal form is constant (no derivative survives the
    // rewriting) constrains the step by that constant alone.
    if (node_is_leaf(normal)) return E2E_port_node(src, dst, normal);
    // The normal form may have its zero on the left. 0 <= p says the same as p >= 0, so the sense
    // is turned around before the derivative terms are put on the left of the result.
    int sense = node_get_type(normal);
    if (!node_is_leaf(normal) && ExprMgr_is_number(wff_env_expr_mgr(src), car(normal), 0))
      sense = sen_vil_dyn_utils_turned_around(sense);
    // Splits the relation into derivative terms, first in the pair, and everything else, second.
    // Both halves are ported before the pair is destroyed.
    Pair_ptr sides = sen_vil_dyn_utils_separate(wff_env_expr_mgr(src), compile_env_symb_table(src),
                                                normal, sen_vil_dyn_utils_term_is_der);
    node_ptr derivatives = E2E_port_node(src, dst, static_cast<node_ptr>(Pair_get_first(sides)));
    node_ptr rest = E2E_port_node(src, dst, static_cast<node_ptr>(Pair_get_second(sides)));
    Pair_destroy(sides);
    return NodeMgr_find_node(node_env_node_mgr(dst), sense, replace_der(self, derivatives),
                             ExprMgr_times(wff_env_expr_mgr(dst), self->delta, rest));
  }
  // Not a relation, so a connective for instance: each operand is discretised on its own and the
  // same operator joins the results.
  return NodeMgr_find_node(node_env_node_mgr(dst), kind, lha_discretize_expr(self, car(expr)),
                           lha_discretize_expr(self, cdr(expr)));
}

// Writes the equation as der(var) = rhs and hands it to the relation case. The node is built in
// the source environment because discretize_expr normalises there and does the porting itself;
// passing a destination node would port it twice.
node_ptr lha_discretize_ode(SenvilTranslateFlowBase_ptr self, node_ptr var, node_ptr rhs) {
  KorvuEnv_ptr src = self->src_env;
  NodeMgr_ptr nm = node_env_node_mgr(src);
  return self->discretize_expr(
      self,
      ExprMgr_equal(wff_env_expr_mgr(src), NodeMgr_find_node(nm, DER, var, nullptr), rhs, nullptr));
}

// States next(var) = value from two source expressions. Delta is not added here, so any dependence
// on elapsed time must already be in the value.
node_ptr next_equals(SenvilTranslateFlowBase_ptr self, node_ptr var, node_ptr value) {
  KorvuEnv_ptr src = self->src_env, dst = self->dst_env;
  ExprMgr_ptr em = wff_env_expr_mgr(dst);
  return ExprMgr_equal(em,
                       ExprMgr_next(em, E2E_port_node(src, dst, var), compile_env_symb_table(dst)),
                       E2E_port_node(src, dst, value), nullptr);
}

// Conjoins the equations, the explicit solutions and the remaining relations of the system,
// starting from true so that an empty group adds no constraint.
node_ptr lha_discretize_sys(SenvilTranslateFlowBase_ptr self, SenvilDynSys_ptr sys) {
  ExprMgr_ptr em = wff_env_expr_mgr(self->dst_env);
  node_ptr out = ExprMgr_true(em);
  for (auto it = SenvilDynSysODEIter_get_first(sys); !SenvilDynSysODEIter_is_end(it);
       it = SenvilDynSysODEIter_get_next(it))
    out = ExprMgr_and(em, out,
                      self->discretize_ode(self, SenvilDynSysODEIter_get_var(it),
                                           SenvilDynSysODEIter_get_ode(it)));
  for (auto it = SenvilDynSysSolIter_get_first(sys); !SenvilDynSysSolIter_is_end(it);
       it = SenvilDynSysSolIter_get_next(it))
    out = ExprMgr_and(
        em, out,
        next_equals(self, SenvilDynSysSolIter_get_var(it), SenvilDynSysSolIter_get_sol(it)));
  for (Oiter it = SenvilDynSysRelIter_get_first(sys); !SenvilDynSysRelIter_is_end(it);
       it = SenvilDynSysRelIter_get_next(it))
    out = ExprMgr_and(em, out, self->discretize_expr(self, SenvilDynSysRelIter_get_rel(it)));
  // Needed because inequalities alone do not hold a variable still in a step of length zero:
  // der(x) <= 3 with delta = 0 gives next(x) - x <= 0, which would still let x drop.
  return ExprMgr_and(em, out, SenvilTranslateFlowBase_zero_flow(self, sys));
}

// The relation over the step, memoised per call.
struct PolyInvariant {
  // The three fields are borrowed for one call of poly_discretize_sys, which creates and frees the
  // table. It maps source nodes to their destination encodings, and those depend on the solutions
  // of sys, so it cannot be reused for another system.
  SenvilTranslatePolyFlow_ptr flow;
  SenvilDynSys_ptr sys;
  hash_ptr memo;

  // Encodes a source expression over the whole step: relations become conditions on a polynomial
  // in the independent variable, and other operators are rebuilt around their encoded operands.
  node_ptr encode(node_ptr e) {
    if (e == nullptr) return nullptr;
    auto* base = SENVIL_TRANSLATE_FLOW_BASE(flow);
    KorvuEnv_ptr src = base->src_env, dst = base->dst_env;
    const int kind = node_get_type(e);
    if (is_leaf_kind(kind)) return E2E_port_node(src, dst, e);
    // Subexpressions can be shared, and the table keeps a shared one from being encoded again.
    // Leaves return earlier and are not stored.
    auto* known = static_cast<node_ptr>(find_assoc(memo, e));
    if (known != nullptr) return known;
    node_ptr out;
    if (is_relation(kind)) {
      // With the solutions put in for the variables, the relation speaks of every moment of the
      // step. If x starts at x0 and grows at rate 2, x <= 5 becomes x0 + 2*t <= 5, and the
      // difference below is x0 + 2*t - 5, to be compared with zero.
      node_ptr solved = E2E_port_node(src, dst, SenvilDynSys_replace_var_with_sol(sys, e));
      node_ptr difference = ExprMgr_minus(wff_env_expr_mgr(dst), car(solved), cdr(solved));
      node_ptr poly = senvil_poly_normalize(dst, difference,
                                            E2E_port_node(src, dst, SenvilDynSys_get_ind_var(sys)));
      // The kind goes along with the polynomial because the difference alone no longer tells which
      // comparison with zero is meant.
      out = senvil_poly_be_to_expr(
          dst, senvil_poly_invariant_linear_encoding(dst, poly, kind, flow->parameter != 0));
    } else {
      out = NodeMgr_find_node(node_env_node_mgr(dst), kind, encode(car(e)), encode(cdr(e)));
    }
    insert_assoc(memo, e, out);
    return out;
  }
};

// Polynomial rule: next values equal the solutions, and the invariant is encoded conjunct by
// conjunct along the step. Unlike the linear rule it adds no zero-flow condition.
node_ptr poly_discretize_sys(SenvilTranslateFlowBase_ptr self, SenvilDynSys_ptr sys) {
  KorvuEnv_ptr src = self->src_env, dst = self->dst_env;
  ExprMgr_ptr em = wff_env_expr_mgr(dst);
  // Comes first because the solution loop and the substitution in encode both read the solutions.
  // It works on the caller's system, not on a copy.
  SenvilDynSys_solve_odes(sys, true);
  node_ptr out = ExprMgr_true(em);
  for (auto it = SenvilDynSysSolIter_get_first(sys); !SenvilDynSysSolIter_is_end(it);
       it = SenvilDynSysSolIter_get_next(it))
    out = ExprMgr_and(
        em, out,
        next_equals(self, SenvilDynSysSolIter_get_var(it), SenvilDynSysSolIter_get_sol(it)));
  // The cast holds because SenvilTranslatePolyFlow_create is where this function gets installed,
  // so self is the start of a polynomial record.
  PolyInvariant p{reinterpret_cast<SenvilTranslatePolyFlow_ptr>(self), sys, new_assoc()};
  try {
    SenvilExprIter_ptr it = SenvilExprIter_create(SenvilDynSys_get_invariant(sys));
    for (; !SenvilExprIter_is_empty(it); SenvilExprIter_next(it)) {
      node_ptr c = SenvilExprIter_get_expr(it);
      // A disjunction keeps no relation over a step that an encoding of its
      // parts could state: the model is refused, naming it.
      if (node_get_type(c) == OR) {
        // The error report leaves through the error manager and does not come back here, so the
        // iterator is released beforehand; the handler below frees the table.
        SenvilExprIter_destroy(it);
        ErrorMgr_rpterr_node(node_env_error_mgr(src), c,
                             "Unsupported model: a disjunction in the invariant of a polynomial "
                             "flow: ");
      }
      // The premise is ported unchanged and so tested on the current state, while the conclusion
      // is encoded over the step. In m = 1 -> x <= 5, m = 1 is read once and x <= 5 must hold
      // along the flow.
      if (node_get_type(c) == IMPLIES)
        out = ExprMgr_and(em, out,
                          ExprMgr_implies(em, E2E_port_node(src, dst, car(c)), p.encode(cdr(c))));
      else
        out = ExprMgr_and(em, out, p.encode(c));
    }
    SenvilExprIter_destroy(it);
  } catch (...) {
    // The table is freed on this path too, and the exception goes on to the caller's recovery
    // point.
    free_assoc(p.memo);
    throw;
  }
  free_assoc(p.memo);
  return out;
}

}  // namespace

// Installs the stopping defaults, so a variant has to set its operations after this call. delta
// must be a node of the destination environment: it is put into destination formulas without being
// ported.
void senvil_translate_flow_base_init(SenvilTranslateFlowBase_ptr self, KorvuEnv_ptr src,
                                     KorvuEnv_ptr dst, node_ptr delta) {
  object_init(OBJECT(self));
  OBJECT(self)->finalize = finalize;
  self->src_env = src;
  self->dst_env = dst;
  self->delta = delta;
  self->discretize_expr = expr_abstract;
  self->discretize_ode = ode_abstract;
  self->discretize_sys = sys_abstract;
}

void senvil_translate_flow_base_deinit(SenvilTranslateFlowBase_ptr self) {
  object_deinit(OBJECT(self));
}

SenvilTranslateFlowBase_ptr SenvilTranslateFlowBase_create(KorvuEnv_ptr src, KorvuEnv_ptr dst,
                                                           node_ptr delta) {
  SenvilTranslateFlowBase_ptr self = ALLOC(SenvilTranslateFlowBase_TAG, 1);
  senvil_translate_flow_base_init(self, src, dst, delta);
  return self;
}

void SenvilTranslateFlowBase_destroy(SenvilTranslateFlowBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// Implemented by the linear variant; on the base or a polynomial flow it stops with an internal
// error.
node_ptr SenvilTranslateFlowBase_discretize_expr(SenvilTranslateFlowBase_ptr self, node_ptr expr) {
  return self->discretize_expr(self, expr);
}
node_ptr SenvilTranslateFlowBase_discretize_ode(SenvilTranslateFlowBase_ptr self, node_ptr var,
                                                node_ptr rhs) {
  return self->discretize_ode(self, var, rhs);
}
node_ptr SenvilTranslateFlowBase_discretize_sys(SenvilTranslateFlowBase_ptr self,
                                                SenvilDynSys_ptr sys) {
  return self->discretize_sys(self, sys);
}

// Builds delta = 0 -> (next(v) - v = 0 for every continuous variable v of the system). Without
// continuous variables the conclusion is simply true. It does not dispatch, so it works on any
// variant.
node_ptr SenvilTranslateFlowBase_zero_flow(SenvilTranslateFlowBase_ptr self, SenvilDynSys_ptr sys) {
  KorvuEnv_ptr src = self->src_env, dst = self->dst_env;
  ExprMgr_ptr em = wff_env_expr_mgr(dst);
  node_ptr still = ExprMgr_true(em);
  Set_t vars = SenvilDynSys_get_cont_vars(sys);
  for (Set_Iterator_t i = Set_GetFirstIter(vars); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
    node_ptr v = E2E_port_node(src, dst, static_cast<node_ptr>(Set_GetMember(vars, i)));
    still = ExprMgr_and(
        em, still,
        ExprMgr_equal(em, ExprMgr_minus(em, ExprMgr_next(em, v, compile_env_symb_table(dst)), v),
                      ExprMgr_number(em, 0), nullptr));
  }
  return ExprMgr_implies(em, ExprMgr_equal(em, self->delta, ExprMgr_number(em, 0), nullptr), still);
}

// Replaces all three operations. They call one another through the record: a system goes to its
// equations, and an equation to the relation case.
SenvilTranslateLHAFlow_ptr SenvilTranslateLHAFlow_create(KorvuEnv_ptr src, KorvuEnv_ptr dst,
                                                         node_ptr delta) {
  SenvilTranslateLHAFlow_ptr self = ALLOC(SenvilTranslateLHAFlow_TAG, 1);
  SenvilTranslateFlowBase_ptr base = SENVIL_TRANSLATE_FLOW_BASE(self);
  senvil_translate_flow_base_init(base, src, dst, delta);
  base->discretize_expr = lha_discretize_expr;
  base->discretize_ode = lha_discretize_ode;
  base->discretize_sys = lha_discretize_sys;
  return self;
}

void SenvilTranslateLHAFlow_destroy(SenvilTranslateLHAFlow_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

SenvilTranslatePolyFlow_ptr SenvilTranslatePolyFlow_create(KorvuEnv_ptr src, KorvuEnv_ptr dst,
                                                           node_ptr delta, int parameter) {
  SenvilTranslatePolyFlow_ptr self = ALLOC(SenvilTranslatePolyFlow_TAG, 1);
  SenvilTranslateFlowBase_ptr base = SENVIL_TRANSLATE_FLOW_BASE(self);
  senvil_translate_flow_base_init(base, src, dst, delta);
  // The system operation is the one replaced, since a polynomial flow is handled from the
  // solutions of the whole system and not equation by equation.
  base->discretize_sys = poly_discretize_sys;
  self->parameter = parameter;
  return self;
}

void SenvilTranslatePolyFlow_destroy(SenvilTranslatePolyFlow_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
