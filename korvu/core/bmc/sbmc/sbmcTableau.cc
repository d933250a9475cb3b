/*
 * Translates an LTL formula over a path of bound k into a Boolean expression, for no loop, one
 * loopback or all loopbacks at once. BmcInt_SBMCTableau_GetAtTime gathers bound, loopback and
 * caches in a Build and evaluates the formula recursively at position 0 of copy 0. A copy is one
 * virtual pass over the loop: past operators see a different history on successive passes, and a
 * subformula needs no copies beyond its past depth. After position k evaluation goes on at the
 * loop entry; once the copies are used up, a second recursion that stops at k closes the
 * fixpoints.
 */
#include "korvu/core/bmc/sbmc/sbmcTableau.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcTableau.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/bmc/sbmc/sbmcStructs.h"
#include "korvu/core/bmc/sbmc/sbmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/util.h"

namespace {

// The line number printed is that of this function, so the name passed in is what identifies the
// caller. The process ends with status 4 and nothing is unwound.
[[noreturn]] void invalid_code(const char* fn) {
  fprintf(stderr, "%s:%d:%s: reached invalid code\n", __FILE__, __LINE__, fn);
  exit(4);
}

// A subformula at a position and copy. The bound and the loopback are fixed
// for one call of the tableau, so they are not part of the key.
struct MemoKey {
  node_ptr f;
  int t;
  int d;
  bool operator==(const MemoKey&) const = default;
};

// Position and copy share one word, t in the upper half and d in the lower, so (3, 1) and (1, 3)
// give different words. The casts through uint32_t keep a negative value from spilling its sign
// bits into the other half.
struct MemoKeyHash {
  size_t operator()(const MemoKey& key) const {
    uint64_t h = reinterpret_cast<uintptr_t>(key.f) * 0x9E3779B97F4A7C15ull;
    h ^=
        (static_cast<uint64_t>(static_cast<uint32_t>(key.t)) << 32 | static_cast<uint32_t>(key.d)) *
        0xBF58476D1CE4E5B9ull;
    return static_cast<size_t>(h ^ (h >> 31));
  }
};

// The past depth of every subformula met, kept for one call of the tableau.
// Formulas are graphs of shared nodes (a word comparison turned into bits
// shares the terms of its bits), and a walk of the tree they unfold to takes
// time exponential in their depth: each node is computed once.
class PastDepth {
 public:
  unsigned operator()(node_ptr f) {
    const auto found = known_.find(f);
    if (found != known_.end()) return found->second;
    const unsigned depth = compute(f);
    known_.emplace(f, depth);
    return depth;
  }

 private:
  // Past operators add one level and future operators none: p S (Y q) has depth 2, X (Y q) has
  // depth 1. NOT counts as a leaf because negation is expected directly before a literal, with
  // nothing temporal beneath it.
  unsigned compute(node_ptr f) {
    switch (node_get_type(f)) {
      case ARRAY:
      case FALSE:
      case TRUE:
      case NOT:
      case DOT:
      case BIT:
        return 0;
      case IFF:
      case OR:
      case AND:
      case U:
      case V:
        return std::max((*this)(car(f)), (*this)(cdr(f)));
      case S:
      case T:
        return std::max((*this)(car(f)), (*this)(cdr(f))) + 1;
      case X:
      case G:
      case F:
        return (*this)(car(f));
      case Y:
      case Z:
      case H:
      case O:
        return (*this)(car(f)) + 1;
      default:
        invalid_code("bmc_past_depth");
    }
  }

  std::unordered_map<node_ptr, unsigned> known_;
};

// State of one tableau call, handed by reference through the mutually recursive evaluators.
struct Build {
  BeEnc_ptr enc;
  Be_Manager_ptr be;
  KorvuEnv_ptr env;
  OptsHandler_ptr opts;
  ErrorMgr_ptr errmgr;
  // Row of a temporal subformula in the caches below; -2 marks a visited formula that has no row.
  Bmc_Hash index;
  // Local to the call: keys made as shared nodes would outlive it and fill
  // the node table, one entry per subformula, position and bound.
  std::unordered_map<MemoKey, be_ptr, MemoKeyHash> memo;
  int k;
  int loop;  // the loopback value as given
  node_ptr loop_var;
  // The caches of one call of the tableau (null when caching is off).
  unsigned past_depth = 0;
  // cache_f holds results of val and cache_g those of fix, both addressed through slot; cache_il
  // holds results of in_loop by position.
  be_ptr* cache_f = nullptr;
  be_ptr* cache_g = nullptr;
  be_ptr* cache_il = nullptr;
  PastDepth depths;

