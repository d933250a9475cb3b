#include "smtsolver/fp/acdcl/FpIntervalInterpolator.h"

#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/euf/EqProof.h"
#include "smtsolver/euf/Interpolator.h"
#include "smtsolver/proofs/EqSubstInterpolator.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::fp {

using Status = itp::TheoryAtomClassifier::status;

namespace {

bool is_rounding_constant(const TermManager* tm, const Term_* t) {
  const Symbol* s = t->get_symbol();
  return tm->is_fprounding_even(s) || tm->is_fprounding_zero(s) || tm->is_fprounding_plus_inf(s) ||
         tm->is_fprounding_minus_inf(s);
}

FpIntervalInterpolator::Color color_of(Status s) {
  return static_cast<FpIntervalInterpolator::Color>(s);
}

}  // namespace

const Term_* FpIntervalInterpolator::get_interpolant(itp::TheoryAtomClassifier* c,
                                                     FpIntervalProof* proof) {
  cache.clear();
  stack.clear();
  lit_colors.clear();
  bound_colors.clear();
  proof_colors.clear();
  classifier = c;
  if (auto* lemma = dynamic_cast<FpRoundingLemma*>(proof)) {
    // The lemma's equalities are split between the sides as the clause's
    // atoms are, and one of them may have been an A atom before the lemma
    // came (an assertion of A names it), while the others are shared. The
    // negations of the A atoms are the A part, those of the others the B
    // part: true when the A part is empty, false when the B part is, and
    // otherwise that the term is none of the A part's constants, which
    // follows from the A part and, the term having no fifth value, refutes
    // the B part. Taking the whole lemma for one side's would give true
    // where A's atom alone leaves the term free in B's constants.
    std::vector<const Term_*> a_atoms;
    bool b_atoms = false;
    for (const Term_* c : {tm->make_fprounding_even(), tm->make_fprounding_zero(),
                           tm->make_fprounding_plus_inf(), tm->make_fprounding_minus_inf()}) {
      const Term_* a = tm->make_equal(lemma->term, c);
      switch (classifier->classify_atom(a)) {
        case Status::A_LOCAL:
          a_atoms.push_back(a);
          break;
        case Status::B_LOCAL:
        case Status::AB_COMMON:
          b_atoms = true;
          break;
        default:
          throw error("uncolorable rounding lemma");
      }
    }
    if (a_atoms.empty()) return tm->true_term;
    if (!b_atoms) return tm->false_term;
    if (classifier->classify(lemma->term, false) != Status::AB_COMMON)
      throw error("uncolorable rounding variable");
    const Term_* itp = tm->make_not(a_atoms.front());
    for (size_t i = 1; i < a_atoms.size(); ++i) itp = tm->make_and(itp, tm->make_not(a_atoms[i]));
    return itp;
  }
  if (auto* sr = dynamic_cast<FpIntervalSymbolicRounding*>(proof)) {
    // The interpolant of the refutation under the fixed modes, with every
    // rounding-mode term replaced by the constant it was equated with. That
    // alone follows from A and the equalities only: a shared term's
    // equality of the B side becomes its premise, one of the A side a
    // conjunct, so that the result still follows from A and refutes B.
    const Term_* itp = do_get_interpolant(sr->proof);
    TermList from, to;
    for (const Term_* a : sr->atoms) {
      const Term_* x = a->get_child(0);
      const Term_* y = a->get_child(1);
      if (is_rounding_constant(tm, x)) std::swap(x, y);
      from.push_back(x);
      to.push_back(y);
    }
    itp = tm->substitute(itp, from, to);
    for (const Term_* a : sr->atoms) {
      const Term_* x =
          is_rounding_constant(tm, a->get_child(0)) ? a->get_child(1) : a->get_child(0);
      // A local term is gone from the result with the substitution, and
      // its own side has the equality: naming it would only bring a local
      // symbol into the result.
      if (classifier->classify(x, false) != Status::AB_COMMON) continue;
      if (classifier->classify_atom(a) == Status::A_LOCAL) {
        itp = tm->make_and(a, itp);
      } else {
        itp = tm->make_or(tm->make_not(a), itp);
      }
    }
    return itp;
  }
  if (auto* eq = dynamic_cast<FpRoundingEqProof*>(proof)) {
    if (rounding_eqs.empty()) {
      const Term_* k[] = {tm->make_fprounding_even(), tm->make_fprounding_zero(),
                          tm->make_fprounding_plus_inf(), tm->make_fprounding_minus_inf()};
      for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
          rounding_eqs.push_back(make_interface_equality(tm, k[i], k[j]));
    }
    for (const Term_* e : rounding_eqs) {
      classifier->add_A_atom(e);
      classifier->add_B_atom(e);
    }
    euf::Interpolator euf_itp(tm, eq->solver);
    return euf_itp.get_interpolant(classifier, eq->eq_proof);
  }
  return do_get_interpolant(proof);
}

