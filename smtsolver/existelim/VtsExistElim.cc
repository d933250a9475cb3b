/*
 * Eliminates variables by substituting test points chosen with the help of models. Called without
 * a model, it enumerates models with a solver, projects the true literals of each through mb_elim,
 * blocks the projection and joins them all; called with a model, it makes one projection. For each
 * arithmetic variable mb_elim gathers bounds, picks a point and substitutes it atom by atom. For
 * an integer x the point stands for delta · x, not x, where delta is a common multiple of its
 * coefficients, and the steps from eval_pivots to make_congr must agree on that scale.
 */
#include "smtsolver/existelim/VtsExistElim.h"

#include <algorithm>
#include <functional>

#include "smtsolver/api/Environment.h"
#include "smtsolver/existelim/Support.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/preprocessing/NNFGenerator.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::existelim {

namespace {

bool mentions(const Term_* t, const Term_* x) {
  std::vector<const Term_*> stack{t};
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (u == x) return true;
    for (uint64_t i = 0; i < u->get_arity(); ++i) stack.push_back(u->get_child(i));
  }
  return false;
}

// Multiplies a relation between coefficients and constant by q, which must not be zero. A negative
// q turns it round: 2x <= 6 times -1 becomes -2x >= -6.
void scale(la::LinearTerm& e, const QNumber& q) {
  e.coeffs_.mult(q);
  e.constant_ *= q;
  if (q.sign() < 0) e.op_ = la::LinearTerm::flip_op(e.op_);
}

// eval_pivots uses the result as a distance to step, so it needs a value from 0 up to but not
// including m, also for a negative a.
QNumber mod(const QNumber& a, const QNumber& m) {
  QNumber q, r;
  a.divmod(m, q, r);
  return r;
}

}  // namespace

VtsExistElim::VtsExistElim(TermManager* mgr, const Configuration* solver_config, Logger* logger,
                           const Term_* formula, const std::vector<const Term_*>& vars,
                           BoolSimplifier* simplifier)
    : mgr(mgr),
      solver_config(solver_config),
      logger(logger),
      simplifier(simplifier),
      formula(formula),
      mapper(mgr) {
  // A repeated variable is dropped and the first occurrence keeps its place.
  TermSet seen;
  for (const Term_* v : vars) {
    if (seen.insert(v).second) this->vars.push_back(v);
  }
}

// With negation directly on atoms, model_implicant can reach literals and collect_bounds can read
// the polarity from the single not above an atom.
const Term_* VtsExistElim::to_nnf(const Term_* t) {
  return NNFGenerator(mgr)(t);
}

bool VtsExistElim::is_int(const Term_* x) const {
  return x->get_type() == mgr->int_type;
}

// The result starts as FALSE, the answer for a formula without models, and gains one disjunct a
// round. Take (x = 0 and a) or (x = 1 and b): a model with x = 0 projects to a; with a blocked,
// the next has x = 1 and projects to b, giving a or b.
const Term_* VtsExistElim::operator()() {
  if (solver_config == nullptr) throw Exception("quantifier elimination: no solver configuration");
  Configuration config;
  solver_config->copy_to(config);
  config.model_generation = true;
  Environment solver(config, mgr, true);
  const Term_* result = mgr->false_term;
  const Term_* phi = to_nnf(formula);
  std::vector<const Term_*> constants = collect_constants(mgr, formula);
  // The models also give the truth of the atoms kept as parameters that
  // the evaluator cannot compute (comparisons of words).
  const std::vector<const Term_*> atoms = collect_opaque_atoms(mgr, formula);
  // mb_elim takes each variable's value without testing that it is there, so variables that do not
  // occur in the formula need an entry too.
  for (const Term_* v : vars) {
    if (std::find(constants.begin(), constants.end(), v) == constants.end()) constants.push_back(v);
  }
  // The solver gets congruences as floors, while phi keeps them as congruences for
  // record_congruence and subst_congruence to recognise.
  solver.assert_formula(congruences_as_floor(mgr, formula));
  for (;;) {
    const int answer = solver.check();
    // 0 says that no model is left and the disjunction is complete. An answer other than 0 or 1
    // throws, since the disjuncts so far might not cover the formula.
    if (answer == 0) break;
    if (answer != 1) throw Exception("quantifier elimination: the solver gave no model");
    const Model model = read_model(&solver, constants, atoms);
    // Projecting the literals that make the formula true in this model,
    // rather than the whole formula, covers it in fewer and larger pieces.
    Evaluator truth(mgr, model);
    const Term_* implicant = make_conjunction(mgr, model_implicant(mgr, phi, truth, vars));
    std::vector<const Term_*> order = vars;
    const Term_* p = mb_elim(order, implicant, model);
    // The model must leave its own projection true, or blocking it would
    // not move the enumeration on.
    Evaluator eval(mgr, model);
    if (!eval.holds(p)) throw Exception("quantifier elimination: projection false in its model");
    result = mgr->make_or(result, p);
    solver.assert_formula(congruences_as_floor(mgr, mgr->make_not(p)));
  }
  return result;
}

