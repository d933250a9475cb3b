// Checks of a flat model: the use of next, input variables, and the
// assignments (multiple, mixed and circular).

#include <string>
#include <unordered_set>
#include <vector>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

// Gives the table that the symbol table keeps under this name, so answers stored by one check are
// found again by later ones, and callers here never free it. The walks for next use "ccnh" and the
// input variable walks use "ccih". Their values mean different things, so the two must not be
// mixed. With any other name the process ends with status 4.
static hash_ptr compile_check_get_handled_hash(SymbTable_ptr st, const char* name) {
  if (std::string(name) != "ccnh" && std::string(name) != "ccih") {
    fprintf(stderr, "%s:%d:%s: reached invalid code\n", "korvu/core/compile/compileCheck", 360,
            "compile_check_get_handled_hash");
    exit(4);
  }
  return SymbTable_get_handled_hash_ptr(st, name, nullptr, nullptr, nullptr, nullptr,
                                        SymbTable_clear_handled_remove_action_hash, nullptr);
}

// Leaves the next and circularity walk need not enter: the constants, and
// the nameless leaves of types and time (no symbol, so no next inside).
static bool cc_is_constant_leaf(node_ptr e) {
  const int kind = node_get_type(e);
  return node_kind_is_constant_leaf(kind) || kind == TYPEOF || kind == TIME || kind == TWODOTS;
}

// ---------------------------------------------------------------------------
// next

namespace {
struct NextCheck {
  SymbTable_ptr st;
  // Maps a resolved name to 1 (no next inside), 2 (a next inside) or 3 (body being examined). A
  // missing entry reads as 0, meaning not examined yet. Entries outlive a single call.
  hash_ptr cache;
  // False where even a single next is an error. It may differ between calls that share the cache,
  // so a cached 2 still has to be judged against it.
  bool allowed;
  ErrorMgr_ptr errmgr;
};
}  // namespace

// The cache is emptied before the report, since control does not come back here and names still
// marked 3 would look circular to the next check.
[[noreturn]] static void check_next_error(const NextCheck& c, bool inside) {
  clear_assoc(c.cache);
  ErrorMgr_rpterr(c.errmgr, inside ? "Nested next operator.\n" : "Unexpected next operator.\n");
}

