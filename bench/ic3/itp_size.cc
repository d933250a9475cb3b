// Measures McMillan interpolants against the refutations they come from.
//
//   itp-size MAXK FILE...
//
// For each AIGER file (a safe property 0) and each depth k from 1 to MAXK,
// the initial states and the first k/2 transitions (A) are refuted together
// with the other transitions and a bad state at k (B); the program prints
// the refutation's size (its leaf literals plus its resolution steps) and
// the number of AND nodes of the interpolant built from it. An interpolant
// gains at most one node per resolution step and per B literal of a leaf,
// so the ratio of the two never exceeds 1 when the construction is linear;
// the program exits 1 when it does, 2 on bad usage.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "quorvex/AigCollapse.h"
#include "quorvex/Interpolation.h"
#include "quorvex/Model.h"
#include "quorvex/SatSolver.h"

using namespace quorvex;

namespace {

struct ProofSize {
  uint64_t nodes = 0, leaf_literals = 0, steps = 0;
};

ProofSize proof_size(SatSolver& s, SatSolver::ProofNode root) {
  ProofSize r;
  std::unordered_set<uint64_t> seen{root};
  std::vector<uint64_t> stack{root};
  while (!stack.empty()) {
    const uint64_t node = stack.back();
    stack.pop_back();
    ++r.nodes;
    const unsigned long size = s.proof_size(node);
    if (!s.proof_is_res(node)) {
      r.leaf_literals += size;
      continue;
    }
    r.steps += size - 1;
    for (unsigned long i = 0; i < size; ++i) {
      SatLit pivot = 0;
      unsigned long ante = 0;
      s.proof_res(node, i, pivot, ante);
      if (seen.insert(ante).second) stack.push_back(ante);
    }
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::atoi(argv[1]) < 1) {
    std::fprintf(stderr, "usage: itp-size MAXK FILE...\n");
    return 2;
  }
  const int max_k = std::atoi(argv[1]);
  double worst = 0;
  std::printf("%-28s %3s %3s %10s %10s %10s %6s %8s\n", "file", "k", "j", "leaf_lits", "steps",
              "itp_ands", "ratio", "seconds");
  for (int f = 2; f < argc; ++f) {
    Model m(nullptr);
    if (!m.init_from_aiger(std::string(argv[f])) || m.properties().empty()) {
      std::fprintf(stderr, "itp-size: cannot load %s\n", argv[f]);
      return 2;
    }
    const literal init = m.init_relation(), trans = constrained_trans(m);
    const literal bad = constrained_bad(m, 0);
    const char* name = std::strrchr(argv[f], '/') ? std::strrchr(argv[f], '/') + 1 : argv[f];
    for (int k = 1; k <= max_k; ++k) {
      const int j = (k + 1) / 2;
      const auto start = std::chrono::steady_clock::now();
      ItpUnroll u(&m);
      AigManager& um = *u.manager();
      literal a = u.unroll(init, 0), b = u.unroll(bad, k);
      for (int i = 0; i < j; ++i) a = um.aig_and(a, u.unroll(trans, i));
      for (int i = j; i < k; ++i) b = um.aig_and(b, u.unroll(trans, i));
      std::unique_ptr<SatSolver> s(SatSolverFactory::get("cdcl")->new_satsolver(true));
      ItpManager mgr(&um, s.get(), false);
      const int ga = mgr.new_group(), gb = mgr.new_group();
      const SatLit la = mgr.clausify(a, ga), lb = mgr.clausify(b, gb);
      if (mgr.solve({la, lb})) {
        std::printf("%-28s %3d %3d violated: no refutation\n", name, k, j);
        continue;
      }
      const SatSolver::ProofNode root = s->get_unsat_proof();
      const uint64_t itp = AigCollapse::cone_ands({mgr.interpolant(root, {gb})});
      const double secs =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const ProofSize p = proof_size(*s, root);
      const double ratio = double(itp) / double(p.leaf_literals + p.steps);
      worst = std::max(worst, ratio);
      std::printf("%-28s %3d %3d %10llu %10llu %10llu %6.3f %8.2f\n", name, k, j,
                  (unsigned long long)p.leaf_literals, (unsigned long long)p.steps,
                  (unsigned long long)itp, ratio, secs);
    }
  }
  std::printf("largest interpolant size per refutation size: %.3f\n", worst);
  return worst > 1 ? 1 : 0;
}