// Makes a single projection and starts no solver. The formula has to hold in the model, as
// model_implicant builds on that. Only the variables are checked here; a parameter without a value
// makes the Evaluator throw when it is reached.
const Term_* VtsExistElim::operator()(const Model& model) {
  for (const Term_* v : vars) {
    auto it = model.find(v);
    if (it == model.end() || it->second == nullptr) {
      throw Exception("variable " + v->to_shallow_str() + " not in model");
    }
  }
  std::vector<const Term_*> order = vars;
  Evaluator truth(mgr, model);
  return mb_elim(order, make_conjunction(mgr, model_implicant(mgr, to_nnf(formula), truth, vars)),
                 model);
}

// Brings the atom to the form u op a · x with a > 0, where u is what make_term builds; LT is then
// a lower bound and GT an upper one. Scaling makes x's coefficient negative so that moving it
// across gives this form. For integers, 3x - y <= 6 becomes -3x + y >= -6, that is y + 6 >= 3x,
// stored as y + 7 > 3x.
void VtsExistElim::record_linear(const Term_* x, const Term_* atom, bool negated, Bounds& bounds) {
  la::LinearTerm lt = mapper.make_linear(atom, negated);
  const int col = mapper.variable(x, false);
  const QNumber c = lt.coeffs_.coeff(col);
  if (c.sign() == 0) return;
  la::LinearTerm e = lt;
  const bool integer = is_int(x);
  if (integer) {
    // Integer coefficients keep their size and are brought to the common multiple later. A real is
    // divided down to coefficient -1, so coeff_lcm stays 1 for it.
    bounds.coeff_lcm = lcm(bounds.coeff_lcm, c);
    scale(e, QNumber(-c.sign()));
  } else {
    scale(e, QNumber(-1) / c);
  }
  auto with = [&](int32_t op, const QNumber& shift) {
    la::LinearTerm copy = e;
    copy.op_ = op;
    copy.constant_ += shift;
    return copy;
  };
  using LT = la::LinearTerm;
  switch (e.op_) {
    case LT::LT:
      bounds.lower_bounds.push_back(e);
      break;
    case LT::LEQ:
      if (integer) {
        // Over the integers u <= a · x is the same as u - 1 < a · x, and raising the constant by 1
        // lowers u by 1. This needs an integral u, which integral_atoms arranges where real
        // variables occur.
        bounds.lower_bounds.push_back(with(LT::LT, QNumber(1)));
      } else {
        // A weak bound on a real gives two candidates: the point itself and the open side next to
        // it.
        bounds.equal_bounds.push_back(with(LT::EQ, QNumber(0)));
        bounds.lower_bounds.push_back(with(LT::LT, QNumber(0)));
      }
      break;
    case LT::EQ:
      bounds.equal_bounds.push_back(e);
      break;
    case LT::NEQ:
      // The model's value lies on one side of the excluded point; eval_pivots skips the bound that
      // is false there.
      bounds.upper_bounds.push_back(with(LT::GT, QNumber(0)));
      bounds.lower_bounds.push_back(with(LT::LT, QNumber(0)));
      break;
    case LT::GEQ:
      if (integer) {
        bounds.upper_bounds.push_back(with(LT::GT, QNumber(-1)));
      } else {
        bounds.equal_bounds.push_back(with(LT::EQ, QNumber(0)));
        bounds.upper_bounds.push_back(with(LT::GT, QNumber(0)));
      }
      break;
    case LT::GT:
      bounds.upper_bounds.push_back(e);
      break;
    default:
      break;
  }
}

