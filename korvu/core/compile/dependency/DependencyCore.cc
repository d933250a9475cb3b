// The dependency walkers of the core and PSL kinds, and the constants walk.

#include <initializer_list>
#include <unordered_set>
#include <vector>

#include "korvu/core/compile/dependency/DependencyBase_private.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

// The arguments of one get_dependencies call, bundled so that operands can be walked with the same
// context, filter and time, or with some of them replaced through walk_in. A set returned by a
// walk belongs to whoever asked for it; merge consumes such sets, and gather guards the running
// union against exceptions.
struct DepWalk {
  DependencyBase_ptr self;
  SymbTable_ptr st;
  node_ptr context;
  DependencyFilter filter;
  bool preserve_time;
  int time;
  hash_ptr hash;

  Set_t walk(node_ptr e) const { return walk_in(e, context, filter, time); }
  // Goes back through the base dispatcher instead of calling a routine directly, so that an
  // operand gets the stack depth check, the memo lookup and, for a kind this walker cannot handle,
  // the master.
  Set_t walk_in(node_ptr e, node_ptr ctx, DependencyFilter f, int t) const {
    return dependency_base_throw_get_dependencies(self, st, e, ctx, f, preserve_time, t, hash);
  }
  // A null part adds nothing, so optional operands can be passed unchecked.
  Set_t unite(std::initializer_list<node_ptr> parts) const {
    return gather(Set_MakeEmpty(), [&](Set_t& res) {
      for (node_ptr p : parts) res = merge(res, walk(p));
    });
  }
  // Steps over the list cells and walks their cars, so the cells themselves get no memo entry. A
  // null list gives the empty set.
  Set_t unite_list(node_ptr list) const {
    return gather(Set_MakeEmpty(), [&](Set_t& res) {
      for (node_ptr l = list; l != nullptr; l = cdr(l)) res = merge(res, walk(car(l)));
    });
  }
  // Takes over both sets: acc is replaced by the union and part is released, so the caller must
  // use neither afterwards.
  static Set_t merge(Set_t acc, Set_t part) {
    acc = Set_Union(acc, part);
    Set_ReleaseSet(part);
    return acc;
  }
  // Runs add on the set held so far; a walk below that fails (a symbol
  // that does not resolve, a nesting too deep) unwinds past here, and the
  // set goes with it.
  template <typename Add>
  static Set_t gather(Set_t held, Add&& add) {
    try {
      // add gets held by reference, so the handler below releases the latest union and not the set
      // the run began with.
      add(held);
    } catch (...) {
      Set_ReleaseSet(held);
      throw;
    }
    return held;
  }
};

}  // namespace

// Files res under the key of the query as it came in: w still has the original context, filter and
// time, even when the operand was walked with others, as under NEXT. An empty set goes in as the
// marker, because a null value would read as no entry on the next lookup.
static void dep_store_key(hash_ptr hash, node_ptr e, const DepWalk& w, Set_t res) {
  Tuple5 key;
  formula_dependency_mk_hash_key(e, w.context, w.filter, w.preserve_time, w.time, &key);
  formula_dependency_insert_hash(hash, &key, Set_IsEmpty(res) ? DEPENDENCY_EMPTY_MARK : res);
}

