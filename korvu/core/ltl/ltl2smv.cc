/*
 * Turns an LTL formula into a MODULE parse tree whose fair paths from the initial states are those
 * that satisfy the formula. The formula is first simplified and rewritten until just OR, NOT, X,
 * Y, U and S stand above the atoms. A recursive walk then gives each temporal subformula a boolean
 * name and collects definitions, transition constraints, initial conditions and justice conditions
 * in one shared Tableau. The walk must finish before the sections are assembled, because it is
 * what fills those sets. The shorter entry points choose flags and pass through the extended one.
 */
#include "korvu/core/ltl/ltl2smv.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

// One translation. Names are built in strings, so no unique number or
// counter overflows a buffer.
struct Tableau {
  KorvuEnv_ptr env;
  SymbTable_ptr st;
  NodeMgr_ptr nodes;
  ExprMgr_ptr exprs;
  unsigned flags;
  unsigned id;
  std::string var_prefix, var_suffix;
  int counter = 0;
  // future and past hold the state variables to declare. The name of a U or S goes into defines
  // instead, since its value follows from the current state.
  std::vector<node_ptr> defines, trans, inits, justice, future, past;
  // Keyed by normalised node and shared by both parities, so a subformula met plainly and under a
  // negation still has a single name.
  std::unordered_map<node_ptr, node_ptr> names;
  // The normal form of each node, and the translation of each node at
  // each parity of negations: a shared subformula is translated once.
  std::unordered_map<node_ptr, node_ptr> normal;
  // The parities need separate entries because an until met under an odd number of negations may
  // add no justice condition. If one entry served both, a later even occurrence would be skipped
  // and its condition lost.
  std::unordered_map<node_ptr, node_ptr> translated[2];

  // Keeps first-insertion order and compares pointers, which suffices because nodes obtained
  // through find_node are shared: equal structure means equal address.
  void add(std::vector<node_ptr>& set, node_ptr item) {
    for (node_ptr x : set) {
      if (x == item) return;
    }
    set.push_back(item);
  }
};

// Kinds the tableau treats as opaque propositions. A comparison such as x = 3 is a leaf as a
// whole, so normalise and transform return it untouched and never look at its operands.
bool is_leaf(int kind) {
  return kind == FAILURE || kind == ARRAY || (kind >= TWODOTS && kind <= CASE) ||
         kind == IFTHENELSE || kind == ATOM || kind == NUMBER ||
         (kind >= EQUAL && kind <= DIVIDE) || kind == DOT || (kind >= 222 && kind <= 237) ||
         (kind >= 241 && kind <= 245) || kind == NFUNCTION || kind == 252;
}

// Whether a comparison in f has a choice among its operands: lifting it
// above the comparison is what multiplies the atoms, one per path through
// nested choices. Each shared node is searched once.
struct ChoiceSearch {
  std::unordered_map<node_ptr, bool> holds_choice;
  std::unordered_map<node_ptr, bool> found;

  static bool is_comparison(int kind) {
    return kind == EQUAL || kind == NOTEQUAL || kind == LT || kind == GT || kind == LE ||
           kind == GE;
  }

  // The searches must halt here before taking car and cdr, which are followed as child nodes
  // everywhere else.
  static bool stops(node_ptr n) { return n == nullptr || node_is_leaf(n) || Node_is_symbol(n); }

  bool choice_below(node_ptr n) {
    if (stops(n)) return false;
    const auto it = holds_choice.find(n);
    if (it != holds_choice.end()) return it->second;
    const int kind = node_get_type(n);
    const bool r =
        kind == CASE || kind == IFTHENELSE || choice_below(car(n)) || choice_below(cdr(n));
    holds_choice[n] = r;
    return r;
  }

  // Descent ends at the outermost comparison. If no choice lies below it, no comparison nested
  // inside it can have one either, so looking further would change nothing.
  bool comparison_over_choice(node_ptr n) {
    if (stops(n)) return false;
    const auto it = found.find(n);
    if (it != found.end()) return it->second;
    const bool r = is_comparison(node_get_type(n))
                       ? choice_below(car(n)) || choice_below(cdr(n))
                       : comparison_over_choice(car(n)) || comparison_over_choice(cdr(n));
    found[n] = r;
    return r;
  }
};