// Records a coefficient and a modulus but no bound. The polarity is not needed: eval_pivots keeps
// the residue of the model's value, which leaves the congruence as true or false as it was.
void VtsExistElim::record_congruence(const Term_* x, const Term_* atom, Bounds& bounds) {
  QNumber m;
  mgr->is_int_modular_congruence(atom->get_symbol(), &m);
  const int col = mapper.variable(x, false);
  const QNumber a = mapper.make_linear(atom->get_child(0), false).coeffs_.coeff(col) -
                    mapper.make_linear(atom->get_child(1), false).coeffs_.coeff(col);
  if (a.sign() == 0) return;
  bounds.coeff_lcm = lcm(bounds.coeff_lcm, a);
  bounds.modulus_lcm = lcm(bounds.modulus_lcm, m);
}

bool VtsExistElim::collect_bounds(const Term_* x, const Term_* f, Bounds& bounds) {
  return collect_bounds(x, std::vector<const Term_*>{f}, bounds);
}

// Returns whether a relation or congruence mentions x, which can be so with all the bound lists
// empty. The multiples restart at 1 but the lists are appended to, so a fresh Bounds is expected.
bool VtsExistElim::collect_bounds(const Term_* x, const std::vector<const Term_*>& roots,
                                  Bounds& bounds) {
  bounds.coeff_lcm = QNumber(1);
  bounds.modulus_lcm = QNumber(1);
  bool found = false;
  TermSet seen;
  std::vector<const Term_*> stack;
  for (const Term_* root : roots) {
    stack.push_back(root);
    while (!stack.empty()) {
      const Term_* t = stack.back();
      stack.pop_back();
      if (!seen.insert(t).second) continue;
      bool negated = false;
      const Term_* atom = t;
      if (t->get_symbol() == mgr->not_symbol) {
        atom = t->get_child(0);
        negated = true;
      }
      const SymbolTag::tag tag = mgr->get_tag(atom->get_symbol());
      if (tag == SymbolTag::LEQ || tag == SymbolTag::EQ || tag == SymbolTag::INT_MOD_CONGR) {
        if (!mentions(atom, x)) continue;
        found = true;
        if (tag == SymbolTag::INT_MOD_CONGR) {
          record_congruence(x, atom, bounds);
        } else {
          record_linear(x, atom, negated, bounds);
        }
        continue;
      }
      for (uint64_t i = t->get_arity(); i-- > 0;) stack.push_back(t->get_child(i));
    }
  }
  return found;
}

const Term_* VtsExistElim::times(const QNumber& c, const Term_* t) {
  if (c == QNumber(1)) return t;
  return mgr->make_times(mgr->make_number(c), t);
}

// Solves -a · x + rest op k for the side without x, giving rest - k. For -x + y < 3 the result is
// y - 3, read as y - 3 < x.
const Term_* VtsExistElim::make_term(const la::LinearTerm& e, int column) {
  const Term_* r = mgr->make_number(e.constant_.neg());
  for (const auto& [var, coeff] : e.coeffs_.terms()) {
    if (var != column) r = mgr->make_plus(r, times(coeff, mapper.term(var)));
  }
  return r;
}

