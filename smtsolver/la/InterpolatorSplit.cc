// Splitting arithmetic proofs that use equalities between an A term and a
// B term. Such an equality x = y cannot be coloured; once it is split
// through a shared term t, x = y stands for x = t (an A atom) and t = y (a
// B atom). A plain rewrite replaces every hypothesis on a split equality by
// two fake hypotheses; a mixed split divides a refutation of x != y into a
// refutation of x != t from the A hypotheses and one of t != y from the B
// hypotheses, t being read off the A part of the proof (where B alone does
// not tie y to t, the B half takes the A hypotheses that do).
#include <algorithm>

#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/la/Interpolator.h"
#include "smtsolver/la/ItpMapper.h"
#include "smtsolver/la/LaProof.h"
#include "smtsolver/la/LaSolverInterface.h"
#include "smtsolver/la/LaZProof.h"
#include "smtsolver/proofs/EqItpMap.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::la {

namespace {

QNumber* copy(const QNumber* q) {
  return q != nullptr ? new QNumber(*q) : nullptr;
}

}  // namespace

std::pair<proof::Proof*, proof::Proof*> Interpolator::split_mixed_proof(
    itp::TheoryAtomClassifier* c, proof::Proof* p, itp::EqItpMap& map) {
  in_bb_proof = false;
  bb_lits.clear();
  auto* bb = dynamic_cast<laz::LaZInternalBBProof*>(p);
  if (bb == nullptr) return split_la_proof(c, p, map);
  struct Reset {
    Interpolator* self;
    ~Reset() {
      self->in_bb_proof = false;
      self->bb_lits.clear();
    }
  } reset{this};
  in_bb_proof = true;
  return {split_bb_proof(c, bb, map), nullptr};
}

// An integer branch refuted on both sides: each side's refutation is
// rewritten on its own, with the branch constraints read as the
// interpolation of the branch reads them. Only a plain rewrite can pass
// through a branch: a divided refutation has no branch to stand under.
proof::Proof* Interpolator::split_bb_proof(itp::TheoryAtomClassifier* c,
                                           laz::LaZInternalBBProof* bb, itp::EqItpMap& map) {
  if (bb->first == nullptr || bb->second == nullptr) {
    throw error("branch without its refutation in LaZInternalBBProof");
  }
  map_laz_bb_tlit(bb->first_id, bb->first_term);
  map_laz_bb_tlit(bb->second_id, bb->second_term);
  auto side = [&](proof::Proof* q) -> proof::Proof* {
    if (auto* inner = dynamic_cast<laz::LaZInternalBBProof*>(q))
      return split_bb_proof(c, inner, map);
    const auto [x, y] = split_la_proof(c, q, map);
    if (y != nullptr) {
      proof::unref(x);
      proof::unref(y);
      throw error("AB-mixed disequality inside an integer branch");
    }
    return x;
  };
  proof::Proof* first = side(bb->first);
  proof::Proof* second = nullptr;
  try {
    second = side(bb->second);
  } catch (...) {
    proof::unref(first);
    throw;
  }
  return new laz::LaZInternalBBProof(first, second, bb->first_id, bb->second_id, bb->first_term,
                                     bb->second_term);
}

