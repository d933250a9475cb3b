// Fourier-Motzkin projection of one satisfiable cube of linear literals onto
// the constants that are kept: equalities first define a variable to
// eliminate and are substituted away, then each remaining variable is
// eliminated from the inequalities by pairwise combination, fewest
// combinations first; duplicates and weaker copies of a constraint are
// dropped as they appear. Exact over the rationals only: the callers keep
// integer variables away from it. Boolean variables to eliminate are
// dropped; kept literals pass through unchanged.
//
// The term manager and logger are borrowed; the projection's terms belong to
// the term manager.
#ifndef SMTSOLVER_EXISTELIM_FMELIM_H
#define SMTSOLVER_EXISTELIM_FMELIM_H

#include <map>
#include <vector>

#include "smtsolver/existelim/Support.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/la/LinearTerm.h"

namespace brox {
class Logger;
class TermManager;
}  // namespace brox

namespace brox::existelim {

class FMElim {
 public:
  FMElim(TermManager* mgr, Logger* logger, const std::vector<const Term_*>& vars,
         bool split_equalities);

  // Empties out and fills it with the projection of cube, which holds in
  // some model; a disequality over a variable to eliminate is refused.
  void operator()(const std::vector<Literal>& cube, std::vector<Literal>& out);

 private:
  // sum coeffs·columns REL k, REL "<", "<=" or "=".
  struct Constraint {
    std::map<int, QNumber> coeffs;
    QNumber k;
    bool strict = false;
    bool equality = false;
  };

  bool has_elim_var(const Constraint& c) const;
  Constraint from_linear(const la::LinearTerm& lt) const;
  static void substitute(Constraint& c, int var, const Constraint& def);
  static Constraint combine(const Constraint& upper, const Constraint& lower, int var);
  void add_inequality(std::vector<Constraint>& list, std::map<std::string, size_t>& index,
                      Constraint c);
  void output(const Constraint& c, std::vector<Literal>& out);

  TermManager* mgr;
  Logger* logger;
  la::LinearTermMapper mapper;
  hsh::HashSet<int> elim_vars;
  TermSet elim_terms;
  bool split_equalities;
};

}  // namespace brox::existelim

#endif
