// Interval constraint propagation for the floating-point interval search.
// Given an abstract element and one constraint, it answers whether the
// constraint can still hold and narrows, in its own working intervals, the
// terms the constraint reaches. A literal is propagated through projections:
// one per argument of its comparison (or one for a classification), a direct
// projection per operation below the atom that narrows the result from the
// arguments, and optionally inverse projections that narrow an argument from
// the result and the other argument. A clause of bounds is propagated by
// unit propagation. Every projection over-approximates: it never removes a
// value that satisfies the constraint under any rounding mode the rounding
// term may still denote.
#ifndef SMTSOLVER_FP_ACDCL_FPICP_H
#define SMTSOLVER_FP_ACDCL_FPICP_H

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/IEEEFloat.h"
#include "smtsolver/foundation/ObjectPool.h"
#include "smtsolver/fp/acdcl/FpValueInterval.h"
#include "smtsolver/fp/acdcl/FpWorkingIntervals.h"

namespace brox {

class Logger;
class Term_;
class TermManager;

namespace fp {

class FpBoundsConstraint;
class FpBoundElement;
class FpConstraint;
class FpIntervalDomain;

namespace icp {
struct Landmarks;
}

class FpIcp {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  struct ProjData {
    const Term_* term;  // the operation; null for the projections of an atom
    const Term_* lhs;
    const Term_* rhs;  // null for negation, conversion and classification
    const Term_* rm;   // null for negation and atoms
  };
  using Projection = const Term_* (FpIcp::*)(const ProjData&);
  struct ProjConstr {
    Projection proj;
    ProjData data;
    TheoryLit lit;
    bool inverse;
  };
  struct stats {
    uint64_t calls = 0;  // counted by the deduction manager
    uint64_t attempts = 0;
    uint64_t propagations = 0;
  };
  enum specialval {
    SV_NAN = 0,
    SV_PLUS_INF = 1,
    SV_MINUS_INF = 2,
    SV_PLUS_ZERO = 3,
    SV_MINUS_ZERO = 4
  };
  enum operation { OP_ADD = 0, OP_SUB = 1, OP_MUL = 2, OP_DIV = 3 };

  // The logger may be null. The int is accepted for the owners' sake and unused.
  FpIcp(Logger* logger, FpIntervalDomain& domain, bool use_inverse, int unused);
  FpIcp(const FpIcp&) = delete;
  FpIcp& operator=(const FpIcp&) = delete;
  ~FpIcp();

  // Limit on consecutive leaf deductions of one term (0 or less: none);
  // resets the chain.
  void set_single_propoagation_limit(int limit);
  void set_rounding_value(const Term_* t, IEEEFloat::rounding_mode m);

  // False when c cannot hold within elem; working then holds the narrowed
  // intervals. elem gains initialised intervals for terms it lacked.
  // Raises error for an atom no projection handles.
  bool check_sat(FpValueElement& elem, const FpConstraint& c, int max_rounds, bool stop_at_leaf);
  // A clause within an element: a bound holds (HELD, bound set to it);
  // two bounds are undecided (OPEN, the clause's open names them); a term
  // has no interval (UNSEEN); exactly one bound is undecided and every
  // other fails (UNIT, bound set to the undecided one); every bound fails
  // (FALSIFIED, the empty clause too). Only UNIT and FALSIFIED narrow or
  // conflict.
  enum ClauseState { HELD, OPEN, UNSEEN, UNIT, FALSIFIED };
  // What the last check_sat of a clause found (UNSEEN for a literal), and
  // the bound that held when it was HELD.
  ClauseState clause_seen = UNSEEN;
  const FpBoundElement* clause_held_by = nullptr;
  static ClauseState clause_state(const FpValueElement& elem, const FpBoundsConstraint& c,
                                  const FpBoundElement*& bound);
  bool is_unit(const FpValueElement& elem, const FpConstraint& c) const;
  // Drops every working interval.
  void clear_working();
  void init_propagation(TheoryLit l);
  bool propagate(int max_rounds, bool stop_at_leaf);

  // Writes to working intervals, created from the base on first write.
  void set_lower(const Term_* t, const IEEEFloat& v);
  void set_upper(const Term_* t, const IEEEFloat& v);
  void set_nan(const Term_* t, bool is_nan);
  void set_empty(const Term_* t);
  const Term_* check_set_special(const Term_* t, specialval sv);
  static lbool is_inf(const FpValueInterval& i);