// Picks the point for x, whose model value is v: an equality that holds, else the tightest true
// bound on the asked side, else infinity. Bounds are compared on the scale of delta · x: with
// delta = 6, 4 < 2x and 9 < 3x give 12 and 18, so the second is the tighter lower bound.
VtsExistElim::Value VtsExistElim::eval_pivots(bool lower, const Term_* x, const QNumber& v,
                                              const Bounds& bounds, const Model& model) {
  Evaluator eval(mgr, model);
  const int col = mapper.variable(x, false);
  const QNumber& delta = bounds.coeff_lcm;
  const bool integer = is_int(x);
  for (const la::LinearTerm& e : bounds.equal_bounds) {
    const QNumber a = e.coeffs_.coeff(col).neg();
    const Term_* u = make_term(e, col);
    // u equals a · x, so the factor |delta / a| makes it a term for delta · x. Its value is
    // exactly delta · v, and no residue step is needed.
    if (eval.value(u) == a * v) return {VT_TERM, times(abs(delta / a), u)};
  }
  const std::vector<la::LinearTerm>& side = lower ? bounds.lower_bounds : bounds.upper_bounds;
  // The bounds that hold, as (entry, scaled value): a bound on delta·x.
  int best = -1;
  QNumber best_value;
  for (size_t i = 0; i < side.size(); ++i) {
    const QNumber a = side[i].coeffs_.coeff(col).neg();
    const QNumber u = eval.value(make_term(side[i], col));
    if (lower ? !(u < a * v) : !(a * v < u)) continue;
    const QNumber scaled = abs(delta / a) * u;
    if (best < 0 || (lower ? best_value < scaled : scaled < best_value)) {
      best = static_cast<int>(i);
      best_value = scaled;
    }
  }
  // Moving delta · x by a multiple of this keeps x integral and leaves every recorded congruence
  // as it was.
  const QNumber modulus = delta * bounds.modulus_lcm;
  if (best < 0) {
    if (!integer) return {lower ? VT_MINUS_INF : VT_PLUS_INF, nullptr};
    // Infinity settles the order atoms, but congruences still need a residue: with delta = 1,
    // modulus 3 and v = 7 it is 1.
    return {lower ? VT_MINUS_INF_MOD : VT_PLUS_INF_MOD, mgr->make_number(mod(delta * v, modulus))};
  }
  const la::LinearTerm& e = side[best];
  const Term_* u = make_term(e, col);
  if (!integer) return {lower ? VT_TERM_PLUS_EPS : VT_TERM_MINUS_EPS, u};
  // The integer point p of delta·x strictly beyond the bound, not beyond
  // delta·v, and congruent to delta·v modulo delta and every scaled modulus
  // (all divide delta·m): every atom true in the model stays true.
  const Term_* s = times(abs(delta / e.coeffs_.coeff(col).neg()), u);
  const QNumber dv = delta * v;
  if (lower) {
    // Steps up from the bound to the first point with the right residue. For 4 < x with delta = 1,
    // modulus 3 and v = 12, r is (12 - 5) mod 3 = 1 and the point is 4 + 2 = 6.
    const QNumber r = mod(dv - (best_value + 1), modulus);
    return {VT_TERM, mgr->make_plus(s, mgr->make_number(r + 1))};
  }
  // The mirror image: for x < 20 and the same v, r is (19 - 12) mod 3 = 1 and the point is 20 - 1
  // - 1 = 18.
  const QNumber r = mod((best_value - 1) - dv, modulus);
  return {VT_TERM, mgr->make_plus(s, mgr->make_number(QNumber(-1) - r))};
}

// A term for delta · x stands for an integer x only if delta divides it, which is the condition
// built here. Plain infinities and epsilon points give null, and subst_congruence uses that as its
// test.
const Term_* VtsExistElim::make_congr(const QNumber& delta, Value value) {
  if (value.vt_kind != VT_TERM && value.vt_kind != VT_PLUS_INF_MOD &&
      value.vt_kind != VT_MINUS_INF_MOD) {
    return nullptr;
  }
  return mgr->make_int_modular_congruence(delta, value.vt_term, mgr->make_number(0));
}

