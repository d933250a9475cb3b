// Interpolation of constraints the integer solver tightened with its solved
// equalities. Floor style puts the shared part whose coefficients become
// fractional under one floor term; modular style introduces a tightening
// variable per node and expands it at the root over its remainders, with
// congruence side conditions.
#include <vector>

#include "smtsolver/la/Interpolator.h"
#include "smtsolver/la/ItpMapper.h"
#include "smtsolver/la/LaZProof.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::la {

namespace {

// Tightening variables live for one walk; their ids lie below every fake
// variable the mapper can hand out.
constexpr int kFirstTvar = -(1 << 30);

// X / n with its constant rounded down; nothing changes for n = 0.
void tighten(Equation& x, const QNumber& n) {
  // Works in place. The constant is taken out before scaling so that only its quotient is rounded:
  // 2x + 5 with n = 2 becomes x + 2, while the variable coefficients are divided exactly.
  if (n.is_zero()) return;
  const QNumber k = x.get_const();
  x.add_const(k.neg());
  x.mult(n.inv());
  QNumber q = k;
  q /= n;
  x.add_const(q.floor());
}

}  // namespace

// Builds two running sums over the same premises: full holds all of them, Ap only the A-coloured
// ones. Only full decides the divisor g; only Ap is divided by it and rounded. The last id is the
// constraint being tightened, the earlier ones pair up with coefficients.
void Interpolator::handle_tightproof_floor(laz::LaZTighteningProof* p) {
  proof_stack.pop_back();
  if (p->ids.empty()) throw error("unknown constraint in LaZTighteningProof");
  const int c = p->ids.back();
  const TheoryLit lc = lookup_lit(c);
  if (lc.empty()) throw error("unknown constraint in LaZTighteningProof");
  // A is tested first, so a literal that both sides may hold counts as A here. handle_tightproof
  // tests B first and puts the same literal on the B side.
  auto side_A = [this](TheoryLit l) {
    const Status s = classify_lit(l);
    if (classifier->is_A_colorable(s)) return true;
    if (classifier->is_B_colorable(s)) return false;
    throw error("AB-mixed term in LaHyp");
  };
  const Equation* full = get_as_rhs(c, 0);
  // Direction of the tightened constraint. Multiplied by the sign of a premise's coefficient it
  // picks the orientation of that premise; for an equality it is 0 whatever the coefficient.
  const int s = mapper->linear_term(c).op_ == LinearTerm::GEQ   ? 1
                : mapper->linear_term(c).op_ == LinearTerm::LEQ ? -1
                                                                : 0;
  Equation* Ap = new_equation();
  if (side_A(lc)) *Ap = *full;
  for (size_t i = 0; i + 1 < p->ids.size(); ++i) {
    const int id = p->ids[i];
    const TheoryLit l = lookup_lit(id);
    // A premise without literal cannot be coloured: fail, never guess.
    if (l.empty()) throw error("unknown constraint in LaZTighteningProof");
    const QNumber& q = p->coefficients[i];
    // The sign goes into the orientation given to get_as_rhs and the factor stays nonnegative,
    // because a negative factor would turn an inequality around.
    const QNumber aq = abs(q);
    const Equation* r = get_as_rhs(id, q.sign() * s);
    full = get_comb(nullptr, full, &aq, r);
    if (side_A(l)) Ap = get_comb(nullptr, Ap, &aq, r);
  }
  QNumber g(0);
  for (const Equation::VarCoeff& vc : full->terms()) g = gcd(g, vc.coeff);
  SummaryList& list = store_in_cache(p);
  // A combination without variables is a constant comparison that
  // tightening does not change: the A part stands as it is.
  if (g.is_zero()) {
    list.emplace_back(nullptr, Ap);
    return;
  }
  TermManager* m = term_manager;
  NoSimplify off(m);
  Equation* E = new_equation();
  // Summands that must share one floor. A null term marks the constant. L becomes the common
  // denominator of their coefficients.
  std::vector<std::pair<QNumber, const Term_*>> F;
  QNumber L(1);
  for (const Equation::VarCoeff& vc : Ap->terms()) {
    QNumber cq = vc.coeff;
    cq /= g;
    const Term_* t =
        vc.var == epsilon_var ? nullptr : var_term(vc.var, "unknown variable in LA(Z) Equation");
    // Dividing by g may leave fractions, since g is the gcd of full and not of Ap. With g = 2 and
    // Ap = 2x + 3y + 1, where only y is B-colourable, x keeps coefficient 1 in E and 3/2 y goes to
    // F.
    if (t == nullptr || !classifier->is_B_colorable(classifier->classify(t, false)) ||
        cq.is_integer()) {
      E->add_var(cq, vc.var);
    } else {
      L = lcm(L, cq.get_den());
      F.emplace_back(cq, t);
    }
  }
  const QNumber& k = Ap->get_const();
  if (!F.empty()) {
    // An integer constant may leave the floor unchanged, as floor(u + n) = floor(u) + n. A
    // fractional one has to be rounded together with the other summands: rounding it alone could
    // lose a unit.
    if (!k.is_zero()) {
      QNumber kg = k;
      kg /= g;
      if (kg.is_integer()) {
        E->add_const(kg);
      } else {
        F.emplace_back(kg, nullptr);
        L = lcm(L, kg.get_den());
      }
    }
    const Term_* S = nullptr;
    for (const auto& [cq, t] : F) {
      const Term_* num = m->make_number(cq * L);
      const Term_* item = t == nullptr ? num : m->make_times(num, t);
      S = S == nullptr ? item : m->make_plus(S, item);
    }
    // Continuing the example, F holds 3/2 y and 1/2, L is 2, and E becomes x + floor(1/2 * (3y +
    // 1)). The fake variable lets this term sit in an equation like an ordinary variable.
    const Term_* T = m->make_floor(m->make_times(m->make_number(L.inv()), S));
    E->add_var(QNumber(1), mapper->get_fake_variable(T));
  } else if (!k.is_zero()) {
    QNumber kg = k;
    kg /= g;
    E->add_const(kg.floor());
  }
  list.emplace_back(nullptr, E);
}

