// Interpolation rules of the integer solver's own proofs: Diophantine
// conflicts give congruences, branch-and-bound lemmas the negation of their
// A literal, and the internal search joins its leaves' interpolants by the
// side of each split.
#include <vector>

#include "smtsolver/la/Interpolator.h"
#include "smtsolver/la/ItpMapper.h"
#include "smtsolver/la/LaZProof.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::la {

// Computes interpolants for the integer rules from the side of each literal. A Diophantine
// conflict is summed over its A equations and then freed of A-local variables by a congruence;
// lemmas and whole conflicts are answered by choosing literals; a branch-and-bound tree is solved
// leaves first and joined by "and" or "or". One pattern recurs: if A has all the literals the
// result is false, if B has them it is true. The tree walk fills bb_lits with branch atoms before
// it visits the leaves, and empties it at the end.
const Term_* Interpolator::get_interpolant_from_laz_eqproof(laz::LaZEqSubProof* p) {
  TermManager* m = term_manager;
  if (p->ids.empty()) return m->true_term;
  QNumber L(1);
  Equation* S = nullptr;
  bool all_A = true;
  for (size_t i = 0; i < p->ids.size(); ++i) {
    const int id = p->ids[i];
    const QNumber& q = p->coefficients[i];
    const TheoryLit l = lookup_lit(id);
    // L collects the denominators of all multipliers, including those of B equations: 1/2 and 2/3
    // give 6.
    L = lcm(L, q.get_den());
    if (l.empty()) throw error("unknown constraint in LaZEqSubProof");
    if (!classifier->is_A_colorable(classify_lit(l))) {
      all_A = false;
      continue;
    }
    // A negative multiplier is expressed by the side and its absolute value: -1/2 takes side -1
    // and scales by 1/2.
    const Equation* r = get_as_rhs(id, q.sign() < 0 ? -1 : 1);
    const QNumber aq = abs(q);
    if (S == nullptr) {
      S = new_equation();
      *S = *r;
      S->mult(aq);
    } else {
      S = get_comb(nullptr, S, &aq, r);
    }
  }
  const Term_* result;
  // No A equation took part, so B is inconsistent alone.
  if (S == nullptr) {
    result = m->true_term;
  } else if (all_A) {
    result = m->false_term;
  } else {
    // Scaling by L clears the fractions the multipliers brought in, so that the gcd and the
    // remainder below work on integers: x/2 + 3/2 = 0 with L = 2 becomes x + 3 = 0. A sum that is
    // already integral is left as it is.
    bool fractional = !S->get_const().is_integer();
    for (const Equation::VarCoeff& vc : S->terms())
      fractional = fractional || !vc.coeff.is_integer();
    if (!L.is_zero() && fractional) S->mult(L);
    result = build_laz_mod_eq_term(*S);
  }
  clear_cache();
  return result;
}

// Reads e as "sum + k = 0" and eliminates the variables B may not see. Over the integers their
// part can take exactly the multiples of the gcd g of their coefficients, so the rest must be
// congruent to -k modulo g. For 4x + 6y + b - 3 = 0 with x and y local to A, g is 2 and -k is 3,
// which gives b congruent to 1 modulo 2.
const Term_* Interpolator::build_laz_mod_eq_term(const Equation& e) {
  TermManager* m = term_manager;
  NoSimplify off(m);
  const Term_* B = nullptr;
  QNumber g(0);
  for (const Equation::VarCoeff& vc : e.terms()) {
    const Term_* t = var_term(vc.var, "unknown variable in LA(Z) Equation");
    if (classifier->is_B_colorable(classifier->classify(t, false))) {
      const Term_* prod = m->make_times(m->make_number(vc.coeff), t);
      B = B == nullptr ? prod : m->make_plus(B, prod);
    } else {
      // Starting from 0 makes the first coefficient the gcd itself; g still 0 after the loop means
      // that no variable was eliminated.
      g = gcd(g, vc.coeff);
    }
  }
  const QNumber& k = e.get_const();
  if (B != nullptr) {
    const QNumber minus_k = k.neg();
    // Nothing was eliminated, so the equation is kept exactly; dividing by a zero g must not
    // happen.
    if (g.is_zero()) return m->make_equal(B, m->make_number(minus_k));
    QNumber quotient, remainder;
    minus_k.divmod(g, quotient, remainder);
    return m->make_int_modular_congruence(g, B, m->make_number(remainder));
  }
  // No shared variable is left, so the result is a truth value: without variables k must be 0,
  // otherwise g must divide k. 4x + 6y + 3 = 0 has no integer solution, as 2 does not divide 3,
  // and gives false.
  if (g.is_zero()) return k.is_zero() ? m->true_term : m->false_term;
  QNumber quotient, remainder;
  k.divmod(g, quotient, remainder);
  return remainder.is_zero() ? m->true_term : m->false_term;
}

