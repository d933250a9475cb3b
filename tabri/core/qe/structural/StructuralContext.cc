// The structural engine's context, its elimination environments and the
// helpers over expressions with BDD leaves.
#include <algorithm>
#include <functional>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/ParserOrd.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/qe/qe.h"
#include "tabri/core/qe/qeKinds.h"
#include "tabri/core/qe/structural/structuralInt.h"
#include "tabri/core/qe/utils/AprobWalkers.h"
#include "tabri/core/quendle/enc/BroxEnc.h"

namespace {

// Holds the state that lives through one elimination run and the walks the recursion makes over
// its formulas. A context is created first and owns the solver encoder, the cached variable sets
// and the memoised results, so whatever is borrowed from those caches dies with it. Elimination
// environments keep a stack of assertions and pass it to that encoder only while use_solver is
// set. The expression walks share one rule: the car of a QE_BDD node is a referenced BDD and not a
// sub-expression, so they must stop there, and copies and releases of such leaves must balance.
DDMgr_ptr dd_of(StructuralContext* ctx) {
  return BddEnc_get_dd_manager(ctx->bdd_enc);
}

}  // namespace

// ---- context

StructuralContext* StructuralContext_create(BddEnc_ptr enc, const char* split,
                                            const char* pivot_values, bool assume_untimed,
                                            QeStructuralOptions opts) {
  auto* self = new StructuralContext();
  self->assume_untimed = assume_untimed;
  self->options = opts;
  self->bdd_enc = enc;
  KorvuEnv_ptr env = node_env_of(enc);
  array_t* names = qe_get_layer_names(env);
  for (int i = 0; i < array_n(names); ++i) {
    // Only the string pointers are kept. The array belongs to the symbol table and is not freed
    // here.
    self->layer_names.push_back(array_fetch(const char*, names, i));
  }
  self->brox_enc = BroxEnc_create(enc, true);
  qe_commit_language(env, BASE_ENC(self->brox_enc));
  // Without a split text the pivot stays unset and both split lists stay empty, which is how the
  // recursion knows there is nothing to sample.
  if (split == nullptr) return self;
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  UStringMgr_ptr strings = utils_env_string_mgr(env);
  auto atom = [&](const char* text) {
    return NodeMgr_find_node(
        nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text)), nullptr);
  };
  // The pivot takes the whole split text as one name, while split_vars below come from parsing the
  // same text as a variable order and may be several.
  self->pivot_var = NodeMgr_find_node(nodes, DOT, nullptr, atom(split));
  ParserOrd_ptr order = ParserOrd_create(env);
  ParserOrd_parse_from_string(order, split);
  NodeList_ptr vars = ParserOrd_get_vars_list(order);
  NODE_LIST_FOREACH(vars, it) {
    node_ptr v = reduce(self, NodeList_get_elem_at(vars, it));
    // Variables are compared after reduce, so two spellings that normalise to the same node are
    // entered once, in order of first appearance.
    if (std::find(self->split_vars.begin(), self->split_vars.end(), v) == self->split_vars.end()) {
      self->split_vars.push_back(v);
    }
  }
  ParserOrd_destroy(order);
  if (pivot_values == nullptr) return self;
  self->pivot_values = pivot_values;
  std::string rest = pivot_values;
  // Cuts the values at the commas. "1,2.5" gives the piece "1" with "2.5" left over, then "2.5"
  // with nothing left; a trailing comma adds no further piece.
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string piece = rest.substr(0, comma);
    rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    node_ptr value = NodeMgr_find_node(
        nodes, NUMBER_REAL,
        reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, piece.c_str())), nullptr);
    // Each value is stored as a finished equality with the pivot, ready to be asserted as a sample
    // before the solver is asked for others.
    self->split_values.push_back(ExprMgr_equal(wff_env_expr_mgr(env), self->pivot_var, value,
                                               StructuralContext_get_symb_table(self)));
  }
  return self;
}