[[noreturn]] void unexpected(const Tableau& t, const char* where, node_ptr n) {
  StreamMgr_ptr streams = node_env_streams(t.env);
  StreamMgr_nprint_error(streams, node_env_wff_printer(t.env),
                         "Unexpected expression found during %s: %N\n", where, n);
  ErrorMgr_korvu_exit(node_env_error_mgr(t.env), 1);
}

node_ptr mk(const Tableau& t, int kind, node_ptr l, node_ptr r = nullptr) {
  return NodeMgr_find_node(t.nodes, kind, l, r);
}

node_ptr normalise_node(Tableau& t, node_ptr n);

// Rewrites to OR, NOT, X, Y, U and S over leaves. The cache matters because IFF and XOR use each
// operand twice, and shared subformulas would otherwise be rewritten once per path leading to
// them.
node_ptr normalise(Tableau& t, node_ptr n) {
  if (n == nullptr || is_leaf(node_get_type(n))) return n;
  auto known = t.normal.find(n);
  if (known != t.normal.end()) return known->second;
  node_ptr res = normalise_node(t, n);
  t.normal.emplace(n, res);
  return res;
}

node_ptr normalise_node(Tableau& t, node_ptr n) {
  const int kind = node_get_type(n);
  ExprMgr_ptr e = t.exprs;
  auto N = [&](node_ptr x) { return ExprMgr_not(e, x); };
  auto Or = [&](node_ptr a, node_ptr b) { return ExprMgr_or(e, a, b); };
  node_ptr tt = ExprMgr_true(e);
  switch (kind) {
    case IMPLIES:
      return Or(N(normalise(t, car(n))), normalise(t, cdr(n)));
    case IFF:
    case XNOR: {
      node_ptr a = normalise(t, car(n)), b = normalise(t, cdr(n));
      // Equivalence as (a & b) | (!a & !b), with each conjunction written as a negated OR. Both
      // operands therefore occur at both parities, which transform has to handle.
      return Or(N(Or(N(a), N(b))), N(Or(a, b)));
    }
    case XOR: {
      node_ptr a = normalise(t, car(n)), b = normalise(t, cdr(n));
      return Or(N(Or(N(a), b)), N(Or(a, N(b))));
    }
    case AND:
      return N(Or(N(normalise(t, car(n))), N(normalise(t, cdr(n)))));
    case OR:
      return Or(normalise(t, car(n)), normalise(t, cdr(n)));
    case NOT:
      return N(normalise(t, car(n)));
    case X:
    case Y:
      return mk(t, kind, normalise(t, car(n)));
    case U:
    case S:
      return mk(t, kind, normalise(t, car(n)), normalise(t, cdr(n)));
    case G:
      // G p holds when !p is never reached: !(true U !p). H below is the same in the past, with S
      // for U.
      return N(mk(t, U, tt, N(normalise(t, car(n)))));
    case F:
      return mk(t, U, tt, normalise(t, car(n)));
    case Z:
      // Z differs from Y only in the first state, where there is no predecessor: Y p is false
      // there, so !Y !p is true.
      return N(mk(t, Y, N(normalise(t, car(n)))));
    case H:
      return N(mk(t, S, tt, N(normalise(t, car(n)))));
    case O:
      return mk(t, S, tt, normalise(t, car(n)));
    default:
      unexpected(t, "normalise_formula", n);
  }
}

// With id 3 and the default affixes the names run LTL_3_SPECF_0, LTL_3_SPECF_1 and so on. The
// counter advances even when a name is already defined in the symbol table, so the loop moves on
// to the next candidate and no name is handed out twice.
node_ptr fresh_name(Tableau& t) {
  UStringMgr_ptr strings = utils_env_string_mgr(t.env);
  for (;;) {
    std::string text =
        t.var_prefix + std::to_string(t.id) + t.var_suffix + std::to_string(t.counter++);
    node_ptr name = NodeMgr_find_node(
        t.nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text.c_str())),
        nullptr);
    if (!ResolveSymbol_is_defined(SymbTable_resolve_symbol(t.st, name, nullptr))) return name;
  }
}