// Reports the kind number and leaves through the error manager. Being noreturn, it lets callers
// leave their result unset on this path.
[[noreturn]] static void dep_undefined_connective(KorvuEnv_ptr env, const char* who, int kind) {
  StreamMgr_print_error(node_env_streams(env), "\n%s: Reached undefined connective (%d)\n", who,
                        kind);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

// The operators of two operands, car and cdr, that both walks below join
// alike.
static bool dep_is_binary_operator(int kind) {
  // A kind added here changes the dependency walk, its chain handling and the constants walk
  // together, so both its car and its cdr must be expressions that can be walked.
  return node_kind_is_binary_temporal(kind) || node_kind_is_binary_boolean(kind) ||
         node_kind_is_relational(kind) || node_kind_is_arithmetic(kind) ||
         node_kind_is_word_shift(kind) || kind == MINU || kind == MAXU || kind == CONS ||
         kind == EQDEF || kind == COLON || kind == UNION || kind == SETIN ||
         kind == CONCATENATION || kind == EXTEND || kind == WAREAD;
}

// The operators of one operand, the car, that both walks follow alike.
static bool dep_is_unary_operator(int kind) {
  // Both walks ignore the cdr of a kind listed here; a kind whose cdr matters needs the binary
  // list or a case of its own.
  return node_kind_is_unary_temporal(kind) || node_kind_is_word_cast(kind) || kind == NOT ||
         kind == UMINUS || kind == SMALLINIT || kind == WSIZEOF || kind == CAST_TOINT ||
         kind == FLOOR;
}

// A long chain of one operator (a section of many conjuncts, nested to the
// left as the parser builds it, or a list nested to the right) is walked
// along its spine with a loop, its operands' sets merged into one set in
// place. Only the chain's top is memoised: a set per spine node would hold
// every prefix of the chain, quadratic in its length in time and memory,
// and the operands stay memoised, so a later query of a sub-chain costs one
// pass over its spine. The union is associative, members keeping the order
// of their first appearance, so the set is the one the nested unions give.
static Set_t dep_chain(const DepWalk& w, node_ptr e, bool left) {
  const int kind = node_get_type(e);
  KorvuEnv_ptr env = node_env_of(w.self);
  std::vector<node_ptr> spine;
  node_ptr n = e;
  Set_t tail = nullptr;
  bool hit = false;
  // Collects the spine from the top down and stops at null, at a node of another kind, or at a
  // sub-chain whose set the table already has. For ((a & b) & c) & d the spine holds the three AND
  // nodes, outermost first, and n ends at a.
  for (; n != nullptr && node_get_type(n) == kind; n = left ? car(n) : cdr(n)) {
    // The top was already looked up by the routine that dispatched here, so the search of the
    // table begins one link below it.
    if (n != e) {
      Tuple5 key;
      formula_dependency_mk_hash_key(n, w.context, w.filter, w.preserve_time, w.time, &key);
      tail = formula_dependency_lookup_result(env, w.hash, &key, n, &hit);
      if (hit) break;
    }
    spine.push_back(n);
  }
  const auto merge = DepWalk::merge;
  Set_t acc;
  if (left) {
    // Innermost operand first: the bottom of the chain, then the right
    // operands upwards.
    acc = DepWalk::gather(hit ? tail : w.walk(n), [&](Set_t& held) {
      // The spine was filled from the top, so counting down visits the deepest node first: in the
      // example above, b, c and d follow a. The test happens before the decrement, which lets the
      // unsigned index stop cleanly after zero.
      for (size_t i = spine.size(); i-- > 0;) held = merge(held, w.walk(cdr(spine[i])));
    });
  } else {
    // The bottom's set, when the table had it, is held until merged.
    acc = DepWalk::gather(Set_MakeEmpty(), [&](Set_t& held) {
      try {
        // In a chain nested to the right, such as a & (b & c), the spine is already in reading
        // order: a, then b, and the bottom c is merged last.
        for (node_ptr s : spine) held = merge(held, w.walk(car(s)));
      } catch (...) {
        // gather releases held but knows nothing of tail, which is still null here when the table
        // had no entry for a sub-chain.
        Set_ReleaseSet(tail);
        throw;
      }
      held = merge(held, hit ? tail : w.walk(n));
    });
  }
  dep_store_key(w.hash, e, w, acc);
  return acc;
}

Set_t dependency_core_get_dependencies(DependencyBase_ptr self, SymbTable_ptr st, node_ptr e,
                                       node_ptr context, DependencyFilter filter,
                                       bool preserve_time, int time, hash_ptr hash) {
  // Has to come before the switch, which reads the type of e. The filter can become zero on the
  // way down, when NEXT strips its last bit.
  if (e == nullptr || filter == 0) return Set_MakeEmpty();
  KorvuEnv_ptr env = node_env_of(self);
  const DepWalk w{self, st, context, filter, preserve_time, time, hash};
  Set_t res;
  switch (node_get_type(e)) {
    case ATTIME: {
      auto* emgr = wff_env_expr_mgr(env);
      // The operator's own time replaces the one inherited from outside. The car alone is walked,
      // so the time expression adds no dependency.
      res = w.walk_in(car(e), context, filter, ExprMgr_attime_get_time(emgr, e));
      break;
    }
    case FAILURE:
    case TWODOTS:
    case FALSE:
    case TRUE:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case UWCONST:
    case SWCONST:
      res = Set_MakeEmpty();
      break;
    case CONTEXT:
      // The car is the scope and the cdr the expression read in it; the new scope replaces the
      // current one.
      res = w.walk_in(cdr(e), car(e), filter, time);
      break;
    case CASE:
    case IFTHENELSE:
      // The car pairs a condition with its value and the cdr is the alternative. All three count,
      // whichever branch would be taken.
      res = w.unite({caar(e), cdar(e), cdr(e)});
      break;
    case NEXT: {
      DependencyFilter f = filter;
      // Below next, a variable wanted as NEXT is met under its plain name, so the NEXT bit becomes
      // CURRENT for the operand. NEXT alone and CURRENT with NEXT both turn into CURRENT, while
      // CURRENT without NEXT is dropped; the other bits pass unchanged. In next(next(x)) the inner
      // operator finds no NEXT bit left and drops CURRENT, so x is not reported as a current
      // variable.
      if (f & DEPENDENCY_FILTER_NEXT) {
        f = (f & ~(DEPENDENCY_FILTER_NEXT | DEPENDENCY_FILTER_CURRENT)) | DEPENDENCY_FILTER_CURRENT;
      } else if (f & DEPENDENCY_FILTER_CURRENT) {
        f &= ~DEPENDENCY_FILTER_CURRENT;
      }
      // -1 records that the operand is read in the next state; dep_wrap_time turns it into a next
      // around the member when time is preserved.
      res = w.walk_in(car(e), context, f, -1);
      break;
    }
    case BIT_SELECTION:
    case WAWRITE:
      // The cdr is just a pair holding two operands, so it is opened here instead of being walked
      // as a node.
      res = w.unite({car(e), cadr(e), cddr(e)});
      break;
    case ARRAY_DEF:
    case COUNT:
      res = w.unite_list(car(e));
      break;
    case CONST_ARRAY:
      res = w.walk(cdr(e));
      break;
    case ATOM:
    case ARRAY:
    case DOT: {
      ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, e, context);
      node_ptr name = ResolveSymbol_get_resolved_name(rs);
      // Tested before any error is raised: in a[i] with a variable i the whole names no symbol,
      // and the answer is what a and i depend on.
      if (node_get_type(e) == ARRAY && ResolveSymbol_is_undefined(rs)) {
        res = w.unite({car(e), cdr(e)});
        break;
      }
      if (node_get_type(e) == ATOM) {
        // Raised here for plain atoms. A DOT that names nothing is reported later, when the
        // definition lookup has run through its symbol classes.
        if (ResolveSymbol_is_error(rs)) ResolveSymbol_throw_error(rs, env);
        if (ResolveSymbol_is_parameter(rs)) {
          // A formal parameter stands for the expression passed in, so that expression is walked
          // in its place with the same filter and time.
          res = w.walk_in(SymbTable_get_flatten_actual_parameter(st, name), context, filter, time);
          break;
        }
      }
      // Asked of the master's side because the body of a define may hold kinds that this walker
      // cannot handle. The name is already resolved, so no context is passed.
      res = formula_dependency_get_definition_dependencies(
          FORMULA_DEPENDENCY(NODE_WALKER(self)->master), st, name, filter, preserve_time, time,
          hash);
      // The define's own entry already holds this result.
      if (e == name && !SymbTable_is_symbol_constant(st, name) &&
          SymbTable_is_symbol_define(st, name)) {
        return res;
      }
      break;
    }
    default: {
      const int kind = node_get_type(e);
      if (dep_is_binary_operator(kind) || kind == CAST_TO_UNSIGNED_WORD) {
        // The left spine is tried first. When both sides have the kind, as in (a & b) & (c & d),
        // the loop follows the left one, and c & d is walked as an operand and becomes a chain of
        // its own.
        if (car(e) != nullptr && node_get_type(car(e)) == kind) return dep_chain(w, e, true);
        if (cdr(e) != nullptr && node_get_type(cdr(e)) == kind) return dep_chain(w, e, false);
        res = w.unite({car(e), cdr(e)});
        break;
      }
      if (dep_is_unary_operator(kind) || kind == BIT || kind == UNSIGNED_WORD ||
          kind == SIGNED_WORD || kind == WRESIZE) {
        // The cdr is not walked for these. For WRESIZE this differs from the constants walk, which
        // visits both sides.
        res = w.walk(car(e));
        break;
      }
      dep_undefined_connective(env, "dependency_core_get_dependencies", kind);
    }
  }
  dep_store_key(hash, e, w, res);
  return res;
}