const Term_* Interpolator::get_interpolant_from_laz_bb_lemma(laz::LaZBBLemma* p) {
  auto side_A = [this](TheoryLit l) {
    const Status s = classify_lit(l);
    // A is tested first, so a literal that either side may use counts as A's.
    if (classifier->is_A_colorable(s)) return true;
    if (classifier->is_B_colorable(s)) return false;
    throw error("AB-mixed term in LaZBBLemma");
  };
  TermManager* m = term_manager;
  NoSimplify off(m);
  // The negation of a clause literal is the conflict's literal.
  auto negation = [m](TheoryLit l) { return l.negative() ? l.atom() : m->make_not(l.atom()); };
  const TheoryLit* lits = p->lits;
  if (lits[0].empty() || lits[1].empty()) throw error("branch-and-bound lemma without its atoms");
  const bool a0 = side_A(lits[0]);
  const bool a1 = side_A(lits[1]);
  const Term_* result;
  if (lits[2].empty()) {
    if (a0 == a1) {
      result = a0 ? m->false_term : m->true_term;
    } else {
      // One literal on each side: A's part of the conflict is the negation of its clause literal,
      // and that alone contradicts B's part.
      result = negation(a0 ? lits[0] : lits[1]);
    }
  } else {
    const bool a2 = side_A(lits[2]);
    const int count = int(a0) + int(a1) + int(a2);
    const bool in_A[3] = {a0, a1, a2};
    if (count == 0 || count == 3) {
      result = a0 ? m->false_term : m->true_term;
    } else {
      int pick = 0;
      for (int i = 0; i < 3; ++i) {
        // Finds the literal that stands alone on its side: the one in A when count is 1, the one
        // in B when count is 2.
        if (in_A[i] == (count == 1)) pick = i;
      }
      // A lone A literal gives A's conflict literal. A lone B literal gives the negation of B's
      // conflict literal, which is the clause literal itself: with A, B, A the result is lits[1].
      result = count == 1 ? negation(lits[pick]) : lit_term(lits[pick]);
    }
  }
  clear_cache();
  return result;
}

// An integer conflict proved as a whole (the rounded mixed rows and pinned
// forms of reals tied to integers) has no combination to walk. Its literals
// still give an interpolant when one side alone is inconsistent, or when the
// literals of one side speak of shared symbols only: they are then their own
// interpolant (A's conjunction, or the negation of B's). Otherwise none is
// given, never a guess.
const Term_* Interpolator::get_interpolant_from_laz_conflict(laz::LaZConflict* p) {
  TermManager* m = term_manager;
  NoSimplify off(m);
  std::vector<TheoryLit> a_lits, b_lits;
  for (int id : p->ids) {
    const TheoryLit l = lookup_lit(id);
    if (l.empty()) throw error("unknown constraint in LaZConflict");
    // The side the lemma's clause gave the atom, as the propositional
    // system colours it; an atom of neither side cannot be placed.
    const Status s = classifier->classify_atom(l.atom());
    if (s == itp::TheoryAtomClassifier::A_LOCAL) {
      a_lits.push_back(l);
    } else if (s == itp::TheoryAtomClassifier::B_LOCAL) {
      b_lits.push_back(l);
    } else {
      throw error("AB-mixed term in LaZConflict");
    }
  }
  auto shared_only = [this](const std::vector<TheoryLit>& lits) {
    for (TheoryLit l : lits) {
      // This asks about the atom's symbols, not about the side it was assigned to above: an atom
      // assigned to A may still speak of shared symbols only.
      if (classifier->classify(l.atom(), false) != itp::TheoryAtomClassifier::AB_COMMON)
        return false;
    }
    return true;
  };
  auto conjunction = [&](const std::vector<TheoryLit>& lits) {
    const Term_* t = m->true_term;
    for (TheoryLit l : lits) t = m->make_and(t, lit_term(l));
    return t;
  };
  const Term_* result;
  if (b_lits.empty()) {
    result = m->false_term;
  } else if (a_lits.empty()) {
    result = m->true_term;
  } else if (shared_only(a_lits)) {
    // With the A literals p and not q this is "p and not q". Were they B's, the next case would
    // give the negation of that conjunction.
    result = conjunction(a_lits);
  } else if (shared_only(b_lits)) {
    result = m->make_not(conjunction(b_lits));
  } else {
    throw error("no interpolant for a LaZConflict whose sides both have local symbols");
  }
  clear_cache();
  return result;
}