const Term_* VtsExistElim::subst_linear(const Term_* atom, const Term_* x, Value value,
                                        const QNumber& delta) {
  using LT = la::LinearTerm;
  const la::LinearTerm lt = mapper.make_linear(atom, false);
  const int col = mapper.variable(x, false);
  const QNumber c = lt.coeffs_.coeff(col);
  int32_t op = lt.op_;
  const Term_* lhs = mgr->make_number(0);
  if (c.sign() != 0) {
    const int k = value.vt_kind;
    const bool positive = c.sign() > 0;
    const bool below = op == LT::LT || op == LT::LEQ;
    const bool above = op == LT::GEQ || op == LT::GT;
    if (k == VT_PLUS_INF || k == VT_PLUS_INF_MOD || k == VT_MINUS_INF || k == VT_MINUS_INF_MOD) {
      const bool plus = k == VT_PLUS_INF || k == VT_PLUS_INF_MOD;
      if (op == LT::EQ) return mgr->false_term;
      if (op == LT::NEQ) return mgr->true_term;
      // For -2x <= y at minus infinity, plus and positive are both false, so grows is true while
      // above is false: -2x exceeds any y and the atom is FALSE.
      const bool grows = plus == positive;  // c·x tends to plus infinity
      return (above == grows) ? mgr->true_term : mgr->false_term;
    }
    if (k == VT_TERM_PLUS_EPS || k == VT_TERM_MINUS_EPS) {
      if (op == LT::EQ) return mgr->false_term;
      if (op == LT::NEQ) return mgr->true_term;
      const bool up = (k == VT_TERM_PLUS_EPS) == positive;  // c·x just above c·t
      // The infinitesimal is absorbed into the relation. If c · x lies just above c · t, c · x <=
      // rest needs c · t < rest; if just below, even c · x < rest allows c · t = rest.
      if (below) op = up ? LT::LT : LT::LEQ;
      if (above) op = up ? LT::GEQ : LT::GT;
      lhs = times(c, value.vt_term);
    } else {
      // An integer's term stands for delta · x and rest is multiplied by |delta / c| below, so
      // only the sign of c remains in front. With delta = 6, 2x <= y becomes t <= 3y and -2x <= y
      // becomes -t <= 3y.
      lhs = is_int(x) ? times(QNumber(c.sign()), value.vt_term) : times(c, value.vt_term);
    }
  }
  const Term_* rest = mgr->make_number(lt.constant_);
  for (const auto& [var, coeff] : lt.coeffs_.terms()) {
    if (var != col) rest = mgr->make_plus(rest, times(coeff.neg(), mapper.term(var)));
  }
  if (c.sign() != 0 && is_int(x) && delta != QNumber(1)) rest = times(abs(delta / c), rest);
  switch (op) {
    case LT::LT:
      return mgr->make_not(mgr->make_leq(rest, lhs));
    case LT::LEQ:
      return mgr->make_leq(lhs, rest);
    case LT::EQ:
      return mgr->make_equal(lhs, rest);
    case LT::NEQ:
      return mgr->make_not(mgr->make_equal(lhs, rest));
    case LT::GEQ:
      return mgr->make_leq(rest, lhs);
    default:
      return mgr->make_not(mgr->make_leq(lhs, rest));
  }
}

// Multiplies the congruence by s = |delta / a|, modulus included, which keeps its truth and turns
// x's part into delta · x up to sign. With delta = 6, 2x congruent to y modulo 5 becomes t - 3y
// congruent to 0 modulo 15.
const Term_* VtsExistElim::subst_congruence(const Term_* atom, const Term_* x, Value value,
                                            const QNumber& delta) {
  QNumber m;
  mgr->is_int_modular_congruence(atom->get_symbol(), &m);
  la::LinearTerm d = mapper.make_linear(atom->get_child(0), false);
  const la::LinearTerm l2 = mapper.make_linear(atom->get_child(1), false);
  for (const auto& [var, coeff] : l2.coeffs_.terms()) d.coeffs_.add_var(coeff.neg(), var);
  d.constant_ -= l2.constant_;
  const int col = mapper.variable(x, false);
  const QNumber a = d.coeffs_.coeff(col);
  QNumber s(1);
  const Term_* lhs = mgr->make_number(0);
  if (a.sign() != 0) {
    if (make_congr(delta, value) == nullptr) {
      throw Exception("quantifier elimination: no congruence value for " + x->to_shallow_str());
    }
    s = abs(delta / a);
    lhs = times(QNumber(a.sign()), value.vt_term);
  }
  for (const auto& [var, coeff] : d.coeffs_.terms()) {
    if (var != col) lhs = mgr->make_plus(lhs, times(s * coeff, mapper.term(var)));
  }
  return mgr->make_int_modular_congruence(m * s, lhs, mgr->make_number(s * d.constant_));
}