// Takes the cheapest form that fits: nothing for pure B, direct rounding for pure A, rounding plus
// a side premise when the sums are over common variables, and a tightening variable otherwise.
// Colouring a premise as B also adds its variables to bvars.
void Interpolator::handle_tightproof(laz::LaZTighteningProof* p, TermSet& bvars) {
  proof_stack.pop_back();
  if (p->ids.empty()) throw error("unknown constraint in LaHyp");
  const int c = p->ids.back();
  const TheoryLit lc = lookup_lit(c);
  if (lc.empty()) throw error("unknown constraint in LaHyp");
  auto side_B = [this, &bvars](TheoryLit l) {
    const Status s = classify_lit(l);
    if (classifier->is_B_colorable(s)) {
      collect_vars(l.atom(), bvars);
      return true;
    }
    if (classifier->is_A_colorable(s)) return false;
    throw error("AB-mixed term in LaHyp");
  };
  // A copy, because tighten later writes into full. With no premises besides the conclusion the
  // loop never replaces it, and the equation from get_as_rhs would be changed.
  Equation* full = new_equation();
  *full = *get_as_rhs(c, 0);
  const int s = mapper->linear_term(c).op_ == LinearTerm::GEQ   ? 1
                : mapper->linear_term(c).op_ == LinearTerm::LEQ ? -1
                                                                : 0;
  const bool c_B = side_B(lc);
  Equation* Ap = new_equation();
  Equation* Bp = new_equation();
  *(c_B ? Bp : Ap) = *full;
  bool all_B = c_B;
  bool all_A = !c_B;
  for (size_t i = 0; i + 1 < p->ids.size(); ++i) {
    const int id = p->ids[i];
    const TheoryLit l = lookup_lit(id);
    if (l.empty()) throw error("unknown constraint in LaHyp");
    const QNumber& q = p->coefficients[i];
    const QNumber aq = abs(q);
    const Equation* r = get_as_rhs(id, q.sign() * s);
    full = get_comb(nullptr, full, &aq, r);
    if (side_B(l)) {
      Bp = get_comb(nullptr, Bp, &aq, r);
      all_A = false;
    } else {
      Ap = get_comb(nullptr, Ap, &aq, r);
      all_B = false;
    }
  }
  SummaryList& list = store_in_cache(p);
  if (all_B) {
    list.emplace_back(nullptr, &zero);
    return;
  }
  if (all_A) {
    tighten(*full, p->divisor);
    list.emplace_back(nullptr, full);
    return;
  }
  // False as soon as one variable has no term or is not common to both sides; an equation without
  // variables passes.
  auto common = [this](const Equation& e) {
    for (const Equation::VarCoeff& vc : e.terms()) {
      const Term_* t = mapper->to_term(vc.var);
      if (t == nullptr || classifier->classify(t, false) != itp::TheoryAtomClassifier::AB_COMMON) {
        return false;
      }
    }
    return true;
  };
  // The rounded sum speaks only of common variables here, so it can be used whole. It also depends
  // on the B premises, which is why their sum is recorded in side_premises.
  if (common(*full) && common(*Bp)) {
    tighten(*full, p->divisor);
    list.emplace_back(nullptr, full);
    side_premises.push_back(Bp);
    return;
  }
  const QNumber& N = p->divisor;
  if (!N.is_zero()) {
    // Choice: the variable the proof reserved was given back to the
    // mapper and may name a real variable by now, so the walk numbers its
    // tightening variables itself.
    const int v = kFirstTvar - next_tvar++;
    // The bound is the remainder of the constant modulo N. For k = 7 and N = 3 the floor is 2, r =
    // 6 - 7 = -1 and the bound is 1, so the variable later runs over 0 and 1.
    const QNumber& k = full->get_const();
    QNumber kn = k;
    kn /= N;
    QNumber r = N * kn.floor();
    r -= k;
    tvar_defs[v] = TvarDef{abs(r), Ap->new_copy()};
    // The result is (Ap - v) / N, while the definition stored for v keeps the undivided Ap. A zero
    // divisor skips all this and leaves Ap as it is.
    Equation* next = new_equation();
    *next = *Ap;
    next->add_var(QNumber(-1), v);
    next->mult(N.inv());
    Ap = next;
  }
  list.emplace_back(nullptr, Ap);
}

