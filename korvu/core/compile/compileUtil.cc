// Symbol names and expressions read from strings.

#include "korvu/core/compile/compileUtil.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/NodeLineScope.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

node_ptr sym_intern(KorvuEnv_ptr env, const char* text) {
  return NodeMgr_find_node(node_env_node_mgr(env), ATOM,
                           reinterpret_cast<node_ptr>(
                               UStringMgr_escape_string_for_atom(utils_env_string_mgr(env), text)),
                           nullptr);
}

node_ptr sym_intern_from_ustring(KorvuEnv_ptr env, string_ptr text) {
  return NodeMgr_find_node(node_env_node_mgr(env), ATOM, reinterpret_cast<node_ptr>(text), nullptr);
}

bool sym_names_are_equal(KorvuEnv_ptr env, node_ptr a, node_ptr b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  if (node_get_type(a) != node_get_type(b)) return false;
  switch (node_get_type(a)) {
    case ARRAY:
    case DOT:
      return sym_names_are_equal(env, car(a), car(b)) && sym_names_are_equal(env, cdr(a), cdr(b));
    case BIT:
      return sym_names_are_equal(env, car(a), car(b)) &&
             node_get_int(cdr(a)) == node_get_int(cdr(b));
    case ATOM:
      return car(a) == car(b) ||
             std::string(UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(a)))) ==
                 UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(b)));
    case NUMBER:
      return node_get_int(a) == node_get_int(b);
    default:
      ErrorMgr_internal_error(node_env_error_mgr(env), "Invalid case %d in sym_names_are_equal",
                              node_get_type(a));
  }
}

// Dynamic strings throughout: no buffer to overflow, so no stop with
// status 5 on long names.
node_ptr Compile_Util_symbol_from_expr(KorvuEnv_ptr env, node_ptr expr, const char* prefix,
                                       const char* suffix) {
  auto* printer = node_env_wff_printer(env);
  char* printed = sprint_node(printer, expr);
  std::string text(printed);
  FREE(printed);
  const bool affixes = (prefix != nullptr && *prefix) || (suffix != nullptr && *suffix);
  bool quoted = false;
  if (affixes && !text.empty() && text[0] == '"' && text.size() >= 2) {
    text = text.substr(1, text.size() - 2);
    quoted = true;
  }
  node_ptr res =
      sym_intern(env, (std::string(prefix ? prefix : "") + text + (suffix ? suffix : "")).c_str());
  if (quoted) res = Compile_Util_symbol_from_expr(env, res, "\"", "\"");
  return res;
}

static node_ptr cu_read(KorvuEnv_ptr env, SymbTable_ptr st, const char* str, bool next) {
  if (str == nullptr) {
    return ExprMgr_true(wff_env_expr_mgr(env));
  }
  node_ptr tree = nullptr;
  const int status = next ? Parser_ReadNextExprFromString(env, str, &tree)
                          : Parser_ReadSimpExprFromString(env, str, &tree);
  StreamMgr_ptr streams = node_env_streams(env);
  if (status != 0 || tree == nullptr || node_get_type(tree) != (next ? NEXTWFF : SIMPWFF)) {
    StreamMgr_print_error(streams, next
                                       ? "Parsing error: formula must be \"next expression\".\n"
                                       : "Parsing error: formula must be \"simple expression\".\n");
    return nullptr;
  }
  node_ptr expr = car(tree);
  if (!TypeChecker_is_expression_wellformed(SymbTable_get_type_checker(st), expr, nullptr)) {
    StreamMgr_print_error(streams, "Type System Violation\n");
    return nullptr;
  }
  return expr;
}

node_ptr Compile_compile_simpwff_from_string(KorvuEnv_ptr env, SymbTable_ptr st, const char* str) {
  return cu_read(env, st, str, false);
}

node_ptr Compile_compile_nextwff_from_string(KorvuEnv_ptr env, SymbTable_ptr st, const char* str) {
  return cu_read(env, st, str, true);
}

