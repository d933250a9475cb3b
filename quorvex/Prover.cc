#include "quorvex/Prover.h"

namespace quorvex {

std::vector<std::string> Prover::getnames() {
  return {"ic3",     "aic3",     "bmc",      "ind",         "itp",          "itps",    "dar",
          "avy",     "paramic3", "parambmc", "parambmcic3", "l2s-paramic3", "l2s-ic3", "l2s-ind",
          "l2s-itp", "l2s-avy",  "l2s-aic3", "l2s-itps",    "l2s-dar",      "rarity"};
}

}  // namespace quorvex
