#include "smtsolver/fp/acdcl/FpIcp.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "smtsolver/foundation/Logger.h"
#include "smtsolver/fp/FpTermHelpers.h"
#include "smtsolver/fp/acdcl/FpConstraint.h"
#include "smtsolver/fp/acdcl/FpIcp_private.h"
#include "smtsolver/fp/acdcl/FpIntervalDomain.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox::fp {

using icp::Bounds;

FpIcp::FpIcp(Logger* logger, FpIntervalDomain& domain, bool use_inverse, int)
    : logger(logger),
      domain(domain),
      tm(domain.tm),
      use_inverse(use_inverse),
      counters(&own_stats) {}

FpIcp::~FpIcp() = default;

const icp::Landmarks& FpIcp::landmarks(const IEEEFloat::format& f) {
  for (const auto& m : landmarks_)
    if (m->max.get_format() == f) return *m;
  landmarks_.push_back(std::make_unique<icp::Landmarks>(f));
  return *landmarks_.back();
}

bool FpIcp::logs(const Logger* logger, int level) {
  return logger != nullptr && logger->verbosity >= level && logger->section_enabled("FPACDCL");
}

void FpIcp::set_single_propoagation_limit(int limit) {
  single_propagation_limit = limit;
  chain_size = 0;
  last_deduced = nullptr;
}

void FpIcp::set_rounding_value(const Term_* t, IEEEFloat::rounding_mode m) {
  rounding_values[t] = m;
}

// ---- Current and working intervals ----

void FpIcp::reset(FpValueElement& elem) {
  base = &elem;
  working.clear();
  ++epoch;
}

// The first look at t's base interval in this check.
FpValueInterval& FpIcp::look_up_base(const Term_* t) {
  const uint64_t id = t->get_id();
  if (id >= base_slots.size()) base_slots.resize(std::max<size_t>(id + 1, 2 * base_slots.size()));
  FpValueInterval& i = (*base)[t];
  if (!i.initialised()) i.init(tm, t);
  base_slots[id] = BaseSlot{epoch, &i};
  return i;
}

// A working interval is one lower and one upper bound, copied from the
// base on the first write.
FpValueInterval& FpIcp::work(const Term_* t) {
  if (FpValueInterval* w = working.find(t)) return *w;
  const FpValueInterval& b = base_interval(t);
  return working.add(t, b.lower(), b.upper());
}

void FpIcp::forget(const Term_* t) {
  if (working.contains(t)) working.erase(t);
}

void FpIcp::set_lower(const Term_* t, const IEEEFloat& v) {
  work(t).lower() = v;
}

void FpIcp::set_upper(const Term_* t, const IEEEFloat& v) {
  work(t).upper() = v;
}

void FpIcp::set_nan(const Term_* t, bool is_nan) {
  FpValueInterval& i = work(t);
  if (is_nan) {
    i.lower().self_nan();
    i.upper() = i.lower();
  } else if (i.lower().is_nan()) {
    i.lower().self_inf(true);
  }
}

void FpIcp::set_empty(const Term_* t) {
  FpValueInterval& i = work(t);
  const IEEEFloat::format& f = *tm->get_fp_format(t->get_type());
  IEEEFloat z(f, IEEEFloat::ROUND_NEAREST_EVEN);
  i.upper() = z;
  z.packed_next(true);
  i.lower() = z;
}

const Term_* FpIcp::check_set_special(const Term_* t, specialval sv) {
  const Bounds x(current(t));
  const IEEEFloat v = icp::special_value(x.lo.get_format(), sv);
  if (!(packed_le(x.lo, v) && packed_le(v, x.hi))) {
    set_empty(t);
    return t;
  }
  if (x.singleton()) return nullptr;
  set_lower(t, v);
  set_upper(t, v);
  return t;
}

lbool FpIcp::is_inf(const FpValueInterval& i) {
  const IEEEFloat& lo = i.lower();
  const IEEEFloat& hi = i.upper();
  if (same_bits(lo, hi)) return lo.is_inf() ? l_True : l_False;
  if (lo.is_nan() || lo.is_inf() || hi.is_inf()) return l_Undef;
  return l_False;
}