  bool all_loops() const { return Bmc_Utils_IsAllLoopbacks(loop); }
  bool no_loop() const { return Bmc_Utils_IsNoLoopback(loop); }

  // Whether the successor of position k in the previous copy is position
  // j + 1. With a single loopback l the state at k repeats the state at l,
  // so the path goes on at l + 1 and the selector is a constant.
  be_ptr selector(int j) const {
    if (all_loops()) return BeEnc_name_to_timed(enc, loop_var, j);
    if (no_loop()) return Be_Falsity(be);
    // With k = 3 and loop = 1 selector(1) alone is true, which makes position 2 the loop entry.
    return j == loop ? Be_Truth(be) : Be_Falsity(be);
  }

  // Cell for formula row x, copy d and position t. With k = 3 and past depth 1 a formula takes 2 *
  // 4 = 8 cells, so row 1 at position 3 of copy 1 is cell 3 + 4 * (1 + 2) = 15, the last of the 16
  // cells for two formulas.
  int slot(int x, int t, int d) const {
    return t + (k + 1) * (d + static_cast<int>(past_depth + 1) * x);
  }
};

// Numbers the temporal subformulas from 0 in visiting order and returns how many there are, which
// sizes the caches. The explicit stack keeps deep formulas off the call stack.
int index_formula(KorvuEnv_ptr env, Bmc_Hash table, node_ptr formula, bool gf_fg) {
  int next = 0;
  Bmc_Stack stack = Bmc_Stack_new_stack(env);
  Bmc_Stack_push(stack, formula);
  while (Bmc_Stack_size(stack) > 0) {
    node_ptr n = Bmc_Stack_pop(stack);
    // Any stored value, -2 included, means visited, so a shared node is expanded once.
    if (Bmc_Hash_find(table, n) != -1) continue;
    switch (node_get_type(n)) {
      case ARRAY:
      case FALSE:
      case TRUE:
      case DOT:
      case BIT:
        Bmc_Hash_insert(table, n, -2);
        break;
      case IFF:
      case OR:
      case AND:
        Bmc_Hash_insert(table, n, -2);
        Bmc_Stack_push(stack, cdr(n));
        Bmc_Stack_push(stack, car(n));
        break;
      case NOT:
        Bmc_Hash_insert(table, n, -2);
        Bmc_Stack_push(stack, car(n));
        break;
      case S:
      case U:
      case T:
      case V:
        Bmc_Hash_insert(table, n, next++);
        Bmc_Stack_push(stack, cdr(n));
        Bmc_Stack_push(stack, car(n));
        break;
      case X:
      case Y:
      case Z:
      case H:
      case O:
        Bmc_Hash_insert(table, n, next++);
        Bmc_Stack_push(stack, car(n));
        break;
      case G:
      case F: {
        Bmc_Hash_insert(table, n, next++);
        node_ptr op = car(n);
        const int inner = node_get_type(n) == G ? F : G;
        // With the option on, G F h and F G h are handled as one unit, so the inner operator is
        // stepped over and gets no row from here. It is still numbered if it also occurs elsewhere
        // in the formula.
        Bmc_Stack_push(stack, gf_fg && node_get_type(op) == inner ? car(op) : op);
        break;
      }
      default:
        Bmc_Stack_delete(stack);
        invalid_code("formulaMap");
    }
  }
  Bmc_Stack_delete(stack);
  return next;
}

be_ptr val(Build& b, node_ptr f, int t, int d);
be_ptr fix(Build& b, node_ptr f, int t, int d);

bool is_unit(const Build& b, node_ptr f) {
  if (!opt_bmc_sbmc_gf_fg_opt(b.opts)) return false;
  const int kind = node_get_type(f);
  return (kind == G && node_get_type(car(f)) == F) || (kind == F && node_get_type(car(f)) == G);
}

// Value of f at the successor of position k, the loop entry, in copy d. Over all loopbacks, entry
// j is paired with the selector of j - 1; at most one selector holds, so it picks the value, and
// if none holds the result is false, just as without a loop. The second pass reads fix instead of
// val, because val would come back here at position k and never end.
be_ptr last(Build& b, node_ptr f, int d, bool second_pass) {
  auto value = [&](int t) { return second_pass ? fix(b, f, t, d) : val(b, f, t, d); };
  if (b.all_loops()) {
    be_ptr acc = Be_Falsity(b.be);
    for (int j = b.k; j >= 1; --j) {
      acc = Be_Or(b.be, acc, Be_And(b.be, value(j), b.selector(j - 1)));
    }
    return acc;
  }
  if (b.no_loop()) return Be_Falsity(b.be);
  return value(b.loop + 1);
}

// True when position i lies on the loop, that is when one of the selectors 0 to i - 1 holds. i
// starts at 1: position 0 is never on the loop, as the earliest entry is 1. Ascending calls find
// the result for i - 1 in the cache.
be_ptr in_loop(Build& b, int i) {
  be_ptr* cached = b.cache_il != nullptr ? &b.cache_il[i - 1] : nullptr;
  if (cached != nullptr && *cached != nullptr) return *cached;
  be_ptr result = i == 1 ? b.selector(0) : Be_Or(b.be, in_loop(b, i - 1), b.selector(i - 1));
  if (cached != nullptr) *cached = result;
  return result;
}

// The loop of a copy runs from its entry to k: j + 1 for a true selector
// l(j), l + 1 for a single loopback l.
be_ptr globally_il(Build& b, node_ptr h, int d) {
  if (b.all_loops()) {
    be_ptr acc = Be_Truth(b.be);
    for (int i = 1; i <= b.k; ++i) {
      acc = Be_And(b.be, acc, Be_Or(b.be, Be_Not(b.be, in_loop(b, i)), val(b, h, i, d)));
    }
    // Without a true selector the implications above all hold vacuously, so the existence of a
    // loop is demanded separately; otherwise G h could hold on a path without one.
    return Be_And(b.be, acc, in_loop(b, b.k));
  }
  if (b.no_loop()) return Be_Falsity(b.be);
  if (b.loop > b.k) return Be_Truth(b.be);
  be_ptr acc = Be_Truth(b.be);
  for (int i = b.loop + 1; i <= b.k; ++i) acc = Be_And(b.be, acc, val(b, h, i, d));
  return acc;
}

be_ptr eventually_il(Build& b, node_ptr h, int d) {
  if (b.all_loops()) {
    be_ptr acc = Be_Falsity(b.be);
    for (int i = 1; i <= b.k; ++i) {
      // No extra demand for a loop is needed here: without a true selector in_loop is false at
      // each position, and so is the whole disjunction.
      acc = Be_Or(b.be, acc, Be_And(b.be, in_loop(b, i), val(b, h, i, d)));
    }
    return acc;
  }
  if (b.no_loop() || b.loop > b.k) return Be_Falsity(b.be);
  be_ptr acc = Be_Falsity(b.be);
  for (int i = b.loop + 1; i <= b.k; ++i) acc = Be_Or(b.be, acc, val(b, h, i, d));
  return acc;
}

// Closes G, F and their units behind position k in the final copy. With the option on and k above
// 0, it tests the operand directly at the loop positions instead of unrolling the operator.
be_ptr gf_fg_last(Build& b, node_ptr f, int d) {
  if (b.k != 0 && opt_bmc_sbmc_il_opt(b.opts)) {
    const int kind = node_get_type(f);
    if (kind != G && kind != F) invalid_code("bmcSBMC_tableau_GF_FG_last");
    const bool unit = is_unit(b, f);
    node_ptr h = unit ? car(car(f)) : car(f);
    // G h and F G h need h everywhere on the loop; F h and G F h somewhere.
    const bool everywhere = (kind == G) != unit;
    return everywhere ? globally_il(b, h, d) : eventually_il(b, h, d);
  }
  if (b.k != 0 || !opt_bmc_sbmc_il_opt(b.opts)) return last(b, f, d, true);
  // Reached with bound 0 and the option on. It is switched off during the evaluation, so nested
  // calls take the plain branch above, and is set again afterwards.
  unset_bmc_sbmc_il_opt(b.opts);
  be_ptr result = last(b, f, d, true);
  set_bmc_sbmc_il_opt(b.opts);
  return result;
}

// Null when caching is off or the formula has no row, such as a conjunction or an inner operator
// skipped by index_formula. The pointer stays valid during recursion, because the caches are never
// resized.
be_ptr* cache_slot(Build& b, be_ptr* cache, node_ptr f, int t, int d) {
  if (cache == nullptr) return nullptr;
  const int x = Bmc_Hash_find(b.index, f);
  if (x < 0) return nullptr;
  return &cache[b.slot(x, t, d)];
}

// The past operators read the predecessor of position t in copy d: t - 1
// in the same copy, or position k of copy d - 1 when the loop entered the
// copy at t. Position 0 of a copy d >= 1 can only be entered through the
// loop, so its predecessor is position k of copy d - 1.
be_ptr predecessor(Build& b, node_ptr f, int t, int d) {
  // Callers answer position 0 of copy 0 themselves, so t is at least 1 here.
  if (d == 0) return val(b, f, t - 1, 0);
  // Position 1 is treated like position 0: its other neighbour, position 0, is outside any loop,
  // so in a later copy it is entered from k.
  if (t <= 1) return val(b, f, b.k, d - 1);
  // With k = 3 and loop = 1, Y p at position 2 reads p at 1 in copy 0, but in copy 1 selector(1)
  // is true and it reads p at 3 of copy 0.
  return Be_Ite(b.be, b.selector(t - 1), val(b, f, b.k, d - 1), val(b, f, t - 1, d));
}

// Unfolds f by one step at position t of copy d. Operands go through val again, so shared
// subformulas are reused.
be_ptr compute(Build& b, node_ptr f, int t, int d) {
  Be_Manager_ptr be = b.be;
  const int k = b.k;
  node_ptr l = car(f), r = cdr(f);
  const int kind = node_get_type(f);
  switch (kind) {
    case IFF:
      return Be_Iff(be, val(b, l, t, d), val(b, r, t, d));
    case OR:
      return Be_Or(be, val(b, l, t, d), val(b, r, t, d));
    case AND:
      return Be_And(be, val(b, l, t, d), val(b, r, t, d));
    case X: {
      if (t < k) return val(b, l, t + 1, d);
      const int pd = static_cast<int>(b.depths(f));
      // Leaving position k enters the next copy until the past depth is reached; later passes
      // repeat that copy, hence the cap. With k = 3, loop = 1 and no past operators, X p at 3 is p
      // at 2.
      return last(b, l, d < pd ? d + 1 : pd, false);
    }
    case U:
    case V: {
      const bool until = kind == U;
      // One expansion law for both operators: g or (f and rest) for U, and its dual, g and (f or
      // rest), for V.
      auto combine = [&](be_ptr g, be_ptr fv, be_ptr rest) {
        return until ? Be_Or(be, g, Be_And(be, fv, rest)) : Be_And(be, g, Be_Or(be, fv, rest));
      };
      if (t < k) return combine(val(b, r, t, d), val(b, l, t, d), val(b, f, t + 1, d));
      const int pd = static_cast<int>(b.depths(f));
      // Copies remain, so the operator itself continues at the entry of the next one.
      if (d < pd) return combine(val(b, r, k, d), val(b, l, k, d), last(b, f, d + 1, false));
      // In the final copy the loop closes through fix. For p U q with k = 2, loop = 0 and no past
      // operators, position 2 gives q2 or (p2 and (q1 or (p1 and q2))).
      return combine(val(b, r, k, pd), val(b, l, k, pd), last(b, f, pd, true));
    }
    case G:
    case F: {
      const bool globally = kind == G;
      if (is_unit(b, f)) {
        // On an infinite path G F h and F G h have the same value everywhere, so each position
        // defers to k and the expression is built once.
        if (t < k) return val(b, f, k, d);
        return gf_fg_last(b, f, static_cast<int>(b.depths(f)));
      }
      auto combine = [&](be_ptr x, be_ptr y) {
        return globally ? Be_And(be, x, y) : Be_Or(be, x, y);
      };
      if (t < k) return combine(val(b, l, t, d), val(b, f, t + 1, d));
      const int pd = static_cast<int>(b.depths(f));
      return combine(val(b, l, k, d), d < pd ? last(b, f, d + 1, false) : gf_fg_last(b, f, pd));
    }
    case S:
    case T: {
      const bool since = kind == S;
      // Nothing precedes the origin, so p S q and p T q both reduce to q there.
      if (t == 0 && d == 0) return val(b, r, 0, 0);
      be_ptr before = predecessor(b, f, t, d);
      return since ? Be_Or(be, val(b, r, t, d), Be_And(be, val(b, l, t, d), before))
                   : Be_And(be, val(b, r, t, d), Be_Or(be, val(b, l, t, d), before));
    }
    case Y:
    case Z:
      // The two previous-state operators differ at the origin only: Y demands a predecessor and is
      // false, Z does not and is true.
      if (t == 0 && d == 0) return kind == Y ? Be_Falsity(be) : Be_Truth(be);
      return predecessor(b, l, t, d);
    case H:
    case O: {
      if (t == 0 && d == 0) return val(b, l, 0, 0);
      be_ptr before = predecessor(b, f, t, d);
      return kind == H ? Be_And(be, val(b, l, t, d), before) : Be_Or(be, val(b, l, t, d), before);
    }
    default:
      bmc_tableau_check_ltl_kind(b.errmgr, kind, "f: ");
      ErrorMgr_internal_error(b.errmgr, "f: Unexpected operator, node type %d\n", kind);
  }
}

// X, Y and Z have rows as well, but their results are kept in the memo alone.
bool stored_in_f_cache(int kind) {
  switch (kind) {
    case S:
    case T:
    case U:
    case V:
    case G:
    case F:
    case H:
    case O:
      return true;
    default:
      return false;
  }
}

// First evaluator: the value of f at position t of copy d, following the path and entering new
// copies through compute. Its results are remembered whether or not the option for caching is on.
be_ptr val(Build& b, node_ptr f, int t, int d) {
  switch (node_get_type(f)) {
    case DOT:
    case BIT:
    case ARRAY:
    case NOT:
      // A literal depends on the position and not on the copy, so d is dropped.
      return bmc_tableau_literal(b.enc, f, t, b.k);
    case TRUE:
      return Be_Truth(b.be);
    case FALSE:
      return Be_Falsity(b.be);
    default:
      break;
  }
  // The translation recurses along the path, one level per position: a
  // bound deeper than the stack can take is refused.
  StackDepth_check(b.env);
  be_ptr* slot = cache_slot(b, b.cache_f, f, t, d);
  if (slot != nullptr && *slot != nullptr) return *slot;
  const MemoKey key{f, t, d};
  const auto known = b.memo.find(key);
  if (known != b.memo.end()) return known->second;
  be_ptr result = compute(b, f, t, d);
  // Inserted after compute has returned: the recursion adds entries of its own, so the iterator of
  // the earlier search cannot be reused.
  b.memo.emplace(key, result);
  if (slot != nullptr && stored_in_f_cache(node_get_type(f))) *slot = result;
  return result;
}

// Second evaluator, for operators that reach past k in the final copy. It unfolds them as val does
// but stops at k with the operand alone, which decides U and F as false and V and G as true beyond
// k. Started at the loop entry, it covers the rest of the loop once, and that suffices because the
// states after k repeat.
be_ptr fix(Build& b, node_ptr f, int t, int d) {
  const int kind = node_get_type(f);
  switch (kind) {
    case U:
    case V:
    case G:
    case F:
      break;
    default:
      bmc_tableau_check_ltl_kind(b.errmgr, kind, "g: ");
      invalid_code("get_g_at_time");
  }
  StackDepth_check(b.env);
  be_ptr* slot = cache_slot(b, b.cache_g, f, t, d);
  if (slot != nullptr && *slot != nullptr) return *slot;
  Be_Manager_ptr be = b.be;
  // The unary operators' operand plays the part of the right operand.
  node_ptr now = (kind == U || kind == V) ? cdr(f) : car(f);
  be_ptr result;
  if (t >= b.k) {
    result = val(b, now, t, d);
  } else if (kind == U) {
    result = Be_Or(be, val(b, now, t, d), Be_And(be, val(b, car(f), t, d), fix(b, f, t + 1, d)));
  } else if (kind == V) {
    result = Be_And(be, val(b, now, t, d), Be_Or(be, val(b, car(f), t, d), fix(b, f, t + 1, d)));
  } else if (kind == G) {
    result = Be_And(be, val(b, now, t, d), fix(b, f, t + 1, d));
  } else {
    result = Be_Or(be, val(b, now, t, d), fix(b, f, t + 1, d));
  }
  if (slot != nullptr) *slot = result;
  return result;
}

}  // namespace