// Replaces the tightening variables by a disjunction over their possible values. The disjunct
// count can reach the product of (bound + 1) over the variables, so it grows quickly with large
// bounds.
const Term_* Interpolator::expand_tightening_vars(const Equation& e) {
  std::vector<TvarEntry> assignment;
  Equation R;
  for (const Equation::VarCoeff& vc : e.terms()) {
    if (tvar_defs.contains(vc.var)) {
      assignment.push_back(TvarEntry{vc.var, vc.coeff, QNumber(0)});
    } else {
      R.add_var(vc.coeff, vc.var);
    }
  }
  R.add_const(e.get_const());
  if (assignment.empty()) return build_leq_term(e, true);
  const LeqPattern leq = build_laz_leq_pattern(R);
  std::vector<LaZModEqPattern> patterns;
  patterns.reserve(assignment.size());
  // patterns and assignment are matched by index, so both must keep this order.
  for (const TvarEntry& entry : assignment) {
    patterns.push_back(build_laz_mod_eq_pattern(*tvar_defs[entry.var].definition));
  }
  TermManager* m = term_manager;
  NoSimplify off(m);
  const Term_* result = nullptr;
  do {
    const Term_* d = build_laz_tight_subterm(leq, patterns, assignment);
    if (d != nullptr) result = result == nullptr ? d : m->make_or(result, d);
  } while (get_laz_next_tvar_values(assignment));
  return result == nullptr ? m->false_term : result;
}

// Scales r to coprime integer coefficients. For 3/2 and 9/4, L = 4 gives 6 and 9, G = 3, and the
// scale 4/3 yields 2 and 3. The scale is kept because the tightening variables taken out of r need
// the same factor.
Interpolator::LeqPattern Interpolator::build_laz_leq_pattern(Equation& r) {
  QNumber L(1);
  for (const Equation::VarCoeff& vc : r.terms()) L = lcm(L, vc.coeff.get_den());
  QNumber G(0);
  for (const Equation::VarCoeff& vc : r.terms()) G = gcd(G, vc.coeff * L);
  LeqPattern p;
  p.scale = QNumber(1);
  if (!G.is_zero()) {
    p.scale = L;
    p.scale /= G;
    r.mult(p.scale);
  }
  p.term = build_leq_term(r, false);
  return p;
}

