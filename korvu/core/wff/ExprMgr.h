// The expression manager: the constructors through which every layer builds
// expressions. Each returns a shared node after local folding (Boolean
// constants and identities, constant arithmetic on integers and words, set
// membership of constants); whole-expression simplification and the time
// analysis of timed expressions are here too.
#ifndef KORVU_CORE_WFF_EXPR_MGR_H
#define KORVU_CORE_WFF_EXPR_MGR_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/assoc.h"

// Builds expressions as ordinary shared nodes and answers questions about finished ones, with the
// manager and the symbol table both passed as opaque handles. Facts about symbols come back
// through a table of function pointers filled in by the symbol-table package, so this layer needs
// no definition of that table. Whole-expression simplification works bottom up and hands many
// operator kinds, with their simplified operands, to ExprMgr_resolve. The timed functions form a
// chain: ExprMgr_get_time finds the step of an expression, and ExprMgr_untimed passes that step to
// ExprMgr_untimed_explicit_time, which removes the ATTIME nodes.
typedef struct ExprMgr_TAG* ExprMgr_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
// An alias of node_ptr, not a separate type: the compiler accepts lists and names here too, so a
// wrong node kind can show up only at run time.
typedef node_ptr Expr_ptr;

#define EXPR_MGR(x) (reinterpret_cast<ExprMgr_ptr>(x))

// Time codes of timed expressions; t >= 0 is an explicit step.
enum {
  // Given to a null expression and to frozen variables, even inside ATTIME. It gives way to the
  // other operand's time when two are combined. Because the three codes are negative, a sign test
  // separates them from explicit steps.
  EXPR_UNTIMED_DONTCARE = -3,
  // The time of constants and of names that are not frozen. It yields to an explicit step: a
  // constant added to something at step 4 leaves the sum at 4.
  EXPR_UNTIMED_CURRENT = -2,
  // In the interval analysis, the time of a NEXT around a current operand; ExprMgr_get_time
  // instead gives a NEXT node its operand's time.
  EXPR_UNTIMED_NEXT = -1,
};

// Logic codes of ExprMgr_is_syntax_correct.
enum { EXPR_SIMPLE = 0, EXPR_NEXT = 1, EXPR_LTL = 2, EXPR_CTL = 3 };

ExprMgr_ptr ExprMgr_create(KorvuEnv_ptr env);
void ExprMgr_destroy(ExprMgr_ptr self);
NodeMgr_ptr ExprMgr_get_node_manager(const ExprMgr_ptr self);

Expr_ptr ExprMgr_true(const ExprMgr_ptr self);
Expr_ptr ExprMgr_false(const ExprMgr_ptr self);
bool ExprMgr_is_true(const ExprMgr_ptr self, const Expr_ptr expr);
bool ExprMgr_is_false(const ExprMgr_ptr self, const Expr_ptr expr);
Expr_ptr ExprMgr_boolean_range(const ExprMgr_ptr self);
bool ExprMgr_is_boolean_range(const ExprMgr_ptr self, Expr_ptr expr);
Expr_ptr ExprMgr_number(const ExprMgr_ptr self, int value);
bool ExprMgr_is_number(const ExprMgr_ptr self, const Expr_ptr expr, const int value);

