/*
 * Encodes "this SERE matches these letters" as a formula over timed expressions. The problem
 * builder writes the model's paths as a SERE of their own, intersects it with the property's and
 * passes the rewritten intersection to a recursive encoder. The encoder splits each interval of
 * times between the operands of an operator. Before it does so it asks for the length range of the
 * sub-SERE, computed bottom up and memoised in the environment, and answers FALSE for an interval
 * of impossible length. A null answer from the encoder stands for an operator it does not handle.
 */
#include "tabri/core/quendle/bmc/bmcSere.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/sugar/sugarKorvu_date07.h"

namespace {

constexpr int kUnbounded = -1;

// Match lengths in letters, both ends included. A range with max below min is possible and stands
// for no length at all.
struct Range {
  int min;
  int max;  // kUnbounded: no maximum
};

// The environment's memo, SERE node -> TWODOTS(NUMBER min, NUMBER max):
// the node manager never frees nodes one by one.
constexpr const char* kRangeMemo = "brox_bmc_sere_range_memo";

// An open maximum is stored as the number -1 and reads back as kUnbounded, so the memo needs no
// separate mark for it.
node_ptr range_node(KorvuEnv_ptr env, const Range& r) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  return NodeMgr_find_node(nodes, TWODOTS,
                           NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(r.min), nullptr),
                           NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(r.max), nullptr));
}

bool is_braces(node_ptr s) {
  return s != nullptr && node_get_type(s) == PSL_SERE;
}

// Braces around a Boolean expression, or a bare one: one letter.
bool is_propositional(node_ptr s) {
  if (s == nullptr) return false;
  if (is_braces(s)) return !psl_node_is_sere(car(s));
  return !psl_node_is_sere(s);
}

// Looks at the operator only, so a star with a count passes too; the encoder tests for the count
// separately.
bool is_star(node_ptr s) {
  return node_get_type(s) == PSL_SEREREPEATED && psl_node_sere_repeated_get_op(s) == PSL_LBSPLAT;
}

// The compound's operator kind: PSL_AND (&&), AND (&), OR (|), NOT.
int compound_op(node_ptr s) {
  return node_get_type(car(s));
}

bool bounded(int max) {
  return max != kUnbounded;
}

// Concatenation adds lengths. Fusion shares one letter, so 2..3 fused with 1..4 gives 2..6, and at
// least one letter is needed. Under && both sides match the same letters, so the ranges intersect:
// 2..5 with 3..unbounded gives 3..5, while 4..4 with 1..2 gives 4..2, which the encoder's length
// test rejects for every interval.
std::optional<Range> combine(int kind, Range l, Range r) {
  const bool open = !bounded(l.max) || !bounded(r.max);
  switch (kind) {
    case PSL_SERECONCAT:
      return Range{l.min + r.min, open ? kUnbounded : l.max + r.max};
    case PSL_SEREFUSION:
      return Range{std::max(1, l.min + r.min - 1),
                   open ? kUnbounded : std::max(0, l.max + r.max - 1)};
    case OR:
      return Range{std::min(l.min, r.min), open ? kUnbounded : std::max(l.max, r.max)};
    case PSL_AND: {
      int max = kUnbounded;
      if (bounded(l.max) && bounded(r.max)) {
        max = std::min(l.max, r.max);
      } else if (bounded(l.max) || bounded(r.max)) {
        max = bounded(l.max) ? l.max : r.max;
      }
      return Range{std::max(l.min, r.min), max};
    }
    default:
      return std::nullopt;
  }
}

// Recurses into the operands and stores only ranges that were found. A failure is not stored, so
// asking again reports it again. The right operand is skipped once the left one has failed, which
// keeps it to one message per call.
std::optional<Range> range_of(KorvuEnv_ptr env, node_ptr s) {
  hash_ptr memo = KorvuEnv_get_handled_hash_ptr(env, kRangeMemo);
  if (auto* known = static_cast<node_ptr>(find_assoc(memo, s))) {
    return Range{node_get_int(car(known)), node_get_int(cdr(known))};
  }
  std::optional<Range> r;
  bool unhandled_part = false;  // already reported where it was met
  // Tested before the braces case, because braces around a Boolean are one letter, while other
  // braces take the range of their content.
  if (is_propositional(s)) {
    r = Range{1, 1};
  } else if (is_braces(s)) {
    r = range_of(env, car(s));
    unhandled_part = !r;
  } else if (is_star(s)) {
    r = Range{0, kUnbounded};
  } else if (node_get_type(s) == PSL_SERECONCAT || node_get_type(s) == PSL_SEREFUSION) {
    auto l = range_of(env, car(s));
    auto rr = l ? range_of(env, cdr(s)) : std::nullopt;
    if (l && rr) r = combine(node_get_type(s), *l, *rr);
    unhandled_part = !r;
  } else if (node_get_type(s) == PSL_SERECOMPOUND && compound_op(s) == NOT) {
    // A complement matches wherever its operand does not, including at lengths the operand can
    // never have, so the operand's range cannot bound it.
    r = Range{0, kUnbounded};
  } else if (node_get_type(s) == PSL_SERECOMPOUND &&
             (compound_op(s) == OR || compound_op(s) == PSL_AND)) {
    auto l = range_of(env, psl_node_sere_compound_get_left(s));
    auto rr = l ? range_of(env, psl_node_sere_compound_get_right(s)) : std::nullopt;
    if (l && rr) r = combine(compound_op(s), *l, *rr);
    unhandled_part = !r;
  }
  if (!r) {
    if (unhandled_part) return std::nullopt;
    StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env),
                           "brox_bmc_gen_seresat_range_compute: not handled expression:\n%N\n", s);
    return std::nullopt;
  }
  insert_assoc(memo, s, range_node(env, *r));
  return r;
}

