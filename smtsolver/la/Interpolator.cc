// The walk over rational arithmetic proofs and the construction of the
// final term; the integer rules are in InterpolatorInt.cc and
// InterpolatorTight.cc.
#include "smtsolver/la/Interpolator.h"

#include <map>
#include <optional>
#include <typeinfo>

#include "smtsolver/la/ItpMapper.h"
#include "smtsolver/la/LaProof.h"
#include "smtsolver/la/LaSolverInterface.h"
#include "smtsolver/la/LaZProof.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::la {

// The flag is saved, not assumed true, so scopes nest: build_leq_term opens one inside the scope
// do_get_interpolant already holds, and leaving the inner one keeps simplification off for the
// outer.
NoSimplify::NoSimplify(TermManager* m) : m(m), saved(m->simplify_enabled) {
  m->simplify_enabled = false;
}

NoSimplify::~NoSimplify() {
  m->simplify_enabled = saved;
}

namespace {

// The tag is the type name of the generic proof pointer, the same for every
// rule.
[[noreturn]] void unrecognized() {
  throw Exception(std::string("Unrecognized proof rule: ") + typeid(proof::Proof*).name());
}

}  // namespace

// The interpolator keeps the manager, solver and mapper as plain pointers and does not delete
// them. The epsilon variable and the zero constraint are read from the mapper once, so they must
// already exist there and keep their ids.
Interpolator::Interpolator(TermManager* mgr, Solver* solver, ItpLinearTermMapper* mapper, Mode mode,
                           bool use_floor)
    : term_manager(mgr),
      solver(solver),
      mapper(mapper),
      mode(mode),
      use_floor(use_floor),
      epsilon_var(mapper->get_epsilon_var()),
      zero_constraint(mapper->get_zero_constraint()) {}

Interpolator::~Interpolator() {
  clear_split_cache();
  clear_cache();
  proof::unref(zero_proof);
}

// Sets the classifier for one request, runs the walk that fits the root, and in mode 2 negates
// what comes back. Everything that classifies a literal below here reads the member set here.
const Term_* Interpolator::get_interpolant(itp::TheoryAtomClassifier* c, proof::Proof* p) {
  std::optional<itp::TheoryAtomClassifier> flipped;
  // A half of a divided mixed-equality refutation (a disequality on a fake
  // constraint at its root) holds its own side's hypotheses and the fake
  // ones that stand for the other side's part, not that part: summaries of
  // B read the missing part as true. Such halves take A's summaries.
  auto* neq = dynamic_cast<LaNeq*>(p);
  // A disequality whose constraint id is below -1 is such a half, so mode 2 treats it like mode 0:
  // no exchange of sides and no negation at the end.
  const bool negated = mode == SINGLE_NEGATED_FROM_B && (neq == nullptr || neq->constraint >= -1);
  if (negated) {
    flipped.emplace(c->flip());
    classifier = &*flipped;
  } else {
    classifier = c;
  }
  // Clears the member on every exit, a throw included. It is declared after `flipped`, hence
  // destroyed before it, so the member does not outlive the local classifier it may point to.
  struct Reset {
    itp::TheoryAtomClassifier** field;
    ~Reset() { *field = nullptr; }
  } reset{&classifier};
  const Term_* result;
  if (auto* bb = dynamic_cast<laz::LaZInternalBBProof*>(p)) {
    // While this is set, lookup_lit and get_as_rhs look an id up in bb_lits before they ask the
    // mapper. The other branch must reset it, or entries left in bb_lits could shadow ordinary
    // ids.
    in_bb_proof = true;
    result = do_get_laz_bb_interpolant(bb);
  } else {
    in_bb_proof = false;
    result = do_get_interpolant(p);
  }
  if (!negated) return result;
  // With the sides exchanged, the result follows from B and contradicts A, so its negation follows
  // from A and contradicts B. If B yields x <= 3, the answer is not (x <= 3).
  NoSimplify off(term_manager);
  return term_manager->make_not(result);
}