// ---- Registration ----

bool FpIcp::is_leaf(const Term_* t) const {
  return is_terminal(tm, t) && !tm->is_interpreted(t->get_symbol());
}

FpIcp::ProjConstr* FpIcp::new_constr(Projection p, const ProjData& d, TheoryLit lit, bool inverse) {
  return constr_pool.alloc(ProjConstr{p, d, lit, inverse});
}

// Appends the projections of the operations below an atom to the atom's list.
class FpIcp::ProjVisitor {
 public:
  ProjVisitor(FpIcp* icp, TheoryLit lit, bool use_inverse)
      : icp(icp), lit(lit), use_inverse(use_inverse) {}

  VisitResult visit(const Term_* t, bool pre) {
    if (is_terminal(icp->tm, t)) return SKIP;
    if (!pre) return PROCEED;
    const uint64_t n = t->get_arity();
    switch (icp->tm->get_tag(t->get_symbol())) {
      case SymbolTag::FP_NEG:
        add({t, t->get_child(0), nullptr, nullptr}, &FpIcp::proj_neg_direct,
            {&FpIcp::proj_neg_inv});
        break;
      // The direct sum of one term with itself is already exact: addition
      // is monotone in each operand.
      case SymbolTag::FP_ADD:
        if (same_operands(t)) {
          add(binary(t), &FpIcp::proj_add_direct, {&FpIcp::proj_add_self_inv});
        } else {
          add(binary(t), &FpIcp::proj_add_direct, {&FpIcp::proj_add_inv1, &FpIcp::proj_add_inv2});
        }
        break;
      case SymbolTag::FP_SUB:
        if (same_operands(t)) {
          add(binary(t), &FpIcp::proj_sub_self_direct, {&FpIcp::proj_sub_self_inv});
        } else {
          add(binary(t), &FpIcp::proj_sub_direct, {&FpIcp::proj_sub_inv1, &FpIcp::proj_sub_inv2});
        }
        break;
      case SymbolTag::FP_MUL:
        if (same_operands(t)) {
          add(binary(t), &FpIcp::proj_mul_self_direct, {&FpIcp::proj_mul_self_inv});
        } else {
          add(binary(t), &FpIcp::proj_mul_direct, {&FpIcp::proj_mul_inv1, &FpIcp::proj_mul_inv2});
        }
        break;
      case SymbolTag::FP_DIV:
        if (same_operands(t)) {
          add(binary(t), &FpIcp::proj_div_self_direct, {&FpIcp::proj_div_self_inv});
        } else {
          add(binary(t), &FpIcp::proj_div_direct, {&FpIcp::proj_div_inv1, &FpIcp::proj_div_inv2});
        }
        break;
      case SymbolTag::FP_CAST:
        if (n == 2) {
          add({t, t->get_child(1), nullptr, t->get_child(0)}, &FpIcp::proj_cast_direct,
              {&FpIcp::proj_cast_inv});
          break;
        }
        [[fallthrough]];
      default:
        // An operation without projections would leave its value free: the
        // search would answer without it.
        if (t != lit.atom()) {
          throw error("unsupported operation: ")
              << static_cast<uint32_t>(icp->tm->get_tag(t->get_symbol()));
        }
        break;
    }
    return PROCEED;
  }

 private:
  static bool same_operands(const Term_* t) { return t->get_child(1) == t->get_child(2); }
  static ProjData binary(const Term_* t) {
    return {t, t->get_child(1), t->get_child(2), t->get_child(0)};
  }
  void add(const ProjData& d, Projection direct, std::initializer_list<Projection> inverses) {
    std::vector<ProjConstr*>& list = icp->lit_projs[lit];
    list.push_back(icp->new_constr(direct, d, lit, false));
    if (!use_inverse) return;
    for (Projection p : inverses) list.push_back(icp->new_constr(p, d, lit, true));
  }

  FpIcp* icp;
  TheoryLit lit;
  bool use_inverse;
};