void dependency_core_init(DependencyCore_ptr self, KorvuEnv_ptr env, const char* name, int low,
                          size_t num, bool can_handle_null) {
  dependency_base_init(DEPENDENCY_BASE(self), env, name, low, num, can_handle_null);
  DEPENDENCY_BASE(self)->get_dependencies = dependency_core_get_dependencies;
}

void dependency_core_deinit(DependencyCore_ptr self) {
  dependency_base_deinit(DEPENDENCY_BASE(self));
}

DependencyCore_ptr DependencyCore_create(KorvuEnv_ptr env, const char* name) {
  DependencyCore_ptr self = ALLOC(DependencyCore_TAG, 1);
  // Claims 168 kinds starting at NODE_KIND_CORE_FIRST, and null as well, so that a missing operand
  // is answered by this walker without a search through the master.
  dependency_core_init(self, env, name, NODE_KIND_CORE_FIRST, 168, true);
  return self;
}

// ---------------------------------------------------------------------------
// PSL

// The operands a PSL operator depends on; false for the operators no walk
// accepts (replicators and friends).
static bool psl_operands(node_ptr e, node_ptr out[3], int* count) {
  // out must have room for three nodes, the most that a case puts. True with a count of zero means
  // an accepted operator with nothing to follow.
  const int op = psl_node_get_op(PslNode_convert_from_node_ptr(e));
  *count = 0;
  auto put = [&](node_ptr n) { out[(*count)++] = n; };
  switch (op) {
    case 1001:
    case 1004:
    case 1014:
    case 1015:
    case 1016:
      put(psl_node_get_left(e));
      return true;
    case 1005:
      put(psl_node_sere_repeated_get_expr(e));
      return true;
    case 1007:
      put(psl_node_repl_prop_get_property(e));
      return true;
    case 1008:
    case 1059:
      return true;
    case 1009:
    case 1010:
    case 1053:
    case 1054:
    case 1055:
    case 1056:
      // Both callers turn false into the undefined connective error and exit.
      return false;
    case 1011:
    case 1012:
    case 1013:
      put(psl_node_suffix_implication_get_premise(e));
      put(psl_node_suffix_implication_get_consequence(e));
      return true;
    case 1017:
    case 1018:
    case 1019:
    case 1020:
      // The left side of these operators is itself a pair, so its halves are passed on as two
      // separate operands.
      put(car(psl_node_get_left(e)));
      put(cdr(psl_node_get_left(e)));
      put(psl_node_get_right(e));
      return true;
    case 1060:
      put(psl_node_get_ite_cond(e));
      put(psl_node_get_ite_then(e));
      put(psl_node_get_ite_else(e));
      return true;
    case 1061:
      // Here the pair is on the right side instead.
      put(psl_node_get_left(e));
      put(car(psl_node_get_right(e)));
      put(cdr(psl_node_get_right(e)));
      return true;
    default:
      // Reached by numbers without a label above. The extended next forms are picked out first,
      // numbers outside 1001 to 1061 are refused, and the rest count as plain two-operand nodes:
      // 1024, for instance, yields its left and right sides.
      if ((op >= 1025 && op <= 1036) || op == 1046 || op == 1047) {
        put(psl_node_extended_next_get_expr(e));
        put(psl_node_extended_next_get_when(e));
        put(psl_node_extended_next_get_condition(e));
        return true;
      }
      if (op < 1001 || op > 1061) return false;
      put(psl_node_get_left(e));
      put(psl_node_get_right(e));
      return true;
  }
}

