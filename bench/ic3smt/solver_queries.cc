// 10^4 queries under assumptions on one IC3 frame solver, in blocks of
// 10^3: each query guards a random clause by a fresh activation literal,
// solves under a random cube and the label, then retires the label, as the
// IC3 core's relative-induction queries do. Prints the seconds of each
// block; the figures should stay flat (no growth with the number of
// queries made).
//
//   solver-queries [VARS]
#include <cstdio>
#include <cstdlib>
#include <random>

#include "ic3smt/core/IC3SatSolver.h"
#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/foundation/System.h"
#include "smtsolver/terms/TermManager.h"

int main(int argc, char** argv) {
  using namespace brox;
  using namespace brox::ic3;
  const int n = argc > 1 ? std::atoi(argv[1]) : 200;
  TermManager tm;
  TransitionSystem ts(&tm);
  std::vector<const Term_*> vars;
  for (int i = 0; i < n; ++i) {
    vars.push_back(tm.make_constant(tm.make_symbol("v" + std::to_string(i), tm.bool_type)));
    ts.add_state_var(vars.back(),
                     tm.make_constant(tm.make_symbol("v" + std::to_string(i) + "'", tm.bool_type)));
  }
  ModelManager mm(&tm);
  mm.init(ts);
  OptionsManager om;
  om.update_options(mm.get_features());
  std::unique_ptr<IC3SatSolver> s(IC3SolverFactory::get(&om)->new_satsolver(&mm, &om, true, false));
  std::mt19937 rng(7);
  auto lit = [&] { return TheoryLit(vars[rng() % n], rng() % 2 != 0); };
  // Well below the satisfiability threshold of random 3-clauses: easy queries.
  for (int i = 0; i < 2 * n; ++i) s->add_clause(lit(), lit(), lit());
  std::vector<TheoryLit> assumptions;
  int sat = 0;
  for (int block = 0; block < 10; ++block) {
    const double start = get_cpu_time_sec();
    for (int q = 0; q < 1000; ++q) {
      const TheoryLit a = s->new_var();
      s->add_clause(Clause{~a, lit(), lit(), lit()});
      assumptions.clear();
      for (int k = 0; k < 8; ++k) assumptions.push_back(lit());
      assumptions.push_back(a);
      sat += s->solve(assumptions) ? 1 : 0;
      s->add_clause(~a);
    }
    std::printf("block %d: %.3f s\n", block, get_cpu_time_sec() - start);
    std::fflush(stdout);
  }
  std::printf("%d of 10000 satisfiable\n", sat);
  return 0;
}