// Gives a branch constraint an atom, so that its id can be looked up like that of an ordinary
// constraint. The constant stands on the right of the relation: 2x >= 3 becomes 3 <= 0 + 2x.
void Interpolator::map_laz_bb_tlit(int id, const LinearTerm& t) {
  TermManager* m = term_manager;
  NoSimplify off(m);
  const Term_* sum = m->make_number(0);
  for (const Equation::VarCoeff& vc : t.coeffs_.terms()) {
    const Term_* x = var_term(vc.var, "unknown variable in LA(Z) Equation");
    sum = m->make_plus(sum, m->make_times(m->make_number(vc.coeff), x));
  }
  const Term_* K = m->make_number(t.constant_);
  // Choice: a branch constraint of another relation gets no atom; its
  // lookup then fails the interpolation with an error.
  if (t.op_ == LinearTerm::GEQ) {
    bb_lits[id] = TheoryLit(m->make_leq(K, sum));
  } else if (t.op_ == LinearTerm::LEQ) {
    bb_lits[id] = TheoryLit(m->make_leq(sum, K));
  } else {
    // An id may still have an atom from an earlier branch; leaving it would give this constraint
    // the wrong meaning.
    bb_lits.erase(id);
  }
}

const Term_* Interpolator::do_get_laz_bb_interpolant(laz::LaZInternalBBProof* root) {
  hsh::HashMap<proof::Proof*, const Term_*> terms;
  std::vector<proof::Proof*> stack{root};
  auto term_of = [&terms](proof::Proof* p) -> const Term_* {
    auto it = terms.find(p);
    return it == terms.end() ? nullptr : it->second;
  };
  TermManager* m = term_manager;
  while (!stack.empty()) {
    proof::Proof* n = stack.back();
    if (term_of(n) != nullptr) {
      stack.pop_back();
      continue;
    }
    auto* bb = dynamic_cast<laz::LaZInternalBBProof*>(n);
    if (bb == nullptr) {
      stack.pop_back();
      // Anything but a branch is a leaf and gets the ordinary interpolation rules, which may look
      // up the branch atoms registered on the way down.
      terms[n] = do_get_interpolant(n);
      continue;
    }
    const Term_* i1 = term_of(bb->first);
    const Term_* i2 = term_of(bb->second);
    if (i1 != nullptr && i2 != nullptr) {
      stack.pop_back();
      const TheoryLit l1 = lookup_lit(bb->first_id);
      const TheoryLit l2 = lookup_lit(bb->second_id);
      if (l1.empty() || l2.empty())
        throw error("branch constraint without atom in LaZInternalBBProof");
      Status s1 = classifier->classify_atom(l1.atom());
      Status s2 = classifier->classify_atom(l2.atom());
      constexpr Status unknown = itp::TheoryAtomClassifier::UNKNOWN;
      NoSimplify off(m);
      // Both constraints belong to one split, so when only one has a recorded side the other
      // follows it.
      if ((s1 == unknown) != (s2 == unknown)) {
        const Status other = s1 == unknown ? s2 : s1;
        // In a B split B must contradict the result in either branch, so both interpolants are
        // needed. In an A split A knows only that one of the branches holds, so it implies just
        // their disjunction.
        terms[n] = classifier->is_B_colorable(other) ? m->make_and(i1, i2) : m->make_or(i1, i2);
        continue;
      }
      if (s1 == unknown) {
        s1 = classifier->classify(l1.atom(), false);
        s2 = classifier->classify(l2.atom(), false);
        if (s1 == unknown || s2 == unknown) {
          throw error("impossible to classify BB constraint in LaZInternalBBProof");
        }
      }
      // B is tested first: a split both sides may use is joined by "and".
      if (classifier->is_B_colorable(s1) && classifier->is_B_colorable(s2)) {
        terms[n] = m->make_and(i1, i2);
      } else if (classifier->is_A_colorable(s1) && classifier->is_A_colorable(s2)) {
        terms[n] = m->make_or(i1, i2);
      } else {
        throw error("incompatible BB constraints in LaZInternalBBProof");
      }
      continue;
    }
    // A null branch never gets an interpolant, so it is caught here before it could be pushed.
    if (bb->first == nullptr || bb->second == nullptr) {
      throw error("branch without its refutation in LaZInternalBBProof");
    }
    if (i2 == nullptr) stack.push_back(bb->second);
    if (i1 == nullptr) stack.push_back(bb->first);
    // Must come before the leaves are visited, since their hypotheses can be these branch
    // constraints.
    map_laz_bb_tlit(bb->first_id, bb->first_term);
    map_laz_bb_tlit(bb->second_id, bb->second_term);
  }
  // Branch atoms are valid for this tree only; if they stayed, an id in a later proof could be
  // read as one of them.
  in_bb_proof = false;
  bb_lits.clear();
  return terms[root];
}

}  // namespace brox::la
