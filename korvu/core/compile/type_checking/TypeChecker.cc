// The type checker: dispatch to checkers, memoising, declarations,
// constraints and properties.

#include "korvu/core/compile/type_checking/TypeChecker.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/TypeChecker_private.h"
#include "korvu/core/compile/type_checking/checkers/CheckerCore.h"
#include "korvu/core/compile/type_checking/checkers/CheckerPsl.h"
#include "korvu/core/compile/type_checking/checkers/CheckerStatement.h"
#include "korvu/core/compile/type_checking/checkers/CheckerBase_private.h"
#include "korvu/core/compile/type_checking/type_in_expr_walkers/TypeInExprBase.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/WordNumber.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

// Finds the type of expressions by handing each one to the first registered checker that can
// handle it, and remembers results per expression and context. Checkers come back in through the
// same dispatch for subexpressions, so the memo and the count of disabled memoising are shared by
// a whole recursive run. On top of this sit the checks of declared types, layers, module
// constraints and properties, which wrap an expression in a statement node before checking it. A
// failed top-level check, or the redeclaration of a symbol, empties the memo. Messages take their
// line from a node or from the definition being checked.
static void type_checker_finalize(Object_ptr object, void* dummy);
static void type_checker_remove_symbol_trigger(const SymbTable_ptr st, const node_ptr sym,
                                               SymbTableTriggerAction action, void* arg);

static KorvuEnv_ptr env_of(TypeChecker_ptr self) {
  return node_env_of(self);
}

// One type checker per symbol table, and so per contract component and per
// copy of it: the memo of a few contracts' expressions starts small.
enum { EXPRESSION_TYPES_INITIAL_BINS = 7 };

// Shared by creation and copying. It leaves the master of the type finders null, so the caller
// must set it before the checker is used to search for types or is destroyed.
static void type_checker_init(TypeChecker_ptr self, SymbTable_ptr st) {
  KorvuEnv_ptr env = node_env_of(st);
  master_node_walker_init(MASTER_NODE_WALKER(self), env);
  OBJECT(self)->finalize = type_checker_finalize;
  self->memoizing_counter = 0;
  self->symb_table = st;
  self->expression_types = new_assoc_with_size(EXPRESSION_TYPES_INITIAL_BINS);
  self->memoizing_empty = true;
  self->type_in_expr_walkers = nullptr;
  self->define_line = nullptr;
  self->define_line_arg = nullptr;
  self->use_line = 0;
  // A redeclared symbol may get another type, which would make remembered types wrong; the trigger
  // empties the memo. The checker passes itself as the argument so that the callback can find it.
  SymbTable_add_trigger(st, type_checker_remove_symbol_trigger, ST_TRIGGER_SYMBOL_REDECLARE, self,
                        false);
}

// The result has no checkers yet: until some are registered, each expression gets a warning and
// the error type from the dispatch.
TypeChecker_ptr TypeChecker_create(SymbTable_ptr symbolTable) {
  TypeChecker_ptr self = ALLOC(TypeChecker_TAG, 1);
  type_checker_init(self, symbolTable);
  self->type_in_expr_walkers = MasterNodeWalker_create(node_env_of(symbolTable));
  return self;
}

// Adds the core, statement and PSL checkers to a bare type checker. The finder goes into a
// separate master walker and is built from the type checker itself rather than the environment,
// because it keeps a pointer back to it.
TypeChecker_ptr TypeChecker_create_with_default_checkers(SymbTable_ptr symbolTable) {
  TypeChecker_ptr self = TypeChecker_create(symbolTable);
  KorvuEnv_ptr env = env_of(self);
  MasterNodeWalker_ptr master = MASTER_NODE_WALKER(self);
  MasterNodeWalker_register_walker(master, NODE_WALKER(CheckerCore_create(env)));
  MasterNodeWalker_register_walker(master, NODE_WALKER(CheckerStatement_create(env)));
  MasterNodeWalker_register_walker(master, NODE_WALKER(CheckerPsl_create(env)));
  MasterNodeWalker_register_walker(self->type_in_expr_walkers,
                                   NODE_WALKER(TypeInExprCore_create(self)));
  return self;
}