  // Comparison projections.
  const Term_* proj_eq_arg1(const ProjData& d);
  const Term_* proj_eq_arg2(const ProjData& d);
  const Term_* proj_eq_neg_arg1(const ProjData& d);
  const Term_* proj_eq_neg_arg2(const ProjData& d);
  const Term_* proj_fpeq_arg1(const ProjData& d);
  const Term_* proj_fpeq_arg2(const ProjData& d);
  const Term_* proj_fpeq_neg_arg1(const ProjData& d);
  const Term_* proj_fpeq_neg_arg2(const ProjData& d);
  const Term_* proj_lt_arg1(const ProjData& d);
  const Term_* proj_lt_arg2(const ProjData& d);
  const Term_* proj_lt_neg_arg1(const ProjData& d);
  const Term_* proj_lt_neg_arg2(const ProjData& d);
  const Term_* proj_le_arg1(const ProjData& d);
  const Term_* proj_le_arg2(const ProjData& d);
  const Term_* proj_le_neg_arg1(const ProjData& d);
  const Term_* proj_le_neg_arg2(const ProjData& d);

  // Classification projections.
  const Term_* proj_isnan(const ProjData& d);
  const Term_* proj_isnan_neg(const ProjData& d);
  const Term_* proj_isinf(const ProjData& d);
  const Term_* proj_isinf_neg(const ProjData& d);
  const Term_* proj_iszero(const ProjData& d);
  const Term_* proj_iszero_neg(const ProjData& d);
  const Term_* proj_issubnormal(const ProjData& d);
  const Term_* proj_issubnormal_neg(const ProjData& d);
  const Term_* proj_isnormal(const ProjData& d);
  const Term_* proj_isnormal_neg(const ProjData& d);

  // Arithmetic projections.
  const Term_* proj_add_direct(const ProjData& d);
  const Term_* proj_add_inv1(const ProjData& d);
  const Term_* proj_add_inv2(const ProjData& d);
  const Term_* proj_sub_direct(const ProjData& d);
  const Term_* proj_sub_inv1(const ProjData& d);
  const Term_* proj_sub_inv2(const ProjData& d);
  const Term_* proj_mul_direct(const ProjData& d);
  const Term_* proj_mul_inv1(const ProjData& d);
  const Term_* proj_mul_inv2(const ProjData& d);
  const Term_* proj_div_direct(const ProjData& d);
  const Term_* proj_div_inv1(const ProjData& d);
  const Term_* proj_div_inv2(const ProjData& d);
  const Term_* proj_neg_direct(const ProjData& d);
  const Term_* proj_neg_inv(const ProjData& d);
  const Term_* proj_cast_direct(const ProjData& d);
  const Term_* proj_cast_inv(const ProjData& d);
  // An operation whose two operands are one term: a - a is a zero (by the
  // rounding mode) or NaN, a / a is 1 or NaN, a * a is never negative, and
  // a + a is a * 2. Projecting them as independent operands loses that, and
  // the search would have to split a down to single values to see it.
  const Term_* proj_sub_self_direct(const ProjData& d);
  const Term_* proj_sub_self_inv(const ProjData& d);
  const Term_* proj_mul_self_direct(const ProjData& d);
  const Term_* proj_mul_self_inv(const ProjData& d);
  const Term_* proj_div_self_direct(const ProjData& d);
  const Term_* proj_div_self_inv(const ProjData& d);
  const Term_* proj_add_self_inv(const ProjData& d);

  // Whether single-valued arguments agree with the result interval; the
  // term whose interval changed (narrowed to the value or emptied), or null.
  const Term_* check_op_conflict(operation op, const Term_* t, const ProjData& d, bool narrow);
  const Term_* check_cast_conflict(const Term_* t, const ProjData& d, bool narrow);
  const Term_* check_neg_conflict(const Term_* t, const ProjData& d, bool narrow);
  // One candidate bound of an inverse projection, valid for every rounding
  // mode: the operand chosen by F moves one packed step (down when L) and
  // p op q is rounded away from that move.
  IEEEFloat theta_round(operation op, bool L, const IEEEFloat& p, const IEEEFloat& q, bool F);

  // Whether a line of the given level in section "FPACDCL" would be
  // printed: lines whose values are costly to format are built only then.
  static bool logs(const Logger* logger, int level);

  // The current interval of t: its working interval, else its base one
  // (initialised on first touch).
  const FpValueInterval& current(const Term_* t) {
    if (const FpValueInterval* w = working.find(t)) return *w;
    return base_interval(t);
  }
  // The landmark values of a format, made on first use.
  const icp::Landmarks& landmarks(const IEEEFloat::format& f);