void StructuralContext_destroy(StructuralContext* self) {
  KorvuEnv_ptr env = StructuralContext_env(self);
  for (auto& [node, set] : self->occurring) Set_ReleaseSet(set);
  // The memo owns one copy of each result, since lookups hand out duplicates; its BDD references
  // are given back here, while the encoder's manager is still reachable through the context.
  for (auto& [node, result] : self->results) Structural_expr_free(self, result);
  Logger_vlog(node_env_logger(env), node_env_options(env), 1,
              "StructuralAbstraction: memoize hits = %d\n", self->memo_hits);
  BroxEnc_destroy(self->brox_enc);
  delete self;
}

KorvuEnv_ptr StructuralContext_env(StructuralContext* self) {
  return node_env_of(self->bdd_enc);
}

SymbTable_ptr StructuralContext_get_symb_table(StructuralContext* self) {
  return compile_env_symb_table(StructuralContext_env(self));
}

bool StructuralContext_get_option_hybrid(StructuralContext* self) {
  return self->options.core_engine == QE_STRUCTURAL_HYBRID;
}

bool StructuralContext_get_option_brox_exist_elim(StructuralContext* self) {
  // The algorithm counts only when the core engine is the solver: with the hybrid core this is
  // false even if FM is set.
  return self->options.core_engine == QE_STRUCTURAL_BROX &&
         (self->options.brox.algorithm == QE_BROX_FM || self->options.brox.algorithm == QE_BROX_LW);
}

bool StructuralContext_use_solver(StructuralContext* self) {
  return self->options.core_engine == QE_STRUCTURAL_BROX &&
         self->options.brox.algorithm == QE_BROX_ALLSMT;
}

bool StructuralContext_is_var(StructuralContext* self, node_ptr e) {
  // At most one NEXT and then one ATTIME are stripped, in that order, so x, next(x) and a timed x
  // all answer for x itself.
  if (e != nullptr && node_get_type(e) == NEXT) e = car(e);
  if (e != nullptr && node_get_type(e) == ATTIME) e = car(e);
  if (e == nullptr) return false;
  SymbTable_ptr st = StructuralContext_get_symb_table(self);
  if (!SymbTable_is_symbol_var(st, e)) return false;
  SymbLayer_ptr layer = SymbTable_variable_get_layer(st, e);
  if (layer == nullptr) return false;
  const char* name = SymbLayer_get_name(layer);
  // A variable of any other layer does not count, and so never enters the occurring sets.
  for (const char* l : self->layer_names) {
    if (strcmp(l, name) == 0) return true;
  }
  return false;
}

Set_t StructuralContext_occurring(StructuralContext* self, node_ptr e) {
  if (e == nullptr) return nullptr;
  auto it = self->occurring.find(e);
  if (it != self->occurring.end()) return it->second;
  Set_t result;
  if (node_is_terminal(e)) {
    // A terminal is entered whole, so x and next(x) are two different members.
    result = StructuralContext_is_var(self, e) ? Set_MakeSingleton(e) : Set_MakeEmpty();
  } else if (node_get_type(e) == QE_BDD) {
    // Variables inside a BDD leaf are not counted.
    result = Set_MakeEmpty();
  } else {
    result = Set_Copy(StructuralContext_occurring(self, car(e)));
    result = Set_Union(result, StructuralContext_occurring(self, cdr(e)));
  }
  // The cached set is shared by later callers and stays the context's: they must neither release
  // nor change it, but work on a Set_Copy as kept_vars does.
  result = Set_Freeze(result);
  self->occurring[e] = result;
  return result;
}

node_ptr StructuralContext_next_to_leaves(StructuralContext* self, node_ptr e, bool next) {
  if (e == nullptr) return nullptr;
  KorvuEnv_ptr env = StructuralContext_env(self);
  const int kind = node_get_type(e);
  if (kind == FAILURE || kind == FALSE || kind == TRUE || qe_kind_is_number(kind) ||
      kind == QE_BDD) {
    return e;
  }
  switch (kind) {
    case NEXT:
      // Pushes the operator down: next(a & b) becomes next(a) & next(b). A NEXT inside another
      // adds nothing, as the flag is already true.
      return StructuralContext_next_to_leaves(self, car(e), true);
    case ARRAY:
    case ATOM:
    case DOT:
    case BIT: {
      // Constants written as atoms are the same in both states, so only variables are wrapped.
      if (next && StructuralContext_is_var(self, e)) {
        return ExprMgr_next(wff_env_expr_mgr(env), e, StructuralContext_get_symb_table(self));
      }
      return e;
    }
    default:
      return NodeMgr_find_node(node_env_node_mgr(env), kind,
                               StructuralContext_next_to_leaves(self, car(e), next),
                               StructuralContext_next_to_leaves(self, cdr(e), next));
  }
}