void FpIcp::register_lit(TheoryLit l) {
  const Term_* a = l.atom();
  const SymbolTag::tag tag = tm->get_tag(a->get_symbol());
  const bool neg = l.negative();
  Projection p1 = nullptr, p2 = nullptr;
  switch (tag) {
    case SymbolTag::EQ:
      std::tie(p1, p2) = neg ? std::pair(&FpIcp::proj_eq_neg_arg1, &FpIcp::proj_eq_neg_arg2)
                             : std::pair(&FpIcp::proj_eq_arg1, &FpIcp::proj_eq_arg2);
      break;
    case SymbolTag::FP_EQ:
      std::tie(p1, p2) = neg ? std::pair(&FpIcp::proj_fpeq_neg_arg1, &FpIcp::proj_fpeq_neg_arg2)
                             : std::pair(&FpIcp::proj_fpeq_arg1, &FpIcp::proj_fpeq_arg2);
      break;
    case SymbolTag::FP_LT:
      std::tie(p1, p2) = neg ? std::pair(&FpIcp::proj_lt_neg_arg1, &FpIcp::proj_lt_neg_arg2)
                             : std::pair(&FpIcp::proj_lt_arg1, &FpIcp::proj_lt_arg2);
      break;
    case SymbolTag::FP_LE:
      std::tie(p1, p2) = neg ? std::pair(&FpIcp::proj_le_neg_arg1, &FpIcp::proj_le_neg_arg2)
                             : std::pair(&FpIcp::proj_le_arg1, &FpIcp::proj_le_arg2);
      break;
    case SymbolTag::FP_ISNAN:
      p1 = neg ? &FpIcp::proj_isnan_neg : &FpIcp::proj_isnan;
      break;
    case SymbolTag::FP_ISINF:
      p1 = neg ? &FpIcp::proj_isinf_neg : &FpIcp::proj_isinf;
      break;
    case SymbolTag::FP_ISZERO:
      p1 = neg ? &FpIcp::proj_iszero_neg : &FpIcp::proj_iszero;
      break;
    case SymbolTag::FP_ISSUBNORMAL:
      p1 = neg ? &FpIcp::proj_issubnormal_neg : &FpIcp::proj_issubnormal;
      break;
    case SymbolTag::FP_ISNORMAL:
      p1 = neg ? &FpIcp::proj_isnormal_neg : &FpIcp::proj_isnormal;
      break;
    default:
      throw error("unsupported operation: ") << static_cast<uint32_t>(tag);
  }
  const Term_* x = a->get_child(0);
  const Term_* y = p2 != nullptr ? a->get_child(1) : nullptr;
  // A term equals itself and is at most itself exactly when it is not NaN.
  if (x == y && (tag == SymbolTag::FP_EQ || tag == SymbolTag::FP_LE)) {
    p1 = neg ? &FpIcp::proj_isnan : &FpIcp::proj_isnan_neg;
    p2 = nullptr;
    y = nullptr;
  }
  std::vector<ProjConstr*>& own = lit_projs[l];
  for (Projection p : {p1, p2}) {
    if (p != nullptr) own.push_back(new_constr(p, {nullptr, x, y, nullptr}, l, false));
  }
  base_interval(x);
  if (y != nullptr) base_interval(y);
  const TheoryLit atom_lit(a);
  // The operations below the atom are walked once, for whichever of its
  // literals comes first.
  if (!registered.contains(~l)) {
    ProjVisitor cb(this, atom_lit, use_inverse);
    TermVisitor<ProjVisitor> walk(cb, true);
    walk.visit(a, true);
  }
  registered.insert(l);
  auto key = [](const ProjConstr* p) {
    const Term_* t = p->data.term != nullptr ? p->data.term : p->data.lhs;
    return std::tuple(p->inverse, p->data.term == nullptr, t->get_id());
  };
  std::vector<ProjConstr*>& list = lit_projs[atom_lit];
  std::stable_sort(list.begin(), list.end(),
                   [&](const ProjConstr* p, const ProjConstr* q) { return key(p) < key(q); });
}