Interpolator::LaZModEqPattern Interpolator::build_laz_mod_eq_pattern(Equation& d) {
  QNumber L(1);
  for (const Equation::VarCoeff& vc : d.terms()) L = lcm(L, vc.coeff.get_den());
  // After this the equation stands for L times the definition, so a value of the tightening
  // variable must be multiplied by p.scale before the two are compared.
  if (!(L == QNumber(1))) d.mult(L);
  TermManager* m = term_manager;
  NoSimplify off(m);
  LaZModEqPattern p;
  p.coeff_gcd = QNumber(0);
  QNumber gA(0);
  for (const Equation::VarCoeff& vc : d.terms()) {
    const Term_* t = var_term(vc.var, "unknown variable in LA(Z) Equation");
    p.coeff_gcd = gcd(p.coeff_gcd, vc.coeff);
    // Only B-colourable variables enter the term. The others are dropped and survive as gA:
    // whatever integers they take, they add a multiple of gA, hence a congruence modulo gA, or a
    // plain equality if there are none.
    if (classifier->is_B_colorable(classifier->classify(t, false))) {
      const Term_* prod = m->make_times(m->make_number(vc.coeff), t);
      p.term = p.term == nullptr ? prod : m->make_plus(p.term, prod);
    } else {
      gA = gcd(gA, vc.coeff);
    }
  }
  if (p.term == nullptr) p.term = m->make_number(0);
  p.symbol = gA.is_zero() ? m->make_equality_symbol(m->int_type)
                          : m->make_int_modular_congruence_symbol(gA);
  p.neg_const = d.get_const().neg();
  p.scale = L;
  return p;
}

// Builds one disjunct for fixed values: the side conditions joined with the comparison. Null means
// that a condition cannot hold and the disjunct is to be left out.
const Term_* Interpolator::build_laz_tight_subterm(const LeqPattern& leq,
                                                   const std::vector<LaZModEqPattern>& patterns,
                                                   const std::vector<TvarEntry>& assignment) {
  TermManager* m = term_manager;
  NoSimplify off(m);
  QNumber S(0);
  for (const TvarEntry& entry : assignment) S += entry.coeff * entry.value;
  const Term_* C = nullptr;
  for (size_t i = 0; i < assignment.size(); ++i) {
    const TvarEntry& entry = assignment[i];
    // A variable at its bound carries no side condition; only smaller values must match the
    // definition exactly.
    if (!(entry.value < tvar_defs[entry.var].bound)) continue;
    const LaZModEqPattern& p = patterns[i];
    QNumber val = entry.value * p.scale;
    val += p.neg_const;
    // The gcd covers the dropped variables too. For 2a + 4y + 1 it is 2: value 0 gives val = -1,
    // which no integers reach, while value 1 gives val = 0 and the condition 4y congruent to 0
    // modulo 2.
    if (p.coeff_gcd.is_zero()) {
      if (!val.is_zero()) return nullptr;
    } else {
      QNumber q, rem;
      val.divmod(p.coeff_gcd, q, rem);
      if (!rem.is_zero()) return nullptr;
    }
    QNumber modulus;
    const bool congruence = m->is_int_modular_congruence(p.symbol, &modulus);
    // A constant term is decided here: a true condition is omitted, a false one removes the
    // disjunct.
    auto number = m->number_values.find(p.term->get_symbol());
    if (number != m->number_values.end()) {
      QNumber diff = number->second;
      diff -= val;
      bool holds;
      if (congruence) {
        QNumber q, rem;
        diff.divmod(modulus, q, rem);
        holds = rem.is_zero();
      } else {
        holds = diff.is_zero();
      }
      if (!holds) return nullptr;
      continue;
    }
    const Term_* atom = m->make_term(p.symbol, {p.term, m->make_number(val)});
    C = C == nullptr ? atom : m->make_and(C, atom);
  }
  // Moves the tightening part to the other side in the units of the scaled term: scale 2 and S =
  // -1/2 give the lower bound 1.
  QNumber Sp = leq.scale * S;
  Sp = Sp.neg();
  const Term_* comparison;
  auto number = m->number_values.find(leq.term->get_symbol());
  if (number != m->number_values.end()) {
    comparison = number->second < Sp ? m->false_term : m->true_term;
  } else {
    comparison = m->make_leq(m->make_number(Sp), leq.term);
  }
  return C == nullptr ? comparison : m->make_and(C, comparison);
}

// Counts like an odometer with the last entry fastest. Bounds 1 and 2 give 00, 01, 02, 10, 11, 12;
// then every entry is back at 0 and false ends the loop. Callers must use the all-zero assignment
// before the first call.
bool Interpolator::get_laz_next_tvar_values(std::vector<TvarEntry>& assignment) {
  for (size_t i = assignment.size(); i-- > 0;) {
    TvarEntry& entry = assignment[i];
    const QNumber& bound = tvar_defs[entry.var].bound;
    if (entry.value < bound) {
      entry.value += QNumber(1);
      return true;
    }
    entry.value = QNumber(0);
  }
  return false;
}

}  // namespace brox::la