node_ptr expr_to_name(Tableau& t, node_ptr n, bool force) {
  auto it = t.names.find(n);
  if (it != t.names.end()) return it->second;
  const int kind = node_get_type(n);
  node_ptr name;
  if (is_leaf(kind) && kind != 252) {
    name = force ? fresh_name(t) : n;
  } else if (kind == OR || kind == NOT || kind == X || kind == Y || kind == U || kind == S) {
    name = fresh_name(t);
  } else {
    unexpected(t, "expr_to_name", n);
  }
  t.names[n] = name;
  return name;
}

node_ptr transform_node(Tableau& t, node_ptr n, int polarity);

// A subformula met again at the same parity names no new variable and adds
// only what the sets hold already, so its first translation stands.
node_ptr transform(Tableau& t, node_ptr n, int polarity) {
  if (is_leaf(node_get_type(n))) return n;
  auto& memo = t.translated[polarity % 2];
  auto known = memo.find(n);
  if (known != memo.end()) return known->second;
  node_ptr res = transform_node(t, n, polarity);
  memo.emplace(n, res);
  return res;
}

// Returns a purely propositional expression equivalent to n in the current state and records the
// constraints that make it so. Names are taken before the operands are visited, so an outer
// operator gets a lower number than those inside it.
node_ptr transform_node(Tableau& t, node_ptr n, int polarity) {
  const int kind = node_get_type(n);
  ExprMgr_ptr e = t.exprs;
  auto next = [&](node_ptr x) { return mk(t, NEXT, x); };
  auto eq = [&](node_ptr a, node_ptr b) { return ExprMgr_iff(e, a, b); };
  switch (kind) {
    case OR: {
      // Each operand names its subformulas from the one counter: the right
      // operand is numbered first, whatever order the compiler evaluates
      // arguments in.
      node_ptr b = transform(t, cdr(n), polarity);
      node_ptr a = transform(t, car(n), polarity);
      return ExprMgr_or(e, a, b);
    }
    case NOT:
      return ExprMgr_not(e, transform(t, car(n), polarity + 1));
    case X: {
      node_ptr name = expr_to_name(t, n, false);
      node_ptr a = transform(t, car(n), polarity);
      t.add(t.future, name);
      // The variable predicts: it is true now exactly when the operand is true in the next state.
      t.add(t.trans, eq(next(a), name));
      return name;
    }
    case U: {
      node_ptr name = expr_to_name(t, n, false);
      // The key is the node X n itself. If the formula also contains X (p U q) explicitly, both
      // places get the same variable and the same transition constraint, and add drops the repeat.
      node_ptr m = expr_to_name(t, mk(t, X, n), false);
      node_ptr a = transform(t, car(n), polarity);
      node_ptr b = transform(t, cdr(n), polarity);
      t.add(t.future, m);
      // Expansion law of until. For p U q with id 1: LTL_1_SPECF_0 := q | (p & LTL_1_SPECF_1),
      // where LTL_1_SPECF_1 stands for the until holding in the next state.
      t.add(t.defines, mk(t, EQDEF, name, ExprMgr_or(e, b, ExprMgr_and(e, a, m))));
      t.add(t.trans, eq(next(name), m));
      // The expansion alone would let an until stay true forever while b never comes; requiring
      // !name | b infinitely often rules that out. Where the until is asserted false this is not
      // needed, since a false name already means the until fails. So F p adds a condition, while G
      // p, being !(true U !p), adds none under this flag.
      if (!((t.flags & LTL2SMV_FLAG_NO_NEGATED_JUSTICE) && polarity % 2 == 1)) {
        t.add(t.justice, ExprMgr_or(e, ExprMgr_not(e, name), b));
      }
      return name;
    }
    case Y: {
      node_ptr name = expr_to_name(t, n, false);
      node_ptr a = transform(t, car(n), polarity);
      t.add(t.past, name);
      // The variable remembers: its next value is the operand's present one. Nothing precedes the
      // first state, so it starts false unless the flag leaves the start open.
      t.add(t.trans, eq(a, next(name)));
      if (!(t.flags & LTL2SMV_FLAG_NO_PAST_INIT)) t.add(t.inits, eq(name, ExprMgr_false(e)));
      return name;
    }
    case S: {
      node_ptr name = expr_to_name(t, n, false);
      node_ptr m = expr_to_name(t, mk(t, Y, n), false);
      node_ptr a = transform(t, car(n), polarity);
      node_ptr b = transform(t, cdr(n), polarity);
      t.add(t.past, m);
      // Mirror image of until: the name holds if b holds now, or a holds now and the since held
      // one step ago, which is what m stores.
      t.add(t.defines, mk(t, EQDEF, name, ExprMgr_or(e, b, ExprMgr_and(e, a, m))));
      t.add(t.trans, eq(name, next(m)));
      if (!(t.flags & LTL2SMV_FLAG_NO_PAST_INIT)) t.add(t.inits, eq(m, ExprMgr_false(e)));
      return name;
    }
    default:
      unexpected(t, "transform_ltl_expression", n);
  }
}