const Term_* VtsExistElim::subst_atom(const Term_* atom, const Term_* x, Value value,
                                      const QNumber& delta) {
  if (mgr->is_int_modular_congruence(atom->get_symbol())) {
    return subst_congruence(atom, x, value, delta);
  }
  return subst_linear(atom, x, value, delta);
}

// Atoms that contain x are replaced whole, and parts without x come back as the same terms. The
// occurrence check is memoised because rebuild asks it again at each level.
const Term_* VtsExistElim::apply_subst(const Term_* f, const Term_* x, Value value,
                                       const QNumber& delta) {
  hsh::HashMap<const Term_*, bool> has_x;
  std::function<bool(const Term_*)> contains = [&](const Term_* t) {
    if (t == x) return true;
    if (auto it = has_x.find(t); it != has_x.end()) return it->second;
    bool r = false;
    for (uint64_t i = 0; i < t->get_arity() && !r; ++i) r = contains(t->get_child(i));
    has_x.insert({t, r});
    return r;
  };
  return rebuild(mgr, f, [&](const Term_* t) -> const Term_* {
    if (!contains(t)) return t;
    const SymbolTag::tag tag = mgr->get_tag(t->get_symbol());
    if (tag == SymbolTag::LEQ || tag == SymbolTag::EQ || tag == SymbolTag::INT_MOD_CONGR) {
      return subst_atom(t, x, value, delta);
    }
    return nullptr;
  });
}

const Term_* VtsExistElim::eval_bool(const Term_* f, const Term_* x, const Term_* value) {
  return rebuild(mgr, f, [&](const Term_* t) { return t == x ? value : nullptr; });
}

// Structure shared between the roots is counted once.
size_t VtsExistElim::get_size(const std::vector<const Term_*>& roots) const {
  TermSet seen;
  std::vector<const Term_*> stack(roots.begin(), roots.end());
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (!seen.insert(u).second) continue;
    for (uint64_t i = 0; i < u->get_arity(); ++i) stack.push_back(u->get_child(i));
  }
  return seen.size();
}

// Makes the bounds on an integer x integral where real variables occur beside it. For 1/2 · i + r
// <= 3 the scale is 2 and the result is i <= floor(6 - 2r): at r = 0.75 that is i <= 4, and i = 5
// would indeed give 3.25.
const Term_* VtsExistElim::integral_atoms(const Term_* f, const Term_* x) {
  using LT = la::LinearTerm;
  return rebuild(mgr, f, [&](const Term_* t) -> const Term_* {
    const SymbolTag::tag tag = mgr->get_tag(t->get_symbol());
    if ((tag != SymbolTag::LEQ && tag != SymbolTag::EQ) || !mentions(t, x)) return nullptr;
    const la::LinearTerm lt = mapper.make_linear(t, false);
    if (lt.op_ != LT::LEQ && lt.op_ != LT::EQ) return nullptr;
    // I op K - R with I over the integer variables and R over the others:
    // scaled so that I has integer coefficients, I op K - R holds exactly
    // when I op floor(K - R) does (with K - R integral for an equality).
    QNumber scale(1);
    bool mixed = false;
    for (const auto& [var, coeff] : lt.coeffs_.terms()) {
      if (is_int(mapper.term(var))) {
        scale = lcm(scale, coeff.get_den());
      } else {
        mixed = true;
      }
    }
    if (!mixed) return nullptr;
    const Term_* integral = mgr->make_number(0);
    const Term_* rest = mgr->make_number(scale * lt.constant_);
    for (const auto& [var, coeff] : lt.coeffs_.terms()) {
      const Term_* v = mapper.term(var);
      if (is_int(v)) {
        integral = mgr->make_plus(integral, times(scale * coeff, v));
      } else {
        rest = mgr->make_plus(rest, times((scale * coeff).neg(), v));
      }
    }
    const Term_* bound = mgr->make_floor(rest);
    if (lt.op_ == LT::LEQ) return mgr->make_leq(integral, bound);
    // The second equation rejects a fractional rest, which no integer can equal.
    return mgr->make_and(mgr->make_equal(integral, bound), mgr->make_equal(bound, rest));
  });
}