// Whether e holds a next, directly or through the defines it names; each
// define's answer is cached (3 while its body is examined, then 2 or 1).
// The walk keeps its own stack, so that a long chain of defines, or a long
// right-nested expression, does not nest one call per link. The order of
// the recursive walk is kept (the right child before the left one, a
// define's body before the define is settled), so the same error is found
// first.
static bool check_next(const NextCheck& c, node_ptr e, node_ptr ctx, bool inside) {
  struct Item {
    node_ptr e;
    node_ptr ctx;
    bool inside;
    size_t frame;    // the answer this item contributes to
    node_ptr close;  // not null: settle this define with the answer of `frame`
    size_t parent;   // for a settled define, the answer it contributes to
  };
  // One answer per define being examined, plus the outermost one, each
  // with a number of its own.
  std::vector<bool> found{false};
  std::vector<size_t> serial{0};
  size_t serials = 1;
  // The nodes met for each answer: a shared subexpression met again for the
  // same answer adds nothing to it, and any error it holds was met the
  // first time.
  struct Seen {
    node_ptr e, ctx;
    bool inside;
    // A frame index is reused once its define is settled, so it cannot identify an answer. If two
    // defines are examined one after the other at index 1, they get serials 1 and 2, and nodes
    // seen for the first are still walked for the second.
    size_t serial;
    bool operator==(const Seen&) const = default;
  };
  struct SeenHash {
    size_t operator()(const Seen& s) const {
      const size_t h = std::hash<const void*>()(s.e) * 1000003u ^ std::hash<const void*>()(s.ctx);
      return (h * 31u + s.serial) * 2u + (s.inside ? 1u : 0u);
    }
  };
  std::unordered_set<Seen, SeenHash> seen;
  std::vector<Item> todo{{e, ctx, inside, 0, nullptr, 0}};
  while (!todo.empty()) {
    Item it = todo.back();
    todo.pop_back();
    if (it.close != nullptr) {
      // Everything pushed for the body has been popped by now, so the answer at the back of
      // `found` is this define's. With d1 := d2 and d2 := next(x), d2 settles as 2 and sets the
      // answer of d1, which then settles as 2 and sets the outermost one.
      const bool has = found[it.frame];
      insert_assoc(c.cache, it.close, NODE_FROM_INT(has ? 2 : 1));
      if (has) found[it.parent] = true;
      found.pop_back();
      serial.pop_back();
      continue;
    }
    node_ptr n = it.e;
    if (n == nullptr || cc_is_constant_leaf(n)) continue;
    // The context is part of the key because the same name may resolve differently in another one.
    // The inside flag is part of it because a next that is fine outside is an error when met again
    // under a next.
    if (!seen.insert({n, it.ctx, it.inside, serial[it.frame]}).second) continue;
    switch (node_get_type(n)) {
      case CONTEXT:
        todo.push_back({cdr(n), car(n), it.inside, it.frame, nullptr, 0});
        break;
      case ATOM:
      case DOT:
      case BIT: {
        ResolveSymbol_ptr rs = SymbTable_resolve_symbol(c.st, n, it.ctx);
        node_ptr name = ResolveSymbol_get_resolved_name(rs);
        const int cached = PTR_TO_INT(find_assoc(c.cache, name));
        // The name is met again while its own body is still being walked, as in d := d + 1, so the
        // definition is circular.
        if (cached == 3) {
          clear_assoc(c.cache);
          korvu_yylineno = node_get_lineno(n);
          ErrorMgr_error_circular(c.errmgr, name);
        }
        // The body is not walked again, but its next counts as if written here: accepted once
        // where allowed, nested if this use is already under a next, unexpected otherwise.
        if (cached == 2) {
          if (!it.inside && c.allowed) {
            found[it.frame] = true;
            break;
          }
          check_next_error(c, it.inside);
        }
        if (cached == 1) break;
        if (ResolveSymbol_is_ambiguous(rs)) {
          clear_assoc(c.cache);
          ErrorMgr_error_ambiguous(c.errmgr, name);
        }
        if (ResolveSymbol_is_constant(rs)) break;
        // The mark must be in place before the body is walked, since it is what reveals a circle.
        // For names without a body it is replaced by 1 just below.
        insert_assoc(c.cache, name, NODE_FROM_INT(3));
        node_ptr body = nullptr;
        node_ptr bctx = nullptr;
        if (ResolveSymbol_is_undefined(rs) || SymbTable_is_symbol_var(c.st, name) ||
            SymbTable_is_symbol_function(c.st, name) ||
            SymbTable_is_symbol_variable_array(c.st, name) ||
            SymbTable_is_symbol_constant(c.st, name)) {
          insert_assoc(c.cache, name, NODE_FROM_INT(1));
          break;
        }
        if (SymbTable_is_symbol_define(c.st, name)) {
          body = SymbTable_get_define_body(c.st, name);
          bctx = SymbTable_get_define_context(c.st, name);
        } else if (SymbTable_is_symbol_parameter(c.st, name)) {
          body = SymbTable_get_actual_parameter(c.st, name);
          bctx = SymbTable_get_actual_parameter_context(c.st, name);
        } else if (SymbTable_is_symbol_array_define(c.st, name)) {
          body = SymbTable_get_array_define_body(c.st, name);
          bctx = SymbTable_get_array_define_context(c.st, name);
        } else {
          printf("Compile_check_next: Unsupported symbol found.");
          fprintf(stderr, "%s:%d:%s: reached invalid code\n", "korvu/core/compile/compileCheck",
                  1378, "check_next");
          exit(4);
        }
        // A define gets an answer of its own, so that its cache entry reflects its body alone and
        // not what the surrounding expression holds.
        const size_t frame = found.size();
        found.push_back(false);
        serial.push_back(serials++);
        // The settling item is pushed before the body, so it is popped only after the body and all
        // that the body pushed are done.
        todo.push_back({nullptr, nullptr, false, frame, name, it.frame});
        // The inside flag carries over into the body: with d := next(x), the expression next(d) is
        // reported as nested. The body is read in the context of its definition, not in that of
        // its use.
        todo.push_back({body, bctx, it.inside, frame, nullptr, 0});
        break;
      }
      case NEXT:
        if (it.inside || !c.allowed) {
          korvu_yylineno = node_get_lineno(n);
          check_next_error(c, it.inside);
        }
        // The answer is known at this point. The operand is still walked, with the inside flag
        // set, to reject a second next below it and to settle the defines it names.
        found[it.frame] = true;
        todo.push_back({car(n), it.ctx, true, it.frame, nullptr, 0});
        break;
      default:
        // The right child first: it is popped before the left one.
        todo.push_back({car(n), it.ctx, it.inside, it.frame, nullptr, 0});
        todo.push_back({cdr(n), it.ctx, it.inside, it.frame, nullptr, 0});
    }
  }
  return found[0];
}