Set_t Compile_make_sorted_vars_list_from_order(SymbTable_ptr st, NodeList_ptr vars,
                                               NodeList_ptr order) {
  Set_t res = Set_MakeEmpty();
  auto resolve = [&](node_ptr n) {
    return ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(st, n, nullptr));
  };
  for (ListIter_ptr it = NodeList_get_first_iter(order); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr name = resolve(NodeList_get_elem_at(order, it));
    if (NodeList_belongs_to(vars, name)) res = Set_AddMember(res, name);
  }
  for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    res = Set_AddMember(res, resolve(NodeList_get_elem_at(vars, it)));
  }
  return res;
}

// ---------------------------------------------------------------------------
// Properties from strings

static const char* cu_prop_type_name(int type) {
  switch (type) {
    case 102:
      return "CTL";
    case 103:
      return "LTL";
    case 104:
      return "PSL";
    case 105:
      return "Invar";
    case 106:
      return "Quantitative";
    default:
      return "NoType";
  }
}

node_ptr Compile_compile_spec_from_string(KorvuEnv_ptr env, SymbTable_ptr st, const char* str,
                                          int prop_type) {
  if (str == nullptr) {
    return ExprMgr_true(wff_env_expr_mgr(env));
  }
  const char* argv[2] = {nullptr, str};
  node_ptr tree = nullptr;
  int status;
  if (prop_type == 104) {
    status = Parser_read_psl_from_string(env, 2, argv, &tree);
  } else {
    const char* prefix = prop_type == 102   ? "CTLWFF "
                         : prop_type == 103 ? "LTLWFF "
                         : prop_type == 105 ? "NEXTWFF "
                         : prop_type == 106 ? "COMPWFF "
                                            : "";
    status = Parser_ReadCmdFromString(env, 2, argv, prefix, ";\n", &tree);
  }
  StreamMgr_ptr streams = node_env_streams(env);
  node_ptr expr = tree == nullptr ? nullptr : (prop_type == 104 ? tree : car(tree));
  if (tree == nullptr || status != 0 || expr == nullptr) {
    StreamMgr_print_error(streams, "Parsing error: expected a \"%s\" expression.\n",
                          cu_prop_type_name(prop_type));
    return nullptr;
  }
  if (!TypeChecker_is_specification_wellformed(SymbTable_get_type_checker(st), expr)) {
    StreamMgr_print_error(streams, "Type System Violation\n");
    return nullptr;
  }
  return expr;
}

// ---------------------------------------------------------------------------
// Temporal rewritings

static bool cu_unchanged_leaf(node_ptr e) {
  static constexpr NodeKindSet leaves =
      node_kinds_constant_leaf | node_kinds_name | NodeKindSet{BOOLEAN, TIME};
  return leaves.has(node_get_type(e));
}

static bool cu_g_like(int k) {
  return k == AG || k == G || k == H;
}
static bool cu_f_like(int k) {
  return k == EF || k == F || k == O;
}

// The rewritten node of each node met in one top-level rewriting. The
// rewritings depend on the node alone and return shared nodes, so a node
// reached along many paths (the expanded body of a chain of defines that each
// name the previous one twice) is rewritten once, not once per path.
using cu_memo = std::unordered_map<node_ptr, node_ptr>;

static node_ptr cu_pop_node(NodeMgr_ptr nmgr, cu_memo& memo, node_ptr e);

static node_ptr cu_pop(NodeMgr_ptr nmgr, cu_memo& memo, node_ptr e) {
  if (e == nullptr || cu_unchanged_leaf(e)) return e;
  if (auto it = memo.find(e); it != memo.end()) return it->second;
  node_ptr res = cu_pop_node(nmgr, memo, e);
  memo.emplace(e, res);
  return res;
}

