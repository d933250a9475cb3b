/*
 * Implements the label operations on BDDs by filling the base label's table of function pointers.
 * Each label has two views of one condition, an expression and a BDD: setting the expression
 * builds the BDD at once, while a label made from a BDD gets its expression only when somebody
 * asks for it. The tests and the algebra work on the BDD, and the combining operations carry
 * expressions along where they can. Operands of a binary operation must be BDD labels over the
 * same encoding, since the left one's manager is used for both.
 */
#include "tabri/core/automata/labels/AutomataBddLabel.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/automata/AutomataManager.h"
#include "tabri/core/automata/labels/AutomataBddLabel_private.h"

namespace {

// The cast checks nothing: a label of another kind passed here would have its memory read as an
// encoding and a BDD.
AutomataBddLabel_ptr bdd_of(AutomataLabel_ptr label) {
  return AUTOMATA_BDD_LABEL(label);
}

DDMgr_ptr dd_of(AutomataBddLabel_ptr self) {
  return BddEnc_get_dd_manager(self->enc);
}

ExprMgr_ptr exprs_of(AutomataBddLabel_ptr self) {
  return wff_env_expr_mgr(EnvObject_get_environment(ENV_OBJECT(self->enc)));
}

void bdd_label_set_expr(AutomataLabel_ptr label, node_ptr expr) {
  AutomataBddLabel_ptr self = bdd_of(label);
  label->expr = expr;
  // The label owns a single reference, so the old one is given back before the field is
  // overwritten; otherwise its nodes would stay referenced for good.
  if (self->bdd != nullptr) bdd_free(dd_of(self), self->bdd);
  self->bdd = BddEnc_expr_to_bdd(self->enc, expr, nullptr);
}

node_ptr bdd_label_get_expr(AutomataLabel_ptr label) {
  AutomataBddLabel_ptr self = bdd_of(label);
  // A null expression next to a BDD means it has not been read back yet. The result is stored in
  // the label, so the conversion runs once and later calls return the same node.
  if (label->expr == nullptr && self->bdd != nullptr) {
    label->expr = BddEnc_bdd_to_expr(self->enc, self->bdd);
  }
  return label->expr;
}

bool bdd_label_is_sat(AutomataLabel_ptr label) {
  return !bdd_is_false(dd_of(bdd_of(label)), bdd_of(label)->bdd);
}

bool bdd_label_is_true(AutomataLabel_ptr label) {
  return bdd_is_true(dd_of(bdd_of(label)), bdd_of(label)->bdd);
}

bool bdd_label_is_model(AutomataLabel_ptr label, node_ptr letter) {
  AutomataBddLabel_ptr self = bdd_of(label);
  DDMgr_ptr dd = dd_of(self);
  // The letter counts as a model when it overlaps the label, not only when it implies it. For the
  // label a & b and the letter a, the conjunction is a & b, which is not false, so the answer is
  // true.
  bdd_ptr l = BddEnc_expr_to_bdd(self->enc, letter, nullptr);
  bdd_ptr both = bdd_and(dd, l, self->bdd);
  const bool res = !bdd_is_false(dd, both);
  bdd_free(dd, both);
  bdd_free(dd, l);
  return res;
}

bool bdd_label_is_equivalent(AutomataLabel_ptr label, AutomataLabel_ptr other) {
  // Comparing pointers is enough because a manager keeps one node per Boolean function; it holds
  // only for two BDDs of the same manager.
  return bdd_of(label)->bdd == bdd_of(other)->bdd;
}

bool bdd_label_is_contained(AutomataLabel_ptr label, AutomataLabel_ptr other) {
  // Containment is implication: a & b is contained in a, but a is not contained in a & b.
  return bdd_entailed(dd_of(bdd_of(label)), bdd_of(label)->bdd, bdd_of(other)->bdd);
}

// A new label of the BDD with the expression given; the BDD reference is
// taken over.
AutomataLabel_ptr made(BddEnc_ptr enc, node_ptr expr, bdd_ptr bdd) {
  AutomataBddLabel_ptr res = AutomataBddLabel_create(enc);
  AUTOMATA_LABEL(res)->expr = expr;
  // The reference is stored without bdd_dup, so a caller must hand over one of its own, such as
  // the fresh result of bdd_and, and must not free it afterwards.
  res->bdd = bdd;
  return AUTOMATA_LABEL(res);
}

// The combined label's expression combines the operands' when both are
// known; otherwise it is left to be read back from the BDD.
AutomataLabel_ptr bdd_label_intersection(AutomataLabel_ptr label, AutomataLabel_ptr other) {
  AutomataBddLabel_ptr self = bdd_of(label);
  node_ptr expr = label->expr != nullptr && other->expr != nullptr
                      ? ExprMgr_and(exprs_of(self), label->expr, other->expr)
                      : nullptr;
  return made(self->enc, expr, bdd_and(dd_of(self), self->bdd, bdd_of(other)->bdd));
}

AutomataLabel_ptr bdd_label_union(AutomataLabel_ptr label, AutomataLabel_ptr other) {
  AutomataBddLabel_ptr self = bdd_of(label);
  node_ptr expr = label->expr != nullptr && other->expr != nullptr
                      ? ExprMgr_or(exprs_of(self), label->expr, other->expr)
                      : nullptr;
  return made(self->enc, expr, bdd_or(dd_of(self), self->bdd, bdd_of(other)->bdd));
}

AutomataLabel_ptr bdd_label_complement(AutomataLabel_ptr label) {
  AutomataBddLabel_ptr self = bdd_of(label);
  node_ptr expr = label->expr != nullptr ? ExprMgr_not(exprs_of(self), label->expr) : nullptr;
  return made(self->enc, expr, bdd_not(dd_of(self), self->bdd));
}

AutomataLabel_ptr bdd_label_copy(AutomataLabel_ptr label) {
  AutomataBddLabel_ptr self = bdd_of(label);
  // The copy needs a reference of its own, since each of the two labels frees its BDD when it is
  // finalized. A label with no BDD yet gives a copy with none.
  return made(self->enc, label->expr, self->bdd != nullptr ? bdd_dup(self->bdd) : nullptr);
}

// The variables of the support cube, read off its expression: a chain of
// conjunctions of variable names.
Set_t collect_support(node_ptr e, Set_t into) {
  while (e != nullptr) {
    switch (node_get_type(e)) {
      case TRUE:
      case FALSE:
        return into;
      case AND:
        // Recursion takes the left side and the loop goes on with the right, so a long
        // right-leaning chain does not deepen the stack. For AND(a, AND(b, c)) it adds a, then b,
        // and ends by adding c in the default case.
        into = collect_support(car(e), into);
        e = cdr(e);
        break;
      default:
        return Set_AddMember(into, e);
    }
  }
  return into;
}

Set_t bdd_label_get_support(AutomataLabel_ptr label) {
  AutomataBddLabel_ptr self = bdd_of(label);
  if (self->bdd == nullptr) return Set_MakeEmpty();
  DDMgr_ptr dd = dd_of(self);
  // The support cube is the conjunction of the variables the BDD depends on. A constant label has
  // the cube true, for which the collector adds nothing.
  bdd_ptr cube = bdd_support(dd, self->bdd);
  node_ptr e = BddEnc_bdd_to_expr(self->enc, cube);
  bdd_free(dd, cube);
  return collect_support(e, Set_MakeEmpty());
}

void bdd_label_finalize(Object_ptr object, void*) {
  AutomataBddLabel_ptr self = AUTOMATA_BDD_LABEL(object);
  automata_bdd_label_deinit(self);
  FREE(self);
}

}  // namespace