// Runs the walk for its errors alone and drops the answer. A null expression passes. The current
// line number, which the walk changes when it reports, is restored on both the normal and the
// error path.
void Compile_check_next(SymbTable_ptr st, node_ptr expr, node_ptr context,
                        bool is_one_next_allowed) {
  if (expr == nullptr) return;
  const NextCheck c{st, compile_check_get_handled_hash(st, "ccnh"), is_one_next_allowed,
                    node_env_error_mgr(node_env_of(st))};
  const int saved = korvu_yylineno;
  try {
    check_next(c, expr, context, false);
  } catch (...) {
    // No name may stay marked as being examined after an error.
    clear_assoc(c.cache);
    korvu_yylineno = saved;
    throw;
  }
  korvu_yylineno = saved;
}

// ---------------------------------------------------------------------------
// Input variables under next

// Examines e for a next over input variables, marking what is done. The
// walk keeps its own stack (a define's body, or a right child, would
// otherwise nest one call per link of a long chain) and the order of the
// recursive walk: the right child before the left one, a node or a name
// marked once what it covers is done.
static void compileCheckNoNextInputs(SymbTable_ptr st, node_ptr e, node_ptr ctx, hash_ptr marks) {
  KorvuEnv_ptr env = node_env_of(st);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  struct Item {
    node_ptr e;
    node_ptr ctx;
    node_ptr mark;  // not null: mark this and do nothing else
  };
  std::vector<Item> todo{{e, ctx, nullptr}};
  while (!todo.empty()) {
    const Item it = todo.back();
    todo.pop_back();
    if (it.mark != nullptr) {
      insert_assoc(marks, it.mark, NODE_FROM_INT(1));
      continue;
    }
    node_ptr n = it.e;
    if (n == nullptr || cc_is_constant_leaf(n)) continue;
    const int kind = node_get_type(n);
    // Pairs the node with its context, so that one expression shared by two modules is marked
    // separately for each. Names are marked by their resolved name instead, which needs no
    // context.
    node_ptr key = NodeMgr_find_node(nmgr, CONTEXT, it.ctx, n);
    if (kind == CONTEXT) {
      todo.push_back({nullptr, nullptr, key});
      todo.push_back({cdr(n), car(n), nullptr});
      continue;
    }
    if (kind == ATOM || kind == ARRAY || kind == DOT || kind == BIT) {
      ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, n, it.ctx);
      node_ptr name = ResolveSymbol_get_resolved_name(rs);
      // An array expression that does not resolve to a declared symbol is let through here and has
      // its parts examined below. Other resolution errors are raised.
      if (ResolveSymbol_is_error(rs) && !(kind == ARRAY && ResolveSymbol_is_undefined(rs))) {
        ResolveSymbol_throw_error(rs, env);
      }
      // Variables, constants and functions end the walk: an input variable outside a next is fine
      // for this check, and only the NEXT case looks for inputs.
      if (find_assoc(marks, name) != nullptr || ResolveSymbol_is_constant(rs) ||
          SymbTable_is_symbol_var(st, name) || SymbTable_is_symbol_function(st, name) ||
          SymbTable_is_symbol_variable_array(st, name)) {
        continue;
      }
      node_ptr body;
      if (SymbTable_is_symbol_define(st, name)) {
        // The flattened bodies are taken, which is why they are walked with a null context below.
        // check_next takes the bodies as written and so needs the context of each definition.
        body = SymbTable_get_define_flatten_body(st, name);
      } else if (SymbTable_is_symbol_array_define(st, name)) {
        body = SymbTable_get_array_define_flatten_body(st, name);
      } else if (SymbTable_is_symbol_parameter(st, name)) {
        body = SymbTable_get_flatten_actual_parameter(st, name);
      } else if (kind == ARRAY && ResolveSymbol_is_undefined(rs)) {
        todo.push_back({nullptr, nullptr, key});
        todo.push_back({cdr(n), it.ctx, nullptr});
        continue;
      } else {
        ErrorMgr_internal_error(node_env_error_mgr(env),
                                "impossible code in function compileCheckNoNextInputs");
      }
      todo.push_back({nullptr, nullptr, name});
      todo.push_back({body, nullptr, nullptr});
      continue;
    }
    if (find_assoc(marks, key) != nullptr) continue;
    // The whole next is judged at once from the variables it depends on, without descending. With
    // an input variable i, next(x + i) is an error while next(x) + i passes.
    if (kind == NEXT) {
      Set_t deps = Formula_GetDependencies(st, n, it.ctx);
      NodeList_ptr list = Set_Set2List(deps);
      // The list is drawn from the dependency set, so the question is answered before the set is
      // released.
      const bool bad = SymbTable_list_contains_input_var(st, list);
      Set_ReleaseSet(deps);
      if (bad) {
        korvu_yylineno = node_get_lineno(n);
        ErrorMgr_error_next_exp_contains_input_vars(node_env_error_mgr(env), n);
      }
      insert_assoc(marks, key, NODE_FROM_INT(1));
      continue;
    }
    todo.push_back({car(n), it.ctx, nullptr});
    todo.push_back({nullptr, nullptr, key});
    todo.push_back({cdr(n), it.ctx, nullptr});
  }
}

