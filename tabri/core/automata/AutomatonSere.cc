// The automaton of a SERE: the finite words it matches.
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/automata/AutomataLoc.h"
#include "tabri/core/automata/AutomataManager.h"
#include "tabri/core/automata/Automaton_private.h"
#include "tabri/core/automata/automata.h"
#include "tabri/core/automata/labels/AutomataLabel.h"

namespace {

// Translates a SERE syntax tree into an automaton in two passes. Automaton_create_from_sere first
// lets first_unsupported search the tree for an operator that cannot be translated, then build
// recurses bottom-up, combining operand automata through their function slots. build does no
// checking of its own, so both functions must agree on the operators they handle. SERE_SUPPORTED
// shares an int with node kinds, which works as long as no kind is -1.
enum { SERE_SUPPORTED = -1 };

// Leaves of the translation: build turns these into an automaton without descending further, so
// the check can stop here too.
bool is_step(PslNode_ptr s) {
  const int op = psl_node_get_op(s);
  return op == FALSE || op == TRUE || psl_node_is_id(s) || PslNode_is_propositional(s);
}

// Must match the choice in build, where whatever is neither PSL_AND nor AND becomes a union; an
// operator added here alone would be built as OR.
bool is_compound_op(int op) {
  return op == PSL_AND || op == AND || op == OR;
}

// The kind of the first operator the translation does not handle, in the
// order the translation meets them, or SERE_SUPPORTED. Checking first
// means an unsupported SERE fails before anything is built.
int first_unsupported(PslNode_ptr s) {
  if (is_step(s)) return SERE_SUPPORTED;
  switch (psl_node_get_op(s)) {
    case PSL_SERE:
      return first_unsupported(car(s));
    case PSL_SERECONCAT:
    case PSL_SEREFUSION: {
      // The left operand wins: if both sides hold an unsupported operator, the right one is not
      // even visited.
      const int left = first_unsupported(car(s));
      return left != SERE_SUPPORTED ? left : first_unsupported(cdr(s));
    }
    case PSL_SERECOMPOUND: {
      if (!is_compound_op(psl_node_get_op(car(s)))) return PSL_SERECOMPOUND;
      const int left = first_unsupported(psl_node_sere_compound_get_left(s));
      return left != SERE_SUPPORTED ? left : first_unsupported(psl_node_sere_compound_get_right(s));
    }
    case PSL_SEREREPEATED: {
      if (psl_node_sere_is_plus(s)) {
        if (psl_node_sere_is_standalone_plus(s)) return SERE_SUPPORTED;
        return first_unsupported(psl_node_sere_repeated_get_expr(s));
      }
      // A repetition that is neither plus nor star, or a star with a count, is reported as a
      // whole, without looking at its operand.
      if (!psl_node_sere_is_star(s) || psl_node_sere_is_star_count(s)) return PSL_SEREREPEATED;
      // A standalone star has no operand to check; build uses TRUE in its place.
      if (psl_node_sere_is_standalone_star(s)) return SERE_SUPPORTED;
      return first_unsupported(psl_node_sere_repeated_get_expr(s));
    }
    case NOT:
      return first_unsupported(car(s));
    default:
      return psl_node_get_op(s);
  }
}

node_ptr sere_true_of(AutomataManager_ptr manager) {
  return ExprMgr_true(wff_env_expr_mgr(EnvObject_get_environment(ENV_OBJECT(manager))));
}

// Builds the automaton of a supported SERE.
Automaton_ptr build(AutomataManager_ptr manager, PslNode_ptr s) {
  const int op = psl_node_get_op(s);
  if (op == FALSE) return Automaton_create_empty(manager);
  // The constant is replaced by the expression manager's own true expression, which standalone
  // star and plus use as well.
  if (op == TRUE) return Automaton_create_from_expr(manager, sere_true_of(manager));
  if (psl_node_is_id(s) || PslNode_is_propositional(s))
    return Automaton_create_from_expr(manager, s);
  switch (op) {
    case PSL_SERE:
      if (PslNode_is_propositional(car(s))) return Automaton_create_from_expr(manager, car(s));
      return build(manager, car(s));
    case PSL_SERECONCAT:
    case PSL_SEREFUSION: {
      Automaton_ptr a = build(manager, car(s));
      Automaton_ptr b = build(manager, cdr(s));
      Automaton_ptr r =
          op == PSL_SERECONCAT ? a->concatenation(manager, a, b) : a->fusion(manager, a, b);
      // The operands belong to this call and are released once combined, so a slot must return a
      // result that does not depend on them.
      Automaton_destroy(a);
      Automaton_destroy(b);
      return r;
    }
    case PSL_SERECOMPOUND: {
      Automaton_ptr a = build(manager, psl_node_sere_compound_get_left(s));
      Automaton_ptr b = build(manager, psl_node_sere_compound_get_right(s));
      const int inner = psl_node_get_op(car(s));
      Automaton_ptr r = inner == PSL_AND ? a->intersection(manager, a, b)
                        : inner == AND   ? a->and_(manager, a, b)
                                         : a->union_(manager, a, b);
      Automaton_destroy(a);
      Automaton_destroy(b);
      // Reduction is applied to compounds only, and only when the manager asks for it. It returns
      // a separate automaton, so the unreduced one is destroyed here.
      if (!AutomataManager_is_minimize_automaton(manager)) return r;
      Automaton_ptr reduced = r->nfa_reduction(manager, r);
      Automaton_destroy(r);
      return reduced;
    }
    case PSL_SEREREPEATED: {
      PslNode_ptr e = psl_node_sere_repeated_get_expr(s);
      if (psl_node_sere_is_plus(s)) {
        Automaton_ptr a = psl_node_sere_is_standalone_plus(s)
                              ? Automaton_create_from_expr(manager, sere_true_of(manager))
                              : build(manager, e);
        Automaton_ptr r = a->kleene_plus(manager, a);
        Automaton_destroy(a);
        return r;
      }
      if (psl_node_sere_is_standalone_star(s)) {
        return automaton_propositional_kleene_star(manager, sere_true_of(manager));
      }
      // A propositional operand needs one looping location, which avoids building an automaton for
      // it and starring that.
      if (PslNode_is_propositional(e)) return automaton_propositional_kleene_star(manager, e);
      Automaton_ptr a = build(manager, e);
      Automaton_ptr r = a->kleene_star(manager, a);
      Automaton_destroy(a);
      return r;
    }
    default: {  // NOT: first_unsupported let nothing else through
      Automaton_ptr a = build(manager, car(s));
      Automaton_ptr r = a->complement(manager, a);
      Automaton_destroy(a);
      return r;
    }
  }
}

}  // namespace

Automaton_ptr Automaton_create_from_sere(AutomataManager_ptr manager, node_ptr sere) {
  const int kind = first_unsupported(sere);
  // build must not see an unsupported SERE, since its default case would take the unknown operator
  // for NOT and complement its first child.
  if (kind != SERE_SUPPORTED) automata_error_unknown_sere_operator(automaton_errors(manager), kind);
  return build(manager, sere);
}

// Uses a single location that is both initial and final and loops on expr: zero turns of the loop
// accept the empty word, three turns accept a word of three letters satisfying expr.
Automaton_ptr automaton_propositional_kleene_star(AutomataManager_ptr manager, node_ptr expr) {
  Automaton_ptr a = Automaton_create_empty(manager);
  AutomataLoc_ptr init = Automaton_get_unique_init_loc(a);
  AutomataLabel_ptr label = automaton_label_of(manager, a, expr);
  // An unsatisfiable label gets no transition, which leaves the empty word as the only match. The
  // label goes to the transition when one is added; otherwise it must be destroyed here.
  if (AutomataLabel_is_sat(label)) {
    automaton_add_transition(manager, init, init, label);
  } else {
    AutomataLabel_destroy(label);
  }
  automaton_set_location_final(a, init, true);
  return a;
}