std::pair<proof::Proof*, proof::Proof*> Interpolator::split_la_proof(itp::TheoryAtomClassifier* c,
                                                                     proof::Proof* p,
                                                                     itp::EqItpMap& map) {
  classifier = c;
  struct Reset {
    Interpolator* self;
    ~Reset() {
      self->clear_split_cache();
      self->clear_cache();
      self->classifier = nullptr;
    }
  } reset{this};
  clear_cache();
  clear_split_cache();
  proof_stack.clear();
  split_walk = SplitWalk();
  if (auto* value = dynamic_cast<LaEqValueLemma*>(p)) return split_value_lemma(value, map);
  auto* root_neq = dynamic_cast<LaNeq*>(p);
  if (root_neq != nullptr) {
    split_walk.root_lit = lookup_lit(root_neq->constraint);
    if (split_walk.root_lit.empty()) throw error("atom unknown to the classifier");
    split_walk.root_atom = split_walk.root_lit.atom();
    const Status s = classify(split_walk.root_atom);
    if (s == itp::TheoryAtomClassifier::UNKNOWN) throw error("atom unknown to the classifier");
    if (s == itp::TheoryAtomClassifier::AB_MIXED) {
      if (!term_manager->equality_symbol_set.contains(split_walk.root_atom->get_symbol())) {
        throw error("Only AB-mixed equalities can be split");
      }
      split_walk.mixed = true;
    } else if (classifier->classify_atom(split_walk.root_atom) ==
               itp::TheoryAtomClassifier::UNKNOWN) {
      if (classifier->is_B_colorable(s)) {
        classifier->add_B_atom(split_walk.root_atom);
      } else {
        classifier->add_A_atom(split_walk.root_atom);
      }
    }
    proof_stack.push_back(root_neq->below);
    proof_stack.push_back(root_neq->above);
  } else {
    proof_stack.push_back(p);
  }
  if (!split_walk.mixed && map.entries.empty()) {
    while (!proof_stack.empty()) {
      proof::Proof* n = proof_stack.back();
      proof_stack.pop_back();
      if (split_cache.contains(n)) continue;
      split_cache[n].a_proof = proof::ref(n);
    }
  }
  while (!proof_stack.empty()) split_step(map);
  if (split_walk.mixed) return mixed_split_result(root_neq, map);
  if (root_neq != nullptr) {
    return {new LaNeq(root_neq->constraint, split_cache[root_neq->below].a_proof,
                      split_cache[root_neq->above].a_proof),
            nullptr};
  }
  return {proof::ref(split_cache[p].a_proof), nullptr};
}

void Interpolator::split_step(itp::EqItpMap& map) {
  proof::Proof* n = proof_stack.back();
  if (split_cache.contains(n)) {
    proof_stack.pop_back();
    return;
  }
  const TheoryLit root = split_walk.root_lit;
  const bool mixed = split_walk.mixed;
  if (auto* comb = dynamic_cast<LaComb*>(n)) {
    if (mixed) {
      // The coefficients under which the side hypotheses enter.
      if (comb->p1 == split_walk.h2) split_walk.q = comb->c1;
      if (comb->p2 == split_walk.h2) split_walk.q = comb->c2;
      if (comb->p1 == split_walk.h1) split_walk.q1 = comb->c1;
      if (comb->p2 == split_walk.h1) split_walk.q1 = comb->c2;
    }
    split_mixed_handle_comb(comb, root, mixed, map);
  } else if (auto* hyp = dynamic_cast<LaHyp*>(n)) {
    if (mixed && hyp->constraint != zero_constraint) {
      const TheoryLit l = lookup_lit(hyp->constraint);
      if (!l.empty() && l.atom() == split_walk.root_atom) {
        if (split_walk.h1 == nullptr) {
          split_walk.h1 = hyp;
        } else {
          split_walk.h2 = hyp;
        }
      }
    }
    split_mixed_handle_hyp(hyp, root, mixed, map);
  } else if (auto* fake = dynamic_cast<LaFakeHyp*>(n)) {
    split_walk.has_fake_hyp = true;
    split_mixed_handle_fakehyp(fake, root, mixed, map);
  } else if (auto* imp = dynamic_cast<LaCombImp*>(n)) {
    split_mixed_handle_comb_imp(imp, root, mixed, map);
  } else if (auto* tight = dynamic_cast<laz::LaZTighteningProof*>(n); tight && !mixed) {
    split_mixed_handle_tightening(tight, map);
  } else {
    throw error(std::string("Unexpected proof rule to split: ") + rule_name(n));
  }
}