// Shares its marks with compileCheckForInputVars, so an expression examined by one is not examined
// again by the other while the marks last.
void Compile_check_input_next(SymbTable_ptr st, node_ptr expr, node_ptr context) {
  ErrorMgr_ptr errmgr = node_env_error_mgr(node_env_of(st));
  hash_ptr marks = compile_check_get_handled_hash(st, "ccih");
  // Errors are re-raised to the caller's recovery point.
  if (!ErrorMgr_protect(errmgr, [&] { compileCheckNoNextInputs(st, expr, context, marks); })) {
    ErrorMgr_long_jmp(errmgr);
  }
}

// Dependencies are taken with a null context, so the expression must already be flat.
static bool cc_has_input_var(SymbTable_ptr st, node_ptr e) {
  Set_t deps = Formula_GetDependencies(st, e, nullptr);
  const bool res = SymbTable_list_contains_input_var(st, Set_Set2List(deps));
  Set_ReleaseSet(deps);
  return res;
}

// Walks the list with a loop along the right and a call for the left, so a long right-nested list
// does not deepen the call stack. The tree only supplies the targets; the right-hand sides are
// looked up in the flat hierarchy.
static void compileCheckAssignForInputVars(SymbTable_ptr st, node_ptr a, FlatHierarchy_ptr fh,
                                           hash_ptr marks) {
  KorvuEnv_ptr env = node_env_of(st);
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  while (a != nullptr) {
    switch (node_get_type(a)) {
      case ARRAY:
      case DOT:
        return;
      case CONS:
      case AND:
        compileCheckAssignForInputVars(st, car(a), fh, marks);
        a = cdr(a);
        continue;
      case EQDEF: {
        korvu_yylineno = node_get_lineno(a);
        node_ptr lhs = car(a);
        switch (node_get_type(lhs)) {
          case DOT:
          // A plain or initial assignment speaks of a single state, so its right-hand side may not
          // mention an input variable anywhere: init(x) := i is an error.
          case SMALLINIT: {
            node_ptr rhs = FlatHierarchy_lookup_assign(fh, lhs);
            if (rhs != nullptr && cc_has_input_var(st, rhs)) {
              ErrorMgr_error_assign_exp_contains_input_vars(errmgr, lhs);
            }
            break;
          }
          // A next assignment may read inputs of the current step, so only inputs under a next are
          // rejected: next(x) := i passes, next(x) := next(i) does not.
          case NEXT: {
            node_ptr rhs = FlatHierarchy_lookup_assign(fh, lhs);
            if (rhs != nullptr) compileCheckNoNextInputs(st, rhs, nullptr, marks);
            break;
          }
          case ARRAY:
            if (SymbTable_is_symbol_input_var(st, lhs)) {
              ErrorMgr_error_assign_exp_contains_input_vars(errmgr, lhs);
            }
            break;
          default:
            StreamMgr_print_error(node_env_streams(env),
                                  "compileCheckAssignForInputVars: unrecognised token (%d)\n",
                                  node_get_type(lhs));
            ErrorMgr_internal_error(errmgr, "");
        }
        return;
      }
      default:
        StreamMgr_print_error(node_env_streams(env),
                              "compileCheckAssignForInputVars: unknown token (%d)\n",
                              node_get_type(a));
        ErrorMgr_internal_error(errmgr, "");
    }
  }
}