// Walks the proof in post-order with an explicit stack. A node stays on the stack until its
// premises have summary lists; its handler then pops it and stores its own list. bvars gathers the
// variables of B literals met so far, which combine_eq_coeff_lists must not eliminate.
const Term_* Interpolator::do_get_interpolant(proof::Proof* root) {
  TermSet bvars;
  // A request that ended in an exception leaves its lists, equations and stack behind, so both are
  // emptied before the walk and not just after it.
  clear_cache();
  proof_stack.clear();
  if (auto* split = dynamic_cast<LaEqSplitLemma*>(root))
    return get_interpolant_from_split_lemma(split);
  if (auto* value = dynamic_cast<LaEqValueLemma*>(root))
    return get_interpolant_from_value_lemma(value);
  if (auto* eq = dynamic_cast<laz::LaZEqSubProof*>(root))
    return get_interpolant_from_laz_eqproof(eq);
  if (auto* bb = dynamic_cast<laz::LaZBBLemma*>(root)) return get_interpolant_from_laz_bb_lemma(bb);
  if (auto* whole = dynamic_cast<laz::LaZConflict*>(root))
    return get_interpolant_from_laz_conflict(whole);
  proof_stack.push_back(root);
  while (!proof_stack.empty()) {
    proof::Proof* p = proof_stack.back();
    if (p == nullptr) unrecognized();
    // A node shared by several parents can be pushed more than once; later copies find the list
    // already stored and are dropped.
    if (find_in_cache(p) != nullptr) {
      proof_stack.pop_back();
    } else if (auto* comb = dynamic_cast<LaComb*>(p)) {
      handle_comb(comb, bvars);
    } else if (auto* hyp = dynamic_cast<LaHyp*>(p)) {
      handle_hyp(hyp, bvars);
    } else if (auto* imp = dynamic_cast<LaCombImp*>(p)) {
      handle_comb_imp(imp, bvars);
    } else if (auto* neq = dynamic_cast<LaNeq*>(p)) {
      // Choice: a disequality split is interpolable at the root only; below
      // it the node would never get a summary and be pushed forever.
      if (p != root) throw error("LaNeq below the root of an arithmetic proof");
      handle_neq(neq);
    } else if (auto* fake = dynamic_cast<LaFakeHyp*>(p)) {
      handle_fakehyp(fake, bvars);
    } else if (auto* tight = dynamic_cast<laz::LaZTighteningProof*>(p)) {
      if (use_floor) {
        handle_tightproof_floor(tight);
      } else {
        handle_tightproof(tight, bvars);
      }
    } else {
      unrecognized();
    }
  }
  const Term_* itp;
  // handle_neq pops the root without storing a list, so a missing list here marks a LaNeq root,
  // and the cast below relies on that.
  if (const SummaryList* list = find_in_cache(root)) {
    itp = build_term_from_eq_list(*list);
  } else {
    auto* neq = static_cast<LaNeq*>(root);
    const Term_* t1 = build_term_from_eq_list(*find_in_cache(neq->below));
    const Term_* t2 = build_term_from_eq_list(*find_in_cache(neq->above));
    const TheoryLit l = lookup_lit(neq->constraint);
    if (l.empty()) throw error("unmapped neq in a LaNeq rule");
    const Status s = classify_lit(l);
    NoSimplify off(term_manager);
    // If B holds the disequality, A must refute both of B's cases, so both halves are needed. If A
    // holds it, each of A's cases implies one half, so their disjunction follows. B is asked
    // first, so a literal that both tests accept gets the conjunction.
    if (classifier->is_B_colorable(s)) {
      itp = term_manager->make_and(t1, t2);
    } else if (classifier->is_A_colorable(s)) {
      itp = term_manager->make_or(t1, t2);
    } else {
      throw error("AB-mixed neq in a LaNeq rule");
    }
  }
  // The interpolant holds under the side premises collected in the walk, so it becomes (not
  // premises) or itp. This must come before clear_cache, which empties that list and frees the
  // owned equations.
  if (!side_premises.empty()) {
    NoSimplify off(term_manager);
    const Term_* premise = term_manager->true_term;
    for (const Equation* e : side_premises) {
      premise = term_manager->make_and(premise, build_leq_term(*e, true));
    }
    itp = term_manager->make_or(term_manager->make_not(premise), itp);
  }
  clear_cache();
  return itp;
}