// A tightened constraint names its premises by id only. A premise on a
// split equality x = y (through t) becomes two fake constraints, x = t and
// t = y, whose linear terms add up to the equality's, so the combination
// the tightening divides stays the same while each half has its side. The
// tightened constraint itself and premises that are AB-mixed cannot be
// rewritten.
void Interpolator::split_mixed_handle_tightening(laz::LaZTighteningProof* p, itp::EqItpMap& map) {
  std::vector<int> ids;
  std::vector<QNumber> coefficients;
  bool changed = false;
  for (size_t i = 0; i < p->ids.size(); ++i) {
    const int id = p->ids[i];
    const TheoryLit l = lookup_lit(id);
    if (l.empty()) throw error("unknown constraint in LaZTighteningProof");
    const itp::EqItpInfo* info = map.find(l.atom());
    const bool premise = i + 1 < p->ids.size();
    if (info != nullptr && premise && !l.negative()) {
      const auto [ia, ib] = split_equality_constraint(id, *info);
      ids.push_back(ia);
      ids.push_back(ib);
      coefficients.push_back(p->coefficients[i]);
      coefficients.push_back(p->coefficients[i]);
      changed = true;
      continue;
    }
    if (info != nullptr) {
      throw error("Unexpected proof rule to split: an integer tightening of a split equality");
    }
    const Status s = classify_lit(l);
    if (s == itp::TheoryAtomClassifier::AB_MIXED || s == itp::TheoryAtomClassifier::UNKNOWN) {
      throw error("Unexpected proof rule to split: an integer tightening over an AB-mixed atom");
    }
    ids.push_back(id);
    if (premise) coefficients.push_back(p->coefficients[i]);
  }
  SplitData& out = split_record(p);
  out.a_proof = changed ? new laz::LaZTighteningProof(ids, coefficients, p->divisor, p->variable)
                        : proof::ref(p);
}

// The halves x = t and t = y of the split equality with constraint id, as
// fake constraints whose linear terms sum to the equality's own.
std::pair<int, int> Interpolator::split_equality_constraint(int id, const itp::EqItpInfo& info) {
  const LinearTerm l = linear_term_of(id);
  Equation ex;
  Equation ey;
  const bool ok = make_linear_exprs(info.A, info.B, l, ex, ey);
  // Written as -x + y when ok, else as x - y; neither (a scaled form)
  // cannot be divided exactly.
  Equation et;
  et.add_var(QNumber(1), mapper->get_fake_variable(info.C));
  LinearTerm la;
  LinearTerm lb;
  la.op_ = lb.op_ = l.op_;
  add_to_linear(la, ex, ok);
  add_to_linear(la, et, !ok);
  add_to_linear(lb, et, ok);
  add_to_linear(lb, ey, !ok);
  LinearTerm sum;
  sum.op_ = l.op_;
  add_to_linear(sum, ex, ok);
  add_to_linear(sum, ey, !ok);
  if (!linear_equal(sum, l)) {
    throw error("Unexpected proof rule to split: an integer tightening over a scaled equality");
  }
  const int ia =
      mapper->new_fake_constraint(TheoryLit(make_interface_equality(term_manager, info.A, info.C)));
  const int ib =
      mapper->new_fake_constraint(TheoryLit(make_interface_equality(term_manager, info.B, info.C)));
  fake_linear[ia] = la;
  fake_linear[ib] = lb;
  return {ia, ib};
}

// The readable name of a rule the split does not walk.
const char* Interpolator::rule_name(proof::Proof* n) {
  if (n == nullptr) return "a missing proof node";
  if (dynamic_cast<LaNeq*>(n) != nullptr) return "a disequality below the root";
  if (dynamic_cast<laz::LaZTighteningProof*>(n) != nullptr) return "an integer tightening";
  if (dynamic_cast<laz::LaZInternalBBProof*>(n) != nullptr) return "an integer branch";
  if (dynamic_cast<laz::LaZEqSubProof*>(n) != nullptr) return "an integer equality substitution";
  if (dynamic_cast<laz::LaZConflict*>(n) != nullptr) return "an integer conflict";
  if (dynamic_cast<laz::LaZBBLemma*>(n) != nullptr) return "a branch-and-bound lemma";
  return "an unknown rule";
}

Interpolator::SplitData& Interpolator::split_record(proof::Proof* n) {
  proof_stack.pop_back();
  return split_cache[n];
}

