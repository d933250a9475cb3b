// The type checker: gives every expression its SymbType and decides whether
// declarations, constraints and properties are well typed. It is a master
// walker over checkers, each handling a range of node kinds.
#ifndef KORVU_CORE_COMPILE_TYPE_CHECKING_TYPE_CHECKER_H
#define KORVU_CORE_COMPILE_TYPE_CHECKING_TYPE_CHECKER_H

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/NodeWalker.h"

typedef struct TypeChecker_TAG* TypeChecker_ptr;
typedef struct Prop_TAG* Prop_ptr;
#define TYPE_CHECKER(x) (reinterpret_cast<TypeChecker_ptr>(x))

// Violation codes handed to the checkers' violation handlers.
enum TypeSystemViolation {
  TC_VIOLATION_UNDEF_IDENTIFIER = 1,
  TC_VIOLATION_AMBIGUOUS_IDENTIFIER = 2,
  TC_VIOLATION_TYPE_MANDATORY = 3,
  TC_VIOLATION_TYPE_BACK_COMP = 4,
  TC_VIOLATION_TYPE_WARNING = 5,
  TC_VIOLATION_OUT_OF_WORD_WIDTH = 6,
  TC_VIOLATION_INCORRECT_WORD_WIDTH = 7,
  TC_VIOLATION_INCORRECT_WORDARRAY_WIDTH = 8,
  TC_VIOLATION_INCORRECT_WORDARRAY_DECL_WIDTH = 9,
  TC_VIOLATION_DUPLICATE_CONSTANTS = 10,
  TC_VIOLATION_ATTIME_NESTED = 11,
  TC_VIOLATION_ATTIME_NUM_REQ = 12,
  TC_VIOLATION_PARAMS_NUM_ERROR = 13,
  TC_VIOLATION_PARAMS_TYPE_ERROR = 14,
  TC_VIOLATION_UNCONSTANT_EXPRESSION = 15,
  TC_VIOLATION_INVALID_RANGE = 16,
  TC_VIOLATION_CLOCK_NOT_ALLOWED = 17,
};

// Property types the checker accepts.
enum {
  TC_PROP_CTL = 102,
  TC_PROP_LTL = 103,
  TC_PROP_PSL = 104,
  TC_PROP_INVAR = 105,
  TC_PROP_COMPUTE = 106
};

TypeChecker_ptr TypeChecker_create(SymbTable_ptr symbolTable);
TypeChecker_ptr TypeChecker_create_with_default_checkers(SymbTable_ptr symbolTable);
void TypeChecker_destroy(TypeChecker_ptr self);
TypeChecker_ptr TypeChecker_copy(TypeChecker_ptr self, SymbTable_ptr new_symb_table);
SymbTable_ptr TypeChecker_get_symb_table(TypeChecker_ptr self);

// The line of a symbol's definition, for symbol tables whose bodies are
// shared nodes, which carry the line of whoever made them first: while it
// is set, the messages about a definition's body name the line it gives
// (0 leaves the nodes' own lines). The argument is the caller's.
typedef int (*TypeCheckerDefineLine)(void* arg, node_ptr name);
void TypeChecker_set_define_line(TypeChecker_ptr self, TypeCheckerDefineLine line, void* arg);

bool TypeChecker_check_symb_table(TypeChecker_ptr self);
bool TypeChecker_check_layer(TypeChecker_ptr self, SymbLayer_ptr layer);
bool TypeChecker_is_type_wellformed(TypeChecker_ptr self, SymbType_ptr type, node_ptr varName);
bool TypeChecker_check_constraints(TypeChecker_ptr self, node_ptr init, node_ptr trans,
                                   node_ptr invar, node_ptr assign, node_ptr urgent,
                                   node_ptr justice, node_ptr compassion);
bool TypeChecker_check_property(TypeChecker_ptr self, Prop_ptr property);
// The same for a property given as its type code and formula.
bool TypeChecker_check_property_expr(TypeChecker_ptr self, int prop_type, node_ptr expr);
bool TypeChecker_is_specification_wellformed(TypeChecker_ptr self, node_ptr expression);
bool TypeChecker_is_expression_wellformed(TypeChecker_ptr self, node_ptr expression,
                                          node_ptr context);
SymbType_ptr TypeChecker_get_expression_type(TypeChecker_ptr self, node_ptr expression,
                                             node_ptr context);
bool TypeChecker_is_expression_type_checked(TypeChecker_ptr self, node_ptr expression,
                                            node_ptr context);
node_ptr TypeChecker_find_type_in_expr(TypeChecker_ptr self, node_ptr expression, node_ptr context,
                                       SymbType_ptr type);

#endif
