/*
 * Rewrites PSL formulas in three layers. The SERE layer works on the compounds &&, & and | and
 * repeats its pass until none reports a change. The suffix-operator layer brings each premise into
 * that form and replaces the operator by Boolean, next, until and release operators where a rule
 * fits. The separated-normal-form layer splits always (b -> S) into conjuncts with simpler
 * premises, linked by fresh variables. Results are memoised per node in tables kept in the
 * environment, and a changed flag tells the caller whether a rule was applied.
 */
#include "tabri/core/sugar/sugarKorvu_date07.h"

#include <numeric>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/sugar/sugarNormalize.h"
#include "tabri/core/sugar/sugarUtils.h"

namespace {

const char kSereMemo[] = "sere_memoizing_hash";
const char kSuffixMemo[] = "suffix_operator_memoizing_hash";
const char kSonfMemo[] = "sonf_replace_var_normalize_memoizing_hash";

bool is(PslNode_ptr n, int k) {
  return n != nullptr && psl_node_get_op(n) == k;
}

bool is_true_const(PslNode_ptr p) {
  return psl_node_is_leaf(p) && (is(p, TRUE) || (is(p, NUMBER) && node_get_int(p) == 1));
}
bool is_false_const(PslNode_ptr p) {
  return psl_node_is_leaf(p) && (is(p, FALSE) || (is(p, NUMBER) && node_get_int(p) == 0));
}
// Nodes are compared by address, so this recognises !p against the very same p, not against an
// equivalent formula.
bool complementary(PslNode_ptr p, PslNode_ptr q) {
  return (is(p, NOT) && psl_node_get_left(p) == q) || (is(q, NOT) && psl_node_get_left(q) == p);
}

}  // namespace

// Simplifies before it builds: a & a gives a, a & !a gives false, and a constant operand decides
// the result or drops out. An AND node is made when none of these cases fits.
PslNode_ptr Psl_make_and(NodeMgr_ptr nm, PslNode_ptr p, PslNode_ptr q) {
  if (p == q) return p;
  if (complementary(p, q) || is_false_const(p)) return psl_node_make_false(nm);
  if (is_true_const(p)) return q;
  if (is_true_const(q)) return p;
  if (is_false_const(q)) return psl_node_make_false(nm);
  return psl_new_node(nm, AND, p, q);
}

PslNode_ptr Psl_make_or(NodeMgr_ptr nm, PslNode_ptr p, PslNode_ptr q) {
  if (p == q) return p;
  if (complementary(p, q) || is_true_const(p)) return psl_node_make_true(nm);
  if (is_false_const(p)) return q;
  if (is_true_const(q)) return psl_node_make_true(nm);
  if (is_false_const(q)) return p;
  return psl_new_node(nm, OR, p, q);
}

PslNode_ptr Psl_make_not(NodeMgr_ptr nm, PslNode_ptr p) {
  if (is_true_const(p)) return psl_node_make_false(nm);
  if (is_false_const(p)) return psl_node_make_true(nm);
  if (is(p, NOT)) return psl_node_get_left(p);
  return psl_new_node(nm, NOT, p, nullptr);
}

PslNode_ptr Psl_make_imply(NodeMgr_ptr nm, PslNode_ptr p, PslNode_ptr q) {
  if (p == q) return psl_node_make_true(nm);
  // If q is !p, then p -> !p holds exactly when p is false, which is q itself; !q -> q gives q in
  // the same way. A true p leaves q too, so the cases share one return.
  if (complementary(p, q) || is_true_const(p)) return q;
  if (is_true_const(q) || is_false_const(p)) return psl_node_make_true(nm);
  if (is_false_const(q)) return Psl_make_not(nm, p);
  return psl_new_node(nm, IMPLIES, p, q);
}

void sere_memoize_init(KorvuEnv_ptr env) {
  sugar_memoize_init(env, kSereMemo);
}
void sere_memoize_quit(KorvuEnv_ptr env) {
  sugar_memoize_quit(env, kSereMemo);
}
// The SERE normal form is also asked for by the SMT bounded model checking,
// in environments without the PSL translation package: there it is simply
// not memoised.
void sere_memoize(KorvuEnv_ptr env, PslNode_ptr key, PslNode_ptr value) {
  if (KorvuEnv_has_value(env, kSereMemo)) sugar_memoize(env, key, value, kSereMemo);
}
PslNode_ptr sere_memoized(KorvuEnv_ptr env, PslNode_ptr key) {
  if (!KorvuEnv_has_value(env, kSereMemo)) return nullptr;
  return static_cast<PslNode_ptr>(sugar_memoized(env, key, kSereMemo));
}
void suffix_operator_memoize_init(KorvuEnv_ptr env) {
  sugar_memoize_init(env, kSuffixMemo);
}
void suffix_operator_memoize_quit(KorvuEnv_ptr env) {
  sugar_memoize_quit(env, kSuffixMemo);
}
void suffix_operator_memoize(KorvuEnv_ptr env, PslNode_ptr key, PslNode_ptr value) {
  // Unlike sere_memoize, this uses the table without asking whether it exists, so
  // suffix_operator_memoize_init has to run first.
  sugar_memoize(env, key, value, kSuffixMemo);
}
PslNode_ptr suffix_operator_memoized(KorvuEnv_ptr env, PslNode_ptr key) {
  return static_cast<PslNode_ptr>(sugar_memoized(env, key, kSuffixMemo));
}
void sonf_replace_var_normalize_memoize_init(KorvuEnv_ptr env) {
  sugar_memoize_init(env, kSonfMemo);
}
void sonf_replace_var_normalize_memoize_quit(KorvuEnv_ptr env) {
  sugar_memoize_quit(env, kSonfMemo);
}
void sonf_replace_var_normalize_memoize(KorvuEnv_ptr env, PslNode_ptr key, PslNode_ptr value) {
  sugar_memoize(env, key, value, kSonfMemo);
}
PslNode_ptr sonf_replace_var_normalize_memoized(KorvuEnv_ptr env, PslNode_ptr key) {
  return static_cast<PslNode_ptr>(sugar_memoized(env, key, kSonfMemo));
}

// ---------------------------------------------------------------------------
// SERE notions