// A list of the items, in order.
node_ptr list_of(const Tableau& t, const std::vector<node_ptr>& items) {
  node_ptr l = nullptr;
  for (auto it = items.rbegin(); it != items.rend(); ++it) l = NodeMgr_cons(t.nodes, *it, l);
  return l;
}

node_ptr section(const Tableau& t, int kind, node_ptr body) {
  return NodeMgr_new_node(t.nodes, kind, body, nullptr);
}

}  // namespace

node_ptr ltl2smv_core_extended(SymbTable_ptr st, unsigned int uniqueId, node_ptr formula,
                               const Ltl2SmvNames* names, unsigned int flags,
                               Ltl2SmvVarLists* lists) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(st));
  Tableau t;
  t.env = env;
  t.st = st;
  t.nodes = node_env_node_mgr(env);
  t.exprs = wff_env_expr_mgr(env);
  t.flags = flags;
  t.id = uniqueId;
  t.var_prefix = names != nullptr && names->var_prefix != nullptr ? names->var_prefix : "LTL_";
  t.var_suffix = names != nullptr && names->var_suffix != nullptr ? names->var_suffix : "_SPECF_";
  const std::string module_prefix =
      names != nullptr && names->module_prefix != nullptr ? names->module_prefix : "ltl_spec_";

  // The parser's global line number is pointed at the formula during the translation and put back
  // before returning.
  const int saved_line = korvu_yylineno;
  korvu_yylineno = formula != nullptr ? node_get_lineno(formula) : saved_line;
  node_ptr f = Compile_temporal_out_of_atoms(env, Compile_remove_ltl_bop(env, formula));
  // KEEP_ATOMS alone does not skip the predicate normaliser; some comparison must also have a
  // choice among its operands. For x = (c ? 1 : 2) the atom is kept whole, while a formula with
  // just x = 1 is still normalised. MEMSHARING takes precedence over both and bypasses the next
  // check as well.
  if (flags & LTL2SMV_FLAG_MEMSHARING) {
    f = Compile_pop_distrib_ops(env, f);
  } else if ((flags & LTL2SMV_FLAG_KEEP_ATOMS) && ChoiceSearch().comparison_over_choice(f)) {
    Compile_check_next(st, f, nullptr, false);
  } else {
    Compile_check_next(st, f, nullptr, false);
    MasterCompilePredicateNormaliser_ptr pn = MasterCompilePredicateNormaliser_create(st);
    f = MasterCompilePredicateNormaliser_normalise_expr(pn, f, true);
    MasterCompilePredicateNormaliser_destroy(pn);
  }
  // Starts at parity 0 and asserts the formula as given. No negation is added here, so a caller
  // that wants violating paths has to pass the negated formula.
  node_ptr initial = transform(t, normalise(t, f), 0);

  UStringMgr_ptr strings = utils_env_string_mgr(env);
  auto atom = [&](const std::string& text) {
    return NodeMgr_find_node(
        t.nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text.c_str())),
        nullptr);
  };

  std::vector<node_ptr> justice = t.justice;
  std::vector<node_ptr> vars_extra;
  // Folds all justice conditions into one. Each condition j gets a bit n, initially false, that
  // records whether j has been seen since q last held, and q is true when all bits are set. Hence
  // q recurs forever exactly when every j does. With no conditions q is simply true.
  if (flags & LTL2SMV_FLAG_SINGLE_JUSTICE) {
    ExprMgr_ptr e = t.exprs;
    node_ptr q = atom(t.var_prefix + std::to_string(uniqueId) + t.var_suffix + "_one_fairness");
    node_ptr all = ExprMgr_true(e);
    for (node_ptr j : t.justice) {
      node_ptr n = fresh_name(t);
      vars_extra.push_back(n);
      t.inits.push_back(ExprMgr_not(e, n));
      node_ptr nx = mk(t, NEXT, n);
      // In a state where q holds the bits restart from the present j instead of accumulating.
      // Example with two conditions: j1 at step 0 and j2 at step 2 set the bits at steps 1 and 3,
      // q holds at step 3, and the bits at step 4 reflect only step 3.
      t.trans.push_back(ExprMgr_implies(e, q, ExprMgr_iff(e, j, nx)));
      t.trans.push_back(
          ExprMgr_implies(e, ExprMgr_not(e, q), ExprMgr_iff(e, ExprMgr_or(e, n, j), nx)));
      all = mk(t, AND, all, n);
    }
    t.defines.push_back(mk(t, EQDEF, q, all));
    justice.assign(1, q);
  }

  std::vector<node_ptr> decls;
  node_ptr boolean = NodeMgr_find_node(t.nodes, BOOLEAN, nullptr, nullptr);
  // Names defined by U, S and the single justice are absent here: they appear under DEFINE and
  // must not be declared as variables too.
  for (const std::vector<node_ptr>* vs : {&t.past, &t.future, &vars_extra}) {
    for (node_ptr v : *vs) decls.push_back(NodeMgr_find_node(t.nodes, COLON, v, boolean));
  }
  std::vector<node_ptr> body;
  body.push_back(section(t, VAR, list_of(t, decls)));
  body.push_back(section(t, DEFINE, list_of(t, t.defines)));
  body.push_back(section(t, INIT, initial));
  for (node_ptr j : justice) body.push_back(section(t, JUSTICE, j));
  for (node_ptr i : t.inits) body.push_back(section(t, INIT, i));
  for (node_ptr tr : t.trans) body.push_back(section(t, TRANS, tr));

  // Without both flags and a non-null lists, the structure is left untouched. The lists are
  // created here and handed over to the caller, and they omit the bits added for single justice.
  if ((flags & LTL2SMV_FLAG_EXPORT_VARS) && (flags & LTL2SMV_FLAG_NO_PAST_INIT) &&
      lists != nullptr) {
    lists->future_vars = NodeList_create();
    lists->past_vars = NodeList_create();
    for (node_ptr v : t.future) NodeList_append(lists->future_vars, v);
    for (node_ptr v : t.past) NodeList_append(lists->past_vars, v);
  }
  korvu_yylineno = saved_line;
  node_ptr name =
      NodeMgr_new_node(t.nodes, MODTYPE, atom(module_prefix + std::to_string(uniqueId)), nullptr);
  return NodeMgr_new_node(t.nodes, MODULE, name, list_of(t, body));
}

// Past variables keep their initial values here because NO_PAST_INIT is not set. That also means
// no variable lists could be exported, hence the null argument.
node_ptr ltl2smv_core(SymbTable_ptr st, unsigned int uniqueId, node_ptr formula,
                      bool single_justice, const Ltl2SmvNames* names) {
  const unsigned flags =
      LTL2SMV_FLAG_NO_NEGATED_JUSTICE | (single_justice ? LTL2SMV_FLAG_SINGLE_JUSTICE : 0u);
  return ltl2smv_core_extended(st, uniqueId, formula, names, flags, nullptr);
}

node_ptr ltl2smv(SymbTable_ptr st, unsigned int uniqueId, node_ptr formula) {
  return ltl2smv_core(st, uniqueId, formula, false, nullptr);
}

node_ptr ltl2smv_single_justice(SymbTable_ptr st, unsigned int uniqueId, node_ptr formula) {
  return ltl2smv_core(st, uniqueId, formula, true, nullptr);
}