// Applies two strengths of check: init and invar may not depend on an input variable at all, while
// trans and urgent may, as long as it is not under a next. Without input variables there is
// nothing to do.
void compileCheckForInputVars(SymbTable_ptr st, FlatHierarchy_ptr fh) {
  KorvuEnv_ptr env = node_env_of(st);
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  const bool verbose = opt_verbose_level_gt(node_env_options(env), 2);
  if (SymbTable_get_input_vars_num(st) == 0) {
    if (verbose) Logger_log(node_env_logger(env), "No check for input vars\n");
    return;
  }
  if (verbose) Logger_log(node_env_logger(env), "Check for input vars\n");
  if (cc_has_input_var(st, FlatHierarchy_get_init(fh))) {
    ErrorMgr_error_init_exp_contains_input_vars(errmgr, FlatHierarchy_get_init(fh));
  }
  if (cc_has_input_var(st, FlatHierarchy_get_invar(fh))) {
    ErrorMgr_error_invar_exp_contains_input_vars(errmgr, FlatHierarchy_get_invar(fh));
  }
  hash_ptr marks = compile_check_get_handled_hash(st, "ccih");
  if (FlatHierarchy_get_trans(fh) != nullptr) {
    compileCheckNoNextInputs(st, FlatHierarchy_get_trans(fh), nullptr, marks);
  }
  // Each list element pairs a process name with its assignments, and cdar takes the assignments.
  for (node_ptr l = FlatHierarchy_get_assign(fh); l != nullptr; l = cdr(l)) {
    compileCheckAssignForInputVars(st, cdar(l), fh, marks);
  }
  if (FlatHierarchy_get_urgent(fh) != nullptr) {
    compileCheckNoNextInputs(st, FlatHierarchy_get_urgent(fh), nullptr, marks);
  }
}

// ---------------------------------------------------------------------------
// Assignments

namespace {
struct AssignCheck {
  SymbTable_ptr st;
  KorvuEnv_ptr env;
  NodeMgr_ptr nmgr;
  ErrorMgr_ptr errmgr;
  // Maps a target (x, NEXT x or SMALLINIT x) to the line of its assignment. It is kept over all
  // processes, for the error messages and for the final check of mixed assignments.
  hash_ptr lines;
  // Maps a target to its right-hand side, wrapped in a CONTEXT node. The circularity walk later
  // overwrites entries with CC_ON_PATH and CC_DONE and adds entries for defines. It is emptied
  // after each process.
  hash_ptr bodies;
};
}  // namespace

// These marks share a table with real nodes, so a value read from `bodies` must be compared with
// both before its car or cdr is taken.
#define CC_ON_PATH NODE_FROM_INT(-1)
#define CC_DONE NODE_FROM_INT(-2)

// Prints the message and then the definitions being walked, innermost first, by emptying the error
// manager's stack. Lines are known for assignment targets only; defines have no entry and are
// printed without one.
static void cc_report_with_stack(const AssignCheck& a, const char* msg, node_ptr n) {
  ErrorMgr_start_parsing_err(a.errmgr);
  StreamMgr_ptr streams = node_env_streams(a.env);
  auto* printer = node_env_wff_printer(a.env);
  StreamMgr_nprint_error(streams, printer, "%s%N\n", msg, n);
  while (!ErrorMgr_io_atom_is_empty(a.errmgr)) {
    node_ptr entry = ErrorMgr_io_atom_pop(a.errmgr);
    StreamMgr_nprint_error(streams, printer, "in definition of %N", entry);
    const int line = PTR_TO_INT(find_assoc(a.lines, entry));
    if (line > 0) StreamMgr_print_error(streams, " at line %d", line);
    StreamMgr_print_error(streams, "\n");
  }
  clear_assoc(a.bodies);
  ErrorMgr_korvu_exit(a.errmgr, 1);
}

// The circularity walk keeps its own stack: an assignment reading a long
// chain of defines (or of assignments) would otherwise nest a few calls per
// link. The items are done in the order of the recursive walk, so the same
// circle is reported with the same definition stack.
namespace {
// CIRC_WALK goes through an expression, CIRC_ENTER opens a name met in one, and CIRC_CLOSE takes a
// finished name off the path.
enum CircStep { CIRC_WALK, CIRC_ENTER, CIRC_CLOSE };
struct CircItem {
  CircStep step;
  node_ptr n;  // the expression, the name entered, or the key closed
  node_ptr ctx;
  bool inside_next;
};
}  // namespace