static node_ptr cu_pop_node(NodeMgr_ptr nmgr, cu_memo& memo, node_ptr e) {
  StackDepth_check(node_env_of(nmgr));
  // New nodes take the line of the node they replace, so that errors found
  // later in the rewritten formula name the line the user wrote.
  const NodeLineScope line(node_get_lineno(e));
  const int kind = node_get_type(e);
  if (kind == CONTEXT) return NodeMgr_find_node(nmgr, CONTEXT, car(e), cu_pop(nmgr, memo, cdr(e)));
  if (cu_g_like(kind) || cu_f_like(kind)) {
    node_ptr arg = car(e);
    while (arg != nullptr && node_get_type(arg) == kind) arg = car(arg);
    const int inner = arg == nullptr ? 0 : node_get_type(arg);
    if ((cu_g_like(kind) && inner == AND) || (cu_f_like(kind) && inner == OR)) {
      node_ptr l = cu_pop(nmgr, memo, car(arg));
      node_ptr r = cu_pop(nmgr, memo, cdr(arg));
      bool lost = false;
      if (l != nullptr && node_get_type(l) == kind) {
        l = car(l);
        lost = true;
      }
      if (r != nullptr && node_get_type(r) == kind) {
        r = car(r);
        lost = true;
      }
      node_ptr res = NodeMgr_find_node(nmgr, kind, NodeMgr_find_node(nmgr, inner, l, r), nullptr);
      return lost ? cu_pop(nmgr, memo, res) : res;
    }
    return NodeMgr_find_node(nmgr, kind, cu_pop(nmgr, memo, arg), cdr(e));
  }
  if (kind == AND || kind == OR) {
    node_ptr l = cu_pop(nmgr, memo, car(e));
    node_ptr r = cu_pop(nmgr, memo, cdr(e));
    if (l != nullptr && r != nullptr && node_get_type(l) == node_get_type(r)) {
      const int op = node_get_type(l);
      if ((kind == AND && cu_g_like(op)) || (kind == OR && cu_f_like(op))) {
        return cu_pop(
            nmgr, memo,
            NodeMgr_find_node(nmgr, op, NodeMgr_find_node(nmgr, kind, car(l), car(r)), nullptr));
      }
    }
    return NodeMgr_find_node(nmgr, kind, l, r);
  }
  return NodeMgr_find_node(nmgr, kind, cu_pop(nmgr, memo, car(e)), cu_pop(nmgr, memo, cdr(e)));
}

static void cu_log_rewrite(KorvuEnv_ptr env, node_ptr in, node_ptr out, const char* same,
                           const char* changed) {
  if (!opt_verbose_level_gt(node_env_options(env), 6)) return;
  if (in == out) {
    Logger_log(node_env_logger(env), "%s", same);
  } else {
    Logger_nlog(node_env_logger(env), node_env_wff_printer(env), changed, out);
  }
}

node_ptr Compile_pop_distrib_ops(KorvuEnv_ptr env, node_ptr formula) {
  cu_memo memo;
  node_ptr res = cu_pop(node_env_node_mgr(env), memo, formula);
  cu_log_rewrite(env, formula, res, "-- No simplification occured\n",
                 "-- The simplified formula is: \"%N\"\n");
  return res;
}

// A bounded operator expands into a chain of next operators as long as its
// bound, which the later walks follow recursively; none follows a million
// levels on any stack we run on, so a longer chain is refused before it is
// built (a bound near 2^31 took minutes and gigabytes to build first).
static void cu_check_expansion(NodeMgr_ptr nmgr, long long length) {
  constexpr long long kLongestExpansion = 1LL << 20;
  if (length > kLongestExpansion) StackDepth_refuse(node_env_of(nmgr));
}

static long long cu_width(int a, int b) {
  return std::max(static_cast<long long>(b) - a, 0LL);
}

static node_ptr cu_bop_node(NodeMgr_ptr nmgr, cu_memo& memo, node_ptr e);

static node_ptr cu_bop(NodeMgr_ptr nmgr, cu_memo& memo, node_ptr e) {
  if (e == nullptr || cu_unchanged_leaf(e)) return e;
  if (auto it = memo.find(e); it != memo.end()) return it->second;
  node_ptr res = cu_bop_node(nmgr, memo, e);
  memo.emplace(e, res);
  return res;
}

