// The lemmas about multiplication with which the non-linear solver refines
// its linear abstraction: to the linear solver a product x*y is an opaque
// variable, and each generator here appends clauses over linear atoms that
// hold for real multiplication and that the current model violates (or, for
// the tangent cover, clauses asked for unconditionally). Every generator
// returns the number of clauses it appended to `out`; `proofs` may be null.
#ifndef SMTSOLVER_NA_MULTAXIOMS_H
#define SMTSOLVER_NA_MULTAXIOMS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/na/AxiomsProvider.h"

namespace brox::na {

class MultAxioms : public AxiomsProvider {
 public:
  using AxiomsProvider::AxiomsProvider;

  std::vector<std::pair<std::string, std::string>> get_stats() const;

  // Sign, zero, neutral-element and proportionality lemmas of t; without
  // `eager` the first family that emits ends the call.
  uint64_t make_initial_axioms(bool eager, const Term_* t, LemmaList& out, ProofList* proofs);
  uint64_t make_sign_lemma(const Term_* t, LemmaList& out, ProofList* proofs);
  uint64_t make_zero_lemma(const Term_* t, LemmaList& out, ProofList* proofs);
  uint64_t make_neutral_lemma(const Term_* t, LemmaList& out, ProofList* proofs);
  // u and v are t's two arguments, in either order.
  uint64_t make_proportionality_lemma(const Term_* t, const Term_* u, const Term_* v,
                                      LemmaList& out, ProofList* proofs);
  // t without the first occurrence of the factor f.
  const Term_* remove_factor(const Term_* t, const Term_* f);

  // b*x + a*y - a*b for t = x*y.
  const Term_* make_tangent_plane(const Term_* t, const QNumber& a, const QNumber& b);
  // With `check`, only clauses the model (nearly) violates.
  uint64_t make_tangent_lemma(const Term_* t, const QNumber& a, const QNumber& b, bool check,
                              LemmaList& out, ProofList* proofs);
  uint64_t make_monotonicity_lemma(const Term_* p, const Term_* q, LemmaList& out,
                                   ProofList* proofs);
  // `lit` states lhs op rhs; newlhs and newrhs are coeff*lhs and coeff*rhs.
  uint64_t make_bound_lemma(const Term_* coeff, const Term_* lhs, const Term_* rhs, TheoryLit lit,
                            la::LinearTerm::op op, const Term_* newlhs, const Term_* newrhs,
                            LemmaList& out, ProofList* proofs);

 private:
  bool is_number(const Term_* t) const;
  // (t = u) under the definite test.
  uint64_t sign_equality(const Term_* t, const Term_* u, LemmaList& out, ProofList* proofs);

  uint64_t num_zero_lemmas = 0;
  uint64_t num_sign_lemmas = 0;
  uint64_t num_neutral_lemmas = 0;
  uint64_t num_proportionality_lemmas = 0;
  uint64_t num_tangent_lemmas = 0;
  uint64_t num_monotonicity_lemmas = 0;
  uint64_t num_bound_lemmas = 0;
};

}  // namespace brox::na

#endif