// Walks an expression up to the next names to enter, which are pushed.
static void check_circ(const AssignCheck& a, node_ptr e, node_ptr ctx, bool inside_next,
                       bool next_assign, std::vector<CircItem>* todo) {
  while (e != nullptr && !cc_is_constant_leaf(e)) {
    switch (node_get_type(e)) {
      case CONTEXT:
        ctx = car(e);
        e = cdr(e);
        continue;
      case ATOM:
      case DOT:
      case BIT: {
        ResolveSymbol_ptr rs = SymbTable_resolve_symbol(a.st, e, ctx);
        if (ResolveSymbol_is_error(rs)) ResolveSymbol_throw_error(rs, a.env);
        node_ptr name = ResolveSymbol_get_resolved_name(rs);
        // A parameter is replaced by its actual expression on the spot, in the context of the
        // caller. It gets no mark and no place on the definition stack.
        if (ResolveSymbol_is_parameter(rs)) {
          ctx = SymbTable_get_actual_parameter_context(a.st, name);
          e = SymbTable_get_actual_parameter(a.st, name);
          continue;
        }
        if (ResolveSymbol_is_constant(rs)) return;
        todo->push_back({CIRC_ENTER, name, ctx, inside_next});
        return;
      }
      case ARRAY: {
        ResolveSymbol_ptr rs = SymbTable_resolve_symbol(a.st, e, ctx);
        // An array element that is a symbol itself is entered as one name. Otherwise the loop is
        // left and both the array and the index are walked as ordinary children.
        if (!ResolveSymbol_is_undefined(rs)) {
          todo->push_back({CIRC_ENTER, ResolveSymbol_get_resolved_name(rs), ctx, inside_next});
          return;
        }
        break;
      }
      case NEXT:
        if (inside_next) cc_report_with_stack(a, "nested NEXT operators: ", e);
        // A next may be read only while a next assignment is being checked; `next_assign` stays
        // the same for the whole walk, through all the definitions it enters.
        if (!next_assign) cc_report_with_stack(a, "found unexpected next operator: ", e);
        todo->push_back({CIRC_WALK, car(e), ctx, true});
        return;
      default:
        break;
    }
    // The right child is done first: pushed last.
    todo->push_back({CIRC_WALK, car(e), ctx, inside_next});
    todo->push_back({CIRC_WALK, cdr(e), ctx, inside_next});
    return;
  }
}

// Enters a name: its assignment's body, or a define's, is walked with the
// name on the path, unless it is done already.
static void circ_enter(const AssignCheck& a, node_ptr name, node_ptr ctx, bool inside_next,
                       std::vector<CircItem>* todo) {
  node_ptr key;
  node_ptr body;
  // Under a next the name stands for its next value, so only the next assignment counts. In
  // next(x) := x + 1 the x on the right looks for a plain or an initial assignment, not for NEXT
  // x, and no circle is found. In next(x) := next(x) it finds NEXT x on the path.
  if (inside_next) {
    key = NodeMgr_find_node(a.nmgr, NEXT, name, nullptr);
    body = static_cast<node_ptr>(find_assoc(a.bodies, key));
  } else {
    key = name;
    body = static_cast<node_ptr>(find_assoc(a.bodies, key));
    if (body == nullptr) {
      // Without a plain assignment, the current value is taken to come from the initial one. This
      // catches init(x) := x: SMALLINIT x is on the path when x is read, and it is found again
      // here.
      node_ptr init_key = NodeMgr_find_node(a.nmgr, SMALLINIT, name, nullptr);
      body = static_cast<node_ptr>(find_assoc(a.bodies, init_key));
      if (body != nullptr) key = init_key;
    }
  }
  if (body == CC_DONE) return;
  // The name was reached from its own definition: with x := y and y := x, entering x puts x and
  // then y on the path, and reading x again ends here.
  if (body == CC_ON_PATH) {
    ErrorMgr_start_parsing_err(a.errmgr);
    StreamMgr_ptr streams = node_env_streams(a.env);
    auto* printer = node_env_wff_printer(a.env);
    StreamMgr_nprint_error(streams, printer, "recursively defined: %N\n", name);
    while (!ErrorMgr_io_atom_is_empty(a.errmgr)) {
      node_ptr entry = ErrorMgr_io_atom_pop(a.errmgr);
      StreamMgr_nprint_error(streams, printer, "in definition of %N", entry);
      const int line = PTR_TO_INT(find_assoc(a.lines, entry));
      if (line > 0) StreamMgr_print_error(streams, " at line %d", line);
      StreamMgr_print_error(streams, "\n");
    }
    clear_assoc(a.bodies);
    ErrorMgr_korvu_exit(a.errmgr, 1);
  }
  node_ptr walk_ctx = ctx;
  bool walk_next = false;
  // An assignment found in `bodies` takes precedence over a define. Its stored CONTEXT node gives
  // the context in its car and the right-hand side in its cdr. The walk starts outside any next,
  // because the body of a next assignment holds its own next operators.
  if (body != nullptr) {
    walk_ctx = car(body);
    body = cdr(body);
  } else if (SymbTable_is_symbol_define(a.st, name)) {
    body = SymbTable_get_define_body(a.st, name);
    walk_ctx = SymbTable_get_define_context(a.st, name);
    // A define read under a next has its body read there too. With d := x, next(x) := next(d)
    // walks x under a next, finds NEXT x on the path and is reported as circular.
    walk_next = inside_next;
    if (body == nullptr) {
      if (!SymbTable_is_symbol_constant(a.st, name)) ErrorMgr_error_undefined(a.errmgr, name);
      return;
    }
  } else {
    // A variable with no matching assignment depends on nothing, so the path ends here.
    return;
  }
  // The mark and the definition stack grow together and are undone together by CIRC_CLOSE, which
  // is pushed before the body so that it runs after it.
  insert_assoc(a.bodies, key, CC_ON_PATH);
  ErrorMgr_io_atom_push(a.errmgr, key);
  todo->push_back({CIRC_CLOSE, key, nullptr, false});
  todo->push_back({CIRC_WALK, body, walk_ctx, walk_next});
}