unsigned bmc_past_depth(const node_ptr ltl_wff) {
  // The map of known depths lives for this call alone, so nothing is remembered between calls.
  return PastDepth()(ltl_wff);
}

be_ptr Bmc_SBMCTableau_GetLoopCondition(const BeEnc_ptr be_enc, const int k, const int l) {
  return Bmc_Tableau_GetLoopCondition(be_enc, k, l);
}

be_ptr BmcInt_SBMCTableau_GetAtTime(const BeEnc_ptr be_enc, const node_ptr ltl_wff,
                                    const int /*time*/, const int k, const int l) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(be_enc));
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(st));
  auto opts = node_env_options(env);
  // The initialisers follow the field order of Build; a new field needs its value at the matching
  // place.
  Build b{be_enc,
          BeEnc_get_be_manager(be_enc),
          env,
          opts,
          node_env_error_mgr(env),
          Bmc_Hash_new_htable(env),
          {},
          k,
          l,
          sbmc_loop_var_name_get(env),
          0,
          nullptr,
          nullptr,
          nullptr,
          {}};
  // Freed also when an error (a bound too deep for the stack) unwinds.
  struct Tables {
    Build& b;
    ~Tables() {
      Bmc_Hash_delete_table(b.index);
      FREE(b.cache_f);
      FREE(b.cache_g);
      FREE(b.cache_il);
    }
  } tables{b};
  // Must precede the evaluation, which turns this name into a timed variable wherever it asks for
  // a selector.
  if (b.all_loops() && b.loop_var == nullptr) {
    ErrorMgr_internal_error(b.errmgr, "The SBMC loop variable has not been installed.\n");
  }

  b.past_depth = b.depths(ltl_wff);
  const int n = index_formula(env, b.index, ltl_wff, opt_bmc_sbmc_gf_fg_opt(opts));
  auto zeroed = [](int count) {
    // At least one cell is allocated, so a formula without temporal operators or a bound of 0 does
    // not ask for an empty block.
    const size_t size = static_cast<size_t>(std::max(count, 1));
    be_ptr* block = ALLOC(be_ptr, size);
    std::fill_n(block, size, nullptr);
    return block;
  };
  if (opt_bmc_sbmc_cache(opts)) {
    // Rows times positions 0 to k times copies 0 to past_depth, the range that slot addresses.
    const int dim = n * (k + 1) * static_cast<int>(b.past_depth + 1);
    b.cache_f = zeroed(dim);
    b.cache_g = zeroed(dim);
    // Loop membership is defined for positions 1 to k, hence k cells.
    if (opt_bmc_sbmc_il_opt(opts)) b.cache_il = zeroed(k);
  }

  be_ptr result = val(b, ltl_wff, 0, 0);
  if (b.all_loops()) {
    Be_Manager_ptr be = b.be;
    be_ptr c1 = Be_Truth(be);
    // A true selector j obliges the path to satisfy the loop condition from k back to j; a false
    // one demands nothing.
    for (int j = k - 1; j >= 0; --j) {
      c1 = Be_And(be, c1,
                  Be_Implies(be, b.selector(j), Bmc_SBMCTableau_GetLoopCondition(be_enc, k, j)));
    }
    be_ptr c2 = Be_Truth(be);
    be_ptr earlier = Be_Falsity(be);
    // Allows at most one true selector with a chain linear in k. For k = 3 it adds l(0) implies
    // not l(1), and l(0) or l(1) implies not l(2). All selectors may be false, which stands for a
    // path without a loop.
    for (int i = 1; i < k; ++i) {
      earlier = Be_Or(be, earlier, b.selector(i - 1));
      c2 = Be_And(be, c2, Be_Implies(be, earlier, Be_Not(be, b.selector(i))));
    }
    result = Be_And(be, result, Be_And(be, c1, c2));
  }

  return result;
}

be_ptr Bmc_SBMCTableau_GetNoLoop(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k) {
  return BmcInt_SBMCTableau_GetAtTime(BeFsm_get_be_encoding(be_fsm), ltl_wff, 0, k,
                                      Bmc_Utils_GetNoLoopback());
}

be_ptr Bmc_SBMCTableau_GetSingleLoop(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k,
                                     const int l) {
  BeEnc_ptr enc = BeFsm_get_be_encoding(be_fsm);
  // The loop condition is conjoined here because the evaluation adds such conditions in the case
  // of all loopbacks alone.
  return Be_And(BeEnc_get_be_manager(enc), Bmc_SBMCTableau_GetLoopCondition(enc, k, l),
                BmcInt_SBMCTableau_GetAtTime(enc, ltl_wff, 0, k, l));
}

be_ptr Bmc_SBMCTableau_GetAllLoops(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k,
                                   const int l) {
  // Here l must be the marker for all loopbacks; the result already carries the loop conditions
  // and the limit of one selector.
  return BmcInt_SBMCTableau_GetAtTime(BeFsm_get_be_encoding(be_fsm), ltl_wff, 0, k, l);
}