void Interpolator::split_mixed_handle_comb(LaComb* p, TheoryLit, bool mixed, itp::EqItpMap&) {
  auto r1 = split_cache.find(p->p1);
  auto r2 = split_cache.find(p->p2);
  const bool has1 = r1 != split_cache.end();
  const bool has2 = r2 != split_cache.end();
  if (!has1) proof_stack.push_back(p->p1);
  if (!has2) proof_stack.push_back(p->p2);
  if (!has1 || !has2) return;
  const SplitData d1 = r1->second;
  const SplitData d2 = r2->second;
  SplitData& out = split_record(p);
  out.a_proof =
      new LaComb(copy(p->c1), proof::ref(d1.a_proof), copy(p->c2), proof::ref(d2.a_proof), 0, 0, 0);
  // Choice: an implication premise has no equation; nothing above it
  // needs one outside a mixed split, which refuses implications.
  if (d1.a_eq != nullptr && d2.a_eq != nullptr) {
    out.a_eq = get_comb(p->c1, d1.a_eq, p->c2, d2.a_eq);
  }
  if (!mixed) return;
  out.b_proof =
      new LaComb(copy(p->c1), proof::ref(d1.b_proof), copy(p->c2), proof::ref(d2.b_proof), 0, 0, 0);
  out.b_eq = get_comb(p->c1, d1.b_eq, p->c2, d2.b_eq);
}

void Interpolator::split_mixed_handle_hyp(LaHyp* h, TheoryLit root, bool mixed,
                                          itp::EqItpMap& map) {
  SplitData& out = split_record(h);
  if (h->constraint == zero_constraint) {
    // Choice: the zero hypothesis of an input proof has no B part that a
    // combination above it could use; the split fails rather than guess.
    if (mixed) throw error("zero hypothesis in a mixed split");
    out.a_proof = proof::ref(h);
    out.a_eq = &zero;
    return;
  }
  const TheoryLit l = lookup_lit(h->constraint);
  if (l.empty()) throw error("unknown constraint in LaHyp");
  if (!root.empty() && l.atom() == root.atom()) {
    if (mixed) {
      out.a_proof = proof::ref(get_zero_proof());
      out.b_proof = proof::ref(get_zero_proof());
      out.a_eq = out.b_eq = &zero;
    } else {
      out.a_proof = proof::ref(h);
      out.a_eq = get_as_rhs(h->constraint, h->side);
    }
    return;
  }
  if (const itp::EqItpInfo* info = map.find(l.atom())) {
    if (l.negative()) throw error("can't handle negated AB-mixed equality");
    Equation e;
    e.add_var(QNumber(1), mapper->get_fake_variable(info->C));
    const auto [fa, fb] = make_fake_hyp(info->A, info->B, info->C, h, &e, &e);
    if (mixed) {
      out.a_proof = fa;
      out.b_proof = fb;
      out.a_eq = fa->equation;
      out.b_eq = fb->equation;
    } else {
      out.a_eq = get_comb(nullptr, fa->equation, nullptr, fb->equation);
      out.a_proof = new LaComb(nullptr, fa, nullptr, fb, 0, 0, 0);
    }
    return;
  }
  const Status s = classify_lit(l);
  if (!mixed) {
    if (s == itp::TheoryAtomClassifier::AB_MIXED || s == itp::TheoryAtomClassifier::UNKNOWN) {
      throw error("AB-mixed term not found in eq_itp map");
    }
    out.a_proof = proof::ref(h);
    out.a_eq = get_as_rhs(h->constraint, h->side);
  } else if (classifier->is_B_colorable(s)) {
    out.a_proof = proof::ref(get_zero_proof());
    out.a_eq = &zero;
    out.b_proof = proof::ref(h);
    out.b_eq = get_as_rhs(h->constraint, h->side);
  } else if (classifier->is_A_colorable(s)) {
    out.a_proof = proof::ref(h);
    out.a_eq = get_as_rhs(h->constraint, h->side);
    out.b_proof = proof::ref(get_zero_proof());
    out.b_eq = &zero;
  } else {
    throw error("AB-mixed term not found in eq_itp map");
  }
}

void Interpolator::split_mixed_handle_fakehyp(LaFakeHyp* f, TheoryLit, bool mixed, itp::EqItpMap&) {
  SplitData& out = split_record(f);
  const TheoryLit l = lookup_lit(f->constraint);
  const Status s = l.empty() ? itp::TheoryAtomClassifier::UNKNOWN : classify_lit(l);
  out.a_proof = proof::ref(f);
  if (!mixed) {
    if (s == itp::TheoryAtomClassifier::AB_MIXED || s == itp::TheoryAtomClassifier::UNKNOWN) {
      throw error("AB-mixed term in a LaFakeHyp");
    }
    out.a_eq = f->equation;
    return;
  }
  out.b_proof = proof::ref(f);
  if (classifier->is_B_colorable(s)) {
    out.a_eq = &zero;
    out.b_eq = f->equation;
  } else if (classifier->is_A_colorable(s)) {
    out.a_eq = f->equation;
    out.b_eq = &zero;
  } else {
    throw error("AB-mixed term in a LaFakeHyp");
  }
}