namespace {

// Removes all outer braces, also those around a Boolean: {{a}} gives a, where head_form gives {a}.
PslNode_ptr strip(PslNode_ptr x) {
  while (is(x, PSL_SERE)) x = psl_node_get_left(x);
  return x;
}

bool trans_prop(PslNode_ptr x) {
  return psl_node_sere_is_trans_propositional(x);
}

// The innermost braces around the Boolean of a transition-propositional SERE.
PslNode_ptr head_form(PslNode_ptr x) {
  while (is(x, PSL_SERE) && is(psl_node_get_left(x), PSL_SERE)) x = psl_node_get_left(x);
  return x;
}

bool unbounded_star(PslNode_ptr x) {
  return psl_node_sere_is_star(x) && !psl_node_sere_is_star_count(x);
}

// x[*] of a propositional x, looking through braces. Counted stars are not
// taken: after the expansion of counts only [*0] is left, whose matches the
// rules for stars do not describe.
bool prop_star(PslNode_ptr x) {
  return psl_node_is_propstar(x) && unbounded_star(strip(x));
}

// The repeated expression of a repetition (braces removed), TRUE for a bare
// one.
PslNode_ptr rep_expr(NodeMgr_ptr nm, PslNode_ptr x) {
  // x must be a repetition, possibly in braces. A bare [*] repeats arbitrary cycles, hence TRUE
  // for the absent expression.
  PslNode_ptr e = psl_node_sere_repeated_get_expr(strip(x));
  return e == nullptr ? psl_node_make_true(nm) : e;
}

// A SERE over e: e itself when it is one, else {e}.
PslNode_ptr as_sere(NodeMgr_ptr nm, PslNode_ptr e) {
  return psl_node_is_sere(e) ? e : psl_new_node(nm, PSL_SERE, e, nullptr);
}

PslNode_ptr braces(NodeMgr_ptr nm, PslNode_ptr e) {
  return psl_new_node(nm, PSL_SERE, e, nullptr);
}

bool is_concat(PslNode_ptr x) {
  return is(x, PSL_SERECONCAT);
}
bool is_fusion(PslNode_ptr x) {
  return is(x, PSL_SEREFUSION);
}

// The compound operator (PSL_AND for &&, AND for &, OR for |) or -1.
int compound_op(PslNode_ptr x) {
  // The operator node is the left child of the compound node, and the two operands hang below the
  // operator. The rewriters reach them by the same two steps.
  return is(x, PSL_SERECOMPOUND) ? psl_node_get_op(psl_node_get_left(x)) : -1;
}

PslNode_ptr compound(NodeMgr_ptr nm, PslNode_ptr a, int op, PslNode_ptr b) {
  return psl_node_make_sere_compound(nm, a, op, b);
}

// Reads a repetition count: for the range 2:5, low selects 2 and otherwise 5 is taken, while a
// plain 3 gives 3 either way. The result is -1 when the bound is not a number.
int count_value(PslNode_ptr count, bool low) {
  if (psl_node_is_number(count)) return psl_node_number_get_value(count);
  if (psl_node_is_range(count)) {
    PslNode_ptr bound = low ? psl_node_range_get_low(count) : psl_node_range_get_high(count);
    if (psl_node_is_number(bound)) return psl_node_number_get_value(bound);
  }
  return -1;
}

}  // namespace

// Tells whether x matches the empty word, which decides many rules below, since a part that may be
// empty can be skipped. It recurses into the left operand and loops on the right one.
bool psl_sere_contain_empty(PslNode_ptr x) {
  while (true) {
    if (x == nullptr) return false;
    if (trans_prop(x)) return false;
    switch (psl_node_get_op(x)) {
      case PSL_SERE:
        x = psl_node_get_left(x);
        continue;
      case PSL_SERECONCAT:
        if (!psl_sere_contain_empty(psl_node_get_left(x))) return false;
        x = psl_node_get_right(x);
        continue;
      case PSL_SEREFUSION:
        // The two sides of a fusion share a cycle, so a match has at least one.
        return false;
      case PSL_SERECOMPOUND: {
        PslNode_ptr op = psl_node_get_left(x);
        const bool left = psl_sere_contain_empty(psl_node_get_left(op));
        // One test serves both kinds of operator. For | a left side that may be empty settles the
        // answer as true; for && and & one that may not be empty settles it as false. Otherwise
        // the right side decides.
        if (psl_node_get_op(op) == OR ? left : !left) return left;
        x = psl_node_get_right(op);
        continue;
      }
      case PSL_SEREREPEATED: {
        // Exact for every repetition: a wrong "no" would let the length
        // rules drop matches.
        PslNode_ptr operand = psl_node_get_left(psl_node_get_left(x));
        PslNode_ptr count = psl_node_get_right(x);
        switch (psl_node_sere_repeated_get_op(x)) {
          case PSL_LBSPLAT:
            // No count means zero or more, and a lower bound of 0, as in [*0:3], also allows no
            // iteration. With a higher bound the repeated expression decides, and a bare star then
            // needs real cycles, hence false.
            if (count == nullptr || count_value(count, true) == 0) return true;
            if (operand == nullptr) return false;
            x = operand;
            continue;
          case PSL_LBPLUSRB:
            if (operand == nullptr) return false;
            x = operand;
            continue;
          case PSL_LBEQ:
            // [=0] asks for no occurrence, which the empty word satisfies.
            return count != nullptr && count_value(count, true) == 0;
          default:
            return false;
        }
      }
      default:
        return false;
    }
  }
}

// Gives the number of cycles that a match of x must have, or -1 when none is determined. Compounds
// give -1, and so do repetitions other than [*0].
int psl_sere_compute_length(KorvuEnv_ptr env, PslNode_ptr x) {
  if (trans_prop(x)) return 1;
  x = strip(x);
  if (x == nullptr) return -1;
  if (!psl_node_is_sere(x) && !is_concat(x) && !is_fusion(x) && !is(x, PSL_SERECOMPOUND)) {
    return PslNode_is_trans_propositional(x) ? 1 : -1;
  }
  if (psl_node_sere_is_star_count_zero(x)) return 0;
  const bool concat = is_concat(x);
  if (concat || is_fusion(x)) {
    const int l1 = psl_sere_compute_length(env, psl_node_get_left(x));
    const int l2 = psl_sere_compute_length(env, psl_node_get_right(x));
    OptsHandler_ptr opts = node_env_options(env);
    if (opt_verbose_level_gt(opts, 2)) {
      auto* printer = node_env_wff_printer(env);
      Logger_ptr logger = node_env_logger(env);
      const char* name = "psl_sere_compute_length";
      if (l1 != -1) {
        Logger_nlog(logger, printer, "\n-- %s: r1 = %N", name, psl_node_get_left(x));
        Logger_log(logger, "\n-- %s: l(r1) = %d\n", name, l1);
      }
      if (l2 != -1) {
        Logger_nlog(logger, printer, "\n-- %s: r2 = %N", name, psl_node_get_right(x));
        Logger_log(logger, "\n-- %s: l(r2) = %d\n", name, l2);
      }
    }
    if (l1 < 0 || l2 < 0) return -1;
    // A fusion overlaps by one cycle: two parts of length 2 give 4 when concatenated and 3 when
    // fused.
    return concat ? l1 + l2 : l1 + l2 - 1;
  }
  return -1;
}

// Equality by address that sees through braces. Braces around a non-propositional expression are
// peeled off p first and then off q, with a comparison after each step. Braces around a Boolean
// are kept, so {a} and a differ.
bool psl_node_is_equal(PslNode_ptr p, PslNode_ptr q) {
  auto non_prop_braces = [](PslNode_ptr x) {
    return is(x, PSL_SERE) && !PslNode_is_propositional(psl_node_get_left(x));
  };
  while (p != q) {
    if (p == nullptr || q == nullptr) return false;
    if (PslNode_is_propositional(p) && PslNode_is_propositional(q)) return false;
    if (non_prop_braces(p)) {
      p = psl_node_get_left(p);
    } else if (non_prop_braces(q)) {
      q = psl_node_get_left(q);
    } else {
      return false;
    }
  }
  return true;
}

// Takes element off one end of a chain of concatenations and fusions and rebuilds the nodes above
// it: removing {a} from the left of ({a} ; {b}) ; {c} gives {b} ; {c}. The result is null when the
// chain is the element itself.
PslNode_ptr psl_node_prune_date07(NodeMgr_ptr nm, PslNode_ptr q, PslNode_ptr element,
                                  bool left_mode) {
  if (q == nullptr || psl_node_is_equal(q, element)) return nullptr;
  if (trans_prop(q)) return q;
  PslNode_ptr l = psl_node_get_left(q);
  PslNode_ptr r = psl_node_get_right(q);
  const int op = psl_node_get_op(q);
  if (left_mode) {
    if (psl_node_is_equal(l, element)) return r;
    return psl_new_node(nm, op, psl_node_prune_date07(nm, l, element, true), r);
  }
  if (op == PSL_SERE) return q;
  if (psl_node_is_equal(r, element)) return l;
  return psl_new_node(nm, op, l, psl_node_prune_date07(nm, r, element, false));
}

