// Checks that confirm a refinement lemma of the non-linear solver by its
// shape, for a proof checker that must not trust the solver: a search for
// a counter-model of a tangent or secant meets the same incomplete
// refinement the lemma came from and may never end. Each clause is read as
// polynomials over its atoms' non-arithmetic parts (every other term, an
// application of exp or sin included, a part of its own), and decided by
// algebra and certified enclosures alone; whatever they leave undecided is
// refused, never taken as holding.
#ifndef SMTSOLVER_NA_LEMMACERTIFICATES_H
#define SMTSOLVER_NA_LEMMACERTIFICATES_H

#include <memory>
#include <vector>

#include "smtsolver/dpll/TheoryLit.h"

namespace brox {
class Symbol;
class TermManager;
}  // namespace brox

namespace brox::na {

// Whether the clause holds at every real point as a tangent plane of a
// product does: two of its literals, negated, are sides e1 >= 0 and
// e2 >= 0 (or > 0; one literal twice for a square; each side may hold
// products itself), and a third, negated, is d - c·e1·e2 >= 0 (or > 0) for
// a c > 0 and a d that their product makes it miss. Failing that, a clause
// over one part x whose literals bound x into an interval and negate one
// quadratic in x, decided exactly over that interval.
bool product_lemma_holds(TermManager* m, const std::vector<TheoryLit>& clause);

class CurveSigns;

// Whether a clause holds at every real point as a tangent or a secant of
// exp or sin does: every literal is linear in one application f(u) and in
// its argument u, one alone holds f(u), and the others bound u into an
// interval over which that one holds for the true f. Decided by convexity
// (exp everywhere; sin on [0, pi] and [-pi, 0], certified against pi's
// bounds) and certified enclosures at the ends of the interval or at
// exp's touching point, or for sin by enclosures over boxes of the
// interval. A sign of sin over an interval whose ends may be multiples of
// pi (-pi < u < 0 implies sin u < 0) is decided by pi's bounds alone. The
// series summed are kept for the checker's life: one checker serves a
// whole proof.
class CurveLemmaChecker {
 public:
  CurveLemmaChecker();
  ~CurveLemmaChecker();
  CurveLemmaChecker(const CurveLemmaChecker&) = delete;
  CurveLemmaChecker& operator=(const CurveLemmaChecker&) = delete;

  // Applications of `shift`, where given, are read as a reduction into
  // [-pi, pi), which bounds a sine's argument of that form; the caller must
  // know the symbol so defined. The term manager is borrowed.
  bool holds(TermManager* m, const std::vector<TheoryLit>& clause, const Symbol* shift = nullptr);

 private:
  std::unique_ptr<CurveSigns> signs;
};

}  // namespace brox::na

#endif