void Interpolator::split_mixed_handle_comb_imp(LaCombImp* p, TheoryLit, bool mixed,
                                               itp::EqItpMap& map) {
  if (mixed) throw error("can't split a LaCombImp");
  auto r = split_cache.find(p->reason);
  if (r == split_cache.end()) {
    proof_stack.push_back(p->reason);
    return;
  }
  proof::Proof* premise = r->second.a_proof;
  SplitData& out = split_record(p);
  const TheoryLit l = lookup_lit(p->constraint);
  if (!map.entries.empty() && !l.empty() && map.find(l.atom()) != nullptr) {
    throw error("constraint implied by LaCombImp is in the EqItpMap");
  }
  out.a_proof = new LaCombImp(p->constraint, p->side, proof::ref(premise));
}

std::pair<proof::Proof*, proof::Proof*> Interpolator::mixed_split_result(LaNeq* root,
                                                                         itp::EqItpMap& map) {
  // Choice: without both strict halves of the disequality the shared term
  // cannot be read off the proof; the split fails.
  if (split_walk.h1 == nullptr || split_walk.h2 == nullptr) {
    throw error("missing strict half of a split disequality");
  }
  const Term_* e = split_walk.root_atom;
  const Term_* x = e->get_child(1);
  const Term_* y = e->get_child(0);
  if (classifier->is_B_colorable(classify(e->get_child(1)))) std::swap(x, y);
  const SplitData r1 = split_cache[root->below];
  const SplitData r2 = split_cache[root->above];
  Equation ex;
  Equation ey;
  const bool ok = make_linear_exprs(x, y, linear_term_of(split_walk.h2->constraint), ex, ey);
  if (ok) {
    ex.mult(QNumber(-1));
  } else {
    ey.mult(QNumber(-1));
  }
  Equation ea = *r1.a_eq;
  Equation eb = *r1.b_eq;
  if (split_walk.q != nullptr) {
    const QNumber inverse = QNumber(1) / *split_walk.q;
    ea.mult(inverse);
    eb.mult(inverse);
  }
  sub_equation(&ea, ex);
  sub_equation(&eb, ey);
  const Term_* t;
  {
    NoSimplify off(term_manager);
    t = build_leq_term(ea, false);
    if (!ok) t = term_manager->make_times(term_manager->make_number(-1), t);
    // Between integers the shared term can still have fractional
    // coefficients (read off a combination with rational factors), which
    // makes it a Real term where the halves are integer equalities: an
    // integer function over it in the other theories' proofs would not be
    // well typed. Where x = t or t = y holds, t is an integer and equals
    // its floor (not so if either of x and y is a Real).
    const DataType* int_type = term_manager->int_type;
    if (x->get_type() == int_type && y->get_type() == int_type && t->get_type() != int_type) {
      t = term_manager->make_floor(t);
    }
  }
  const auto [f1a, f1b] = make_fake_hyp(x, y, t, split_walk.h2, &ea, &eb);
  const auto [f2a, f2b] = make_fake_hyp(x, y, t, split_walk.h1, &ea, &eb);
  proof::Proof* b2_part = nullptr;
  try {
    b2_part = b_half_of_second(y, root, *f2b->equation);
  } catch (...) {
    for (LaFakeHyp* f : {f1a, f1b, f2a, f2b}) proof::unref(f);
    throw;
  }
  auto side = [](const QNumber* c, LaFakeHyp* f, proof::Proof* part) {
    return new LaComb(copy(c), f, nullptr, proof::ref(part), 0, 0, 0);
  };
  // Each fake hypothesis stands where its side hypothesis stood, so it
  // enters its premise's part under the same coefficient: with 1 in its
  // place the terms of x and y do not cancel unless that coefficient is 1.
  // LaNeq takes references of its own: the combinations' go with them.
  LaComb* a1 = side(split_walk.q, f1a, r1.a_proof);
  LaComb* a2 = side(split_walk.q1, f2a, r2.a_proof);
  LaComb* b1 = side(split_walk.q, f1b, r1.b_proof);
  LaComb* b2 = side(split_walk.q1, f2b, b2_part);
  proof::unref(b2_part);
  auto* a = new LaNeq(f1a->constraint, a1, a2);
  auto* b = new LaNeq(f1b->constraint, b1, b2);
  for (proof::Proof* n : {a1, a2, b1, b2}) proof::unref(n);
  map.insert(e, itp::EqItpInfo{x, y, t});
  classifier->add_A_atom(make_interface_equality(term_manager, x, t));
  classifier->add_B_atom(make_interface_equality(term_manager, y, t));
  return {a, b};
}

