// The lemmas that pin the constant pi, an opaque variable to the linear
// solver, strictly between two rationals.
#ifndef SMTSOLVER_NA_PIAXIOMS_H
#define SMTSOLVER_NA_PIAXIOMS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/na/AxiomsProvider.h"

namespace brox::na {

class PiAxioms : public AxiomsProvider {
 public:
  using AxiomsProvider::AxiomsProvider;

  std::vector<std::pair<std::string, std::string>> get_stats() const;

  // pi > lo and pi < hi, each where the model violates it; p is the pi
  // term and (lo, hi) an enclosure of pi.
  uint64_t make_bounds(const Term_* p, const std::pair<QNumber, QNumber>& bounds, LemmaList& out,
                       ProofList* proofs);

 private:
  uint64_t num_bound_lemmas = 0;
};

}  // namespace brox::na

#endif