// The recursive encoder. An interval from, to covers the letters at times from .. to-1, so to ==
// from is the empty word; k is the bound of the whole problem and stays fixed through the
// recursion.
struct SereSat {
  KorvuEnv_ptr env;
  ExprMgr_ptr mgr;
  NodeMgr_ptr nodes;
  int k;

  node_ptr at(node_ptr e, int t) const { return BroxBmc_untimed_expr_to_time(mgr, e, t); }

  // The disjunction over the splits j in [first, last] of left & right,
  // stopping once it is TRUE; a split whose left part is FALSE is not
  // encoded further.
  template <typename Left, typename Right>
  node_ptr splits(int first, int last, Left&& left, Right&& right) const {
    node_ptr res = ExprMgr_false(mgr);
    for (int j = first; j <= last && res != ExprMgr_true(mgr); ++j) {
      node_ptr l = left(j);
      if (l == nullptr || l == ExprMgr_false(mgr)) continue;
      node_ptr r = right(j);
      if (r != nullptr) res = ExprMgr_or(mgr, res, ExprMgr_and(mgr, l, r));
    }
    return res;
  }

  node_ptr operator()(node_ptr s, int from, int to) const {
    const std::optional<Range> range = range_of(env, s);
    if (!range) return nullptr;
    const int n = to - from;
    // Cuts before any split is tried. Two one-letter SEREs in concatenation have range 2..2, so
    // the interval 0, 3 with n = 3 is FALSE at once.
    if (n < range->min || (bounded(range->max) && n > range->max)) return ExprMgr_false(mgr);
    if (is_propositional(s)) {
      if (n != 1) return ExprMgr_false(mgr);
      // A transition reads the state after the letter: not there at the
      // last time of the bound. Braces are not looked into.
      if (!is_braces(s) && PslNode_propositional_contains_next(s) && to == k) {
        return ExprMgr_false(mgr);
      }
      return at(is_braces(s) ? car(s) : s, from);
    }
    if (is_braces(s)) return (*this)(car(s), from, to);
    switch (node_get_type(s)) {
      case PSL_SEREREPEATED: {
        if (psl_node_sere_is_star_count_zero(s)) {
          return n == 0 ? ExprMgr_true(mgr) : ExprMgr_false(mgr);
        }
        if (!is_star(s) || psl_node_sere_is_star_count(s)) return nullptr;
        if (n == 0) return ExprMgr_true(mgr);
        if (n < 0) return ExprMgr_false(mgr);
        // A star without an operand repeats any letter, so TRUE stands in as the letter.
        node_ptr once = psl_node_sere_star_get_starred(s);
        if (once == nullptr) once = psl_node_make_sere_propositional(nodes, ExprMgr_true(mgr));
        // The first repetition takes the letters from .. j, at least one, and the star itself must
        // match the rest. Leaving out empty repetitions makes the interval shrink at each step, so
        // the recursion ends. On 0, 2 the choices are letter 0 and then the star on 1, 2, or both
        // letters and then the star on the empty rest, which is TRUE.
        return splits(
            from, to - 1, [&](int j) { return (*this)(once, from, j + 1); },
            [&](int j) { return (*this)(s, j + 1, to); });
      }
      case PSL_SERECONCAT:
        if (to < from) return ExprMgr_false(mgr);
        // Here j is the cut, and either side may be empty, so it runs up to and including to: the
        // interval 0, 2 is cut at 0, 1 and 2.
        return splits(
            from, to, [&](int j) { return (*this)(car(s), from, j); },
            [&](int j) { return (*this)(cdr(s), j, to); });
      case PSL_SEREFUSION:
        if (to <= from) return ExprMgr_false(mgr);
        // Here j is the letter both sides read. On 0, 3 with j = 1 the left side matches letters 0
        // and 1 and the right side letters 1 and 2.
        return splits(
            from, to - 1, [&](int j) { return (*this)(car(s), from, j + 1); },
            [&](int j) { return (*this)(cdr(s), j, to); });
      case PSL_SERECOMPOUND:
        return compound(s, from, to);
      default:
        return nullptr;
    }
  }