// ---- environment

void StructuralElimEnv_assert(StructuralElimEnv* self, node_ptr e) {
  self->assertions.push_back(e);
  if (self->use_solver) BroxEnc_assert_expr(self->enc, e);
}

void StructuralElimEnv_push(StructuralElimEnv* self) {
  // Remembers how many assertions there were. With two held, a push marks 2, a third assertion
  // makes three, and the pop cuts back to two.
  self->marks.push_back(self->assertions.size());
  if (self->use_solver) BroxEnc_push_backtrack_point(self->enc);
}

void StructuralElimEnv_pop(StructuralElimEnv* self) {
  self->assertions.resize(self->marks.back());
  self->marks.pop_back();
  // use_solver must have the same value as at the matching push, or the solver's backtrack points
  // and the marks drift apart.
  if (self->use_solver) BroxEnc_pop_backtrack_point(self->enc);
}

void StructuralElimEnv_reset(StructuralElimEnv* self) {
  self->assertions.clear();
  self->marks.clear();
  // Unlike the other operations this reaches the solver whatever use_solver says; open marks are
  // dropped too, so no pop may follow for an earlier push.
  BroxEnc_reset_assertions(self->enc);
}

node_ptr StructuralElimEnv_get_asserted_conjunction(StructuralElimEnv* self) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(node_env_of(BroxEnc_get_bdd_enc(self->enc)));
  // An environment without assertions yields TRUE.
  node_ptr acc = ExprMgr_true(exprs);
  for (auto it = self->assertions.rbegin(); it != self->assertions.rend(); ++it) {
    acc = ExprMgr_and(exprs, acc, *it);
  }
  return acc;
}

// ---- expressions

bool node_is_terminal(node_ptr e) {
  // Null is not a terminal, and neither is QE_BDD: callers test for both before they descend. NEXT
  // and ATTIME are terminals, so walks do not look below them.
  if (e == nullptr) return false;
  switch (node_get_type(e)) {
    case ATTIME:
    case FAILURE:
    case ARRAY:
    case BDD:
    case FALSE:
    case TRUE:
    case ATOM:
    case NEXT:
    case DOT:
    case BIT:
      return true;
    default:
      return qe_kind_is_number(node_get_type(e));
  }
}

node_ptr Structural_bdd_leaf(StructuralContext* ctx, bdd_ptr b) {
  // The leaf takes over the caller's reference to b, which Structural_expr_free later releases.
  return NodeMgr_find_node(node_env_node_mgr(StructuralContext_env(ctx)), QE_BDD,
                           reinterpret_cast<node_ptr>(b), nullptr);
}

node_ptr Structural_expr_dup(StructuralContext* ctx, node_ptr e) {
  if (e == nullptr || node_is_terminal(e)) return e;
  const int kind = node_get_type(e);
  if (kind == QE_BDD) {
    // The copy is a leaf over the same BDD with one more reference.
    return Structural_bdd_leaf(ctx, bdd_dup(reinterpret_cast<bdd_ptr>(car(e))));
  }
  KorvuEnv_ptr env = StructuralContext_env(ctx);
  if (qe_kind_is_bounded_ctl(kind)) {
    return NodeMgr_find_node(node_env_node_mgr(env), kind, Structural_expr_dup(ctx, car(e)),
                             cdr(e));
  }
  // Only the paths that lead to BDD leaves are rebuilt; a part without them has no references to
  // count and is returned as it is.
  if (!_no_bdd_nodes(e)) {
    return ExprMgr_resolve(wff_env_expr_mgr(env), StructuralContext_get_symb_table(ctx), kind,
                           Structural_expr_dup(ctx, car(e)), Structural_expr_dup(ctx, cdr(e)));
  }
  return e;
}