void automata_bdd_label_init(AutomataBddLabel_ptr self, BddEnc_ptr enc) {
  AutomataLabel_ptr label = AUTOMATA_LABEL(self);
  // The base initializer runs first because it fills the whole table with defaults; called later,
  // it would wipe out the entries set below. Printing is not replaced, as the base version fetches
  // the expression through get_expr.
  automata_label_init(label);
  automata_label_set_label_type(label, AUTOMATA_BDD_LABEL);
  self->enc = enc;
  self->bdd = nullptr;
  OBJECT(self)->finalize = bdd_label_finalize;
  label->set_expr = bdd_label_set_expr;
  label->get_expr = bdd_label_get_expr;
  label->is_sat = bdd_label_is_sat;
  label->is_model = bdd_label_is_model;
  label->is_true = bdd_label_is_true;
  label->is_equivalent = bdd_label_is_equivalent;
  label->is_contained = bdd_label_is_contained;
  label->intersection = bdd_label_intersection;
  label->union_ = bdd_label_union;
  label->complement = bdd_label_complement;
  label->get_support = bdd_label_get_support;
  label->copy = bdd_label_copy;
}

void automata_bdd_label_deinit(AutomataBddLabel_ptr self) {
  // The manager is reached through the encoding, so the encoding must outlive its labels.
  if (self->bdd != nullptr) bdd_free(dd_of(self), self->bdd);
  self->bdd = nullptr;
  automata_label_deinit(AUTOMATA_LABEL(self));
}

AutomataBddLabel_ptr AutomataBddLabel_create(BddEnc_ptr enc) {
  AutomataBddLabel_ptr self = ALLOC(AutomataBddLabel_TAG, 1);
  automata_bdd_label_init(self, enc);
  return self;
}

AutomataBddLabel_ptr AutomataBddLabel_create_from_expr(BddEnc_ptr enc, node_ptr expr) {
  AutomataBddLabel_ptr self = AutomataBddLabel_create(enc);
  AutomataLabel_set_expr(AUTOMATA_LABEL(self), expr);
  return self;
}

AutomataBddLabel_ptr AutomataBddLabel_create_from_bdd(BddEnc_ptr enc, bdd_ptr bdd) {
  AutomataBddLabel_ptr self = AutomataBddLabel_create(enc);
  // The caller keeps its own reference, and the expression stays null until it is first asked for.
  self->bdd = bdd_dup(bdd);
  return self;
}

void AutomataBddLabel_destroy(AutomataBddLabel_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

bdd_ptr AutomataBddLabel_get_bdd(AutomataBddLabel_ptr self) {
  return bdd_dup(self->bdd);
}

void AutomataBddLabel_set_bdd(AutomataBddLabel_ptr self, bdd_ptr bdd) {
  if (self->bdd != nullptr) bdd_free(dd_of(self), self->bdd);
  self->bdd = bdd_dup(bdd);
}