// A leaf from A contributes its own inequality; a leaf from B, or the zero constraint, contributes
// `zero`. B is tested first, so a literal that both tests accept counts as B's and adds nothing to
// the sum.
void Interpolator::handle_hyp(LaHyp* p, TermSet& bvars) {
  proof_stack.pop_back();
  SummaryList& list = store_in_cache(p);
  if (p->constraint == zero_constraint) {
    list.emplace_back(nullptr, &zero);
    return;
  }
  const TheoryLit l = lookup_lit(p->constraint);
  if (l.empty()) throw error("unknown constraint in LaHyp");
  const Status s = classify_lit(l);
  if (classifier->is_B_colorable(s)) {
    collect_vars(l.atom(), bvars);
    list.emplace_back(nullptr, &zero);
  } else if (classifier->is_A_colorable(s)) {
    list.emplace_back(nullptr, get_as_rhs(p->constraint, p->side));
  } else {
    throw error("AB-mixed term in LaHyp");
  }
}

// Works like handle_hyp, but the inequality comes from the node itself and not from the mapper.
// That equation is not in owned_equations, so clear_cache leaves it alone.
void Interpolator::handle_fakehyp(LaFakeHyp* p, TermSet& bvars) {
  proof_stack.pop_back();
  SummaryList& list = store_in_cache(p);
  const TheoryLit l = lookup_lit(p->constraint);
  if (l.empty()) throw error("unknown constraint in LaFakeHyp");
  const Status s = classify_lit(l);
  if (classifier->is_B_colorable(s)) {
    collect_vars(l.atom(), bvars);
    list.emplace_back(nullptr, &zero);
  } else if (classifier->is_A_colorable(s)) {
    list.emplace_back(nullptr, p->equation);
  } else {
    throw error("AB-mixed term in LaFakeHyp");
  }
}

// Adds the negated implied literal, with coefficient one, to the summaries of the reason. On the
// first visit it pushes the reason and returns; the node is still on the stack and is handled
// again afterwards.
void Interpolator::handle_comb_imp(LaCombImp* p, TermSet& bvars) {
  const SummaryList* premise = find_in_cache(p->reason);
  if (premise == nullptr) {
    proof_stack.push_back(p->reason);
    return;
  }
  proof_stack.pop_back();
  const TheoryLit l = lookup_lit(p->constraint);
  if (l.empty()) throw error("unkonwn constraint in LaCombImp");
  const Status s = classify_lit(l);
  const Equation* r;
  if (classifier->is_B_colorable(s)) {
    collect_vars(l.atom(), bvars);
    r = &zero;
  } else if (classifier->is_A_colorable(s)) {
    // The refutation adds the negation of the implied literal.
    const int c = mapper->to_constraint(~l);
    // Zero means that the negated literal has no constraint id. Its inequality is then built
    // directly from the linear term, with the same sign rules as in get_as_rhs.
    if (c != 0) {
      r = get_as_rhs(c, p->side);
    } else {
      const LinearTerm t = mapper->make_linear(~l);
      Equation* e = new_equation();
      const bool upper = t.op_ == LinearTerm::LT || t.op_ == LinearTerm::LEQ ||
                         ((t.op_ == LinearTerm::EQ || t.op_ == LinearTerm::NEQ) && p->side == -1);
      for (const Equation::VarCoeff& vc : t.coeffs_.terms()) {
        e->add_var(upper ? vc.coeff.neg() : vc.coeff, vc.var);
      }
      e->add_const(upper ? t.constant_ : t.constant_.neg());
      if (t.op_ == LinearTerm::LT || t.op_ == LinearTerm::NEQ || t.op_ == LinearTerm::GT) {
        e->add_var(QNumber(-1), epsilon_var);
      }
      r = e;
    }
  } else {
    throw error("AB-mixed term in LaCombImp");
  }
  const SummaryList own{{nullptr, r}};
  SummaryList out;
  // The result goes to a separate list because the premise is a cached list that other parents may
  // still read.
  combine_eq_coeff_lists(own, *premise, out, bvars);
  store_in_cache(p).swap(out);
}