// A value lemma x = y | !(x = k) | !(y = k) on an AB-mixed x = y splits
// through k itself: x = k is the A half, y = k the B half, each a lemma of
// its side alone (x = k | !(x = k)). Any other value lemma has coloured
// atoms and stays whole.
std::pair<proof::Proof*, proof::Proof*> Interpolator::split_value_lemma(LaEqValueLemma* p,
                                                                        itp::EqItpMap& map) {
  const Term_* e = p->eq;
  const Status s = classify(e);
  if (s == itp::TheoryAtomClassifier::UNKNOWN) throw error("atom unknown to the classifier");
  if (s != itp::TheoryAtomClassifier::AB_MIXED || p->second == nullptr) {
    return {proof::ref(p), nullptr};
  }
  const Term_* x = e->get_child(0);
  const Term_* y = e->get_child(1);
  const Term_* ax = p->first;
  const Term_* by = p->second;
  if (classifier->is_B_colorable(classify(x))) {
    std::swap(x, y);
    std::swap(ax, by);
  }
  // Choice: lemmas already interpolated through another shared term would
  // no longer match the resolution steps on x = y; refuse rather than mix.
  if (const itp::EqItpInfo* info = map.find(e); info != nullptr && info->C != p->value) {
    throw error("AB-mixed equality split through two terms");
  }
  map.insert(e, itp::EqItpInfo{x, y, p->value});
  classifier->add_A_atom(ax);
  classifier->add_B_atom(by);
  return {new LaEqValueLemma(ax, ax, nullptr, p->value),
          new LaEqValueLemma(by, by, nullptr, p->value)};
}

// t is read off the first premise, where A bounds x by t on one side and B
// bounds y by t on the other. The second premise bounds x and y by its own
// term u, and t and u need not be the same, so B alone need not give y = t:
// then the B half also takes the A hypotheses of both premises, which tie
// t to u (x lies between them and cancels under the coefficient q1/q), and
// its interpolant holds that A fact instead of claiming that B refutes
// y != t by itself. Returns the B part of the second premise, one
// reference for the caller.
proof::Proof* Interpolator::b_half_of_second(const Term_* y, LaNeq* root, const Equation& f2b) {
  const SplitData r1 = split_cache[root->below];
  const SplitData r2 = split_cache[root->above];
  Equation sum = f2b;
  if (split_walk.q1 != nullptr) sum.mult(*split_walk.q1);
  add_equation(&sum, QNumber(1), *r2.b_eq);
  if (refutes(sum)) return proof::ref(r2.b_proof);
  // A fake hypothesis sits in both parts of its premise; taking both would
  // count it twice.
  if (split_walk.has_fake_hyp) throw error("can't close the B half of a split equality");
  // Often the B hypotheses on y refute it alone and the others only carry
  // t over to u: B then gives y = t by itself.
  if (refutes_with_bounds_on(y, root->above, f2b)) return proof::ref(r2.b_proof);
  QNumber alpha(1);
  if (split_walk.q1 != nullptr) alpha = *split_walk.q1;
  if (split_walk.q != nullptr) alpha = alpha / *split_walk.q;
  add_equation(&sum, alpha, *r1.a_eq);
  add_equation(&sum, QNumber(1), *r2.a_eq);
  if (!refutes(sum)) throw error("can't close the B half of a split equality");
  auto* a = new LaComb(new QNumber(alpha), proof::ref(r1.a_proof), nullptr, proof::ref(r2.a_proof),
                       0, 0, 0);
  return new LaComb(nullptr, proof::ref(r2.b_proof), nullptr, a, 0, 0, 0);
}