const Term_* FpIntervalInterpolator::do_get_interpolant(FpIntervalProof* proof) {
  if (eq_inlining) {
    if (const Term_* j = get_eq_interpolant(proof)) return j;
  }
  assign_colors(proof);
  stack.push_back(proof);
  while (!stack.empty()) {
    FpIntervalProof* n = stack.back();
    if (find_in_cache(n) != nullptr) {
      stack.pop_back();
    } else if (auto* h = dynamic_cast<FpIntervalHyp*>(n)) {
      handle_hyp(h);
    } else if (auto* l = dynamic_cast<FpIntervalLemma*>(n)) {
      handle_lemma(l);
    } else if (auto* r = dynamic_cast<FpIntervalRes*>(n)) {
      handle_res(r);
    } else {
      throw error("unknown proof step");
    }
  }
  return find_in_cache(proof);
}

bool FpIntervalInterpolator::visit(FpIntervalProof* n) {
  if (cache.contains(n)) return false;
  cache.insert({n, nullptr});
  if (auto* r = dynamic_cast<FpIntervalRes*>(n)) {
    // Pushed in reverse so that first and the steps are met in order.
    for (size_t i = r->steps.size(); i-- > 0;) stack.push_back(r->steps[i].second);
    stack.push_back(r->first);
  }
  return true;
}

const Term_* FpIntervalInterpolator::get_eq_interpolant(FpIntervalProof* proof) {
  std::vector<TheoryLit> a_lits, b_lits;
  stack.assign(1, proof);
  while (!stack.empty()) {
    FpIntervalProof* n = stack.back();
    stack.pop_back();
    if (!visit(n)) continue;
    auto* h = dynamic_cast<FpIntervalHyp*>(n);
    if (h == nullptr) continue;
    switch (classifier->classify_atom(h->lit.atom())) {
      case Status::A_LOCAL:
        a_lits.push_back(h->lit);
        proof_colors[n] = A;
        break;
      case Status::B_LOCAL:
      case Status::AB_COMMON:
        b_lits.push_back(h->lit);
        proof_colors[n] = B;
        break;
      default:
        throw error("bad status hyp");
    }
  }
  cache.clear();
  itp::EqSubstInterpolator eqi(tm, classifier);
  const Term_* j = eqi.get_interpolant(a_lits, b_lits);
  if (j == nullptr) proof_colors.clear();
  return j;
}

void FpIntervalInterpolator::assign_colors(FpIntervalProof* proof) {
  stack.assign(1, proof);
  while (!stack.empty()) {
    FpIntervalProof* n = stack.back();
    stack.pop_back();
    if (!visit(n)) continue;
    if (auto* h = dynamic_cast<FpIntervalHyp*>(n)) {
      const Term_* a = h->lit.atom();
      const Status s = classifier->classify_atom(a);
      if (s > Status::AB_COMMON) throw error("unclassifiable hyp");
      proof_colors[n] = color_of(s);
      const Status t = classifier->classify(a, false);
      // A guard of the classifier's consistency, not of the input: a term
      // enters a side's term set only together with its subterms (down to
      // if-then-else terms, recorded as they are) and their symbols, so an
      // atom of a side is never local to the other side by its symbols,
      // and one of both sides is common by its symbols.
      if (t == Status::A_LOCAL || t == Status::B_LOCAL) {
        if (s != t) throw error("mismatch between hyp and lit color");
        lit_colors[a] = color_of(t);
      } else if (t == Status::AB_COMMON) {
        lit_colors[a] = AB;
      } else {
        throw error("uncolorable atom in hyp");
      }
    } else if (auto* lemma = dynamic_cast<FpIntervalLemma*>(n)) {
      if (lemma->lits.empty()) continue;
      const FpBoundLit& f = lemma->lits.front();
      const Term_* first_atom = f.to_lit(tm).atom();
      const Status s = f.term == nullptr ? classifier->classify_atom(first_atom)
                                         : classifier->classify(first_atom, false);
      if (s > Status::AB_COMMON) throw error("uncolorable atom in lemma");
      proof_colors[n] = color_of(s);
      for (size_t i = f.term == nullptr ? 1 : 0; i < lemma->lits.size(); ++i) {
        const FpBoundLit& l = lemma->lits[i];
        if (l.term == nullptr) continue;
        const Status t = classifier->classify(l.term, false);
        if (t > Status::AB_COMMON) throw error("uncolorable bound in lemma");
        if ((s == Status::A_LOCAL && t == Status::B_LOCAL) ||
            (s == Status::B_LOCAL && t == Status::A_LOCAL))
          throw error("mixed lemma");
        FpBoundLit key = l;
        key.value &= ~uint64_t(1);
        bound_colors[key] = color_of(t);
      }
    }
  }
  cache.clear();
}