static node_ptr cu_bop_node(NodeMgr_ptr nmgr, cu_memo& memo, node_ptr e) {
  StackDepth_check(node_env_of(nmgr));
  const NodeLineScope line(node_get_lineno(e));
  const int kind = node_get_type(e);
  if (kind == CONTEXT) return NodeMgr_find_node(nmgr, CONTEXT, car(e), cu_bop(nmgr, memo, cdr(e)));
  auto shared = [&](int k, node_ptr l, node_ptr r) { return NodeMgr_find_node(nmgr, k, l, r); };
  if ((kind == G || kind == F || kind == H || kind == O) && cdr(e) != nullptr) {
    node_ptr f = cu_bop(nmgr, memo, car(e));
    const int step = kind == G || kind == F ? X : (kind == H ? Z : Y);
    const int comb = kind == F || kind == O ? OR : AND;
    const int a = node_get_int(car(cdr(e)));
    node_ptr b = cdr(cdr(e));
    const bool bounded = node_get_type(b) == NUMBER;
    cu_check_expansion(nmgr, (bounded ? cu_width(a, node_get_int(b)) : 0) + a);
    node_ptr q;
    if (bounded) {
      q = f;
      for (int i = 0; i < node_get_int(b) - a; ++i) q = shared(comb, f, shared(step, q, nullptr));
    } else {
      q = shared(kind, f, nullptr);
    }
    for (int i = 0; i < a; ++i) q = shared(step, q, nullptr);
    return q;
  }
  if (kind == BOUNDED_U || kind == BOUNDED_S) {
    node_ptr p = cu_bop(nmgr, memo, car(car(e)));
    node_ptr f = cu_bop(nmgr, memo, cdr(car(e)));
    const int step = kind == BOUNDED_U ? X : Y;
    const int a = node_get_int(car(cdr(e)));
    const int b = node_get_int(cdr(cdr(e)));
    cu_check_expansion(nmgr, cu_width(a, b) + a);
    node_ptr q = f;
    for (int i = 0; i < b - a; ++i) q = shared(OR, f, shared(AND, p, shared(step, q, nullptr)));
    for (int i = 0; i < a; ++i) q = shared(AND, p, shared(step, q, nullptr));
    return q;
  }
  return shared(kind, cu_bop(nmgr, memo, car(e)), cu_bop(nmgr, memo, cdr(e)));
}

namespace {

// The rewriting that takes temporal operators out of atoms, each node's
// answers kept: a formula whose subformulas are shared (the expanded body of
// a chain of defines) is walked once per node rather than once per path.
struct TemporalOutOfAtoms {
  NodeMgr_ptr nodes;
  ErrorMgr_ptr errors;
  std::unordered_map<node_ptr, bool> temporal;
  std::unordered_map<node_ptr, bool> deep;
  std::unordered_map<node_ptr, bool> deep_under_next;
  std::unordered_map<node_ptr, bool> nexts;
  std::unordered_map<node_ptr, bool> nested;
  cu_memo rewritten;

  // Whether a formula has a temporal operator outside its atoms.
  bool has_temporal(node_ptr n) {
    if (n == nullptr) return false;
    if (Node_is_temporal_op(n)) return true;
    const int kind = node_get_type(n);
    if (!node_kind_is_binary_boolean(kind) && kind != NOT && kind != NEXT) return false;
    auto known = temporal.find(n);
    if (known != temporal.end()) return known->second;
    const bool res = has_temporal(car(n)) || has_temporal(cdr(n));
    temporal.emplace(n, res);
    return res;
  }

  // Constants hold values rather than operands, and a bit its index: names
  // and constants hold no operator.
  static bool is_name_or_constant(node_ptr n) {
    const int kind = node_get_type(n);
    return node_is_leaf(n) || kind == ATOM || kind == DOT || kind == BIT || kind == SELF;
  }

  // Whether an expression has a temporal operator anywhere, inside its
  // atoms too. Names and constants hold none. A next within a next (a
  // connection to a next value read under next) looks two steps ahead,
  // which no atom can: it counts as temporal too.
  bool has_temporal_inside(node_ptr n, bool under_next = false) {
    if (n == nullptr) return false;
    if (Node_is_temporal_op(n)) return true;
    if (is_name_or_constant(n)) return false;
    const int kind = node_get_type(n);
    if (kind == NEXT) {
      if (under_next) return true;
      under_next = true;
    }
    auto& memo = under_next && kind != NEXT ? deep_under_next : deep;
    auto known = memo.find(n);
    if (known != memo.end()) return known->second;
    const bool res =
        has_temporal_inside(car(n), under_next) || has_temporal_inside(cdr(n), under_next);
    memo.emplace(n, res);
    return res;
  }

