/*
 * Provides the base label and the dispatch for every kind of label. Each public call forwards to a
 * function pointer stored in the object, and the initializer fills these pointers with defaults
 * that a subclass then overrides. The defaults store, return and print an expression, while those
 * for the algebra stop the program. A plain base label can therefore be kept and printed but not
 * tested, combined or copied.
 */
#include "tabri/core/automata/labels/AutomataLabel.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/automata/automata.h"
#include "tabri/core/automata/labels/AutomataLabel_private.h"

namespace {

void label_set_expr(AutomataLabel_ptr self, node_ptr expr) {
  self->expr = expr;
}
node_ptr label_get_expr(AutomataLabel_ptr self) {
  return self->expr;
}
int label_get_label_type(AutomataLabel_ptr self) {
  return self->label_type;
}

// The algebra of labels is the subclasses' business.
bool label_is_sat(AutomataLabel_ptr) {
  // Reached when a label whose kind does not override the entry is used in the algebra, as with a
  // hybrid label.
  UTIL_REACHED_INVALID_CODE();
}
bool label_is_model(AutomataLabel_ptr, node_ptr) {
  UTIL_REACHED_INVALID_CODE();
}
bool label_is_true(AutomataLabel_ptr) {
  UTIL_REACHED_INVALID_CODE();
}
bool label_is_equivalent(AutomataLabel_ptr, AutomataLabel_ptr) {
  UTIL_REACHED_INVALID_CODE();
}
bool label_is_contained(AutomataLabel_ptr, AutomataLabel_ptr) {
  UTIL_REACHED_INVALID_CODE();
}
AutomataLabel_ptr label_intersection(AutomataLabel_ptr, AutomataLabel_ptr) {
  UTIL_REACHED_INVALID_CODE();
}
AutomataLabel_ptr label_union(AutomataLabel_ptr, AutomataLabel_ptr) {
  UTIL_REACHED_INVALID_CODE();
}
AutomataLabel_ptr label_complement(AutomataLabel_ptr) {
  UTIL_REACHED_INVALID_CODE();
}
Set_t label_get_support(AutomataLabel_ptr) {
  UTIL_REACHED_INVALID_CODE();
}
AutomataLabel_ptr label_copy(AutomataLabel_ptr) {
  UTIL_REACHED_INVALID_CODE();
}

void label_print_label(AutomataLabel_ptr self, KorvuEnv_ptr env, FILE* file) {
  // The reporter does not return, so the printing below never sees a null file.
  if (file == nullptr) automata_error_null_output_file(node_env_error_mgr(env));
  // The expression is fetched through the pointer, not the field, so that a BDD label holding only
  // a BDD can derive it first.
  print_node(node_env_wff_printer(env), file, self->get_expr(self));
}

// Suits only the plain base label. A subclass with resources of its own installs another
// finalizer, which releases them, runs the base teardown and frees the memory once.
void label_finalize(Object_ptr object, void*) {
  AutomataLabel_ptr self = AUTOMATA_LABEL(object);
  automata_label_deinit(self);
  FREE(self);
}

}  // namespace

void automata_label_init(AutomataLabel_ptr self) {
  object_init(OBJECT(self));
  // Set after object_init, and replaced in turn by subclasses once this initializer has returned.
  OBJECT(self)->finalize = label_finalize;
  // Stands for a type not set yet; subclasses set theirs right after this initializer.
  self->label_type = -1;
  self->expr = nullptr;
  self->set_expr = label_set_expr;
  self->get_expr = label_get_expr;
  self->get_label_type = label_get_label_type;
  self->is_sat = label_is_sat;
  self->is_model = label_is_model;
  self->is_true = label_is_true;
  self->is_equivalent = label_is_equivalent;
  self->is_contained = label_is_contained;
  self->intersection = label_intersection;
  self->union_ = label_union;
  self->complement = label_complement;
  self->get_support = label_get_support;
  self->copy = label_copy;
  self->print_label = label_print_label;
}

void automata_label_deinit(AutomataLabel_ptr self) {
  // The expression is left alone, as it belongs to the node manager.
  object_deinit(OBJECT(self));
}

void automata_label_set_label_type(AutomataLabel_ptr self, int type) {
  self->label_type = type;
}

AutomataLabel_ptr AutomataLabel_create() {
  AutomataLabel_ptr self = ALLOC(AutomataLabel_TAG, 1);
  automata_label_init(self);
  return self;
}

AutomataLabel_ptr AutomataLabel_create_from_expr(node_ptr expr) {
  AutomataLabel_ptr self = AutomataLabel_create();
  // Writing the field directly is enough here, because a base label has no second form to keep in
  // step.
  self->expr = expr;
  return self;
}

void AutomataLabel_destroy(AutomataLabel_ptr self) {
  // Works for labels of each kind, since the finalizer stored in the object knows its real type
  // and what it owns.
  Object_destroy(OBJECT(self), nullptr);
}

void AutomataLabel_set_expr(AutomataLabel_ptr self, node_ptr expr) {
  // What happens depends on the kind: the base stores the expression, a BDD label also rebuilds
  // its BDD, and a hybrid label stops the program.
  self->set_expr(self, expr);
}
node_ptr AutomataLabel_get_expr(AutomataLabel_ptr self) {
  return self->get_expr(self);
}
int AutomataLabel_get_label_type(AutomataLabel_ptr self) {
  return self->get_label_type(self);
}
bool AutomataLabel_is_sat(AutomataLabel_ptr self) {
  return self->is_sat(self);
}
bool AutomataLabel_is_model(AutomataLabel_ptr self, node_ptr letter) {
  return self->is_model(self, letter);
}
bool AutomataLabel_is_true(AutomataLabel_ptr self) {
  return self->is_true(self);
}
bool AutomataLabel_is_equivalent(AutomataLabel_ptr self, AutomataLabel_ptr other) {
  // Only self picks the implementation. The other label is not checked, so it must be of the same
  // kind; the same goes for containment, intersection and union.
  return self->is_equivalent(self, other);
}
bool AutomataLabel_is_contained(AutomataLabel_ptr self, AutomataLabel_ptr other) {
  return self->is_contained(self, other);
}
AutomataLabel_ptr AutomataLabel_intersection(AutomataLabel_ptr self, AutomataLabel_ptr other) {
  return self->intersection(self, other);
}
AutomataLabel_ptr AutomataLabel_union(AutomataLabel_ptr self, AutomataLabel_ptr other) {
  return self->union_(self, other);
}
AutomataLabel_ptr AutomataLabel_complement(AutomataLabel_ptr self) {
  return self->complement(self);
}
Set_t AutomataLabel_get_support(AutomataLabel_ptr self) {
  return self->get_support(self);
}
AutomataLabel_ptr AutomataLabel_copy(AutomataLabel_ptr self) {
  return self->copy(self);
}
void AutomataLabel_print_label(AutomataLabel_ptr self, KorvuEnv_ptr env, FILE* file) {
  self->print_label(self, env, file);
}