// Moves the factor into fresh copies of the equations, so the new pairs carry no coefficient. The
// pair (2, x - 3) scaled by 3 becomes (none, 6x - 18). A copy of `zero` no longer has its address
// and passes on as a constant summary of value 0.
Interpolator::SummaryList Interpolator::scaled(const SummaryList& list, const QNumber& c) {
  SummaryList out;
  out.reserve(list.size());
  for (const Summary& s : list) {
    QNumber k = s.first != nullptr ? *s.first * c : c;
    Equation* e = new_equation();
    *e = *s.second;
    e->mult(k);
    out.emplace_back(nullptr, e);
  }
  return out;
}

// Both missing premises are pushed in one visit, p2 on top, so p2 is finished before p1. The node
// is popped once both lists exist.
void Interpolator::handle_comb(LaComb* p, TermSet& bvars) {
  const SummaryList* l1 = find_in_cache(p->p1);
  const SummaryList* l2 = find_in_cache(p->p2);
  if (l1 == nullptr) proof_stack.push_back(p->p1);
  if (l2 == nullptr) proof_stack.push_back(p->p2);
  if (l1 == nullptr || l2 == nullptr) return;
  proof_stack.pop_back();
  // Choice: a coefficient scales the whole list of its premise (a copy), so
  // proofs of any shape are combined soundly; lists stay shared between
  // parents untouched.
  const SummaryList s1 = p->c1 != nullptr ? scaled(*l1, *p->c1) : *l1;
  const SummaryList s2 = p->c2 != nullptr ? scaled(*l2, *p->c2) : *l2;
  SummaryList out;
  combine_eq_coeff_lists(s1, s2, out, bvars);
  store_in_cache(p).swap(out);
}

// Only schedules the two halves. It stores no list for the node itself, because the halves are
// joined by a connective and not summed; do_get_interpolant does that from their separate lists.
void Interpolator::handle_neq(LaNeq* p) {
  const bool below = find_in_cache(p->below) != nullptr;
  const bool above = find_in_cache(p->above) != nullptr;
  if (!below) proof_stack.push_back(p->below);
  if (!above) proof_stack.push_back(p->above);
  if (below && above) proof_stack.pop_back();
}

const Term_* Interpolator::get_interpolant_from_split_lemma(LaEqSplitLemma* p) {
  return lemma_interpolant(p->eq, p->leq, p->geq, "AB-mixed term in LaEqSplitLemma");
}

const Term_* Interpolator::get_interpolant_from_value_lemma(LaEqValueLemma* p) {
  return lemma_interpolant(p->eq, p->first, p->second, "AB-mixed term in LaEqValueLemma");
}

// Both lemmas refute !eq & l1 & l2 and need all three literals. A missing
// l2 counts as the B literal true.
const Term_* Interpolator::lemma_interpolant(const Term_* eq, const Term_* leq, const Term_* geq,
                                             const char* lemma) {
  auto in_A = [&](const Term_* atom) {
    if (atom == nullptr) return false;
    const Status s = classify(atom);
    if (classifier->is_A_colorable(s)) return true;
    if (classifier->is_B_colorable(s)) return false;
    throw error(lemma);
  };
  const bool e = in_A(eq);
  const bool l1 = in_A(leq);
  const bool l2 = in_A(geq);
  NoSimplify off(term_manager);
  TermManager* m = term_manager;
  const Term_* result;
  // All three literals are on one side. If that is A, it is contradictory alone and the result is
  // false; if it is B, A adds nothing and the result is true.
  if (e == l1 && l1 == l2) {
    result = e ? m->false_term : m->true_term;
  } else if (e && l1) {
    result = geq != nullptr ? m->make_not(geq) : m->false_term;
  } else if (e && l2) {
    result = m->make_not(leq);
  } else if (l1 && l2) {
    // B holds just the negated equality, and A's two bounds together imply the equality.
    result = eq;
  } else if (e) {
    result = m->make_not(eq);
  } else if (l1) {
    result = leq;
  } else {
    result = geq;
  }
  clear_cache();
  return result;
}

