// Rewriting of the core kinds.

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/rewriters/WffRewriterBase.h"
#include "korvu/core/wff/wff.h"

#include <unordered_set>
#include <vector>

namespace {

constexpr int INPUT_OR_NEXT = WFF_CODE_INPUT | WFF_CODE_NEXT;

NodeMgr_ptr nodes_of(WffRewriterBase_ptr self) {
  return node_env_node_mgr(node_env_of(self));
}

int rewrite(WffRewriterBase_ptr self, WffRewrite* rw, node_ptr* expr) {
  return wff_rewriter_base_throw_rewrite_formula(self, rw, expr);
}

int combine_plain(int l, int r) {
  const int code = (l | r) & INPUT_OR_NEXT;
  return code == 0 ? WFF_CODE_CURRENT : code;
}

// Rewrites both children of an operator that only passes their codes on.
int rewrite_operands(WffRewriterBase_ptr self, WffRewrite* rw, node_ptr* expr) {
  node_ptr l = car(*expr);
  node_ptr r = cdr(*expr);
  const int lc = rewrite(self, rw, &l);
  const int rc = rewrite(self, rw, &r);
  *expr = NodeMgr_find_node(nodes_of(self), node_get_type(*expr), l, r);
  return combine_plain(lc, rc);
}

// Rewrites an operand of a temporal operator, putting a monitor in place of
// it when it reads inputs or next().
node_ptr temporal_operand(WffRewriterBase_ptr self, WffRewrite* rw, node_ptr operand) {
  node_ptr e = operand;
  const int code = rewrite(self, rw, &e);
  return (code & INPUT_OR_NEXT) != 0 ? master_wff_rewriter_create_substitution(self, rw, e) : e;
}

bool has_next(node_ptr expr) {
  std::unordered_set<node_ptr> seen;
  std::vector<node_ptr> todo{expr};
  while (!todo.empty()) {
    node_ptr e = todo.back();
    todo.pop_back();
    if (e == nullptr || node_is_leaf(e) || !seen.insert(e).second) continue;
    const int kind = node_get_type(e);
    if (kind == NEXT) return true;
    // Names hold no next(); their children are text and numbers.
    if (kind == ATOM || kind == DOT || kind == BIT) continue;
    todo.push_back(car(e));
    todo.push_back(cdr(e));
  }
  return false;
}

[[noreturn]] void fail(WffRewriterBase_ptr self) {
  ErrorMgr_korvu_exit(node_env_error_mgr(node_env_of(self)), 1);
}

int core_rewrite_formula(WffRewriterBase_ptr self, WffRewrite* rw, node_ptr* expr) {
  node_ptr e = *expr;
  if (e == nullptr) return WFF_CODE_CURRENT;
  NodeMgr_ptr nodes = nodes_of(self);
  KorvuEnv_ptr env = node_env_of(self);
  const int kind = node_get_type(e);
  static constexpr NodeKindSet current = node_kinds_constant_leaf | NodeKindSet{WSIZEOF};
  if (current.has(kind)) return WFF_CODE_CURRENT;
  switch (kind) {
    case ATOM:
    case DOT:
    case ARRAY:
      if (SymbTable_is_symbol_input_var(rw->st, e)) return WFF_CODE_INPUT;
      if (SymbTable_is_symbol_state_var(rw->st, e) || SymbTable_is_symbol_constant(rw->st, e) ||
          SymbTable_is_symbol_frozen_var(rw->st, e)) {
        return WFF_CODE_CURRENT;
      }
      // A name of the user's property: the command fails, not the process.
      StreamMgr_nprint_error(
          node_env_streams(env), node_env_wff_printer(env),
          "%s: Internal error: Unknown identifier %N is met during PROP REWRITE\n", __func__, e);
      fail(self);
    case NEXT:
      *expr = Wff_make_next(nodes, car(e));
      return WFF_CODE_NEXT;
    case CONTEXT:
    case NFUNCTION: {
      node_ptr r = cdr(e);
      const int code = rewrite(self, rw, &r);
      *expr = NodeMgr_find_node(nodes, kind, car(e), r);
      return code;
    }
    case CONS:
    case CASE:
    case COLON:
    case IFTHENELSE:
    case UNION:
    case SETIN:
    case BIT:
    case LSHIFT:
    case RSHIFT:
    // Rotations combine their operands exactly like shifts.
    case LROTATE:
    case RROTATE:
    case BIT_SELECTION:
    case CONCATENATION:
    case EXTEND:
    case WAREAD:
    case WAWRITE:
      return rewrite_operands(self, rw, expr);
    case NOT:
    case UMINUS:
    case CAST_TOINT:
    case FLOOR:
    case WRESIZE: {
      node_ptr l = car(e);
      const int code = rewrite(self, rw, &l);
      *expr = NodeMgr_find_node(nodes, kind, l, cdr(e));
      return code;
    }
    case TWODOTS:
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND: {
      node_ptr l = car(e);
      node_ptr r = cdr(e);
      const int code = wff_rewriter_core_rewrite_operands(self, rw, &l, &r);
      *expr = NodeMgr_find_node(nodes, kind, l, r);
      return code;
    }
    case S:
    case U:
    case T:
    case V:
      *expr = NodeMgr_find_node(nodes, kind, temporal_operand(self, rw, car(e)),
                                temporal_operand(self, rw, cdr(e)));
      return WFF_CODE_TEMPORAL;
    case BOUNDED_S:
    case BOUNDED_U: {
      // The two operands sit as a pair in the left child, the bound in the
      // right child: each operand is rewritten and the bound is kept.
      node_ptr pair = car(e);
      node_ptr operands =
          NodeMgr_find_node(nodes, node_get_type(pair), temporal_operand(self, rw, car(pair)),
                            temporal_operand(self, rw, cdr(pair)));
      *expr = NodeMgr_find_node(nodes, kind, operands, cdr(e));
      return WFF_CODE_TEMPORAL;
    }
    case X:
    case G:
    case F:
    case Y:
    case Z:
    case H:
    case O:
      // The right child (a bound, when there is one) is kept.
      *expr = NodeMgr_find_node(nodes, kind, temporal_operand(self, rw, car(e)), cdr(e));
      return WFF_CODE_TEMPORAL;
    default:
      if (node_kind_is_relational(kind) || node_kind_is_arithmetic(kind) ||
          node_kind_is_word_cast(kind)) {
        return rewrite_operands(self, rw, expr);
      }
      StreamMgr_print_error(node_env_streams(env),
                            "Error: %s:%d:%s: unexpected operator of type %d\n", __FILE__, __LINE__,
                            __func__, kind);
      fail(self);
  }
}

bool core_is_rewriting_needed(WffRewriterBase_ptr, SymbTable_ptr st,
                              WffRewriterExpectedProperty kind, node_ptr expr, node_ptr context) {
  switch (kind) {
    case WFF_REWRITER_REWRITE_INPUT_NEXT: {
      node_ptr flat = CompileSvc_flatten_sexp_expand_define(st, expr, context);
      Set_t deps = CompileSvc_get_dependencies(st, flat, nullptr, VFT_NEXT | VFT_INPUT, true);
      const bool needed = !Set_IsEmpty(deps);
      Set_ReleaseSet(deps);
      // next() over constants and frozen variables reads no next-state
      // variable, but the tableau translators accept no next() at all.
      return needed || has_next(flat);
    }
    case WFF_REWRITER_LTL_2_INVAR:
      return true;
  }
  fprintf(stdout, "Unrecognized rewriting of expected input property");
  UTIL_REACHED_INVALID_CODE();
}

void core_finalize(Object_ptr object, void*) {
  wff_rewriter_base_deinit(WFF_REWRITER_BASE(object));
  MMfree(object);
}

Object_ptr core_copy(const Object_ptr object) {
  WffRewriterBase_ptr copy = ALLOC(WffRewriterBase_TAG, 1);
  wff_rewriter_base_copy_aux(WFF_REWRITER_BASE(object), copy);
  return OBJECT(copy);
}

}  // namespace