// Names marked CC_DONE stay so between calls, so a chain of defines shared by several assignments
// of a process is walked once and not once per assignment.
static void check_circular_assign(const AssignCheck& a, node_ptr name, node_ptr ctx,
                                  bool inside_next, bool next_assign) {
  std::vector<CircItem> todo{{CIRC_ENTER, name, ctx, inside_next}};
  while (!todo.empty()) {
    const CircItem it = todo.back();
    todo.pop_back();
    switch (it.step) {
      case CIRC_WALK:
        check_circ(a, it.n, it.ctx, it.inside_next, next_assign, &todo);
        break;
      case CIRC_ENTER:
        circ_enter(a, it.n, it.ctx, it.inside_next, &todo);
        break;
      case CIRC_CLOSE:
        ErrorMgr_io_atom_pop(a.errmgr);
        insert_assoc(a.bodies, it.n, CC_DONE);
        break;
    }
  }
}

// Called twice per process. The target pass validates each left-hand side and records its body;
// the second pass looks for circles and needs all bodies recorded, since an assignment may read
// one that is written later.
static void check_assign(const AssignCheck& a, node_ptr tree, node_ptr ctx, bool target_pass) {
  while (tree != nullptr) {
    switch (node_get_type(tree)) {
      case CONTEXT:
        ctx = car(tree);
        tree = cdr(tree);
        continue;
      case AND:
        check_assign(a, cdr(tree), ctx, target_pass);
        tree = car(tree);
        continue;
      case EQDEF:
        break;
      default:
        ErrorMgr_internal_error(a.errmgr, "check_assign: type = %d", node_get_type(tree));
    }
    korvu_yylineno = node_get_lineno(tree);
    node_ptr lhs = car(tree);
    const int form = node_get_type(lhs);
    node_ptr t_written = form == NEXT || form == SMALLINIT ? car(lhs) : lhs;
    node_ptr t = ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(a.st, t_written, ctx));
    // The target below the outer next or init must not contain a next itself.
    Compile_check_next(a.st, t, nullptr, false);
    // The form is part of the key, so init(x) and next(x) can both be assigned, while a second
    // next(x) finds the first one and is reported as multiple.
    node_ptr target =
        form == NEXT || form == SMALLINIT ? NodeMgr_find_node(a.nmgr, form, t, nullptr) : t;
    if (target_pass) {
      if (!SymbTable_is_symbol_declared(a.st, t)) ErrorMgr_error_undefined(a.errmgr, t);
      if (SymbTable_is_symbol_input_var(a.st, t)) ErrorMgr_error_assign_input_var(a.errmgr, lhs);
      // A frozen variable keeps its initial value, so init is the only form accepted for it.
      if (SymbTable_is_symbol_frozen_var(a.st, t) && form != SMALLINIT) {
        ErrorMgr_error_assign_frozen_var(a.errmgr, lhs);
      }
      // What is declared but is neither a state nor a frozen variable, such as a define, already
      // has its meaning and cannot be assigned.
      if (!SymbTable_is_symbol_state_frozen_var(a.st, t)) ErrorMgr_error_redefining(a.errmgr, t);
      if (find_assoc(a.bodies, target) != nullptr)
        ErrorMgr_error_multiple_assignment(a.errmgr, target);
      insert_assoc(a.bodies, target, NodeMgr_find_node(a.nmgr, CONTEXT, ctx, cdr(tree)));
      insert_assoc(a.lines, target, NODE_FROM_INT(korvu_yylineno));
    } else if (form == NEXT) {
      check_circular_assign(a, t, ctx, true, true);
    } else {
      // For init the SMALLINIT node itself is passed as the name, so circ_enter finds that body at
      // its first lookup. For next the bare name goes with the inside flag, and circ_enter builds
      // the NEXT key.
      check_circular_assign(a, form == SMALLINIT ? target : t, ctx, false, false);
    }
    return;
  }
}

