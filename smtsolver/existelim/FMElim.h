// Fourier-Motzkin projection of one satisfiable cube of linear literals onto
// the constants that are kept: equalities first define a variable to
// eliminate and are substituted away, inequalities linked to no kept
// constant are dropped, then each remaining variable is eliminated from the
// inequalities by pairwise combination, the one in the fewest constraints
// first; duplicates and weaker copies of a constraint are dropped as they
// appear. Exact over the rationals only: the callers keep
// integer variables away from it. Boolean variables to eliminate are
// dropped; kept literals pass through unchanged.
//
// The term manager, logger and termination test are borrowed; the
// projection's terms belong to the term manager. A termination test is polled
// after every pivot step (one variable removed from one constraint, by
// substitution or by combination) and stops the projection by throwing.
#ifndef SMTSOLVER_EXISTELIM_FMELIM_H
#define SMTSOLVER_EXISTELIM_FMELIM_H

#include <cstdint>
#include <map>
#include <vector>

#include "smtsolver/existelim/Support.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/la/LinearTerm.h"

namespace brox {
class Logger;
class TerminationTest;
class TermManager;
}  // namespace brox

namespace brox::existelim {

class FMElim {
 public:
  FMElim(TermManager* mgr, Logger* logger, const std::vector<const Term_*>& vars,
         bool split_equalities);

  // Empties out and fills it with the projection of cube, which holds in
  // some model; a disequality over a variable to eliminate is refused unless
  // the cube's equalities substitute that variable away.
  void operator()(const std::vector<Literal>& cube, std::vector<Literal>& out);

  // Null for none.
  void set_termination_test(const TerminationTest* t) { termination_test = t; }
  // The pivot steps of the projection under way (or of the last one).
  uint64_t get_pivot_count() const { return pivot_count; }

 private:
  // sum coeffs·columns REL k, REL "<", "<=", "=" or "!=" (disequality).
  struct Constraint {
    std::map<int, QNumber> coeffs;
    QNumber k;
    bool strict = false;
    bool equality = false;
    bool disequality = false;
  };

  bool has_elim_var(const Constraint& c) const;
  Constraint from_linear(const la::LinearTerm& lt) const;
  static bool substitute(Constraint& c, int var, const Constraint& def);
  static Constraint combine(const Constraint& upper, const Constraint& lower, int var);
  void add_inequality(std::vector<Constraint>& list, std::map<std::string, size_t>& index,
                      Constraint c);
  void drop_unkept_groups(std::vector<Constraint>& live) const;
  void output(const Constraint& c, std::vector<Literal>& out);
  void count_pivot();

  TermManager* mgr;
  Logger* logger;
  la::LinearTermMapper mapper;
  hsh::HashSet<int> elim_vars;
  TermSet elim_terms;
  bool split_equalities;
  const TerminationTest* termination_test = nullptr;
  uint64_t pivot_count = 0;
};

}  // namespace brox::existelim

#endif