// PSL counterpart of the core walk. Operands come from psl_operands and go back through the
// dispatcher, so an operand that is a core expression reaches the core walker by way of the
// master. Context, filter and time are handed down unchanged.
static Set_t dependency_psl_get_dependencies(DependencyBase_ptr self, SymbTable_ptr st, node_ptr e,
                                             node_ptr context, DependencyFilter filter,
                                             bool preserve_time, int time, hash_ptr hash) {
  if (e == nullptr || filter == 0) return Set_MakeEmpty();
  const DepWalk w{self, st, context, filter, preserve_time, time, hash};
  node_ptr ops[3];
  int count;
  if (!psl_operands(e, ops, &count)) {
    dep_undefined_connective(node_env_of(self), "dependency_psl_get_dependencies",
                             node_get_type(e));
  }
  Set_t res = Set_MakeEmpty();
  for (int i = 0; i < count; ++i) {
    Set_t s = w.walk(ops[i]);
    res = Set_Union(res, s);
    Set_ReleaseSet(s);
  }
  dep_store_key(hash, e, w, res);
  return res;
}

void dependency_psl_init(DependencyPsl_ptr self, KorvuEnv_ptr env, const char* name, int low,
                         size_t num, bool can_handle_null) {
  dependency_base_init(DEPENDENCY_BASE(self), env, name, low, num, can_handle_null);
  DEPENDENCY_BASE(self)->get_dependencies = dependency_psl_get_dependencies;
}