void TypeChecker_destroy(TypeChecker_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

static void type_checker_finalize(Object_ptr object, void*) {
  TypeChecker_ptr self = TYPE_CHECKER(object);
  MasterNodeWalker_destroy(self->type_in_expr_walkers);
  // Only the table is released. The types in it may be the package's shared instances and must
  // survive this checker.
  free_assoc(self->expression_types);
  // The base part must be taken down before the memory that contains it is returned.
  master_node_walker_deinit(MASTER_NODE_WALKER(self));
  MMfree(self);
}

// The copy serves another symbol table, so it starts with an empty memo and without the
// definition-line callback; both belong to the old table. The count of disabled memoising is
// carried over.
TypeChecker_ptr TypeChecker_copy(TypeChecker_ptr self, SymbTable_ptr new_symb_table) {
  TypeChecker_ptr copy = ALLOC(TypeChecker_TAG, 1);
  type_checker_init(copy, new_symb_table);
  copy->memoizing_counter = self->memoizing_counter;
  NodeList_ptr walkers = MASTER_NODE_WALKER(self)->walkers;
  for (ListIter_ptr it = NodeList_get_first_iter(walkers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    // Each checker is duplicated, not shared, so the two type checkers can be destroyed
    // independently.
    NodeWalker_ptr w = NODE_WALKER(Object_copy(OBJECT(NodeList_get_elem_at(walkers, it))));
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(copy), w);
  }
  copy->type_in_expr_walkers = MASTER_NODE_WALKER(Object_copy(OBJECT(self->type_in_expr_walkers)));
  NodeList_ptr finders = copy->type_in_expr_walkers->walkers;
  for (ListIter_ptr it = NodeList_get_first_iter(finders); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    // A duplicated finder still points to the checker it was copied from. Without this step,
    // searches in the copy would ask for types in the old symbol table.
    TYPE_IN_EXPR_BASE(NodeList_get_elem_at(finders, it))->type_checker = copy;
  }
  return copy;
}

SymbTable_ptr TypeChecker_get_symb_table(TypeChecker_ptr self) {
  return self->symb_table;
}

// ---------------------------------------------------------------------------
// Memoising

node_ptr type_checker_key(TypeChecker_ptr self, node_ptr expr, node_ptr context) {
  // Without a context the expression is its own key. Otherwise the key is the unique CONTEXT node
  // of the pair: x in context a and x in context b get separate entries, and asking again gives
  // the same pointer, which the hash lookup relies on.
  if (context == nullptr) return expr;
  return NodeMgr_find_node(node_env_node_mgr(env_of(self)), CONTEXT, context, expr);
}

// Expects a key from type_checker_key, not a bare expression, when there is a context. Null means
// either that nothing is stored or that memoising is off, so callers must be ready to check again.
SymbType_ptr tc_lookup_expr_type(TypeChecker_ptr self, node_ptr expression) {
  if (self->memoizing_counter > 0) return nullptr;
  return SYMB_TYPE(find_assoc(self->expression_types, expression));
}

// Hands the type back whether or not it was stored, so a checker can end with a return of this
// call.
SymbType_ptr tc_set_expression_type(TypeChecker_ptr self, node_ptr expression, SymbType_ptr type) {
  if (self->memoizing_counter == 0) {
    insert_assoc(self->expression_types, expression, type);
    self->memoizing_empty = false;
  }
  return type;
}

// Disabling nests: after two disables it takes two enables before types are stored again. An
// enable at zero does nothing, so the count never goes negative.
void type_checker_enable_memoizing(TypeChecker_ptr self, bool enabled) {
  if (!enabled) {
    ++self->memoizing_counter;
  } else if (self->memoizing_counter > 0) {
    --self->memoizing_counter;
  }
}

bool type_checker_is_memoizing_enabled(TypeChecker_ptr self) {
  return self->memoizing_counter == 0;
}

MasterNodeWalker_ptr type_checker_get_type_in_expr_walkers(TypeChecker_ptr self) {
  return self->type_in_expr_walkers;
}

// A failed check leaves no types behind, so the next check starts afresh.
static void clear_memo(TypeChecker_ptr self) {
  // The flag spares clearing a table that has had nothing stored since the last time.
  if (!self->memoizing_empty) clear_assoc(self->expression_types);
  // Disables that are still open are dropped as well. Their matching enables then find zero and
  // have no effect.
  self->memoizing_counter = 0;
  self->memoizing_empty = true;
}

// The symbol and the action are ignored and the whole memo goes, because the type of any
// expression that mentions the symbol may rest on the old declaration.
static void type_checker_remove_symbol_trigger(const SymbTable_ptr, const node_ptr,
                                               SymbTableTriggerAction, void* arg) {
  TypeChecker_ptr self = TYPE_CHECKER(arg);
  Logger_vlog(node_env_logger(env_of(self)), node_env_options(env_of(self)), 5,
              "TypeChecker: cache invalidator trigger invoked\n");
  clear_memo(self);
}

// ---------------------------------------------------------------------------
// Messages

bool type_checker_violation_is_error(TypeChecker_ptr self, int code, bool* is_warning) {
  // There are three outcomes: true is an error; false with the warning flag set is a message only;
  // false with the flag clear means say nothing.
  OptsHandler_ptr opts = node_env_options(env_of(self));
  *is_warning = false;
  if (code == TC_VIOLATION_TYPE_BACK_COMP || code == TC_VIOLATION_DUPLICATE_CONSTANTS) {
    // These two violations are errors unless backward compatibility is on. With it on they become
    // warnings, or silence when type-checking warnings are off.
    if (!opt_backward_comp(opts)) return true;
    *is_warning = opt_type_checking_warning_on(opts);
    return false;
  }
  if (code == TC_VIOLATION_TYPE_WARNING) {
    *is_warning = opt_type_checking_warning_on(opts);
    return false;
  }
  return true;
}

// Prints only the head of a message and ends it with a colon and no line break; the caller adds
// the text that follows.
void type_checker_print_error_message(TypeChecker_ptr self, node_ptr expr, bool is_error) {
  KorvuEnv_ptr env = env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_error(streams, is_error ? "\nTYPE ERROR " : "\nTYPE WARNING ");
  // A formula the program built has no line of a file to name.
  const char* subject = ErrorMgr_built_subject(node_env_error_mgr(env));
  if (subject != nullptr) {
    StreamMgr_print_error(streams, "%s : ", subject);
    return;
  }
  char* file = get_input_file(node_env_options(env));
  if (file != nullptr) {
    StreamMgr_print_error(streams, "file %s", file);
  } else {
    StreamMgr_print_error(streams, "file stdin");
  }
  const int line = self->use_line > 0 ? self->use_line
                   : expr != nullptr  ? node_get_lineno(expr)
                                      : 0;
  if (line != 0) StreamMgr_print_error(streams, ": line %d", line);
  StreamMgr_print_error(streams, " : ");
}

// The type checker's own handler: declarations and the clock test.
static bool type_checker_viol_handler(TypeChecker_ptr self, int code, node_ptr expr) {
  KorvuEnv_ptr env = env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  bool is_warning = false;
  // The result says whether the violation counts as an error. A violation that is neither error
  // nor warning returns before anything is printed.
  const bool is_error = type_checker_violation_is_error(self, code, &is_warning);
  if (!is_error && !is_warning) return false;
  // With a context, the node of interest is the second part of the CONTEXT pair. The cases below
  // expect a node whose car is what to print: the variable name for declarations, the constraint
  // body for the clock test.
  if (node_get_type(expr) == CONTEXT) expr = cdr(expr);
  type_checker_print_error_message(self, expr, is_error);
  const int max = WordNumber_max_width();
  switch (code) {
    case TC_VIOLATION_INCORRECT_WORD_WIDTH:
      StreamMgr_nprint_error(streams, printer, "in the declaration of '%N", car(expr));
      StreamMgr_print_error(
          streams, "' the Word width is not a positive number (from range [1..%d])\n", max);
      break;
    case TC_VIOLATION_INCORRECT_WORDARRAY_DECL_WIDTH:
      StreamMgr_nprint_error(streams, printer, "in the declaration of '%N", car(expr));
      StreamMgr_print_error(
          streams, "' either the address or the value width are not in range [1..%d]\n", max);
      break;
    case TC_VIOLATION_DUPLICATE_CONSTANTS:
      StreamMgr_nprint_error(streams, printer,
                             "duplicate constants in the enum type of variable '%N'\n", car(expr));
      break;
    case TC_VIOLATION_CLOCK_NOT_ALLOWED:
      StreamMgr_nprint_error(streams, printer, "invalid usage of Clock type in '%N'\n", car(expr));
      break;
    default:
      // Violations of other kinds are not handled here; passing such a code is a programming
      // error.
      UTIL_REACHED_INVALID_CODE();
  }
  return is_error;
}

// ---------------------------------------------------------------------------
// Dispatch

static SymbType_ptr dispatch(TypeChecker_ptr self, node_ptr expr, node_ptr context,
                             bool clock_test) {
  KorvuEnv_ptr env = env_of(self);
  // A define's body is checked within its user's check: a chain of defines
  // recurses as deep as it is long.
  StackDepth_check(env);
  // Set only for URGENT constraints. The body of the statement is searched for a part of clock
  // type before any checker sees it.
  if (clock_test) {
    node_ptr clock =
        TypeChecker_find_type_in_expr(self, car(expr), context, SymbTablePkg_clock_type(env));
    if (clock != nullptr) {
      type_checker_viol_handler(self, TC_VIOLATION_CLOCK_NOT_ALLOWED, expr);
      // The error type is stored like any result and handed back, so the caller sees an ordinary
      // failed check.
      return tc_set_expression_type(self, type_checker_key(self, expr, context),
                                    SymbTablePkg_error_type(env));
    }
  }
  NodeList_ptr walkers = MASTER_NODE_WALKER(self)->walkers;
  for (ListIter_ptr it = NodeList_get_first_iter(walkers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    NodeWalker_ptr w = NODE_WALKER(NodeList_get_elem_at(walkers, it));
    // Order matters: the first checker in the list that accepts the node decides, and later ones
    // are not asked.
    if (NodeWalker_can_handle(w, expr)) {
      return CheckerBase_check_expr(CHECKER_BASE(w), expr, context);
    }
  }
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_error(streams, "Warning: no compatible checker found for expression:\n");
  StreamMgr_nprint_error(streams, node_env_wff_printer(env), "%N\n", expr);
  StreamMgr_nprint_error(streams, node_env_sexp_printer(env), "%N", expr);
  // An expression that no checker knows counts as ill typed. It is printed both as a formula and
  // as a raw tree, and nothing is stored for it.
  return SymbTablePkg_error_type(env);
}

// Checks without consulting the memo first. TypeChecker_get_expression_type is the entry that
// looks there before coming here.
SymbType_ptr type_checker_check_expression(TypeChecker_ptr self, node_ptr expression,
                                           node_ptr context) {
  return dispatch(self, expression, context, false);
}

// May return the error type. Unlike the well-formedness checks, it does not empty the memo on
// failure, so a remembered error is returned again without a second message.
SymbType_ptr TypeChecker_get_expression_type(TypeChecker_ptr self, node_ptr expression,
                                             node_ptr context) {
  SymbType_ptr memo = tc_lookup_expr_type(self, type_checker_key(self, expression, context));
  if (memo != nullptr) return memo;
  return type_checker_check_expression(self, expression, context);
}

// Never starts a check. While memoising is disabled the answer is false, even for expressions
// checked before.
bool TypeChecker_is_expression_type_checked(TypeChecker_ptr self, node_ptr expression,
                                            node_ptr context) {
  return tc_lookup_expr_type(self, type_checker_key(self, expression, context)) != nullptr;
}

// Common end of the top-level checks: turns a type into a yes or no. A memo hit skips the check
// and its messages.
static bool check_wrapped(TypeChecker_ptr self, node_ptr expr, node_ptr context, bool clock_test) {
  SymbType_ptr memo = tc_lookup_expr_type(self, type_checker_key(self, expr, context));
  if (memo != nullptr) return !SymbType_is_error(memo);
  SymbType_ptr type = dispatch(self, expr, context, clock_test);
  if (SymbType_is_error(type)) {
    // Types stored for subexpressions go too. Checking the same statement again will therefore run
    // in full and report its errors once more.
    clear_memo(self);
    return false;
  }
  return true;
}

bool TypeChecker_is_specification_wellformed(TypeChecker_ptr self, node_ptr expression) {
  // A top-level check starts with memoising on, whatever disables were left open, so it must not
  // be called from within a section that relies on memoising being off.
  self->memoizing_counter = 0;
  return check_wrapped(self, expression, nullptr, false);
}

bool TypeChecker_is_expression_wellformed(TypeChecker_ptr self, node_ptr expression,
                                          node_ptr context) {
  // A missing expression is accepted before anything else, so neither the count nor the memo
  // changes for it.
  if (expression == nullptr) return true;
  self->memoizing_counter = 0;
  return check_wrapped(self, expression, context, false);
}

// ---------------------------------------------------------------------------
// Declarations

bool TypeChecker_is_type_wellformed(TypeChecker_ptr self, SymbType_ptr type, node_ptr varName) {
  NodeMgr_ptr nodes = node_env_node_mgr(env_of(self));
  const int tag = SymbType_get_tag(type);
  // The range test relies on the order of the tags, with the types a variable can have lying
  // between boolean and intarray. Functions and sets inside that range are excluded separately. A
  // type that fails here is a mistake of the program, not of the model, hence the stop instead of
  // a message.
  if (tag < SYMB_TYPE_BOOLEAN || tag > SYMB_TYPE_INTARRAY || SymbType_is_function(type) ||
      SymbType_is_set(type)) {
    UTIL_REACHED_INVALID_CODE();
  }
  const int max = WordNumber_max_width();
  // Builds the pair of variable name and offending width that the handler expects, and turns its
  // answer round: the handler says true for an error, while this function must say false for a bad
  // type.
  auto width_violation = [&](int code, int width, int line) {
    node_ptr w = NodeMgr_new_lined_node(nodes, NUMBER, NODE_FROM_INT(width), nullptr, line);
    node_ptr n = NodeMgr_new_lined_node(nodes, CONS, varName, w, line);
    return !type_checker_viol_handler(self, code, n);
  };
  if (SymbType_is_enum(type)) {
    // One report for each pair of equal values. A range declares its type
    // as the enumeration of its values, up to a million of them: comparing
    // every pair took minutes.
    node_ptr values = SymbType_get_enum_type_values(type);
    // Counts how often each value has been seen. Keys are node addresses, so two constants count
    // as equal when they are the same node.
    std::unordered_map<node_ptr, int> earlier;
    for (node_ptr l = values; l != nullptr; l = cdr(l)) {
      // The old count is the number of earlier equals, each of which makes one pair. For a, b, a,
      // a the third value gives one report and the fourth gives two, three in all, which is the
      // number of pairs among three equal values.
      for (int pairs = earlier[car(l)]++; pairs > 0; --pairs) {
        node_ptr n = NodeMgr_new_lined_node(nodes, CONS, varName, values,
                                            values == nullptr ? 0 : node_get_lineno(values));
        // As an error, the first duplicate ends the check. As a warning or in silence the loop
        // goes on, and the type is accepted in the end.
        if (type_checker_viol_handler(self, TC_VIOLATION_DUPLICATE_CONSTANTS, n)) return false;
      }
    }
    return true;
  }
  if (SymbType_is_word(type)) {
    const int width = SymbType_get_word_width(type);
    // Both ends are allowed: width 1 and the maximum pass, while 0 and the maximum plus one are
    // refused.
    if (width < 1 || width > max) {
      return width_violation(TC_VIOLATION_INCORRECT_WORD_WIDTH, width,
                             SymbType_get_word_line_number(type));
    }
    return true;
  }
  if (SymbType_is_wordarray(type)) {
    const int width = SymbType_get_wordarray_awidth(type);
    if (width < 1 || width > max) {
      // No line is passed for a wordarray. The 0 makes the message leave the line out, unless a
      // definition line is in force.
      return width_violation(TC_VIOLATION_INCORRECT_WORDARRAY_DECL_WIDTH, width, 0);
    }
  }
  return true;
}

// The callback turns the name of a definition into a line number and receives the argument
// unchanged. The checker never frees that argument, so the owner must keep it alive as long as the
// callback is set.
void TypeChecker_set_define_line(TypeChecker_ptr self, TypeCheckerDefineLine line, void* arg) {
  self->define_line = line;
  self->define_line_arg = arg;
}

namespace {
// While it lives, the messages name the line of a definition (when the
// owner of the table gives one); a failure leaves through it too.
class DefinitionLine {
 public:
  // The old line is saved before the body overwrites it, which lets these objects nest. If the
  // callback gives 0, messages fall back to the line of the node.
  DefinitionLine(TypeChecker_ptr tc, node_ptr name) : tc_(tc), saved_(tc->use_line) {
    if (tc->define_line != nullptr) tc->use_line = tc->define_line(tc->define_line_arg, name);
  }
  ~DefinitionLine() { tc_->use_line = saved_; }
  // A copy would restore the line a second time, possibly after another definition had set its
  // own.
  DefinitionLine(const DefinitionLine&) = delete;
  DefinitionLine& operator=(const DefinitionLine&) = delete;

 private:
  TypeChecker_ptr tc_;
  int saved_;
};
}  // namespace

// Works in two passes. All variables are checked, so every bad declaration is reported, but the
// definitions follow only if the declarations are sound, since their bodies take their types from
// those variables.
bool TypeChecker_check_layer(TypeChecker_ptr self, SymbLayer_ptr layer) {
  bool ok = true;
  SymbLayerIter iter;
  for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
       SymbLayer_iter_next(layer, &iter)) {
    node_ptr var = SymbLayer_iter_get_symbol(layer, &iter);
    if (!TypeChecker_is_type_wellformed(self, SymbTable_get_var_type(self->symb_table, var), var)) {
      ok = false;
    }
  }
  if (!ok) return false;
  NodeMgr_ptr nodes = node_env_node_mgr(env_of(self));
  for (SymbLayer_gen_iter(layer, &iter, STT_DEFINE | STT_ARRAY_DEFINE);
       !SymbLayer_iter_is_end(layer, &iter); SymbLayer_iter_next(layer, &iter)) {
    node_ptr name = SymbLayer_iter_get_symbol(layer, &iter);
    // Lives for one round of the loop, so each definition gets its own line and the former one is
    // back before the next begins.
    const DefinitionLine at(self, name);
    // The statement holds only the name, with nothing in its second part. A failure is noted and
    // the loop goes on to the next definition.
    node_ptr stmt = NodeMgr_find_node(nodes, DEFINE, name, nullptr);
    if (!TypeChecker_is_specification_wellformed(self, stmt)) ok = false;
  }
  return ok;
}

// Stops at the first layer with an error, so problems in later layers show up only once that one
// passes.
bool TypeChecker_check_symb_table(TypeChecker_ptr self) {
  NodeList_ptr layers = SymbTable_get_layers(self->symb_table);
  for (ListIter_ptr it = NodeList_get_first_iter(layers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    if (!TypeChecker_check_layer(self, SYMB_LAYER(NodeList_get_elem_at(layers, it)))) {
      return false;
    }
  }
  return true;
}

// Wraps every leaf of a CONS/AND (or OR, for URGENT) tree in the statement
// kind and checks it; all leaves are checked, left to right. The tree is
// walked with an explicit stack: a section of many conjuncts is a chain as
// long as the section, too deep to recurse along.
static bool check_constraint_list(TypeChecker_ptr self, int kind, node_ptr list, int split_kind,
                                  int line) {
  NodeMgr_ptr nodes = node_env_node_mgr(env_of(self));
  // Each entry pairs a node with the line to use if it proves to be a leaf: the line of the
  // connective directly above it, or the given line for the root.
  std::vector<std::pair<node_ptr, int>> todo{{list, line}};
  bool ok = true;
  while (!todo.empty()) {
    const auto [n, n_line] = todo.back();
    todo.pop_back();
    // Covers both an empty section, which passes, and the null that ends a CONS list.
    if (n == nullptr) continue;
    const int k = node_get_type(n);
    if (k == CONS || k == split_kind) {
      // The right side is pushed first so that the left side is popped first. For a AND (b AND c)
      // the leaves come out as a, b, c, which keeps messages in source order.
      todo.emplace_back(cdr(n), node_get_lineno(n));
      todo.emplace_back(car(n), node_get_lineno(n));
      continue;
    }
    const int saved = korvu_yylineno;
    // Nodes made by NodeMgr_find_node take their line from this global, so it is set just for the
    // call and then put back.
    korvu_yylineno = n_line;
    node_ptr stmt = NodeMgr_find_node(nodes, kind, n, nullptr);
    korvu_yylineno = saved;
    // The result only lowers the flag, so one bad conjunct does not hide errors in those after it.
    if (!check_wrapped(self, stmt, nullptr, kind == URGENT)) ok = false;
  }
  return ok;
}

bool TypeChecker_check_constraints(TypeChecker_ptr self, node_ptr init, node_ptr trans,
                                   node_ptr invar, node_ptr assign, node_ptr urgent,
                                   node_ptr justice, node_ptr compassion) {
  // An absent section is null and has no line to read, so it gets 0.
  auto line = [](node_ptr n) { return n == nullptr ? 0 : node_get_lineno(n); };
  bool ok = check_constraint_list(self, INIT, init, AND, line(init));
  // The call stands before the running result on purpose: with the operands swapped, one failed
  // section would keep the later ones from being checked and reported.
  ok = check_constraint_list(self, TRANS, trans, AND, line(trans)) && ok;
  ok = check_constraint_list(self, INVAR, invar, AND, line(invar)) && ok;
  ok = check_constraint_list(self, ASSIGN, assign, AND, line(assign)) && ok;
  // The urgent section is split at OR instead of AND, and its kind also turns on the clock test
  // for each leaf.
  ok = check_constraint_list(self, URGENT, urgent, OR, line(urgent)) && ok;
  ok = check_constraint_list(self, JUSTICE, justice, AND, line(justice)) && ok;
  ok = check_constraint_list(self, COMPASSION, compassion, AND, line(compassion)) && ok;
  if (ok) {
    Logger_vlog(node_env_logger(env_of(self)), node_env_options(env_of(self)), 4,
                "Successful type-checking of the module constraints\n");
  }
  return ok;
}

// Maps the kind of property to the statement kind the checkers know, then checks the wrapped
// expression without a context. A kind outside the five listed is a programming error.
bool TypeChecker_check_property_expr(TypeChecker_ptr self, int prop_type, node_ptr expr) {
  int kind;
  switch (prop_type) {
    case TC_PROP_CTL:
      kind = SPEC;
      break;
    case TC_PROP_LTL:
      kind = LTLSPEC;
      break;
    case TC_PROP_PSL:
      kind = PSLSPEC;
      break;
    case TC_PROP_INVAR:
      kind = INVARSPEC;
      break;
    case TC_PROP_COMPUTE:
      kind = COMPUTE;
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  const int saved = korvu_yylineno;
  // The statement gets the line of its expression, through the same set-and-restore of the global
  // as for constraints.
  korvu_yylineno = expr == nullptr ? 0 : node_get_lineno(expr);
  node_ptr stmt = NodeMgr_find_node(node_env_node_mgr(env_of(self)), kind, expr, nullptr);
  korvu_yylineno = saved;
  const bool ok = TypeChecker_is_specification_wellformed(self, stmt);
  if (ok) {
    Logger_vlog(node_env_logger(env_of(self)), node_env_options(env_of(self)), 4,
                "Successful type-checking of a property\n");
  }
  return ok;
}

// The property's own type number is passed on unchanged, so its values must agree with the TC_PROP
// constants in the switch above.
bool TypeChecker_check_property(TypeChecker_ptr self, Prop_ptr property) {
  return TypeChecker_check_property_expr(self, static_cast<int>(Prop_get_type(property)),
                                         Prop_get_expr(property));
}

// Returns a non-null node when some part of the expression has the wanted type; the clock test
// reads null as none found.
node_ptr TypeChecker_find_type_in_expr(TypeChecker_ptr self, node_ptr expression, node_ptr context,
                                       SymbType_ptr type) {
  NodeList_ptr walkers = self->type_in_expr_walkers->walkers;
  for (ListIter_ptr it = NodeList_get_first_iter(walkers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    NodeWalker_ptr w = NODE_WALKER(NodeList_get_elem_at(walkers, it));
    if (NodeWalker_can_handle(w, expression)) {
      return TypeInExprBase_find_type_in_expr(TYPE_IN_EXPR_BASE(w), expression, context, type);
    }
  }
  // Here a node that no walker can handle is a programming error, whereas the dispatch answers it
  // with a warning and the error type.
  UTIL_REACHED_INVALID_CODE();
}