  // Both operands are encoded on the same interval. A constant left side that already decides the
  // result is returned without encoding the right one.
  node_ptr compound(node_ptr s, int from, int to) const {
    const int op = compound_op(s);
    if (op == NOT) {
      // Where the operand cannot have this length it is encoded as FALSE, and the negation makes
      // the complement TRUE there.
      node_ptr e = (*this)(car(car(s)), from, to);
      return e == nullptr ? nullptr : ExprMgr_not(mgr, e);
    }
    node_ptr l = (*this)(psl_node_sere_compound_get_left(s), from, to);
    if (l == nullptr) return nullptr;
    if (op == OR && l == ExprMgr_true(mgr)) return l;
    if (op == PSL_AND && l == ExprMgr_false(mgr)) return l;
    if (op != OR && op != PSL_AND) return nullptr;
    node_ptr r = (*this)(psl_node_sere_compound_get_right(s), from, to);
    if (r == nullptr) return nullptr;
    return op == OR ? ExprMgr_or(mgr, l, r) : ExprMgr_and(mgr, l, r);
  }
};

}  // namespace

node_ptr brox_bmc_gen_seresat_range_compute(KorvuEnv_ptr env, node_ptr sere) {
  const std::optional<Range> r = range_of(env, sere);
  return r ? range_node(env, *r) : nullptr;
}

void brox_bmc_gen_seresat_range_memoization_quit(KorvuEnv_ptr env) {
  clear_assoc(KorvuEnv_get_handled_hash_ptr(env, kRangeMemo));
}

node_ptr Brox_Bmc_Gen_SereSat(KorvuEnv_ptr env, node_ptr sere, int k, int from, int to) {
  return SereSat{env, wff_env_expr_mgr(env), node_env_node_mgr(env), k}(sere, from, to);
}

node_ptr Brox_Bmc_Gen_SereProblem(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr sere, node_ptr final,
                                  int k) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
  ExprMgr_ptr mgr = wff_env_expr_mgr(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  if (k == 0) return ExprMgr_false(mgr);
  // The SERE in normal form: counted repetitions expanded, the
  // conjunctions and unions pushed down.
  node_ptr s = PSL_rewrite_sere(env, sere);
  // The path SERE built further down has a first and a final letter, so its shortest match is two
  // letters long; a single letter needs this case of its own.
  if (k == 1) {
    node_ptr sat = Brox_Bmc_Gen_SereSat(env, s, 1, 0, 1);
    if (sat == nullptr) return nullptr;
    return ExprMgr_and(mgr, ExprMgr_and(mgr, BroxBmc_Model_GetInit0(enc, fsm), sat), final);
  }
  auto and_nil = [&](node_ptr a, node_ptr b) { return ExprMgr_and_nil(mgr, a, b); };
  node_ptr init = SexpFsm_get_init(fsm), invar = SexpFsm_get_invar(fsm),
           trans = SexpFsm_get_trans(fsm);
  node_ptr next_invar =
      invar == nullptr ? nullptr : ExprMgr_next(mgr, invar, SexpFsm_get_symb_table(fsm));
  // The first letter asserts the invariant on its own state and on the next one. Later letters
  // then need it only on the state they lead to, and the final letter's state is covered by the
  // letter before it.
  node_ptr first = and_nil(and_nil(and_nil(init, invar), trans), next_invar);
  node_ptr rest = and_nil(trans, next_invar);
  // The machine's parts may be null; a conjunction left null becomes TRUE, a letter without
  // constraint.
  auto braces = [&](node_ptr e) {
    return psl_node_make_sere_propositional(nodes, e == nullptr ? ExprMgr_true(mgr) : e);
  };
  // The path is first, then any number of rest, then final. With k = 4 first is read at time 0,
  // rest at 1 and 2, and final at 3.
  node_ptr path =
      psl_node_make_sere_concat(nodes, braces(first), psl_node_make_sere_star(nodes, braces(rest)));
  path = psl_node_make_sere_concat(nodes, path, braces(final));
  // The && makes both sides match exactly the same k letters, which ties the property to the path.
  node_ptr both = psl_node_make_sere_2ampersand(nodes, path, s);
  return Brox_Bmc_Gen_SereSat(env, PSL_rewrite_sere(env, both), k, 0, k);
}