// Boolean connectives
Expr_ptr ExprMgr_and(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_and_nil(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_and_from_list(const ExprMgr_ptr self, node_ptr list, const SymbTable_ptr st);
Expr_ptr ExprMgr_or(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_or_nil(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_not(const ExprMgr_ptr self, const Expr_ptr expr);
Expr_ptr ExprMgr_xor(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_xnor(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_iff(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
// The symbol table is the second argument here, whereas ExprMgr_equal, ExprMgr_le and ExprMgr_ge
// take it last.
Expr_ptr ExprMgr_simplify_iff(const ExprMgr_ptr self, const SymbTable_ptr st, const Expr_ptr a,
                              const Expr_ptr b);
Expr_ptr ExprMgr_implies(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_ite(const ExprMgr_ptr self, const Expr_ptr cond, const Expr_ptr t,
                     const Expr_ptr e, const SymbTable_ptr st);

// Relations
Expr_ptr ExprMgr_equal(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                       const SymbTable_ptr st);
Expr_ptr ExprMgr_notequal(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                          const SymbTable_ptr st);
Expr_ptr ExprMgr_lt(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_simplify_lt(const ExprMgr_ptr self, const SymbTable_ptr st, const Expr_ptr a,
                             const Expr_ptr b);
Expr_ptr ExprMgr_le(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                    const SymbTable_ptr st);
Expr_ptr ExprMgr_gt(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_simplify_gt(const ExprMgr_ptr self, const SymbTable_ptr st, const Expr_ptr a,
                             const Expr_ptr b);
Expr_ptr ExprMgr_ge(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                    const SymbTable_ptr st);
Expr_ptr ExprMgr_max(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                     const SymbTable_ptr st);

// Arithmetic
Expr_ptr ExprMgr_unary_minus(const ExprMgr_ptr self, const Expr_ptr a);
Expr_ptr ExprMgr_plus(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_minus(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_times(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_divide(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_mod(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);

// Sets, next and time
Expr_ptr ExprMgr_union(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_range(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_setin(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b,
                       const SymbTable_ptr st);
Expr_ptr ExprMgr_next(const ExprMgr_ptr self, const Expr_ptr a, const SymbTable_ptr st);
// The time analyses expect an ATTIME node to hold the expression in car and the step in cdr, as an
// integer node. One explicit step nested in another is an internal error there.
Expr_ptr ExprMgr_attime(const ExprMgr_ptr self, const Expr_ptr e, int time, const SymbTable_ptr st);
int ExprMgr_attime_get_time(const ExprMgr_ptr self, Expr_ptr attime);
Expr_ptr ExprMgr_attime_get_untimed(const ExprMgr_ptr self, Expr_ptr attime);

// Arrays and functions
Expr_ptr ExprMgr_array_read(const ExprMgr_ptr self, const Expr_ptr array, const Expr_ptr index);
Expr_ptr ExprMgr_array_write(const ExprMgr_ptr self, const Expr_ptr array, const Expr_ptr index,
                             const Expr_ptr value);
Expr_ptr ExprMgr_function(const ExprMgr_ptr self, const Expr_ptr name, const Expr_ptr args);

// Words
Expr_ptr ExprMgr_word_left_shift(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_word_right_shift(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_word_left_rotate(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_word_right_rotate(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_word_bit_select(const ExprMgr_ptr self, const Expr_ptr w, const Expr_ptr r);
Expr_ptr ExprMgr_simplify_word_bit_select(const ExprMgr_ptr self, const SymbTable_ptr st,
                                          const Expr_ptr w, const Expr_ptr r);
Expr_ptr ExprMgr_word_concatenate(const ExprMgr_ptr self, const Expr_ptr a, const Expr_ptr b);
Expr_ptr ExprMgr_word1_to_bool(ExprMgr_ptr self, Expr_ptr w);
Expr_ptr ExprMgr_bool_to_word1(const ExprMgr_ptr self, const Expr_ptr a);
Expr_ptr ExprMgr_signed_word_to_unsigned(ExprMgr_ptr self, Expr_ptr w);
Expr_ptr ExprMgr_unsigned_word_to_signed(ExprMgr_ptr self, Expr_ptr w);
Expr_ptr ExprMgr_cast_to_unsigned_word(ExprMgr_ptr self, Expr_ptr width, Expr_ptr e);
Expr_ptr ExprMgr_simplify_word_resize(const ExprMgr_ptr self, const SymbTable_ptr st, Expr_ptr w,
                                      Expr_ptr i);
Expr_ptr ExprMgr_simplify_word_extend(const ExprMgr_ptr self, const SymbTable_ptr st, Expr_ptr w,
                                      Expr_ptr i);
Expr_ptr ExprMgr_word_extend(const ExprMgr_ptr self, const Expr_ptr w, const Expr_ptr i,
                             const SymbTable_ptr st);
Expr_ptr ExprMgr_word_constant(const ExprMgr_ptr self, SymbTable_ptr st, int type, Expr_ptr value,
                               Expr_ptr size);
Expr_ptr ExprMgr_wsizeof(ExprMgr_ptr self, Expr_ptr l);
Expr_ptr ExprMgr_cast_toint(ExprMgr_ptr self, Expr_ptr l);
Expr_ptr ExprMgr_floor(ExprMgr_ptr self, Expr_ptr body);
Expr_ptr ExprMgr_simplify_floor(const ExprMgr_ptr self, const SymbTable_ptr st, Expr_ptr body);
Expr_ptr ExprMgr_word_max_value(ExprMgr_ptr self, int width, int type);
Expr_ptr ExprMgr_plus_one(const ExprMgr_ptr self, const Expr_ptr a);
Expr_ptr ExprMgr_minus_one(const ExprMgr_ptr self, const Expr_ptr a);
Expr_ptr ExprMgr_plus_number(const ExprMgr_ptr self, const Expr_ptr a, int n);
bool ExprMgr_is_equal_to_zero(const ExprMgr_ptr self, const Expr_ptr a);
bool ExprMgr_is_ge_to_number(const ExprMgr_ptr self, const Expr_ptr a, int n);

// Builds an operator chosen by its node kind. One-operand kinds such as NOT and NEXT are passed
// with a null right. For CASE and IFTHENELSE, left is a COLON node pairing the condition with the
// then branch, and right is the else branch.
Expr_ptr ExprMgr_resolve(ExprMgr_ptr self, const SymbTable_ptr st, int type, Expr_ptr left,
                         Expr_ptr right);

// Whole expressions
Expr_ptr ExprMgr_simplify(ExprMgr_ptr self, SymbTable_ptr st, Expr_ptr expr);
// A null cache means a private table for this call. A caller that passes its own keeps ownership
// and can reuse it over several expressions, but must keep it for this test alone, since its
// entries are the integers 1 and 2 rather than pointers.
bool ExprMgr_is_timed(ExprMgr_ptr self, Expr_ptr expr, hash_ptr cache);
// Reduces the whole expression to one code or step. Among explicit steps the smallest wins, so
// operands at 3 and 5 give 3; the interval function keeps the upper end as well.
int ExprMgr_get_time(ExprMgr_ptr self, SymbTable_ptr st, Expr_ptr expr);
// A new array {low, high}; the caller frees it with MMfree.
int* ExprMgr_get_time_interval(ExprMgr_ptr self, SymbTable_ptr st, Expr_ptr expr);
bool ExprMgr_time_is_dont_care(ExprMgr_ptr self, int time);
bool ExprMgr_time_is_current(ExprMgr_ptr self, int time);
bool ExprMgr_time_is_next(ExprMgr_ptr self, int time);
Expr_ptr ExprMgr_untimed(ExprMgr_ptr self, SymbTable_ptr st, Expr_ptr expr);
Expr_ptr ExprMgr_untimed_explicit_time(ExprMgr_ptr self, SymbTable_ptr st, Expr_ptr expr,
                                       int curr_time);
// Expects a flattened expression with defines inlined: a name in the OTHER category ends in an
// internal error.
Expr_ptr ExprMgr_move_next_to_leaves(ExprMgr_ptr self, SymbTable_ptr st, Expr_ptr expr);
bool ExprMgr_is_syntax_correct(ExprMgr_ptr self, Expr_ptr s, int type);

// ---------------------------------------------------------------------------
// What the constructors need from a symbol table: the symbol-table package
// installs these at start-up. A rule whose query is not installed does not
// fold.

typedef enum ExprSymbolCategory_TAG {
  EXPR_SYMBOL_CONSTANT,
  // Its time is don't-care; untiming drops an ATTIME around it, and moving next to the leaves
  // drops the next.
  EXPR_SYMBOL_FROZEN_VAR,
  // The category that receives the NEXT when ExprMgr_move_next_to_leaves pushes it down.
  EXPR_SYMBOL_STATE_VAR,
  EXPR_SYMBOL_INPUT_VAR,
  EXPR_SYMBOL_OTHER,  // defines, parameters, undeclared names
} ExprSymbolCategory;

struct ExprMgrSymbTableHooks {
  bool (*is_symbol_constant)(SymbTable_ptr st, node_ptr name);
  // Decides how the time analysis and the moving of next treat a name. While it is null every name
  // counts as OTHER, so no variable is taken as frozen and moving next fails on the first name it
  // meets.
  ExprSymbolCategory (*symbol_category)(SymbTable_ptr st, node_ptr name);
  // Type queries on an expression in a context (type checking it if needed).
  bool (*is_boolean)(SymbTable_ptr st, node_ptr expr, node_ptr context);
  bool (*is_set)(SymbTable_ptr st, node_ptr expr, node_ptr context);
  bool (*is_integer)(SymbTable_ptr st, node_ptr expr, node_ptr context);
  // The width of a word expression, or -1 when it is not a word; unsigned
  // tells the signedness.
  int (*word_width)(SymbTable_ptr st, node_ptr expr, node_ptr context, bool* is_unsigned);
  bool (*is_well_formed)(SymbTable_ptr st, node_ptr expr, node_ptr context);
  bool (*is_type_checked)(SymbTable_ptr st, node_ptr expr, node_ptr context);
  // A constant expression reduced to a NUMBER or word constant, or null.
  node_ptr (*resolve_number)(SymbTable_ptr st, node_ptr expr, node_ptr context);
  // A table owned by the symbol table and cleared when symbols go away.
  hash_ptr (*handled_hash)(SymbTable_ptr st, const char* name);
};

// Hands out the table itself, so hooks are installed by assigning to its members.
ExprMgrSymbTableHooks* ExprMgr_symb_table_hooks();

#endif