// Handles each process on its own and then, over all of them, rejects a variable that has a plain
// assignment as well as an init or next one. Owns both tables and frees them on the error path
// too.
void Compile_CheckAssigns(SymbTable_ptr st, node_ptr procs) {
  KorvuEnv_ptr env = node_env_of(st);
  const AssignCheck a{st,          env,        node_env_node_mgr(env), node_env_error_mgr(env),
                      new_assoc(), new_assoc()};
  const bool verbose = opt_verbose_level_gt(node_env_options(env), 1);
  auto* printer = node_env_wff_printer(env);
  Logger_ptr logger = node_env_logger(env);
  try {
    for (node_ptr l = procs; l != nullptr; l = cdr(l)) {
      node_ptr pname = caar(l);
      if (verbose)
        Logger_nlog(logger, printer, "checking for multiple assignments in process %N...\n", pname);
      check_assign(a, cdar(l), nullptr, true);
      if (verbose) Logger_log(logger, "Done\n");
      if (verbose)
        Logger_nlog(logger, printer, "checking for circular assignments in process %N...\n", pname);
      check_assign(a, cdar(l), nullptr, false);
      if (verbose) Logger_log(logger, "Done\n");
      // Bodies and marks belong to one process, so the same target in another process is not a
      // multiple assignment. The lines are kept for the loop below.
      clear_assoc(a.bodies);
    }
    SymbTableIter iter;
    for (SymbTable_gen_iter(st, &iter, STT_STATE_VAR | STT_FROZEN_VAR);
         !SymbTable_iter_is_end(st, &iter); SymbTable_iter_next(st, &iter)) {
      node_ptr x = SymbTable_iter_get_symbol(st, &iter);
      const int line = PTR_TO_INT(find_assoc(a.lines, x));
      // No line under the bare name means no plain assignment, so init and next may be combined
      // freely.
      if (line == 0) continue;
      node_ptr nx = NodeMgr_find_node(a.nmgr, NEXT, x, nullptr);
      node_ptr ix = NodeMgr_find_node(a.nmgr, SMALLINIT, x, nullptr);
      // If both forms are present beside the plain assignment, the next one is named in the error.
      node_ptr other = find_assoc(a.lines, nx) != nullptr
                           ? nx
                           : (find_assoc(a.lines, ix) != nullptr ? ix : nullptr);
      if (other != nullptr) {
        ErrorMgr_error_assign_both(a.errmgr, x, other, line,
                                   PTR_TO_INT(find_assoc(a.lines, other)));
      }
    }
  } catch (...) {
    free_assoc(a.lines);
    free_assoc(a.bodies);
    throw;
  }
  free_assoc(a.lines);
  free_assoc(a.bodies);
}

// ---------------------------------------------------------------------------
// Case exhaustiveness

static void check_case(SymbTable_ptr st, node_ptr e) {
  ErrorMgr_ptr errmgr = node_env_error_mgr(node_env_of(st));
  while (e != nullptr) {
    switch (node_get_type(e)) {
      case FALSE:
      case TRUE:
      case ATOM:
      case NUMBER:
      case DOT:
      case NUMBER_UNSIGNED_WORD:
      case NUMBER_SIGNED_WORD:
      case NUMBER_FRAC:
      case NUMBER_REAL:
      case NUMBER_EXP:
      case TIME:
      case UWCONST:
      case SWCONST:
        return;
      // A FAILURE that closes a case is handled from its parent and never walked, so one reached
      // here stands in an unexpected place.
      case FAILURE:
        ErrorMgr_internal_error(errmgr, "%s:%d:%s %s", "korvu/core/compile/compileCheck", 1241,
                                "check_case", "unexpected FAILURE node");
      case CASE:
      case IFTHENELSE:
        // A case is a chain: the car holds a condition and its value, the cdr the remaining
        // branches, with FAILURE at the end. For a : 1; TRUE : 2 the last link has the condition
        // TRUE and nothing is reported; for a : 1 alone the last condition is a, and the warning
        // is given.
        if (cdr(e) != nullptr && node_get_type(cdr(e)) == FAILURE) {
          node_ptr cond = caar(e);
          // Only the literals TRUE and 1 count. Conditions that together cover everything, such as
          // a followed by !a, still give the warning, as nothing is evaluated here.
          const bool trivial = node_get_type(cond) == TRUE ||
                               (node_get_type(cond) == NUMBER && node_get_int(cond) == 1);
          if (!trivial) ErrorMgr_warning_case_not_exhaustive(errmgr, cdr(e));
          check_case(st, cond);
          e = cdar(e);
          continue;
        }
        [[fallthrough]];
      default:
        check_case(st, cdr(e));
        e = car(e);
    }
  }
}

void Compile_check_case(SymbTable_ptr st, node_ptr expr) {
  check_case(st, expr);
}