void Structural_expr_free(StructuralContext* ctx, node_ptr e) {
  if (e == nullptr || node_is_terminal(e)) return;
  if (node_get_type(e) == QE_BDD) {
    // One reference goes for each occurrence, so a leaf reached twice is released twice, just as
    // Structural_expr_dup acquired it.
    bdd_free(dd_of(ctx), reinterpret_cast<bdd_ptr>(car(e)));
    return;
  }
  Structural_expr_free(ctx, car(e));
  Structural_expr_free(ctx, cdr(e));
}

bool _no_bdd_nodes(node_ptr e) {
  if (e == nullptr || node_is_terminal(e)) return true;
  if (node_get_type(e) == QE_BDD) return false;
  return _no_bdd_nodes(car(e)) && _no_bdd_nodes(cdr(e));
}

node_ptr _expr_remove_bdd_leaves(StructuralContext* ctx, node_ptr e) {
  if (e == nullptr || _no_bdd_nodes(e)) return e;
  if (node_get_type(e) == QE_BDD) {
    // The leaf keeps its reference: e is still the caller's to free, while the returned expression
    // needs no release.
    return BddEnc_bdd_to_expr(ctx->bdd_enc, reinterpret_cast<bdd_ptr>(car(e)));
  }
  return NodeMgr_find_node(node_env_node_mgr(StructuralContext_env(ctx)), node_get_type(e),
                           _expr_remove_bdd_leaves(ctx, car(e)),
                           _expr_remove_bdd_leaves(ctx, cdr(e)));
}

bdd_ptr _expr_to_bdd(StructuralContext* ctx, node_ptr e) {
  DDMgr_ptr dd = dd_of(ctx);
  // Null and parts without BDD leaves are converted in one encoder call, so the switch only sees
  // nodes with a leaf below. The caller releases the returned BDD in every case.
  if (_no_bdd_nodes(e)) return BddEnc_expr_to_bdd(ctx->bdd_enc, e, nullptr);
  switch (node_get_type(e)) {
    case QE_BDD:
      return bdd_dup(reinterpret_cast<bdd_ptr>(car(e)));
    case OR:
    case AND: {
      bdd_ptr a = _expr_to_bdd(ctx, car(e));
      bdd_ptr b = _expr_to_bdd(ctx, cdr(e));
      bdd_ptr r = node_get_type(e) == OR ? bdd_or(dd, a, b) : bdd_and(dd, a, b);
      // The operands are references of this call's own and are released once the result holds its
      // own.
      bdd_free(dd, a);
      bdd_free(dd, b);
      return r;
    }
    default:
      qe_error_unsupported(StructuralContext_env(ctx), "_expr_to_bdd", node_get_type(e));
  }
}

node_ptr reduce(StructuralContext* ctx, node_ptr e) {
  KorvuEnv_ptr env = StructuralContext_env(ctx);
  SymbTable_ptr st = StructuralContext_get_symb_table(ctx);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  MasterCompilePredicateNormaliser_ptr pn = MasterCompilePredicateNormaliser_create(st);
  std::unordered_map<node_ptr, node_ptr> memo;
  std::function<node_ptr(node_ptr)> walk = [&](node_ptr n) -> node_ptr {
    if (n == nullptr || node_get_type(n) == QE_BDD) return n;
    auto it = memo.find(n);
    // The memo lasts for this call and makes a shared sub-expression cost one visit.
    if (it != memo.end()) return it->second;
    node_ptr r;
    if (node_is_terminal(n)) {
      r = node_get_type(n) == FAILURE
              ? n
              : MasterCompilePredicateNormaliser_normalise_expr(pn, n, true);
    } else if (node_get_type(n) == QE_EXISTS) {
      // The bound variables are carried over unchanged; only the body is normalised.
      r = NodeMgr_find_node(node_env_node_mgr(env), QE_EXISTS, car(n), walk(cdr(n)));
    } else {
      r = ExprMgr_resolve(exprs, st, node_get_type(n), walk(car(n)), walk(cdr(n)));
    }
    memo[n] = r;
    return r;
  };
  node_ptr result = walk(e);
  MasterCompilePredicateNormaliser_destroy(pn);
  return result;
}

Set_t structural_bound_vars(node_ptr list) {
  // A null list gives the empty set and repeated variables collapse; the caller releases the set.
  Set_t s = Set_MakeEmpty();
  for (node_ptr l = list; l != nullptr; l = cdr(l)) s = Set_AddMember(s, car(l));
  return s;
}