// Whether the fake hypothesis f2b (under q1) and the B hypotheses of the
// premise that bound a variable of y, each under the coefficient it enters
// the premise with, add up to a refutation.
bool Interpolator::refutes_with_bounds_on(const Term_* y, proof::Proof* premise,
                                          const Equation& f2b) {
  Equation ey;
  do_make_linear_expr(y, ey);
  // Coefficients flow from the premise down its DAG: every node is
  // reached after all its parents (reverse post-order).
  std::vector<proof::Proof*> order;
  hsh::HashMap<proof::Proof*, QNumber> coefficient;
  std::vector<std::pair<proof::Proof*, bool>> stack{{premise, false}};
  while (!stack.empty()) {
    const auto [n, expanded] = stack.back();
    stack.pop_back();
    if (expanded) {
      order.push_back(n);
      continue;
    }
    if (coefficient.contains(n)) continue;
    coefficient[n] = QNumber(0);
    stack.emplace_back(n, true);
    if (auto* comb = dynamic_cast<LaComb*>(n)) {
      stack.emplace_back(comb->p2, false);
      stack.emplace_back(comb->p1, false);
    }
  }
  coefficient[premise] = QNumber(1);
  Equation sum = f2b;
  if (split_walk.q1 != nullptr) sum.mult(*split_walk.q1);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const QNumber c = coefficient[*it];
    if (auto* comb = dynamic_cast<LaComb*>(*it)) {
      coefficient[comb->p1] += comb->c1 != nullptr ? c * *comb->c1 : c;
      coefficient[comb->p2] += comb->c2 != nullptr ? c * *comb->c2 : c;
      continue;
    }
    auto r = split_cache.find(*it);
    if (r == split_cache.end()) throw error("can't close the B half of a split equality");
    const Equation* b = r->second.b_eq;
    if (b == nullptr || b == &zero) continue;
    const bool on_y =
        std::any_of(b->terms().begin(), b->terms().end(),
                    [&](const Equation::VarCoeff& vc) { return !ey.coeff(vc.var).is_zero(); });
    if (on_y) add_equation(&sum, c, *b);
  }
  return refutes(sum);
}

// Whether e >= 0 is false: no variable but the strictness mark, and a
// negative constant, or zero with the mark making it strict.
bool Interpolator::refutes(const Equation& e) const {
  for (const Equation::VarCoeff& vc : e.terms()) {
    if (vc.var != epsilon_var) return false;
  }
  const int k = e.get_const().sign();
  return k < 0 || (k == 0 && e.coeff(epsilon_var).sign() < 0);
}

std::pair<LaFakeHyp*, LaFakeHyp*> Interpolator::make_fake_hyp(const Term_* x, const Term_* y,
                                                              const Term_* t, LaHyp* h,
                                                              const Equation* e1,
                                                              const Equation* e2) {
  const LinearTerm l = linear_term_of(h->constraint);
  Equation ex;
  Equation ey;
  const bool ok = make_linear_exprs(x, y, l, ex, ey);
  const int ia =
      mapper->new_fake_constraint(TheoryLit(make_interface_equality(term_manager, x, t)));
  const int ib =
      mapper->new_fake_constraint(TheoryLit(make_interface_equality(term_manager, y, t)));
  const Equation& e = ok ? *e1 : *e2;
  auto* fa = new Equation(e);
  auto* fb = new Equation(e);
  if (ok == (h->side >= 0)) {
    sub_equation(fa, ex);
    fb->mult(QNumber(-1));
    add_equation(fb, QNumber(1), ey);
  } else {
    fa->mult(QNumber(-1));
    add_equation(fa, QNumber(1), ex);
    sub_equation(fb, ey);
  }
  if (l.op_ == LinearTerm::NEQ) {
    fa->add_var(QNumber(-1), epsilon_var);
    fb->add_var(QNumber(-1), epsilon_var);
  }
  return {new LaFakeHyp(ia, h->side, fa), new LaFakeHyp(ib, h->side, fb)};
}