FpIntervalInterpolator::Color FpIntervalInterpolator::resolve_lit(Color c) const {
  if (c != AB) return c;
  switch (algorithm) {
    case itp::Interpolator::MCMILLAN:
      return B;
    case itp::Interpolator::SYMMETRIC:
      return AB;
    default:
      return A;
  }
}

FpIntervalInterpolator::Color FpIntervalInterpolator::color(TheoryLit l) const {
  auto it = lit_colors.find(l.atom());
  if (it == lit_colors.end()) throw error("uncolored lit");
  return resolve_lit(it->second);
}

FpIntervalInterpolator::Color FpIntervalInterpolator::color(const FpBoundLit& l) const {
  if (l.term == nullptr) return color(TheoryLit::from_word(l.value));
  FpBoundLit key = l;
  key.value &= ~uint64_t(1);
  auto it = bound_colors.find(key);
  if (it == bound_colors.end()) throw error("uncolored bound");
  return resolve_lit(it->second);
}

FpIntervalInterpolator::Color FpIntervalInterpolator::color(FpIntervalProof* p) const {
  auto it = proof_colors.find(p);
  if (it == proof_colors.end()) throw error("uncolored proof");
  if (it->second != AB) return it->second;
  return algorithm == itp::Interpolator::MCMILLAN_PRIME ? A : B;
}

const Term_* FpIntervalInterpolator::formula(TheoryLit l) const {
  return l.negative() ? tm->make_not(l.atom()) : l.atom();
}

const Term_* FpIntervalInterpolator::formula(const FpBoundLit& l) const {
  return formula(l.to_lit(tm));
}

void FpIntervalInterpolator::handle_hyp(FpIntervalHyp* h) {
  stack.pop_back();
  const Color c = color(h);
  const Color lc = color(h->lit);
  const Term_* itp = nullptr;
  if (c == B) {
    itp = lc == B ? tm->true_term : tm->make_not(formula(h->lit));
  } else if (c == A) {
    itp = lc == A ? tm->false_term : formula(h->lit);
  } else {
    throw error("bad color for hyp");
  }
  store_in_cache(h, itp);
}

void FpIntervalInterpolator::handle_lemma(FpIntervalLemma* n) {
  stack.pop_back();
  const Color c = color(n);
  if (c == AB) throw error("bad color for lemma");
  const Term_* d = tm->false_term;
  for (const FpBoundLit& l : n->lits) {
    const Color lc = color(l);
    if (lc != A && lc != B && lc != AB) throw error("bad status for literal in lemma");
    if (lc != c) d = tm->make_or(d, formula(l));
  }
  store_in_cache(n, c == A ? d : tm->make_not(d));
}

void FpIntervalInterpolator::handle_res(FpIntervalRes* r) {
  bool ready = true;
  auto need = [&](FpIntervalProof* q) {
    if (find_in_cache(q) != nullptr) return;
    ready = false;
    stack.push_back(q);
  };
  need(r->first);
  for (const auto& [pivot, q] : r->steps) need(q);
  if (!ready) return;
  stack.pop_back();
  const Term_* itp = find_in_cache(r->first);
  for (const auto& [pivot, q] : r->steps) {
    const Term_* iq = find_in_cache(q);
    switch (color(pivot)) {
      case A:
        itp = tm->make_or(itp, iq);
        break;
      case B:
        itp = tm->make_and(itp, iq);
        break;
      case AB: {
        const Term_* p = formula(pivot);
        itp = tm->make_and(tm->make_or(tm->make_not(p), itp), tm->make_or(p, iq));
        break;
      }
      default:
        throw error("bad status for pivot");
    }
  }
  store_in_cache(r, itp);
}

const Term_* FpIntervalInterpolator::find_in_cache(const FpIntervalProof* p) const {
  auto it = cache.find(p);
  return it == cache.end() ? nullptr : it->second;
}

void FpIntervalInterpolator::store_in_cache(const FpIntervalProof* p, const Term_* t) {
  cache[p] = t;
}

}  // namespace brox::fp