// Follows the left or right spine of a chain to its end and returns that end if it is a braced
// Boolean. In ({a} ; {b}) : {c} the left end is {a} and the right end {c}; a chain that ends in a
// repetition gives null.
PslNode_ptr PSL_sere_rewrite_1_is_concat_fusion(PslNode_ptr x, bool left_mode) {
  while (x != nullptr) {
    if (is(x, PSL_SERE)) {
      if (!psl_node_is_sere(psl_node_get_left(x))) return x;
      x = psl_node_get_left(x);
    } else if (is_concat(x) || is_fusion(x)) {
      x = left_mode ? psl_node_get_left(x) : psl_node_get_right(x);
    } else {
      return nullptr;
    }
  }
  return nullptr;
}

// Finds the operator that joins element to the rest of the chain: in ({a} ; {b}) : {c} the left
// end {a} is joined by the concatenation and the right end {c} by the fusion. The result is -1 if
// the chain is the element alone, which tells callers that nothing would be left after pruning.
int PSL_sere_rewrite_1_get_op(PslNode_ptr chain, PslNode_ptr element, bool left_mode) {
  if (psl_node_is_equal(chain, element)) return -1;
  PslNode_ptr x = chain;
  while (x != nullptr && !psl_node_is_equal(x, element)) {
    if (is(x, PSL_SERE)) {
      x = psl_node_get_left(x);
      continue;
    }
    if (!is_concat(x) && !is_fusion(x)) return -1;
    PslNode_ptr next = left_mode ? psl_node_get_left(x) : psl_node_get_right(x);
    if (psl_node_is_equal(next, element)) return psl_node_get_op(x);
    x = next;
  }
  return -1;
}