  // Whether an expression holds next anywhere, inside its atoms too.
  bool has_next_inside(node_ptr n) {
    if (n == nullptr) return false;
    if (node_get_type(n) == NEXT) return true;
    if (is_name_or_constant(n)) return false;
    auto known = nexts.find(n);
    if (known != nexts.end()) return known->second;
    const bool res = has_next_inside(car(n)) || has_next_inside(cdr(n));
    nexts.emplace(n, res);
    return res;
  }

  // Whether an expression holds a next within a next.
  bool has_nested_next(node_ptr n) {
    if (n == nullptr) return false;
    const int kind = node_get_type(n);
    if (is_name_or_constant(n)) return false;
    auto known = nested.find(n);
    if (known != nested.end()) return known->second;
    const bool res =
        kind == NEXT ? has_next_inside(car(n)) : has_nested_next(car(n)) || has_nested_next(cdr(n));
    nested.emplace(n, res);
    return res;
  }

  static bool is_choice(node_ptr n) {
    const int kind = node_get_type(n);
    return (kind == CASE || kind == IFTHENELSE) && car(n) != nullptr &&
           node_get_type(car(n)) == COLON;
  }

  // The outermost choice of an atom that holds a temporal operator (in its
  // condition, or in a value where the choice stands for a formula), and
  // whether it stands under next.
  node_ptr temporal_choice(node_ptr n, bool under_next, bool* at_next) {
    if (n == nullptr || !has_temporal_inside(n, under_next)) return nullptr;
    if (is_choice(n)) {
      *at_next = under_next;
      return n;
    }
    const bool next = under_next || node_get_type(n) == NEXT;
    node_ptr found = temporal_choice(car(n), next, at_next);
    return found != nullptr ? found : temporal_choice(cdr(n), next, at_next);
  }

  // The atom with the choice replaced by one of its values where it stands
  // at the same step.
  node_ptr replace(node_ptr n, node_ptr choice, node_ptr value, bool under_next, bool at_next,
                   cu_memo& memo) {
    if (n == nullptr) return n;
    if (n == choice && under_next == at_next) return value;
    if (!has_temporal_inside(n, under_next)) return n;
    auto known = memo.find(n);
    if (known != memo.end()) return known->second;
    const bool next = under_next || node_get_type(n) == NEXT;
    node_ptr res = NodeMgr_find_node(nodes, node_get_type(n),
                                     replace(car(n), choice, value, next, at_next, memo),
                                     replace(cdr(n), choice, value, next, at_next, memo));
    memo.emplace(n, res);
    return res;
  }

  // An atom that chooses by a temporal formula, or chooses between
  // formulas, is that choice over the atom with each value in its place:
  // c ? t : e within A is (c & A[t]) | (!c & A[e]), the condition one step
  // later under next. Left as an atom it reached a tableau's atom or a
  // monitor, which the encoders cannot evaluate.
  node_ptr lift(node_ptr atom) {
    bool at_next = false;
    node_ptr choice = temporal_choice(atom, false, &at_next);
    if (choice == nullptr) {
      // A value two steps ahead that no choice by a formula holds (next
      // over next of a number) has no reading in a step's atom.
      if (has_nested_next(atom)) ErrorMgr_rpterr(errors, "Nested next operator.\n");
      return atom;
    }
    node_ptr condition = rewrite(car(car(choice)));
    if (at_next) condition = NodeMgr_find_node(nodes, X, condition, nullptr);
    cu_memo then_memo;
    cu_memo else_memo;
    node_ptr then_atom =
        rewrite(replace(atom, choice, cdr(car(choice)), false, at_next, then_memo));
    node_ptr else_atom = rewrite(replace(atom, choice, cdr(choice), false, at_next, else_memo));
    return NodeMgr_find_node(
        nodes, OR, NodeMgr_find_node(nodes, AND, condition, then_atom),
        NodeMgr_find_node(nodes, AND, NodeMgr_find_node(nodes, NOT, condition, nullptr),
                          else_atom));
  }