void FpIcp::init_propagation(TheoryLit l) {
  // Registration is tracked apart from the lists: a negative literal
  // registered first already creates the list of the positive one.
  if (!registered.contains(l)) register_lit(l);
  queue.clear();
  const std::vector<ProjConstr*>& of_atom = lit_projs[TheoryLit(l.atom())];
  for (ProjConstr* p : of_atom) {
    if (p->data.term != nullptr && !p->inverse) queue.push_back(p);
  }
  for (ProjConstr* p : lit_projs[l]) {
    if (p->data.term == nullptr) queue.push_back(p);
  }
  for (ProjConstr* p : of_atom) {
    if (p->inverse) queue.push_back(p);
  }
}

// ---- Propagation ----

namespace {

// Two projections that feed each other (x < y with y < x, or a sum against
// its own argument) narrow a leaf by a few packed steps per deduction, so
// reaching their fixpoint takes as many deductions as the interval has
// values. A deduction that removes less than 1/2^creep_shift of an
// interval is such a creep; after creep_allowance of them in a row the
// leaf's next ones are refused and the search splits the interval instead.
// Refusing a narrowing is sound (the interval stays an over-approximation);
// a conflict, a singleton or a narrowing that removes NaN or an infinity is
// never a creep.
constexpr int creep_shift = 6;
constexpr int creep_allowance = 8;

// The position of a non-NaN value in the packed order: -0 is -1, +0 is 0.
double packed_rank(const IEEEFloat& v) {
  const IEEEFloat::format& f = v.get_format();
  const double half = std::ldexp(1.0, static_cast<int>(f.exp_width + f.mant_width));
  const double bits = v.get_bits().to_mpq().get_num().get_d();
  return v.get_sign() ? half - bits - 1 : bits;
}

}  // namespace

bool FpIcp::creeps(const Term_* t) {
  const Bounds before(base_interval(t)), after(current(t));
  if (after.singleton()) return false;
  // NaN and the infinities count only when they go. An interval that
  // keeps them creeps like a finite one: x = y + 1 with y = x + 1 from
  // (0, +infinity] moves x's lower end by 2 per pair of deductions, 2^24
  // pairs in single precision before the sums absorb the 1.
  if (before.lo.is_nan() != after.lo.is_nan()) return false;
  const IEEEFloat lowest = icp::special_value(before.lo.get_format(), SV_MINUS_INF);
  const IEEEFloat& lo_before = before.lo.is_nan() ? lowest : before.lo;
  const IEEEFloat& lo_after = after.lo.is_nan() ? lowest : after.lo;
  if (same_bits(lo_before, lowest) != same_bits(lo_after, lowest)) return false;
  if (before.hi.is_inf() != after.hi.is_inf()) return false;
  const double width = packed_rank(before.hi) - packed_rank(lo_before) + 1;
  const double removed = packed_rank(lo_after) - packed_rank(lo_before) + packed_rank(before.hi) -
                         packed_rank(after.hi);
  return std::ldexp(removed, creep_shift) < width;
}

bool FpIcp::propagate(int max_rounds, bool stop_at_leaf) {
  if (logs(logger, 3)) {
    (*logger)("FPACDCL") << loglevel(3) << "------------------ BEGIN PROPAGATION -------------"
                         << endlog;
  }
  for (int pass = 0;; ++pass) {
    if (max_rounds != 0 && pass >= max_rounds) return true;
    if (queue.empty()) return true;
    bool changed = false;
    for (ProjConstr* r : queue) {
      ++counters->attempts;
      const Term_* t = (this->*(r->proj))(r->data);
      if (t == nullptr) continue;
      ++counters->propagations;
      if (current(t).empty()) {
        queue.clear();
        last_deduced = nullptr;
        chain_size = 0;
        return false;
      }
      if (!stop_at_leaf || !is_leaf(t)) {
        changed = true;
        continue;
      }
      int& run = creep_runs[t];
      if (!creeps(t)) {
        run = 0;
      } else if (run < creep_allowance) {
        ++run;
      } else {
        if (logs(logger, 3)) {
          (*logger)("FPACDCL") << loglevel(3) << "Not deducing " << t->to_shallow_str()
                               << " because the narrowing is too small" << endlog;
        }
        forget(t);
        changed = true;
        continue;
      }
      chain_size = t == last_deduced ? chain_size + 1 : 0;
      last_deduced = t;
      if (single_propagation_limit <= 0 || chain_size <= single_propagation_limit) {
        queue.clear();
        return true;
      }
      if (logs(logger, 3)) {
        (*logger)("FPACDCL") << loglevel(3) << "Not deducing " << t->to_shallow_str()
                             << " because detected chain of size " << chain_size << " (limit is "
                             << single_propagation_limit << ")" << endlog;
      }
      forget(t);
      changed = true;
    }
    if (!changed) return true;
  }
}