bool Interpolator::make_linear_exprs(const Term_* x, const Term_* y, const LinearTerm& l,
                                     Equation& ex, Equation& ey) {
  do_make_linear_expr(x, ex);
  do_make_linear_expr(y, ey);
  LinearTerm m;
  m.op_ = l.op_;
  add_to_linear(m, ex, true);
  add_to_linear(m, ey, false);
  return linear_equal(m, l);
}

void Interpolator::do_make_linear_expr(const Term_* u, Equation& e) {
  std::vector<std::pair<const Term_*, QNumber>> stack{{u, QNumber(1)}};
  QNumber k;
  TermManager* m = term_manager;
  auto numeral = [m](const Term_* t) {
    auto it = m->number_values.find(t->get_symbol());
    return it == m->number_values.end() ? nullptr : &it->second;
  };
  while (!stack.empty()) {
    const auto [s, c] = stack.back();
    stack.pop_back();
    if (const int v = mapper->to_variable(s, false); v != 0) {
      e.add_var(c, v);
      continue;
    }
    const SymbolTag::tag tag = m->get_tag(s->get_symbol());
    if (tag == SymbolTag::PLUS) {
      stack.emplace_back(s->get_child(1), c);
      stack.emplace_back(s->get_child(0), c);
    } else if (tag == SymbolTag::TIMES) {
      if (const QNumber* n = numeral(s->get_child(0))) {
        stack.emplace_back(s->get_child(1), c * *n);
      } else if (const QNumber* n2 = numeral(s->get_child(1))) {
        stack.emplace_back(s->get_child(0), c * *n2);
      } else {
        // Choice: a product of two non-numerals has no linear form; the
        // split fails rather than drop it.
        throw error("non-linear term in an AB-mixed equality");
      }
    } else if (const QNumber* n = numeral(s)) {
      k.self_addmul(c, *n);
    } else {
      // Choice: a term the simplex does not know stands for itself, as a
      // fake variable (never the variable 0, which is none).
      e.add_var(c, mapper->get_fake_variable(s));
    }
  }
  if (!k.is_zero()) e.add_const(k);
}

void Interpolator::add_to_linear(LinearTerm& m, const Equation& e, bool negate) {
  for (const Equation::VarCoeff& vc : e.terms()) {
    m.coeffs_.add_var(negate ? vc.coeff.neg() : vc.coeff, vc.var);
  }
  if (e.has_const())
    m.constant_ = negate ? m.constant_ + e.get_const() : m.constant_ - e.get_const();
}

bool Interpolator::linear_equal(const LinearTerm& m, const LinearTerm& l) {
  if (m.coeffs_.size() != l.coeffs_.size() || m.op_ != l.op_ || !(m.constant_ == l.constant_)) {
    return false;
  }
  for (const Equation::VarCoeff& vc : m.coeffs_.terms()) {
    if (!(l.coeffs_.coeff(vc.var) == vc.coeff)) return false;
  }
  return true;
}

void Interpolator::sub_equation(Equation* d, const Equation& s) {
  add_equation(d, QNumber(-1), s);
}

void Interpolator::add_equation(Equation* d, const QNumber& q, const Equation& s) {
  for (const Equation::VarCoeff& vc : s.terms()) d->add_var(q * vc.coeff, vc.var);
  if (s.has_const()) d->add_const(q * s.get_const());
}

LinearTerm Interpolator::linear_term_of(int id) {
  auto bb = in_bb_proof ? bb_lits.find(id) : bb_lits.end();
  if (bb != bb_lits.end()) return mapper->make_linear(bb->second);
  if (auto f = fake_linear.find(id); f != fake_linear.end()) return f->second;
  return mapper->linear_term(id);
}

LaHyp* Interpolator::get_zero_proof() {
  if (zero_proof == nullptr) zero_proof = new LaHyp(zero_constraint, 0);
  return zero_proof;
}

void Interpolator::clear_split_cache() {
  for (auto& entry : split_cache) {
    proof::unref(entry.second.a_proof);
    proof::unref(entry.second.b_proof);
  }
  split_cache.clear();
}

}  // namespace brox::la