// Joins two lists and sums summaries that share a variable not known to belong to B. From x - y
// and y - 3, with y not in bvars, it makes x - 3. Variables in bvars keep their summaries apart,
// which gives mode 1 its separate conjuncts.
void Interpolator::combine_eq_coeff_lists(const SummaryList& l1, const SummaryList& l2,
                                          SummaryList& out, const TermSet& bvars) {
  // Ordered tables keep the merge order deterministic.
  std::map<int, std::vector<Summary>> by_var;
  std::vector<Summary> constants;
  auto index = [&](const Summary& s) {
    // Equations without variables cannot take part in a merge and are kept aside. The shared
    // `zero` is recognised by address and dropped.
    if (s.second->empty()) {
      if (s.second != &zero) constants.push_back(s);
      return;
    }
    for (const Equation::VarCoeff& vc : s.second->terms()) {
      std::vector<Summary>& set = by_var[vc.var];
      bool found = false;
      for (Summary& other : set) {
        if (other.second == s.second) {
          other.first = s.first;
          found = true;
        }
      }
      if (!found) set.push_back(s);
    }
  };
  for (const Summary& s : l1) index(s);
  for (const Summary& s : l2) index(s);
  bool merged = true;
  while (merged) {
    merged = false;
    for (auto& [var, set] : by_var) {
      // Epsilon just marks strictness, so sharing it is no reason to merge. A variable for which
      // the mapper has no term cannot be in bvars and is merged.
      if (var == epsilon_var || set.size() < 2) continue;
      const Term_* t = mapper->to_term(var);
      if (t != nullptr && bvars.contains(t)) continue;
      // These are copies because the erasure below shifts the very vector they come from.
      const Summary s1 = set[0];
      const Summary s2 = set[1];
      Equation* e = get_comb(s1.first, s1.second, s2.first, s2.second);
      // An equation is listed under each of its variables, so both inputs must leave all those
      // lists. A leftover entry would be merged again or written out beside the sum that replaces
      // it.
      for (const Summary& gone : {s1, s2}) {
        for (const Equation::VarCoeff& vc : gone.second->terms()) {
          std::vector<Summary>& other = by_var[vc.var];
          std::erase_if(other, [&](const Summary& x) { return x.second == gone.second; });
        }
      }
      // All variables cancelled. A constant is kept, since it can decide the result; plain 0 >= 0
      // is dropped. Each merge replaces two summaries by at most one, so the outer loop ends.
      if (e->empty()) {
        if (e->has_const()) constants.emplace_back(nullptr, e);
      } else {
        for (const Equation::VarCoeff& vc : e->terms()) by_var[vc.var].emplace_back(nullptr, e);
      }
      merged = true;
    }
  }
  // An equation with several variables appears in several lists, and this set of addresses lets it
  // be written once.
  hsh::HashSet<const Equation*> written;
  for (auto& [var, set] : by_var) {
    for (const Summary& s : set) {
      if (written.insert(s.second).second) out.push_back(s);
    }
  }
  for (const Summary& s : constants) {
    if (written.insert(s.second).second) out.push_back(s);
  }
  // A stored list is thus not empty; a lone `zero` says that A contributes nothing.
  if (out.empty()) out.emplace_back(nullptr, &zero);
}

// Sums the whole list into a fresh equation with the coefficients multiplied in, so the caller may
// change it without touching equations shared with the cache. An empty list gives 0.
Equation* Interpolator::build_equation(const SummaryList& list) {
  if (list.empty()) return new_equation();
  SummaryList work = list;
  while (work.size() > 1) {
    const Summary last = work.back();
    work.pop_back();
    const Summary before = work.back();
    work.back() = Summary(nullptr, get_comb(last.first, last.second, before.first, before.second));
  }
  Equation* e = new_equation();
  *e = *work[0].second;
  if (work[0].first != nullptr) e->mult(*work[0].first);
  return e;
}