node_ptr master_wff_rewriter_create_substitution(WffRewriterBase_ptr self, WffRewrite* rw,
                                                 node_ptr subformula) {
  // A monitor's constraint depends on its subformula only, so one monitor
  // serves every occurrence of it. Bounded operators unfold into many copies
  // of their operand, not always of shared nodes: a monitor per copy
  // multiplied the state variables (nested bounded operators over rise() made
  // a BDD possibility check run past ten minutes instead of a second). The
  // subformula is compared as a tree of shared nodes (as it is where no
  // normalizer handles one of its kinds).
  node_ptr shared =
      MasterNormalizer_normalize_node(node_env_normalizer(node_env_of(self)), subformula);
  if (shared != nullptr) subformula = shared;
  node_ptr monitor = nullptr;
  for (ListIter_ptr it = NodeList_get_first_iter(rw->monitors); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    Pair_ptr pair = PAIR(NodeList_get_elem_at(rw->monitors, it));
    if (static_cast<node_ptr>(Pair_get_second(pair)) == subformula) {
      monitor = static_cast<node_ptr>(Pair_get_first(pair));
      break;
    }
  }
  if (monitor == nullptr) {
    monitor = SymbTable_get_fresh_symbol_name(rw->st, "__WFF_MONITOR_");
    NodeList_append(rw->monitors, reinterpret_cast<node_ptr>(Pair_create(monitor, subformula)));
  }
  switch (rw->method) {
    case WFF_REWRITE_METHOD_STANDARD:
      return monitor;
    case WFF_REWRITE_METHOD_DEADLOCK_FREE:
      return rw->spec_type == INVARSPEC ? monitor : Wff_make_opnext(nodes_of(self), monitor);
  }
  UTIL_REACHED_INVALID_CODE();
}