  // Makes elem the base of the projections called next and drops every
  // working interval (check_sat does this itself).
  void reset(FpValueElement& elem);

  Logger* logger;
  FpIntervalDomain& domain;
  TermManager* tm;
  bool use_inverse;
  FpValueElement* base = nullptr;  // set through reset or check_sat
  // Read freely; written only through the projections, forget and
  // clear_working.
  FpWorkingIntervals working;
  stats* counters;  // own_stats unless the owner points it elsewhere
  stats own_stats;

 private:
  class ProjVisitor;
  struct Modes {
    IEEEFloat::rounding_mode lower, upper;
  };
  // The arguments of one theta_round call.
  struct Theta {
    operation op;
    bool L;
    IEEEFloat p, q;
    bool F;
  };

  FpValueInterval& base_interval(const Term_* t) {
    const uint64_t id = t->get_id();
    if (id < base_slots.size() && base_slots[id].epoch == epoch) return *base_slots[id].interval;
    return look_up_base(t);
  }
  FpValueInterval& look_up_base(const Term_* t);
  FpValueInterval& work(const Term_* t);
  // Where each term's base interval lives, by term id: a check reads the
  // same few terms at nearly every projection. An entry counts only in the
  // epoch it was made in: a new check (a new or changed base) starts a new
  // one. The element's nodes never move, so the pointers stay valid.
  struct BaseSlot {
    uint64_t epoch = 0;
    FpValueInterval* interval = nullptr;
  };
  std::vector<BaseSlot> base_slots;
  uint64_t epoch = 1;
  // Drops t's working interval, keeping its buffers for the next one.
  void forget(const Term_* t);
  bool is_leaf(const Term_* t) const;
  ProjConstr* new_constr(Projection p, const ProjData& d, TheoryLit lit, bool inverse);
  void register_lit(TheoryLit l);

  Modes bound_modes(const Term_* rm) const;
  // The tightening step every arithmetic projection ends with: t when it
  // set a bound (or changed is already true), else null.
  const Term_* tighten(const Term_* t, const IEEEFloat& lo, const IEEEFloat& hi, bool changed,
                       bool lower_allowed);
  const Term_* settle_single(const Term_* t, const ProjData& d, const IEEEFloat& v, bool narrow);
  const Term_* do_proj_eq_neg_arg1(const ProjData& d, bool fp_semantics);
  const Term_* do_proj_lt_arg1(const ProjData& d, bool exclude_nan);
  const Term_* do_proj_lt_arg2(const ProjData& d, bool exclude_nan);
  const Term_* do_proj_le_arg1(const ProjData& d, bool exclude_nan);
  const Term_* do_proj_le_arg2(const ProjData& d, bool exclude_nan);
  const Term_* order_worker(const ProjData& d, bool strict, bool narrow_lhs, bool exclude_nan);
  const Term_* add_sub_direct(const ProjData& d, operation op);
  const Term_* mul_div_direct_begin(const ProjData& d, operation op, bool& done);
  const Term_* add_sub_inverse(const ProjData& d, operation op, const Term_* target,
                               const Term_* other, const Theta& lower, const Theta& upper);
  const Term_* inverse_begin(const ProjData& d, operation op, const Term_* target,
                             const Term_* other, bool& done);
  const Term_* inverse_corners(const ProjData& d, operation check_op, operation op,
                               const Term_* target, const IEEEFloat& p_lo, const IEEEFloat& p_hi,
                               const IEEEFloat& q_lo, const IEEEFloat& q_hi, bool F);

  hsh::HashMap<TheoryLit, std::vector<ProjConstr*>> lit_projs;
  hsh::HashSet<TheoryLit> registered;
  std::deque<ProjConstr*> queue;
  ObjectPool<ProjConstr> constr_pool{1024, 1.0f};
  hsh::HashMap<const Term_*, IEEEFloat::rounding_mode> rounding_values;
  int single_propagation_limit = -1;
  const Term_* last_deduced = nullptr;
  int chain_size = 0;
  // Whether a leaf deduction only shaves a sliver off a finite interval,
  // and how many such deductions of each leaf were accepted in a row.
  bool creeps(const Term_* t);
  hsh::HashMap<const Term_*, int> creep_runs;
  std::vector<std::unique_ptr<icp::Landmarks>> landmarks_;
};

}  // namespace fp
}  // namespace brox

#endif