DependencyPsl_ptr DependencyPsl_create(KorvuEnv_ptr env, const char* name) {
  DependencyPsl_ptr self = ALLOC(DependencyPsl_TAG, 1);
  // Covers kinds 1000 to 1061, the same bounds that the constants walk tests by hand before it
  // calls psl_operands.
  dependency_psl_init(self, env, name, 1000, 62, true);
  return self;
}

// ---------------------------------------------------------------------------
// Constants

static enum st_retval constants_hash_free(void*, void* value, void*) {
  // The memo owns the copies it stores, so they are released here; the keys are nodes and are not
  // freed.
  Set_ReleaseSet(static_cast<Set_t>(value));
  return ST_DELETE;
}

// Declared ahead because it and constants_union call each other. memo belongs to the symbol table
// and outlives the query, while none lasts for one query.
static Set_t formula_get_constants_recur(SymbTable_ptr st, node_ptr e, node_ptr context,
                                         hash_ptr memo, std::unordered_set<node_ptr>& none);

static Set_t constants_union(SymbTable_ptr st, std::initializer_list<node_ptr> parts,
                             node_ptr context, hash_ptr memo, std::unordered_set<node_ptr>& none) {
  Set_t res = Set_MakeEmpty();
  for (node_ptr p : parts) {
    Set_t s = formula_get_constants_recur(st, p, context, memo, none);
    res = Set_Union(res, s);
    Set_ReleaseSet(s);
  }
  return res;
}