PslNode_ptr PSL_sere_rewrite_1_is_concat_fusion_prop_star(PslNode_ptr x) {
  while (x != nullptr) {
    // Tested before the descent through braces, so a star in braces is returned with its braces.
    if (prop_star(x)) return x;
    if (is(x, PSL_SERE) || is_concat(x) || is_fusion(x)) {
      x = psl_node_get_left(x);
    } else {
      return nullptr;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// SERE rewriting

namespace {

// Applies one pass of rules to a SERE. Operands are rewritten first, then the compound operator
// selects one of three rule sets, each an ordered list in which the first fitting row returns. The
// order matters, because a later row can count on the simpler shapes having been taken before it.
struct SereRewriter {
  KorvuEnv_ptr env;
  NodeMgr_ptr nm;

  void trace(const char* label, PslNode_ptr s) {
    StreamMgr_ptr streams = node_env_streams(env);
    auto* printer = node_env_wff_printer(env);
    StreamMgr_nprint_error(streams, printer, "-- %s -- %s: %N\n", "SERE Rewrite", label, s);
  }

  PslNode_ptr exit(const char* label, PslNode_ptr res) {
    trace(label, res);
    return res;
  }

  PslNode_ptr rw(PslNode_ptr s, char* changed) { return PSL_sere_rewrite_1(env, s, changed); }

  PslNode_ptr chain_head(PslNode_ptr x) { return PSL_sere_rewrite_1_is_concat_fusion(x, true); }
  PslNode_ptr chain_tail(PslNode_ptr x) { return PSL_sere_rewrite_1_is_concat_fusion(x, false); }
  int join(PslNode_ptr chain, PslNode_ptr element, bool left = true) {
    return PSL_sere_rewrite_1_get_op(chain, element, left);
  }
  PslNode_ptr rest(PslNode_ptr chain, PslNode_ptr element, bool left = true) {
    return psl_node_prune_date07(nm, chain, element, left);
  }
  // Joins two braced Booleans into one: {a} and {b} give {a & b}, and {a} with {!a} gives a braced
  // false.
  PslNode_ptr both(PslNode_ptr a, PslNode_ptr b) {
    return braces(nm, Psl_make_and(nm, strip(a), strip(b)));
  }
  bool no_count_rep(PslNode_ptr x) { return unbounded_star(x); }
  PslNode_ptr mk(int op, PslNode_ptr l, PslNode_ptr r) { return psl_new_node(nm, op, l, r); }
  PslNode_ptr star(PslNode_ptr x) { return psl_node_make_sere_star(nm, x); }
  // Concatenates n copies of x, nested to the right: n = 3 gives x ; (x ; x). n should be at least
  // 1, since x itself is the starting value.
  PslNode_ptr power(PslNode_ptr x, int n) {
    PslNode_ptr res = x;
    for (int i = 1; i < n; ++i) res = psl_node_make_sere_concat(nm, x, res);
    return res;
  }

  // L && R for a single-cycle L and R = x ; y, by which parts of R may be
  // empty.
  PslNode_ptr one_cycle_and_concat(PslNode_ptr one, PslNode_ptr r, const char* const labels[4]) {
    PslNode_ptr x = psl_node_get_left(r);
    PslNode_ptr y = psl_node_get_right(r);
    const bool ex = psl_sere_contain_empty(x);
    const bool ey = psl_sere_contain_empty(y);
    // A match of one has a single cycle, so in x ; y one side takes that cycle and the other must
    // be empty. If neither can be empty the match needs two cycles or more, hence false.
    if (!ex && !ey) return exit(labels[0], braces(nm, psl_node_make_false(nm)));
    // x cannot be empty here, so it takes the cycle and y, which can be empty, drops out. The next
    // row mirrors this.
    if (!ex) return exit(labels[1], compound(nm, one, PSL_AND, x));
    if (!ey) return exit(labels[2], compound(nm, one, PSL_AND, y));
    return exit(labels[3],
                compound(nm, compound(nm, one, PSL_AND, x), OR, compound(nm, one, PSL_AND, y)));
  }

  // Rewrites L && R, whose operands must match the same stretch of cycles; both have already been
  // rewritten. changed is set in advance and put back to the operands' flags if no row fits.
  PslNode_ptr length_matching(PslNode_ptr L, PslNode_ptr R, char cL, char cR, char* changed) {
    *changed = 1;
    const bool tl = trans_prop(L);
    const bool tr = trans_prop(R);
    if (tl && tr) return exit("&&1:Exit", both(L, R));
    if (tl && no_count_rep(R)) {
      // One cycle has room for one non-empty iteration, so {a} && x[*] needs x just once.
      return exit("&&2:Exit", compound(nm, head_form(L), PSL_AND, as_sere(nm, rep_expr(nm, R))));
    }
    if (tr && no_count_rep(L)) {
      return exit("&&2:Exit", compound(nm, head_form(R), PSL_AND, as_sere(nm, rep_expr(nm, L))));
    }
    if (tl && is_fusion(R)) {
      // When a fusion spans a single cycle, both its sides fall on that cycle, so it turns into a
      // conjunction.
      return exit("&&3:Exit",
                  compound(nm, compound(nm, head_form(L), PSL_AND, psl_node_get_left(R)), PSL_AND,
                           psl_node_get_right(R)));
    }
    if (tr && is_fusion(L)) {
      return exit("&&4:Exit",
                  compound(nm, compound(nm, head_form(R), PSL_AND, psl_node_get_left(L)), PSL_AND,
                           psl_node_get_right(L)));
    }
    if (tl && is_concat(R)) {
      static const char* const labels[] = {"&&5.1:Exit", "&&5.2:Exit", "&&5.3:Exit", "&&5.4:Exit"};
      return one_cycle_and_concat(L, R, labels);
    }
    if (tr && is_concat(L)) {
      static const char* const labels[] = {"&&6.1:Exit", "&&6.2:Exit", "&&6.3:Exit", "&&6.4:Exit"};
      return one_cycle_and_concat(R, L, labels);
    }
    const bool sl = prop_star(L);
    const bool sr = prop_star(R);
    if (sl && (is_concat(R) || is_fusion(R))) {
      // A star of a Boolean restricts each cycle separately, so it can be handed to both parts:
      // a[*] && (x ; y) gives (a[*] && x) ; (a[*] && y).
      return exit("&&7:Exit", mk(psl_node_get_op(R), compound(nm, L, PSL_AND, psl_node_get_left(R)),
                                 compound(nm, L, PSL_AND, psl_node_get_right(R))));
    }
    if (sr && (is_concat(L) || is_fusion(L))) {
      return exit("&&8:Exit", mk(psl_node_get_op(L), compound(nm, R, PSL_AND, psl_node_get_left(L)),
                                 compound(nm, R, PSL_AND, psl_node_get_right(L))));
    }
    if (sl && sr) {
      return exit("&&9:Exit", star(braces(nm, Psl_make_and(nm, rep_expr(nm, L), rep_expr(nm, R)))));
    }
    if (sl && no_count_rep(R)) {
      // The Boolean star moves inside the repetition, because a[*] && x[*] restricts the
      // iterations of x all alike.
      return exit("&&10:Exit", star(compound(nm, L, PSL_AND, as_sere(nm, rep_expr(nm, R)))));
    }
    if (sr && no_count_rep(L)) {
      return exit("&&11:Exit", star(compound(nm, R, PSL_AND, as_sere(nm, rep_expr(nm, L)))));
    }
    PslNode_ptr hl = chain_head(L);
    PslNode_ptr hr = chain_head(R);
    // Boolean heads joined by the same operator line up on the first cycle: ({a} ; x) && ({b} ; y)
    // gives {a & b} ; (x && y). The test against -1 ensures that both sides have a rest to
    // conjoin.
    if (hl != nullptr && hr != nullptr && join(L, hl) == join(R, hr) && join(L, hl) != -1) {
      char c = 0;
      // The rest is rewritten at once, and its flag can be dropped because changed is already set.
      PslNode_ptr tail = rw(compound(nm, rest(L, hl), PSL_AND, rest(R, hr)), &c);
      return exit("&&12:Exit", mk(join(L, hl), both(hl, hr), tail));
    }
    PslNode_ptr tl_ = chain_tail(L);
    PslNode_ptr tr_ = chain_tail(R);
    if (tl_ != nullptr && tr_ != nullptr && join(L, tl_, false) == join(R, tr_, false) &&
        join(L, tl_, false) != -1) {
      char c = 0;
      // Mirror image of the row before, for the last cycle. Both operands span the same cycles, so
      // their last ones coincide.
      PslNode_ptr front = rw(compound(nm, rest(L, tl_, false), PSL_AND, rest(R, tr_, false)), &c);
      return exit("&&13:Exit", mk(join(L, tl_, false), front, both(tl_, tr_)));
    }
    // A propositional-star head: it is either left behind (zero cycles) or
    // takes the first cycle. Only across concatenations: a fusion does not
    // let the star be skipped.
    PslNode_ptr pl = PSL_sere_rewrite_1_is_concat_fusion_prop_star(L);
    PslNode_ptr pr = PSL_sere_rewrite_1_is_concat_fusion_prop_star(R);
    auto concat_joined = [&](PslNode_ptr chain, PslNode_ptr element) {
      return element != nullptr && join(chain, element) == PSL_SERECONCAT;
    };
    // Take L = p[*] ; x and R = {b} ; y. Either the star is skipped, giving x && R, or its first
    // cycle meets b, giving {p & b} ; (L && y). L stays whole in the second part, as more cycles
    // of p may follow.
    if (concat_joined(L, pl) && concat_joined(R, hr)) {
      return exit("&&14:Exit",
                  compound(nm, compound(nm, rest(L, pl), PSL_AND, R), OR,
                           psl_node_make_sere_concat(
                               nm, braces(nm, Psl_make_and(nm, rep_expr(nm, pl), strip(hr))),
                               compound(nm, L, PSL_AND, rest(R, hr)))));
    }
    if (concat_joined(L, hl) && concat_joined(R, pr)) {
      return exit("&&15:Exit",
                  compound(nm, compound(nm, rest(R, pr), PSL_AND, L), OR,
                           psl_node_make_sere_concat(
                               nm, braces(nm, Psl_make_and(nm, rep_expr(nm, pr), strip(hl))),
                               compound(nm, R, PSL_AND, rest(L, hl)))));
    }
    if (concat_joined(L, pl) && concat_joined(R, pr)) {
      // Star heads p[*] ; x and q[*] ; y run together as {p & q}[*] while both last. After that
      // one of them has finished, so either x meets all of R or y meets all of L.
      return exit("&&16:Exit",
                  psl_node_make_sere_concat(
                      nm, star(braces(nm, Psl_make_and(nm, rep_expr(nm, pl), rep_expr(nm, pr)))),
                      compound(nm, compound(nm, rest(L, pl), PSL_AND, R), OR,
                               compound(nm, L, PSL_AND, rest(R, pr)))));
    }
    if (unbounded_star(L) && unbounded_star(R)) {
      PslNode_ptr x = psl_node_get_left(psl_node_get_left(L));
      PslNode_ptr y = psl_node_get_left(psl_node_get_left(R));
      const int lx = x == nullptr ? 1 : psl_sere_compute_length(env, x);
      const int ly = y == nullptr ? 1 : psl_sere_compute_length(env, y);
      // A zero length has no common multiple: the general row applies.
      if (lx > 0 && ly > 0) {
        // Iterations of fixed lengths meet again after their least common multiple. For lengths 2
        // and 3 that is 6, so three copies of x are matched against two of y, and this block is
        // repeated.
        const int m = std::lcm(lx, ly);
        PslNode_ptr tx = x == nullptr ? braces(nm, psl_node_make_true(nm)) : x;
        PslNode_ptr ty = y == nullptr ? braces(nm, psl_node_make_true(nm)) : y;
        return exit("&&16:Exit", star(compound(nm, power(tx, m / lx), PSL_AND, power(ty, m / ly))));
      }
    }
    *changed = cL || cR;
    // No row fitted: the compound is rebuilt over the rewritten operands, and changed reports just
    // what happened inside them.
    return exit("&&17:Exit", braces(nm, compound(nm, L, PSL_AND, R)));
  }

  // L & R for a single-cycle L and R = x ; y without a Boolean head.
  PslNode_ptr one_cycle_amp_concat(PslNode_ptr one, PslNode_ptr r, const char* const labels[4]) {
    PslNode_ptr x = psl_node_get_left(r);
    PslNode_ptr y = psl_node_get_right(r);
    const bool ex = psl_sere_contain_empty(x);
    const bool ey = psl_sere_contain_empty(y);
    // The fusion asks for the Boolean in the first cycle of a match of r, which is how & reads
    // when the other side lasts a single cycle.
    PslNode_ptr fused = psl_new_node(nm, PSL_SEREFUSION, one, r);
    if (!ex && !ey) return exit(labels[0], fused);
    if (!ex) return exit(labels[1], compound(nm, fused, OR, compound(nm, one, PSL_AND, x)));
    if (!ey) return exit(labels[2], compound(nm, fused, OR, compound(nm, one, PSL_AND, y)));
    // r also matches the empty word, which leaves the one cycle alone.
    return exit(labels[3], compound(nm, one, OR, fused));
  }

  // Rewrites L & R, where one side may end before the other. The plan is that of &&, with changed
  // set in advance, but the rows must allow for the shorter side ending early.
  PslNode_ptr non_length_matching(PslNode_ptr L, PslNode_ptr R, char cL, char cR, char* changed) {
    *changed = 1;
    const bool tl = trans_prop(L);
    const bool tr = trans_prop(R);
    if (tl && tr) return exit("&1:Exit", both(L, R));
    PslNode_ptr hl = chain_head(L);
    PslNode_ptr hr = chain_head(R);
    if (tl && hr != nullptr && join(R, hr) != -1) {
      char c = 0;
      // The single cycle falls on the head of the chain: {a} & ({b} ; x) gives {a & b} ; x, and a
      // has no bearing on x.
      return exit("&2:Exit", mk(join(R, hr), both(L, hr), rw(rest(R, hr), &c)));
    }
    if (tr && hl != nullptr && join(L, hl) != -1) {
      char c = 0;
      return exit("&3:Exit", mk(join(L, hl), both(R, hl), rw(rest(L, hl), &c)));
    }
    if (tl && is_concat(R)) {
      static const char* const labels[] = {"&4.1:Exit", "&4.2:Exit", "&4.3:Exit", "&4.4:Exit"};
      return one_cycle_amp_concat(L, R, labels);
    }
    if (tr && is_concat(L)) {
      static const char* const labels[] = {"&5.1:Exit", "&5.2:Exit", "&5.3:Exit", "&5.4:Exit"};
      return one_cycle_amp_concat(R, L, labels);
    }
    if (hl != nullptr && hr != nullptr && join(L, hl) == join(R, hr) && join(L, hl) != -1) {
      char c = 0;
      // The tails are joined by & and not by &&, because after the shared first cycle they may
      // still differ in length.
      PslNode_ptr tail = rw(compound(nm, rest(L, hl), AND, rest(R, hr)), &c);
      return exit("&6:Exit", mk(join(L, hl), both(hl, hr), tail));
    }
    if (tl && no_count_rep(R)) {
      // The repetition may match the empty word, leaving {a} alone; otherwise a holds in its first
      // cycle, which the fusion expresses.
      return exit("&8:Exit", compound(nm, L, OR, psl_new_node(nm, PSL_SEREFUSION, L, R)));
    }
    if (tr && no_count_rep(L)) {
      return exit("&9:Exit", compound(nm, R, OR, psl_new_node(nm, PSL_SEREFUSION, R, L)));
    }
    if (tl && is_fusion(R)) return exit("&10:Exit", psl_new_node(nm, PSL_SEREFUSION, L, R));
    if (tr && is_fusion(L)) return exit("&11:Exit", psl_new_node(nm, PSL_SEREFUSION, R, L));
    if (prop_star(L)) {
      // a[*] may end anywhere within R, even at once, so R alone is enough. Otherwise it runs on
      // past R, holding throughout R and then for further cycles.
      return exit(
          "&12:Exit",
          compound(nm, R, OR, psl_node_make_sere_concat(nm, compound(nm, L, PSL_AND, R), L)));
    }
    if (prop_star(R)) {
      return exit(
          "&13:Exit",
          compound(nm, L, OR, psl_node_make_sere_concat(nm, compound(nm, R, PSL_AND, L), R)));
    }
    const bool ul = unbounded_star(L);
    const bool ur = unbounded_star(R);
    // Both sides may match the empty word, so a match of one side alone already satisfies the
    // conjunction.
    if (ul && ur) return exit("&14:Exit", compound(nm, L, OR, R));
    PslNode_ptr any = star(braces(nm, psl_node_make_true(nm)));
    if (ul) {
      // R alone is enough since L may be empty. The other case is a match of L that begins with a
      // match of R, which R ; TRUE[*] expresses.
      return exit(
          "&15:Exit",
          compound(nm, R, OR, compound(nm, L, PSL_AND, psl_node_make_sere_concat(nm, R, any))));
    }
    if (ur) {
      return exit(
          "&16:Exit",
          compound(nm, L, OR, compound(nm, R, PSL_AND, psl_node_make_sere_concat(nm, L, any))));
    }
    *changed = cL || cR;
    return exit("&17:Exit", compound(nm, L, AND, R));
  }

  // Rewrites L | R by taking out a head that both sides have in common and join with the same
  // operator: {a} ; x | {a} ; y gives {a} ; (x | y).
  PslNode_ptr union_of(PslNode_ptr L, PslNode_ptr R, char cL, char cR, char* changed) {
    PslNode_ptr hl = chain_head(L);
    PslNode_ptr hr = chain_head(R);
    if (hl != nullptr && hr != nullptr && psl_node_is_equal(hl, hr)) {
      const int ol = join(L, hl);
      const int orr = join(R, hr);
      if (ol == orr && ol != -1) {
        char c = 0;
        *changed = 1;
        return exit("|1.1:Exit", mk(ol, hl, rw(compound(nm, rest(L, hl), OR, rest(R, hr)), &c)));
      }
      if (ol == -1 && orr == -1) return exit("|1.2:Exit", hl);
    }
    *changed = cL || cR;
    return exit("|2:Exit", compound(nm, L, OR, R));
  }

  // Runs one pass over s. Several returns do not write changed, so the caller must set it to 0
  // beforehand.
  PslNode_ptr run(PslNode_ptr s, char* changed) {
    if (s == nullptr) return nullptr;
    trace("Enter", s);
    if (psl_node_is_leaf(s) || psl_node_is_id(s) || PslNode_is_trans_propositional(s)) return s;
    if (trans_prop(s)) return exit("PSL_SERE 1:Exit", s);
    if (PslNode_ptr known = sere_memoized(env, s)) return known;
    if (is(s, PSL_SERE)) return exit("PSL_SERE 2:Exit", rw(psl_node_get_left(s), changed));
    PslNode_ptr res;
    const int op = compound_op(s);
    if (op != -1) {
      PslNode_ptr operands = psl_node_get_left(s);
      char cL = 0, cR = 0;
      // Operands come first, so that the rows see rewritten heads and stars. Each has its own
      // flag, since the fall-back row of a rule set reports both.
      PslNode_ptr L = rw(psl_node_get_left(operands), &cL);
      PslNode_ptr R = rw(psl_node_get_right(operands), &cR);
      if (op == PSL_AND) {
        res = length_matching(L, R, cL, cR, changed);
      } else if (op == AND) {
        res = non_length_matching(L, R, cL, cR, changed);
      } else {
        res = union_of(L, R, cL, cR, changed);
      }
    } else if (is(s, PSL_SEREREPEATED)) {
      PslNode_ptr rep = psl_node_get_left(s);
      PslNode_ptr operand = psl_node_get_left(rep);
      // The repeated expression is not rewritten here, just brought to one shape: {{a}} becomes
      // {a}, and {{a ; b}} becomes a ; b. A bare repetition keeps its null operand.
      if (operand != nullptr) operand = as_sere(nm, strip(operand));
      res = exit("r[]:Exit", psl_new_node(nm, PSL_SEREREPEATED,
                                          psl_new_node(nm, psl_node_get_op(rep), operand,
                                                       psl_node_get_right(rep)),
                                          psl_node_get_right(s)));
    } else {
      char cL = 0, cR = 0;
      PslNode_ptr l = rw(psl_node_get_left(s), &cL);
      PslNode_ptr r = rw(psl_node_get_right(s), &cR);
      if (cL || cR) *changed = 1;
      res = exit("fall back:Exit", psl_new_node(nm, psl_node_get_op(s), l, r));
    }
    sere_memoize(env, s, res);
    return res;
  }
};

}  // namespace

PslNode_ptr PSL_sere_rewrite_1(KorvuEnv_ptr env, PslNode_ptr s, char* changed) {
  return SereRewriter{env, node_env_node_mgr(env)}.run(s, changed);
}

PslNode_ptr PSL_rewrite_sere(KorvuEnv_ptr env, PslNode_ptr s) {
  PslNode_ptr key = psl_node_sere_remove_star_count(node_env_node_mgr(env), s);
  PslNode_ptr t = key;
  char changed;
  do {
    // Cleared for each pass, because the rewriting sets the flag but does not clear it on entry. A
    // pass may expose a shape that another row takes, hence the loop.
    changed = 0;
    t = PSL_sere_rewrite_1(env, t, &changed);
  } while (changed);
  // The finished form goes under the node the loop started from, which the rewriter looks up
  // before it applies a row.
  sere_memoize(env, key, t);
  return t;
}

// ---------------------------------------------------------------------------
// Suffix-operator rewriting

namespace {

PslNode_ptr strong_mark(NodeMgr_ptr nm) {
  return psl_new_node(nm, NOT, nullptr, nullptr);
}

// Builds the layout the suffix rules expect: a COLON of premise and consequence on the left and
// the mark on the right.
PslNode_ptr make_suffix(NodeMgr_ptr nm, int op, PslNode_ptr premise, PslNode_ptr consequence) {
  return psl_new_node(nm, op, psl_new_node(nm, COLON, premise, consequence), strong_mark(nm));
}

// The premise of a suffix operator, |=> read as a |-> one cycle later.
PslNode_ptr overlapping_premise(NodeMgr_ptr nm, PslNode_ptr s) {
  PslNode_ptr p = psl_node_suffix_expression_get_premise(s);
  if (!is(s, PSL_PIPEEQGT)) return p;
  // One more free cycle moves the end of the premise onto the cycle where |=> expects the
  // consequence: {a} |=> c becomes {a} ; {TRUE} |-> c.
  return psl_node_make_sere_concat(nm, p, braces(nm, psl_node_make_true(nm)));
}

// The first b[+] of a propositional b on the left spine of r.
PslNode_ptr left_spine_plus(PslNode_ptr r) {
  while (r != nullptr) {
    PslNode_ptr x = strip(r);
    if (psl_node_sere_is_plus(x) && psl_node_get_right(x) == nullptr) {
      PslNode_ptr b = psl_node_sere_repeated_get_expr(x);
      if (b != nullptr && PslNode_is_propositional(b)) return r;
    }
    if (is(r, PSL_SERE) || is_concat(r) || is_fusion(r)) {
      r = psl_node_get_left(r);
    } else {
      return nullptr;
    }
  }
  return nullptr;
}

// Works through a formula and turns suffix operators into Boolean and temporal ones. run handles
// the memo and the walk over other operators, reduce holds the rows, and both call back into
// PSL_suffix_operators_rewrite_1 for the parts.
struct SuffixRewriter {
  KorvuEnv_ptr env;
  NodeMgr_ptr nm;

  PslNode_ptr rw(PslNode_ptr f) {
    char own = 0;
    return PSL_suffix_operators_rewrite_1(env, f, &own);
  }
  PslNode_ptr xbang(PslNode_ptr f) { return psl_new_node(nm, PSL_XBANG, f, nullptr); }

  // The rows that reduce a suffix operator of kind k over the normal-form
  // premise r, or null.
  PslNode_ptr reduce(int k, PslNode_ptr r, PslNode_ptr phi) {
    const bool impl = k == PSL_PIPEMINUSGT;
    auto S = [&](PslNode_ptr premise, PslNode_ptr c) { return make_suffix(nm, k, premise, c); };
    auto joined = [&](PslNode_ptr b, PslNode_ptr n) {
      // Under |-> the obligation n is conditional on b, while under the existential operator b
      // itself has to hold as well.
      return impl ? Psl_make_imply(nm, b, n) : Psl_make_and(nm, b, n);
    };
    if (psl_node_sere_is_star_count_zero(strip(r))) {
      // [*0] matches just the empty word, which ends in no cycle: |-> then owes nothing, and the
      // existential operator has no match to offer.
      return impl ? psl_node_make_true(nm) : psl_node_make_false(nm);
    }
    if (trans_prop(r)) return joined(strip(r), phi);
    if (PslNode_ptr h = PSL_sere_rewrite_1_is_concat_fusion(r, true)) {
      PslNode_ptr t = psl_node_prune_date07(nm, r, h, true);
      const int op = PSL_sere_rewrite_1_get_op(r, h, true);
      // t must not match the empty word. A match ending at the head would concern phi in the
      // head's own cycle, and the reduced form has no place for that.
      if (t != nullptr && op != -1 && !psl_sere_contain_empty(t)) {
        PslNode_ptr n = rw(S(t, phi));
        // Concatenation starts t one cycle after b and fusion in the same cycle, so {b} ; t |->
        // phi gives b -> X! (t |-> phi), and {b} : t |-> phi gives b -> (t |-> phi).
        return joined(strip(h), op == PSL_SERECONCAT ? xbang(n) : n);
      }
    }
    if (compound_op(strip(r)) == OR) {
      PslNode_ptr u = psl_node_get_left(strip(r));
      PslNode_ptr a = rw(S(psl_node_get_left(u), phi));
      PslNode_ptr b = rw(S(psl_node_get_right(u), phi));
      // Under |-> the matches of both alternatives carry the obligation; for the existential
      // operator a match of either is enough.
      return impl ? Psl_make_and(nm, a, b) : Psl_make_or(nm, a, b);
    }
    if (PslNode_ptr p = left_spine_plus(r)) {
      PslNode_ptr t = psl_node_prune_date07(nm, r, p, true);
      if (t != nullptr && PSL_sere_rewrite_1_get_op(r, p, true) == PSL_SERECONCAT &&
          !psl_sere_contain_empty(t)) {
        PslNode_ptr b = psl_node_sere_repeated_get_expr(strip(p));
        PslNode_ptr u = rw(S(t, phi));
        if (impl) {
          // After a first cycle of b, t may start in any cycle reached through b alone. V keeps u
          // due until b fails, including the cycle in which it fails, since t may start right
          // there. The existential form below asks for b until u holds.
          return Psl_make_imply(nm, b, xbang(psl_new_node(nm, V, Psl_make_not(nm, b), u)));
        }
        return Psl_make_and(nm, b, xbang(psl_new_node(nm, PSL_UNTILBANG, b, u)));
      }
    }
    if (PslNode_ptr p = PSL_sere_rewrite_1_is_concat_fusion_prop_star(r)) {
      PslNode_ptr t = psl_node_prune_date07(nm, r, p, true);
      if (p != r && t != nullptr && !psl_sere_contain_empty(r) &&
          PSL_sere_rewrite_1_get_op(r, p, true) == PSL_SERECONCAT) {
        PslNode_ptr b = rep_expr(nm, p);
        PslNode_ptr u = rw(S(t, phi));
        // As for b[+], except that the star may be skipped: u already applies in the present
        // cycle, so no separate b and X! come before it.
        return impl ? psl_new_node(nm, V, Psl_make_not(nm, b), u)
                    : psl_new_node(nm, PSL_UNTILBANG, b, u);
      }
    }
    if (is_concat(r)) {
      PslNode_ptr x = psl_node_get_left(r);
      PslNode_ptr y = psl_node_get_right(r);
      if (!psl_sere_contain_empty(x) && !psl_sere_contain_empty(y)) {
        // x ends one cycle before y starts, so the operator for y becomes the consequence of x
        // behind an X!. The outcome is rewritten again, as x on its own may fit another row.
        return rw(S(x, xbang(rw(S(y, phi)))));
      }
      if (prop_star(y) && !psl_sere_contain_empty(r)) {
        PslNode_ptr b = rep_expr(nm, y);
        // Each cycle of b after x ends a further match, so phi is due at the end of x and stays
        // due until the next cycle lacks b. With x = {a} matched in cycle 0 and b in cycles 1 and
        // 2 but not in 3, phi is due in cycles 0, 1 and 2.
        if (impl) return rw(S(x, psl_new_node(nm, V, xbang(Psl_make_not(nm, b)), phi)));
        return rw(S(x, psl_new_node(nm, PSL_UNTILBANG, xbang(b), phi)));
      }
    }
    if (is_fusion(r)) {
      // In a fusion the right part starts in the last cycle of the left one, so the operators nest
      // without an X!.
      return rw(S(psl_node_get_left(r), rw(S(psl_node_get_right(r), phi))));
    }
    return nullptr;
  }

  PslNode_ptr run(PslNode_ptr s, char* changed) {
    *changed = 0;
    if (s == nullptr || psl_node_is_leaf(s) || psl_node_is_id(s)) return s;
    if (PslNode_ptr known = suffix_operator_memoized(env, s)) return known;
    PslNode_ptr res;
    if (!psl_node_is_suffix_expression(s)) {
      char cl = 0, cr = 0;
      PslNode_ptr l = PSL_suffix_operators_rewrite_1(env, psl_node_get_left(s), &cl);
      PslNode_ptr r = PSL_suffix_operators_rewrite_1(env, psl_node_get_right(s), &cr);
      *changed = cl || cr;
      switch (psl_node_get_op(s)) {
        case IMPLIES:
          // Rewritten children may have become constants or the same node, so the simplifying
          // constructors are used here in place of plain nodes.
          res = Psl_make_imply(nm, l, r);
          break;
        case OR:
          res = Psl_make_or(nm, l, r);
          break;
        case AND:
          res = Psl_make_and(nm, l, r);
          break;
        case NOT:
          res = Psl_make_not(nm, l);
          break;
        default:
          res = psl_new_node(nm, psl_node_get_op(s), l, r);
          break;
      }
    } else {
      // |=> is first read as the |-> of the premise extended by one cycle.
      const int k = is(s, PSL_PIPEEQGT) ? PSL_PIPEMINUSGT : psl_node_get_op(s);
      PslNode_ptr premise = overlapping_premise(nm, s);
      PslNode_ptr r = PSL_rewrite_sere(env, premise);
      PslNode_ptr phi = psl_node_suffix_expression_get_consequence(s);
      res = reduce(k, r, phi);
      if (res != nullptr) {
        *changed = 1;
      } else {
        char c = 0;
        PslNode_ptr phi2 = PSL_suffix_operators_rewrite_1(env, phi, &c);
        // No row fitted, so the operator stays, as |-> where it was |=>, over the rewritten
        // premise and consequence.
        res = make_suffix(nm, k, r, phi2);
        *changed = c || r != psl_node_suffix_expression_get_premise(s) || k != psl_node_get_op(s);
      }
    }
    suffix_operator_memoize(env, s, res);
    return res;
  }
};

}  // namespace

PslNode_ptr PSL_suffix_operators_rewrite_1(KorvuEnv_ptr env, PslNode_ptr f, char* changed) {
  return SuffixRewriter{env, node_env_node_mgr(env)}.run(f, changed);
}

// ---------------------------------------------------------------------------
// Separated normal form

namespace {

PslNode_ptr always(NodeMgr_ptr nm, PslNode_ptr x) {
  return psl_new_node(nm, PSL_ALWAYS, x, nullptr);
}

// Suffix operators and SEREs: what the front end's LTL reading does not
// take.
bool has_suffix_or_sere(PslNode_ptr f) {
  if (f == nullptr || psl_node_is_leaf(f) || psl_node_is_id(f)) return false;
  if (psl_node_is_suffix_expression(f) || psl_node_is_sere(f)) return true;
  return has_suffix_or_sere(psl_node_get_left(f)) || has_suffix_or_sere(psl_node_get_right(f));
}

// The trigger and suffix operator of always (b -> S); the simplifying
// constructors leave always S for the trigger TRUE.
bool sonf_parts(NodeMgr_ptr nm, PslNode_ptr f, PslNode_ptr* trigger, PslNode_ptr* suffix) {
  if (!is(f, G) && !is(f, PSL_ALWAYS)) return false;
  PslNode_ptr body = psl_node_get_left(f);
  // nm may be null when the caller wants just the yes or no. The trigger is then null for always S
  // and must not be used.
  if (psl_node_is_suffix_expression(body)) {
    *trigger = nm == nullptr ? nullptr : psl_node_make_true(nm);
    *suffix = body;
  } else if (is(body, IMPLIES) && PslNode_is_propositional(psl_node_get_left(body))) {
    *trigger = psl_node_get_left(body);
    *suffix = psl_node_get_right(body);
  } else {
    return false;
  }
  // A suffix operator with a temporal consequence does not count as this form.
  return psl_node_is_suffix_expression(*suffix) &&
         PslNode_is_propositional(psl_node_suffix_expression_get_consequence(*suffix));
}

// Splits conjuncts of the form always (b -> S) into ones with simpler premises. A fresh variable
// marks the cycle where one part of the premise has ended and triggers the next part; vars
// collects these variables for the caller.
struct SonfRewriter {
  KorvuEnv_ptr env;
  NodeMgr_ptr nm;
  lsList vars;

  PslNode_ptr variable(PslNode_ptr key) {
    // The same key gives the same variable again, so a formula that is rewritten twice keeps its
    // variables.
    PslNode_ptr z = sonf_replace_var_normalize_memoized(env, key);
    if (z == nullptr) {
      z = PslNormalize_date_make_new_variable(env);
      sonf_replace_var_normalize_memoize(env, key, z);
    }
    // A reused variable is listed as well, in SMV form, so vars names it even if an earlier
    // rewriting made it.
    lsNewEnd(vars, PslNode_convert_id(env, z, PSL2SMV), nullptr);
    return z;
  }
  // Two variables for one formula need two keys, got by pairing s with 1 or 2. Splits that need a
  // single variable use s itself as the key.
  PslNode_ptr pair_key(PslNode_ptr s, int i) { return psl_new_node(nm, GOTO, s, NODE_FROM_INT(i)); }
  PslNode_ptr rw(PslNode_ptr f) {
    char own = 0;
    return PSL_sonf_rewrite_1(env, f, vars, &own);
  }
  PslNode_ptr A(PslNode_ptr b, PslNode_ptr x) { return always(nm, Psl_make_imply(nm, b, x)); }

  PslNode_ptr rewrite_sonf(PslNode_ptr s, char* changed) {
    PslNode_ptr b, suffix;
    // The result needs no test, since run passes on just those formulas that psl_node_is_sonf
    // accepts.
    sonf_parts(nm, s, &b, &suffix);
    const int k = is(suffix, PSL_PIPEEQGT) ? PSL_PIPEMINUSGT : psl_node_get_op(suffix);
    PslNode_ptr r = overlapping_premise(nm, suffix);
    PslNode_ptr c = psl_node_suffix_expression_get_consequence(suffix);
    auto S = [&](int kind, PslNode_ptr premise, PslNode_ptr cons) {
      return make_suffix(nm, kind, premise, cons);
    };
    *changed = 1;
    if (trans_prop(r)) {
      PslNode_ptr rp = strip(r);
      return A(b, k == PSL_PIPEMINUSGT ? Psl_make_imply(nm, rp, c) : Psl_make_and(nm, rp, c));
    }
    if (is_fusion(r)) {
      PslNode_ptr z = variable(s);
      // z holds where the left part x has ended. A fusion shares that cycle, so z triggers the
      // right part y at once, as in always (b -> (x |-> z)) and always (z -> (y |-> c)).
      return Psl_make_and(nm, rw(A(b, S(k, psl_node_get_left(r), z))),
                          rw(A(z, S(k, psl_node_get_right(r), c))));
    }
    if (is_concat(r) && !psl_sere_contain_empty(psl_node_get_left(r)) &&
        !psl_sere_contain_empty(psl_node_get_right(r))) {
      PslNode_ptr z1 = variable(pair_key(s, 1));
      PslNode_ptr z2 = variable(pair_key(s, 2));
      // A concatenation needs two variables: z1 marks the end of the left part, X! moves on by one
      // cycle, and z2 starts the right part there.
      return Psl_make_and(nm, A(z1, psl_new_node(nm, PSL_XBANG, z2, nullptr)),
                          Psl_make_and(nm, rw(A(b, S(k, psl_node_get_left(r), z1))),
                                       rw(A(z2, S(k, psl_node_get_right(r), c)))));
    }
    if (compound_op(strip(r)) == OR) {
      PslNode_ptr u = psl_node_get_left(strip(r));
      PslNode_ptr z1 = variable(pair_key(s, 1));
      PslNode_ptr z2 = variable(pair_key(s, 2));
      if (k == PSL_DIAMONDMINUSGT) {
        // The existential operator has to choose a side, so b -> (z1 | z2) makes the choice and
        // each variable triggers its own side. Under |-> both sides are owed, so they hang on b
        // directly.
        return Psl_make_and(nm, A(b, Psl_make_or(nm, z1, z2)),
                            Psl_make_and(nm, rw(A(z1, S(k, psl_node_get_left(u), c))),
                                         rw(A(z2, S(k, psl_node_get_right(u), c)))));
      }
      return Psl_make_and(nm, rw(A(b, S(k, psl_node_get_left(u), c))),
                          rw(A(b, S(k, psl_node_get_right(u), c))));
    }
    // e[*] and e[+] under |->: every match ends an iteration of e, after
    // which the next one starts a cycle later. (Under <>-> the iterations
    // would need an eventuality the variables cannot carry.)
    PslNode_ptr x = strip(r);
    const bool star = unbounded_star(x) && psl_node_get_left(psl_node_get_left(x)) != nullptr &&
                      !psl_sere_contain_empty(psl_node_get_left(psl_node_get_left(x)));
    const bool plus = psl_node_sere_is_plus(x) && psl_node_get_right(x) == nullptr &&
                      psl_node_get_left(psl_node_get_left(x)) != nullptr;
    // e[*] can be treated like e[+], because its additional match, the empty word, owes nothing
    // under |->.
    if (k == PSL_PIPEMINUSGT && (star || plus)) {
      PslNode_ptr e = psl_node_get_left(psl_node_get_left(x));
      PslNode_ptr z = variable(s);
      PslNode_ptr again = psl_node_make_sere_concat(nm, braces(nm, psl_node_make_true(nm)), e);
      // z marks the end of an iteration, so c is due there, and TRUE ; e passes over that cycle to
      // the next iteration, whose end sets z again. For e = {a}, b in cycle 0 and a in cycles 0 to
      // 2, both z and c hold in cycles 0, 1 and 2.
      return Psl_make_and(nm, A(z, c),
                          Psl_make_and(nm, rw(A(b, S(PSL_PIPEMINUSGT, e, z))),
                                       rw(A(z, S(PSL_PIPEMINUSGT, again, z)))));
    }
    if (psl_node_sere_is_star_count_zero(x)) {
      // With just the empty word to match, |-> holds trivially, while the existential operator
      // cannot be met, so the trigger b has to stay false.
      return k == PSL_PIPEMINUSGT ? psl_node_make_true(nm) : always(nm, Psl_make_not(nm, b));
    }
    *changed = 0;
    return s;
  }

  PslNode_ptr run(PslNode_ptr s, char* changed) {
    *changed = 0;
    if (s == nullptr || psl_node_is_leaf(s) || psl_node_is_id(s)) return s;
    if (opt_verbose_level_gt(node_env_options(env), 2)) {
      auto* printer = node_env_wff_printer(env);
      Logger_nlog(node_env_logger(env), printer, "--- %s: rewriting formula %N\n",
                  "PSL_sonf_rewrite_1", s);
    }
    if (is(s, AND)) {
      char cl = 0, cr = 0;
      PslNode_ptr l = PSL_sonf_rewrite_1(env, psl_node_get_left(s), vars, &cl);
      PslNode_ptr r = PSL_sonf_rewrite_1(env, psl_node_get_right(s), vars, &cr);
      *changed = cl || cr;
      return Psl_make_and(nm, l, r);
    }
    // A formula that is neither a conjunction nor of the separated form is returned as it is,
    // without a look at its parts.
    if (!psl_node_is_sonf(s)) return s;
    return rewrite_sonf(s, changed);
  }
};

}  // namespace

bool psl_node_is_sonf(PslNode_ptr f) {
  PslNode_ptr trigger, suffix;
  // The null manager makes this a pure test: no TRUE node is made, and both outputs are ignored.
  return sonf_parts(nullptr, f, &trigger, &suffix);
}

PslNode_ptr PSL_sonf_rewrite_1(KorvuEnv_ptr env, PslNode_ptr f, lsList new_vars, char* changed) {
  return SonfRewriter{env, node_env_node_mgr(env), new_vars}.run(f, changed);
}

// Sorts the conjuncts of f: suffix formulas go to sonf as they are, plain temporal ones to ltl
// after conversion to SMV form. Recursing on the left and looping on the right keeps the order of
// the formula within each list.
void PSL_sonf_extract_sonf_ltl(KorvuEnv_ptr env, PslNode_ptr f, lsList ltl, lsList sonf) {
  while (f != nullptr) {
    if (psl_node_is_sonf(f)) {
      lsNewEnd(sonf, f, nullptr);
      return;
    }
    if (is(f, AND)) {
      PSL_sonf_extract_sonf_ltl(env, psl_node_get_left(f), ltl, sonf);
      f = psl_node_get_right(f);
      continue;
    }
    // G and always formulas, and the constants a rewriting may leave.
    const bool constant = is(f, TRUE) || is(f, FALSE);
    if ((constant || is(f, G) || is(f, PSL_ALWAYS)) && !has_suffix_or_sere(f)) {
      lsNewEnd(ltl, PslNode_pslltl2ltl(env, f, PSL2SMV), nullptr);
      return;
    }
    StreamMgr_print_error(node_env_streams(env), "--- %s: unexpected PSL operator %d \n",
                          "PSL_sonf_extract_sonf_ltl", psl_node_get_op(f));
    // f is not advanced on this path, so the loop relies on ErrorMgr_rpterr not returning.
    ErrorMgr_rpterr(node_env_error_mgr(env), "the formula is not in separated normal form");
  }
}

PslNode_ptr PslNormalize_date_make_new_variable(KorvuEnv_ptr env) {
  // Process-wide, so names stay unique across properties and environments.
  static int counter = 0;
  // The counter is raised before use, so the first name is __date07_P1.
  char* digits = util_inttostr(++counter);
  char* name = util_strcat3("__date07_P", digits, "");
  node_ptr v = sym_intern(env, name);
  MMfree(name);
  MMfree(digits);
  return PslNode_convert_id(env, v, PSL2PSL);
}

Set_t psl_SONFextract_atoms_date07(KorvuEnv_ptr env, PslNode_ptr f) {
  if (f == nullptr) return Set_MakeEmpty();
  // An array or atom node counts as one atom as a whole; its children are not visited.
  if (is(f, ARRAY) || is(f, ATOM)) return Set_MakeSingleton(PslNode_convert_id(env, f, PSL2SMV));
  if (psl_node_is_leaf(f)) return Set_MakeEmpty();
  Set_t left = psl_SONFextract_atoms_date07(env, psl_node_get_left(f));
  Set_t right = psl_SONFextract_atoms_date07(env, psl_node_get_right(f));
  // The union takes the place of left, and right is released here, so one set remains and goes to
  // the caller.
  left = Set_Union(left, right);
  Set_ReleaseSet(right);
  return left;
}