const Term_* Interpolator::build_term_from_eq_list(const SummaryList& list) {
  // Separate conjuncts are possible only without tightening variables. Once there are some, their
  // expansion works on one summed inequality, so mode 1 falls back to the single sum.
  if (mode == MULTIPLE_FROM_A && tvar_defs.empty()) {
    NoSimplify off(term_manager);
    const Term_* result = term_manager->true_term;
    for (const Summary& s : list) {
      result = term_manager->make_and(result, build_leq_term(*s.second, true));
    }
    return result;
  }
  const Equation* e = build_equation(list);
  if (tvar_defs.empty()) return build_leq_term(*e, true);
  return expand_tightening_vars(*e);
}

const Term_* Interpolator::var_term(int var, const char* what) {
  const Term_* t = mapper->to_term(var);
  if (t == nullptr) throw error(what);
  return t;
}

// Turns e >= 0 into a term. Epsilon is left out of the sum and just its sign is kept: x - 3 -
// epsilon becomes not (x - 3 <= 0), that is x > 3. Without as_inequality a nonstrict equation
// yields the bare sum, but a strict one still yields the negated inequality.
const Term_* Interpolator::build_leq_term(const Equation& e, bool as_inequality) {
  TermManager* m = term_manager;
  const Term_* t = nullptr;
  int a = 0;
  {
    NoSimplify off(m);
    for (const Equation::VarCoeff& vc : e.terms()) {
      if (vc.var == epsilon_var) {
        a = vc.coeff.sign();
        continue;
      }
      const Term_* x = var_term(vc.var, "unknown variable in LA Equation");
      const Term_* prod = m->make_times(m->make_number(vc.coeff), x);
      t = t == nullptr ? prod : m->make_plus(t, prod);
    }
    const QNumber& k = e.get_const();
    if (!k.is_zero()) t = t == nullptr ? m->make_number(k) : m->make_plus(t, m->make_number(k));
  }
  if (t == nullptr && a == 0) return as_inequality ? m->true_term : m->make_number(0);
  const bool only_epsilon = e.size() == 1 && e.terms()[0].var == epsilon_var;
  // With no real variable, a zero constant leaves `t` null, so the case must be settled here:
  // -epsilon >= 0 is false. If constant and epsilon agree in sign, that sign decides. Something
  // like 2 - epsilon goes on and becomes not (2 <= 0).
  if (only_epsilon) {
    const QNumber& k = e.get_const();
    if (k.is_zero() || k.sign() == a) return a < 0 ? m->false_term : m->true_term;
  }
  NoSimplify off(m);
  if (a < 0) return m->make_not(m->make_leq(t, m->make_number(0)));
  if (as_inequality) return m->make_leq(m->make_number(0), t);
  return t;
}

// Writes a constraint as e >= 0. An upper bound is negated and a lower one kept: x <= 5 gives -x +
// 5, and x > 5 gives x - 5 - epsilon. Equalities and disequalities can serve either way, so there
// `direction` chooses, with -1 for the upper form.
const Equation* Interpolator::get_as_rhs(int id, int direction) {
  if (id == zero_constraint) return &zero;
  LinearTerm t;
  // Ids are resolved in a fixed order: literals of a branch-and-bound proof, then fake constraints
  // with a recorded linear term, then the mapper.
  auto bb = in_bb_proof ? bb_lits.find(id) : bb_lits.end();
  if (bb != bb_lits.end()) {
    t = mapper->make_linear(bb->second);
  } else if (auto f = fake_linear.find(id); f != fake_linear.end()) {
    t = f->second;
  } else {
    t = mapper->linear_term(id);
  }
  Equation* e = new_equation();
  const bool upper = t.op_ == LinearTerm::LT || t.op_ == LinearTerm::LEQ ||
                     ((t.op_ == LinearTerm::EQ || t.op_ == LinearTerm::NEQ) && direction == -1);
  for (const Equation::VarCoeff& vc : t.coeffs_.terms()) {
    e->add_var(upper ? vc.coeff.neg() : vc.coeff, vc.var);
  }
  e->add_const(upper ? t.constant_ : t.constant_.neg());
  // A disequality counts as strict too: its use in one direction stands for the case strictly
  // above or below the value.
  if (t.op_ == LinearTerm::LT || t.op_ == LinearTerm::NEQ || t.op_ == LinearTerm::GT) {
    e->add_var(QNumber(-1), epsilon_var);
  }
  return e;
}