namespace {

// A conjunction kept as its conjuncts, each in a slot of its own, with the
// slots every variable still to eliminate occurs in: a substitution then
// rebuilds only the conjuncts that mention the variable, and the conjunction
// itself is built once, at the end. Rebuilding the whole conjunction for each
// variable would make a new copy of its spine every time (terms quadratic in
// its length, all kept by the term bank).
class Conjuncts {
 public:
  Conjuncts(TermManager* mgr, const std::vector<const Term_*>& vars) : mgr(mgr) {
    // put indexes only variables that have a list here, so each gets an empty one at the start.
    for (const Term_* v : vars) where[v];
  }

  // Adds t's conjuncts after the others, in the order a walk from t's root
  // meets them.
  void add(const Term_* t) {
    std::vector<const Term_*> stack{t};
    // Once a conjunct is FALSE the rest no longer matters. The second operand is pushed first so
    // that slots follow the order of the conjunction.
    while (!stack.empty() && !is_false) {
      const Term_* u = stack.back();
      stack.pop_back();
      if (u->get_symbol() == mgr->and_symbol) {
        stack.push_back(u->get_child(1));
        stack.push_back(u->get_child(0));
        continue;
      }
      slots.push_back(nullptr);
      put(slots.size() - 1, u);
    }
  }

  // The slots whose conjunct mentions x, in order; x is then dropped from
  // the index, since it is eliminated next.
  std::vector<size_t> take(const Term_* x) {
    auto it = where.find(x);
    if (it == where.end()) return {};
    std::vector<size_t> found = std::move(it->second);
    where.erase(x);
    // The index is only added to, so a slot rewritten more than once is listed again and one that
    // lost x is still there. Sorting, removing repeats and testing the current conjunct deal with
    // both, and others relies on the increasing order.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<size_t> out;
    for (size_t i : found) {
      if (slots[i] != nullptr && mentions(slots[i], x)) out.push_back(i);
    }
    return out;
  }

  // TRUE leaves the slot empty, and FALSE sets a flag that is not cleared again. A variable
  // already taken has no list any more, so its occurrences are not recorded.
  void put(size_t i, const Term_* t) {
    slots[i] = nullptr;
    if (t == mgr->true_term) return;
    if (t == mgr->false_term) {
      is_false = true;
      return;
    }
    slots[i] = t;
    for (const Term_* c : collect_constants(mgr, t)) {
      if (auto it = where.find(c); it != where.end()) it->second.push_back(i);
    }
  }

  const Term_* get(size_t i) const { return slots[i]; }
  // The conjuncts outside the given slots (in increasing order).
  std::vector<const Term_*> others(const std::vector<size_t>& touched) const {
    std::vector<const Term_*> out;
    size_t k = 0;
    for (size_t i = 0; i < slots.size(); ++i) {
      if (k < touched.size() && touched[k] == i) {
        ++k;
      } else if (slots[i] != nullptr) {
        out.push_back(slots[i]);
      }
    }
    return out;
  }

  bool is_false_conjunction() const { return is_false; }

  const Term_* conjunction() const {
    if (is_false) return mgr->false_term;
    const Term_* r = mgr->true_term;
    for (const Term_* t : slots) {
      if (t != nullptr) r = mgr->make_and(r, t);
    }
    return r;
  }

 private:
  TermManager* mgr;
  // Slots are emptied but not removed, so the numbers held in where and in the caller's lists stay
  // valid.
  std::vector<const Term_*> slots;
  hsh::HashMap<const Term_*, std::vector<size_t>> where;
  bool is_false = false;
};

}  // namespace