int wff_rewriter_core_rewrite_operands(WffRewriterBase_ptr self, WffRewrite* rw, node_ptr* l,
                                       node_ptr* r) {
  const int lc = wff_rewriter_base_throw_rewrite_formula(self, rw, l);
  const int rc = wff_rewriter_base_throw_rewrite_formula(self, rw, r);
  if ((lc & INPUT_OR_NEXT) != 0 && rc == WFF_CODE_TEMPORAL) {
    *l = master_wff_rewriter_create_substitution(self, rw, *l);
    return WFF_CODE_TEMPORAL;
  }
  if ((rc & INPUT_OR_NEXT) != 0 && lc == WFF_CODE_TEMPORAL) {
    *r = master_wff_rewriter_create_substitution(self, rw, *r);
    return WFF_CODE_TEMPORAL;
  }
  if (lc == rc) return lc;
  if (lc == WFF_CODE_TEMPORAL || rc == WFF_CODE_TEMPORAL) return WFF_CODE_TEMPORAL;
  const int code = (lc | rc) & INPUT_OR_NEXT;
  if (code == 0) UTIL_REACHED_INVALID_CODE();
  return code;
}

void wff_rewriter_core_init(WffRewriterBase_ptr self, KorvuEnv_ptr env, const char* name, int low,
                            size_t num, bool handle_null) {
  wff_rewriter_base_init(self, env, name, low, num, handle_null);
  OBJECT(self)->finalize = core_finalize;
  OBJECT(self)->copy = core_copy;
  self->rewrite_formula = core_rewrite_formula;
  self->is_rewriting_needed = core_is_rewriting_needed;
}

NodeWalker_ptr WffRewriterCore_create(KorvuEnv_ptr env) {
  WffRewriterBase_ptr self = ALLOC(WffRewriterBase_TAG, 1);
  wff_rewriter_core_init(self, env, "Wff rewriter core", NODE_KIND_CORE_FIRST,
                         NODE_KIND_CORE_LAST - NODE_KIND_CORE_FIRST + 1, true);
  return NODE_WALKER(self);
}

void WffRewriterCore_destroy(NodeWalker_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