// Computes c1 * e1 + c2 * e2 into a new equation, a null coefficient meaning one, and leaves the
// inputs unchanged. For example 2 * (x - 3) + (-2x + 7) gives the constant 1, which
// combine_eq_coeff_lists then finds without variables.
Equation* Interpolator::get_comb(const QNumber* c1, const Equation* e1, const QNumber* c2,
                                 const Equation* e2) {
  Equation* r = new_equation();
  if (e1 == &zero) {
    *r = *e2;
    if (c2 != nullptr) r->mult(*c2);
    return r;
  }
  *r = *e1;
  if (c1 != nullptr) r->mult(*c1);
  if (e2 == &zero) return r;
  const QNumber k2 = c2 != nullptr ? *c2 : QNumber(1);
  for (const Equation::VarCoeff& vc : e2->terms()) r->add_var(vc.coeff * k2, vc.var);
  if (e2->has_const()) r->add_const(e2->get_const() * k2);
  return r;
}

// The result lives until the next clear_cache, so no pointer to it may be kept beyond the current
// request.
Equation* Interpolator::new_equation() {
  owned_equations.push_back(new Equation());
  return owned_equations.back();
}

// Adds every subterm with an uninterpreted symbol, so f(x) contributes both f(x) and x. `out` is
// not cleared and grows over the walk; the scratch members are reset on each call.
void Interpolator::collect_vars(const Term_* t, TermSet& out) {
  scratch_set.clear();
  scratch_stack.assign(1, t);
  while (!scratch_stack.empty()) {
    const Term_* u = scratch_stack.back();
    scratch_stack.pop_back();
    // Terms share subterms, so each is expanded once; without this the walk could grow
    // exponentially.
    if (!scratch_set.insert(u).second) continue;
    if (!term_manager->is_interpreted(u->get_symbol())) out.insert(u);
    for (size_t i = 0; i < static_cast<size_t>(u->get_arity()); ++i)
      scratch_stack.push_back(u->get_child(i));
  }
}

// Lists are allocated one by one, so pointers from find_in_cache survive growth of the table.
// Storing a node again empties its existing list in place, which also affects holders of such a
// pointer.
Interpolator::SummaryList& Interpolator::store_in_cache(proof::Proof* p) {
  auto it = cache.find(p);
  if (it != cache.end()) {
    it->second->clear();
    return *it->second;
  }
  auto* list = new SummaryList();
  cache[p] = list;
  return *list;
}

const Interpolator::SummaryList* Interpolator::find_in_cache(proof::Proof* p) const {
  auto it = cache.find(p);
  return it == cache.end() ? nullptr : it->second;
}

// Ends the life of all summaries at once: lists, tightening definitions and owned equations. Terms
// already built are unaffected, so callers must finish building before they call this. Tightening
// ids start again from 0.
void Interpolator::clear_cache() {
  for (auto& entry : cache) delete entry.second;
  cache.clear();
  for (auto& entry : tvar_defs) delete entry.second.definition;
  tvar_defs.clear();
  side_premises.clear();
  next_tvar = 0;
  while (!owned_equations.empty()) {
    delete owned_equations.back();
    owned_equations.pop_back();
  }
}

// The atom's own classification takes precedence; the general one is the fallback when that is
// unknown.
Interpolator::Status Interpolator::classify(const Term_* t) const {
  const Status s = classifier->classify_atom(t);
  if (s != itp::TheoryAtomClassifier::UNKNOWN) return s;
  return classifier->classify(t, false);
}

// The result may be empty for an id without a literal, so the handlers test it before they
// classify.
TheoryLit Interpolator::lookup_lit(int id) {
  if (in_bb_proof) {
    auto it = bb_lits.find(id);
    if (it != bb_lits.end()) return it->second;
  }
  return mapper->to_lit(id);
}

// Sets no NoSimplify scope of its own, so the negation is built under whatever setting the caller
// has in force.
const Term_* Interpolator::lit_term(TheoryLit l) const {
  return l.negative() ? term_manager->make_not(l.atom()) : l.atom();
}

}  // namespace brox::la