  // next over a formula with temporal operators, or with next inside, is
  // that formula one step later, X. Taken as an atom, it went into a
  // monitor's transition or a tableau's atom, which the encoders cannot
  // evaluate, and a next within it was read one step early. A context
  // keeps what is lifted within it.
  node_ptr rewrite(node_ptr n) {
    if (n == nullptr || !has_temporal_inside(n)) return n;
    auto known = rewritten.find(n);
    if (known != rewritten.end()) return known->second;
    const int kind = node_get_type(n);
    node_ptr res;
    if (kind == NEXT && (has_temporal(car(n)) || has_next_inside(car(n)))) {
      res = NodeMgr_find_node(nodes, X, rewrite(car(n)), nullptr);
    } else if (Node_is_temporal_op(n) || node_kind_is_binary_boolean(kind) || kind == NOT ||
               kind == CONTEXT) {
      res = NodeMgr_find_node(nodes, kind, rewrite(car(n)), rewrite(cdr(n)));
    } else {
      res = lift(n);
    }
    rewritten.emplace(n, res);
    return res;
  }
};

}  // namespace

node_ptr Compile_temporal_out_of_atoms(KorvuEnv_ptr env, node_ptr formula) {
  TemporalOutOfAtoms walk{node_env_node_mgr(env), node_env_error_mgr(env), {}, {}, {}, {}, {}, {}};
  return walk.rewrite(formula);
}

namespace {

struct TemporalDefines {
  SymbTable_ptr st;
  NodeMgr_ptr nodes;
  CompileTemporalDefines& memo;

  // The flattened body of the define (or array-define element) e names;
  // null for anything else.
  node_ptr define_body(node_ptr e) const {
    const int kind = node_get_type(e);
    if (kind != ATOM && kind != DOT && kind != ARRAY) return nullptr;
    return SymbTable_is_symbol_define(st, e) ? SymbTable_get_define_flatten_body(st, e) : nullptr;
  }

  bool holds_temporal(node_ptr e) {
    if (e == nullptr || node_is_leaf(e)) return false;
    if (Node_is_temporal_op(e)) return true;
    if (auto it = memo.temporal.find(e); it != memo.temporal.end()) return it->second;
    memo.temporal.emplace(e, false);  // defines are not circular
    const int kind = node_get_type(e);
    bool found = false;
    if (node_ptr body = define_body(e)) {
      found = holds_temporal(body);
    } else if (kind == CONTEXT && car(e) != nullptr) {
      // Names relative to a context are not the table's: none is spelled.
    } else if (kind != ATOM && kind != DOT && kind != BIT) {
      found = holds_temporal(car(e)) || holds_temporal(cdr(e));
    }
    memo.temporal[e] = found;
    return found;
  }

  node_ptr spell(node_ptr e) {
    if (!holds_temporal(e)) return e;
    if (auto it = memo.spelled.find(e); it != memo.spelled.end()) return it->second;
    node_ptr res;
    if (node_ptr body = define_body(e)) {
      res = spell(body);
    } else {
      node_ptr l = spell(car(e));
      res = NodeMgr_find_node(nodes, node_get_type(e), l, spell(cdr(e)));
    }
    memo.spelled.emplace(e, res);
    return res;
  }
};

}  // namespace

node_ptr Compile_spell_temporal_defines(SymbTable_ptr st, node_ptr expr,
                                        CompileTemporalDefines* memo) {
  if (st == nullptr || expr == nullptr) return expr;
  CompileTemporalDefines local;
  TemporalDefines walk{st, node_env_node_mgr(EnvObject_get_environment(ENV_OBJECT(st))),
                       memo != nullptr ? *memo : local};
  return walk.spell(expr);
}

node_ptr Compile_remove_ltl_bop(KorvuEnv_ptr env, node_ptr formula) {
  cu_memo memo;
  node_ptr res = cu_bop(node_env_node_mgr(env), memo, formula);
  cu_log_rewrite(env, formula, res, "-- No bounded operators have been rewritten\n",
                 "-- The rewritten formula is: \"%N\"\n");
  return res;
}
