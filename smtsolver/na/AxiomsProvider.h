// The common base of the non-linear lemma generators: the term manager that
// builds the lemmas, the model evaluator that decides which ones the model
// violates, an optional veto filter, and the clause protocol they share
// (generation tests, folding of constant literals, one proof per clause).
#ifndef SMTSOLVER_NA_AXIOMSPROVIDER_H
#define SMTSOLVER_NA_AXIOMSPROVIDER_H

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/na/ModelEvaluator.h"

namespace brox {

class Symbol;
class TermManager;
class Term_;
namespace proof {
class Proof;
}

namespace na {

class NaProof;

using Clause = std::vector<TheoryLit>;
using LemmaList = std::vector<Clause>;
// Owned by the solver; null when no proofs are generated.
using ProofList = std::vector<proof::Proof*>;

// A veto hook: true vetoes the lemmas about the terms asked.
class AxiomsFilter {
 public:
  virtual ~AxiomsFilter() = default;
  virtual bool filter(const Term_* t) = 0;
  virtual bool filter(const Term_* a, const Term_* b) = 0;
  virtual bool filter(const Term_* a, const Term_* b, const Term_* c) = 0;
  virtual const Symbol* get_shift_symbol() = 0;
};

// Told of every clause the solver hands to the core.
class AxiomsListener {
 public:
  virtual ~AxiomsListener() = default;
  virtual void on_lemma(std::vector<TheoryLit>& clause) = 0;
};

// The literal of a Boolean term the term manager built: a negation the
// simplifier hands back becomes a negative literal of its argument.
TheoryLit make_literal(TermManager* mgr, const Term_* t);

class AxiomsProvider {
 public:
  // Neither pointer is owned.
  AxiomsProvider(TermManager* mgr, ModelEvaluator* evaluator)
      : manager(mgr), evaluator(evaluator) {}
  void set_axioms_filter(AxiomsFilter* f) { filter = f; }

  // a*b exactly as written, without on-the-fly simplification.
  const Term_* make_mul(const Term_* a, const Term_* b);
  // A term equal to -t, built structurally.
  const Term_* make_neg(const Term_* t);

 protected:
  TheoryLit leq(const Term_* a, const Term_* b);
  TheoryLit eq(const Term_* a, const Term_* b);
  // The literal's truth in the current model.
  Truth value(TheoryLit l);
  // None true and at most one undefined.
  static bool default_test(std::initializer_list<Truth> values);
  bool default_test(const Clause& lits);
  // Appends the clause with constant literals folded: false when a true
  // literal drops it. A proof of the kind made by `make_proof` follows it.
  template <class Kind>
  bool append(const Clause& lits, LemmaList& out, ProofList* proofs) {
    Clause folded;
    if (!fold(lits, folded)) return false;
    out.push_back(folded);
    if (proofs != nullptr) proofs->push_back(new Kind(out.back()));
    return true;
  }
  bool fold(const Clause& lits, Clause& folded) const;
  // Appends the clause when `pass`, counting it: the number appended.
  template <class Kind>
  uint64_t emit_if(bool pass, const Clause& lits, LemmaList& out, ProofList* proofs,
                   uint64_t& counter) {
    if (!pass || !append<Kind>(lits, out, proofs)) return 0;
    ++counter;
    return 1;
  }
  // The literal of a unit clause under the definite test: false in the model.
  bool definite_test(TheoryLit l) { return value(l) == Truth::FALSE; }
  // k·x + r, the line through (a, fa) and (b, fb), a != b; exact.
  const Term_* make_secant(const Term_* x, const QNumber& a, const QNumber& fa, const QNumber& b,
                           const QNumber& fb);
  const Term_* number(const QNumber& q);

  TermManager* manager;
  ModelEvaluator* evaluator;
  AxiomsFilter* filter = nullptr;
};

}  // namespace na
}  // namespace brox

#endif