void FpIcp::clear_working() {
  working.clear();
}

// The outcome of a clause does not depend on the order its bounds are
// looked at: one holding bound, one term without an interval or two
// undecided bounds leave it open, and only a clause with every bound
// looked at can be unit or falsified. So the two bounds that were last
// found undecided are looked at first: they usually still are, and a long
// learnt clause is then settled by two looks instead of a walk.
FpIcp::ClauseState FpIcp::clause_state(const FpValueElement& elem, const FpBoundsConstraint& c,
                                       const FpBoundElement*& bound) {
  bound = nullptr;
  const std::vector<FpBoundElement>& elements = c.elements;
  auto look = [&](const FpBoundElement& e) {
    auto i = elem.find(e.term);
    if (i == elem.end() || !i->second.initialised()) return UNSEEN;
    const lbool v = i->second.eval(e);
    if (v == l_True) bound = &e;
    return v == l_True ? HELD : v == l_False ? FALSIFIED : OPEN;
  };
  if (c.open[0] != c.open[1]) {
    const ClauseState a = look(elements[c.open[0]]);
    if (a == HELD || a == UNSEEN) return a;
    const ClauseState b = look(elements[c.open[1]]);
    if (b == HELD || b == UNSEEN) return b;
    if (a == OPEN && b == OPEN) return OPEN;
  }
  for (uint32_t k = 0; k < elements.size(); ++k) {
    const FpBoundElement& e = elements[k];
    const ClauseState v = look(e);
    if (v == HELD || v == UNSEEN) return v;
    if (v == FALSIFIED) continue;
    if (bound != nullptr) {
      c.open[0] = static_cast<uint32_t>(bound - elements.data());
      c.open[1] = k;
      bound = nullptr;
      return OPEN;
    }
    bound = &e;
  }
  return bound != nullptr ? UNIT : FALSIFIED;
}

bool FpIcp::check_sat(FpValueElement& elem, const FpConstraint& c, int max_rounds,
                      bool stop_at_leaf) {
  clear_working();
  // The element may be another one, or have changed since the last check.
  base = &elem;
  ++epoch;
  clause_seen = UNSEEN;
  const auto* clause = c.as_bounds();
  if (clause == nullptr) {
    init_propagation(static_cast<const FpTLitConstraint&>(c).lit);
    return propagate(max_rounds, stop_at_leaf);
  }
  const FpBoundElement* undecided = nullptr;
  clause_seen = clause_state(elem, *clause, undecided);
  clause_held_by = clause_seen == HELD ? undecided : nullptr;
  switch (clause_seen) {
    case HELD:
    case OPEN:
    case UNSEEN:
      return true;
    case FALSIFIED:
      return false;
    case UNIT:
      break;
  }
  const Term_* t = undecided->term;
  const FpValueInterval& cur = current(t);
  if (undecided->is_lower && packed_lt(cur.lower(), undecided->value)) {
    set_lower(t, undecided->value);
  } else if (!undecided->is_lower && packed_lt(undecided->value, cur.upper())) {
    set_upper(t, undecided->value);
  }
  return !current(t).empty();
}

bool FpIcp::is_unit(const FpValueElement& elem, const FpConstraint& c) const {
  const auto* clause = c.as_bounds();
  if (clause == nullptr) return true;
  const FpBoundElement* undecided = nullptr;
  return clause_state(elem, *clause, undecided) == UNIT;
}

}  // namespace brox::fp