static Set_t formula_get_constants_recur(SymbTable_ptr st, node_ptr e, node_ptr context,
                                         hash_ptr memo, std::unordered_set<node_ptr>& none) {
  if (e == nullptr) return Set_MakeEmpty();
  KorvuEnv_ptr env = node_env_of(st);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  // Context and expression are joined in one CONTEXT node so that a single pointer can serve as
  // the key. The context is needed, as one name may mean different symbols in two scopes.
  node_ptr key = NodeMgr_find_node(nmgr, CONTEXT, context, e);
  Set_t cached = static_cast<Set_t>(find_assoc(memo, key));
  // A copy, because the caller releases what it gets while the memo keeps its own set.
  if (cached != nullptr) return Set_Copy(cached);
  // An empty answer is no entry of the memo (it is a null set): the nodes
  // without constants are kept apart, so that a subformula shared many
  // times (the body of a define named twice by each of a chain of defines)
  // is walked once.
  if (none.count(key) != 0) return Set_MakeEmpty();
  Set_t res;
  const int kind = node_get_type(e);
  switch (kind) {
    case FALSE:
    case TRUE:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case UWCONST:
    case SWCONST:
    case TIME:
      res = Set_MakeSingleton(e);
      break;
    case ARRAY:
    case ATOM:
    case DOT: {
      ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, e, context);
      if (kind == ARRAY && ResolveSymbol_is_undefined(rs)) {
        // An element selected by an index that is not a constant names no
        // symbol: the array and the index are what it uses.
        res = constants_union(st, {car(e), cdr(e)}, context, memo, none);
        break;
      }
      if (ResolveSymbol_is_error(rs)) ResolveSymbol_throw_error(rs, env);
      node_ptr name = ResolveSymbol_get_resolved_name(rs);
      if (ResolveSymbol_is_constant(rs)) {
        res = Set_MakeSingleton(e);
      } else if (ResolveSymbol_is_parameter(rs)) {
        res = formula_get_constants_recur(st, SymbTable_get_flatten_actual_parameter(st, name),
                                          context, memo, none);
      } else if (ResolveSymbol_is_define(rs)) {
        // The body is read in the context where the define was declared, not in that of the
        // expression naming it.
        res = formula_get_constants_recur(st, SymbTable_get_define_body(st, name),
                                          SymbTable_get_define_context(st, name), memo, none);
      } else {
        // A variable, or another symbol that stands for no expression, contributes nothing; the
        // values of its type are not gathered.
        res = Set_MakeEmpty();
      }
      break;
    }
    case FAILURE:
    case TWODOTS:
    case BIT:
    case UNSIGNED_WORD:
    case SIGNED_WORD:
      // Returns without a note in none, as there is no walk to save on a second visit.
      return Set_MakeEmpty();
    case CONTEXT:
      res = formula_get_constants_recur(st, cdr(e), car(e), memo, none);
      break;
    case CASE:
    case IFTHENELSE:
      res = constants_union(st, {caar(e), cdar(e), cdr(e)}, context, memo, none);
      break;
    case BIT_SELECTION:
    case WAWRITE:
      res = constants_union(st, {car(e), cadr(e), cddr(e)}, context, memo, none);
      break;
    case NFUNCTION:
      res = formula_get_constants_recur(st, cdr(e), context, memo, none);
      break;
    case COUNT: {
      res = Set_MakeEmpty();
      // The list cells are stepped over, so memo entries are made for the operands and not for the
      // cells.
      for (node_ptr l = car(e); l != nullptr; l = cdr(l)) {
        Set_t s = formula_get_constants_recur(st, car(l), context, memo, none);
        res = Set_Union(res, s);
        Set_ReleaseSet(s);
      }
      break;
    }
    default: {
      if (dep_is_binary_operator(kind) || kind == WRESIZE) {
        res = constants_union(st, {car(e), cdr(e)}, context, memo, none);
        break;
      }
      // ATTIME and NEXT change when the operand is read, not which constants it mentions, so the
      // walk passes straight through them.
      if (dep_is_unary_operator(kind) || kind == ATTIME || kind == NEXT || kind == FLOOR) {
        res = formula_get_constants_recur(st, car(e), context, memo, none);
        break;
      }
      node_ptr ops[3];
      int count;
      // The range is tested first because psl_operands converts the node to a PSL one, so a core
      // kind without a case must not get that far.
      if (kind < 1000 || kind > 1061 || !psl_operands(e, ops, &count)) {
        StreamMgr_print_error(node_env_streams(env),
                              "\nformulaGetConstantsRecur: Reached undefined connective (%d)\n",
                              kind);
        ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
      }
      res = Set_MakeEmpty();
      for (int i = 0; i < count; ++i) {
        Set_t s = formula_get_constants_recur(st, ops[i], context, memo, none);
        res = Set_Union(res, s);
        Set_ReleaseSet(s);
      }
    }
  }
  if (Set_IsEmpty(res)) {
    none.insert(key);
    return res;
  }
  // Frozen before it is shared, since the memo's copy must not change while the caller goes on
  // using its own.
  res = Set_Freeze(res);
  insert_assoc(memo, key, Set_Copy(res));
  return res;
}

Set_t Formula_GetConstants(SymbTable_ptr st, node_ptr formula, node_ptr context) {
  if (formula == nullptr) return Set_MakeEmpty();
  // The table stays with the symbol table, so later queries reuse its answers. The set of nodes
  // without constants is local, and a later query finds those anew.
  hash_ptr memo =
      SymbTable_get_handled_hash_ptr(st, "cccoh", nullptr, nullptr, constants_hash_free, nullptr,
                                     SymbTable_clear_handled_remove_action_hash, nullptr);
  std::unordered_set<node_ptr> none;
  return formula_get_constants_recur(st, formula, context, memo, none);
}
