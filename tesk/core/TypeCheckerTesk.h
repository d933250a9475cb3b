// The type check of a compiled contract model: every formula of every
// component type is well typed and Boolean, every connection joins
// expressions of one type or operations of one signature, and the guards of
// parametric architectures are well formed. Single expressions are typed by
// the type checker of the component's symbol table.
#ifndef TESK_CORE_TYPE_CHECKER_TESK_H
#define TESK_CORE_TYPE_CHECKER_TESK_H

#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskSpec.h"

typedef struct TypeCheckerTesk_TAG* TypeCheckerTesk_ptr;

#define TYPE_CHECKER_TESK(x) (reinterpret_cast<TypeCheckerTesk_ptr>(x))

// Error codes of tco_raise_error.
enum {
  TCO_CONNECTION_TYPES = 0,       // connection between different types
  TCO_CONNECTION_OPERATIONS = 1,  // connection between different operations
  TCO_EXPRESSION = 2,             // refused by the symbol table's type checker
  TCO_CONNECTION_TARGET = 3,      // left side of a connection not a port or parameter
  TCO_NOT_BOOLEAN = 4,            // a formula that is not Boolean
};

TypeCheckerTesk_ptr TypeCheckerTesk_create(TeskSpec_ptr spec);
void TypeCheckerTesk_destroy(TypeCheckerTesk_ptr self);

// Both passes leave through the error manager with status 1 when an error
// was found: at the first one, or at the end of the pass when the option
// "tesk_type_checking_keep_going" lets the check go on.
void TypeCheckerTesk_check_tesk(TypeCheckerTesk_ptr self);
void TypeCheckerTesk_check_parametrized_architecture(TypeCheckerTesk_ptr self);

void TypeCheckerTesk_check_contract(TypeCheckerTesk_ptr self, TeskComponent_ptr component,
                                    TeskContract_ptr contract);
void TypeCheckerTesk_check_connection(TypeCheckerTesk_ptr self, TeskComponent_ptr component,
                                      node_ptr connection);
// The connections of one component, each as the whole check types it; an
// error is reported and, unless the check keeps going, leaves at once.
void TypeCheckerTesk_check_connections(TypeCheckerTesk_ptr self, TeskComponent_ptr component);
// A formula of the component, well formed and Boolean, its errors naming
// the line given when it is positive (the formula was rebuilt without its
// own lines).
void TypeCheckerTesk_check_formula_at(TypeCheckerTesk_ptr self, TeskComponent_ptr component,
                                      node_ptr formula, int line);
// Leaves through the error manager with status 1 when an error was found.
void TypeCheckerTesk_leave_if_failed(TypeCheckerTesk_ptr self);
// 1 same type, 0 different (reported), -1 undecided.
int TypeCheckerTesk_try_precise_check(TypeCheckerTesk_ptr self, TeskComponent_ptr component,
                                      node_ptr left, node_ptr right, node_ptr connection);
// Well formed (else code 2) and Boolean (else code 4).
void tco_check_assertion(TypeCheckerTesk_ptr self, TypeChecker_ptr checker, node_ptr expr,
                         node_ptr context);
// Refuses, with a message at its line, a constant index outside the range
// of the array port it indexes, or a power whose constant exponent is too
// large for the solvers unless powers is false (the core's check of a
// definition's body refuses those itself); false when one was found.
bool tco_check_constants(TypeCheckerTesk_ptr self, TypeChecker_ptr checker, node_ptr expr,
                         bool powers = true);
// The message of that refusal for the ARRAY node access, at the line,
// within the expression whole when given.
void tco_print_array_index_error(TypeChecker_ptr checker, node_ptr access, int line,
                                 long long value, int low, int high, node_ptr whole = nullptr);
// Whether index is a constant outside the declared range of the array port
// array_name names in st; range gets the value and the range.
struct TcoIndexRange {
  long long value = 0;
  int low = 0;
  int high = 0;
};
bool tco_index_outside_array(SymbTable_ptr st, node_ptr array_name, node_ptr index,
                             TcoIndexRange* range);
// Types are node forms, printed only for code 0.
void tco_raise_error(TypeCheckerTesk_ptr self, int code, node_ptr node, node_ptr left_type,
                     node_ptr right_type);

#endif