// phi must be true in the model. Each step picks a value that keeps the remaining conjuncts true
// in that same model, so the next variable starts from the same premise. order is sorted in place,
// which is why the callers pass a copy.
const Term_* VtsExistElim::mb_elim(std::vector<const Term_*>& order, const Term_* phi,
                                   const Model& model) {
  // Variables that occur first, then by decreasing id: a fixed order.
  TermSet constants;
  for (const Term_* c : collect_constants(mgr, phi)) constants.insert(c);
  hsh::HashMap<const Term_*, bool> occurs;
  for (const Term_* v : order) occurs[v] = constants.contains(v);
  // With real and integer variables to eliminate, the integer ones go
  // last: the floor terms that integer projection puts around the other
  // variables of its atoms must not hold a variable still to eliminate.
  // Otherwise the order stays as it was: the projection, and so the
  // engines' search, depends on where the Booleans fall.
  const bool mixed =
      std::any_of(order.begin(), order.end(), [&](const Term_* v) { return is_int(v); }) &&
      std::any_of(order.begin(), order.end(),
                  [&](const Term_* v) { return v->get_type() == mgr->rat_type; });
  std::sort(order.begin(), order.end(), [&](const Term_* a, const Term_* b) {
    if (occurs[a] != occurs[b]) return occurs[a];
    if (mixed && is_int(a) != is_int(b)) return is_int(b);
    return a->get_id() > b->get_id();
  });
  Evaluator eval(mgr, model);
  Conjuncts psi(mgr, order);
  psi.add(phi);
  for (const Term_* x : order) {
    if (psi.is_false_conjunction()) break;
    // The lookup is not tested: both callers see to it that the model has an entry for every
    // variable.
    const Term_* v = model.find(x)->second;
    std::vector<size_t> touched = psi.take(x);
    if (touched.empty()) continue;
    if (x->get_type() == mgr->bool_type) {
      for (size_t i : touched) psi.put(i, eval_bool(psi.get(i), x, v));
      continue;
    }
    if (is_int(x)) {
      // take has already dropped x from the index, so the rewritten conjuncts are indexed for the
      // other variables only.
      for (size_t i : touched) psi.put(i, integral_atoms(psi.get(i), x));
      // An integral rewrite can drop x from a conjunct (or make it false).
      std::erase_if(touched, [&](size_t i) { return psi.get(i) == nullptr; });
      if (psi.is_false_conjunction()) break;
    }
    std::vector<const Term_*> parts;
    for (size_t i : touched) parts.push_back(psi.get(i));
    Bounds bounds;
    if (!collect_bounds(x, parts, bounds)) continue;
    const QNumber xv = eval.value(v);
    const QNumber delta = bounds.coeff_lcm;
    auto substituted = [&](Value value) {
      std::vector<const Term_*> out;
      for (const Term_* t : parts) out.push_back(apply_subst(t, x, value, delta));
      return out;
    };
    // A plain term from the lower side is final. An infinity or an epsilon point is weighed
    // against the upper side, and a tie stays with the lower.
    Value chosen = eval_pivots(true, x, xv, bounds, model);
    std::vector<const Term_*> result = substituted(chosen);
    if (chosen.vt_kind != VT_TERM) {
      const Value other = eval_pivots(false, x, xv, bounds, model);
      std::vector<const Term_*> alternative = substituted(other);
      // The smaller conjunction wins, counted as a term: the distinct
      // subterms of all its conjuncts and one node for each "and".
      auto whole = [&](const std::vector<const Term_*>& images) -> size_t {
        std::vector<const Term_*> all = psi.others(touched);
        for (const Term_* t : images) {
          if (t == mgr->false_term) return 1;
          if (t != mgr->true_term) all.push_back(t);
        }
        return all.empty() ? 1 : get_size(all) + all.size() - 1;
      };
      if (whole(alternative) < whole(result)) {
        chosen = other;
        result = std::move(alternative);
      }
    }
    for (size_t k = 0; k < touched.size(); ++k) psi.put(touched[k], result[k]);
    // The substituted atoms do not say that the point is a multiple of delta: with delta = 2 and
    // the point y + 1, y must be odd. For an integer eval_pivots returns a term or a residue, so
    // make_congr does not give null here.
    if (is_int(x)) psi.add(make_congr(delta, chosen));
  }
  return psi.conjunction();
}

}  // namespace brox::existelim
