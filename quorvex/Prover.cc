/*
 * Turns an engine name into a newly allocated prover that the caller must delete, and formats
 * floating-point statistics as text. Names with their own class are tried first; remaining "l2s-"
 * names are checked against the published list and wrapped in L2S.
 */
#include "quorvex/Prover.h"

#include <algorithm>
#include <cstdio>

#include "quorvex/AbsIC3.h"
#include "quorvex/Avy.h"
#include "quorvex/Bmc.h"
#include "quorvex/IC3.h"
#include "quorvex/ItpDar.h"
#include "quorvex/ItpMc.h"
#include "quorvex/ItpSeq.h"
#include "quorvex/KInduction.h"
#include "quorvex/L2S.h"
#include "quorvex/ParamBMC.h"
#include "quorvex/ParamIC3.h"
#include "quorvex/Rarity.h"

namespace quorvex {

// Fixed three decimals, so 1.5 is stored as "1.500"; text beyond 63 characters is cut off.
template <>
void add_stat<double>(Stats& stats, const std::string& name, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", value);
  stats.emplace_back(name, buf);
}

Prover* Prover::get(const std::string& name, const Options& opts, Model* model,
                    uint64_t prop_index) {
  static const char* const direct[] = {
      "ic3", "aic3",   "bmc",      "ind",      "itp",         "itps",        "dar",
      "avy", "rarity", "paramic3", "parambmc", "parambmcic3", "l2s-paramic3"};
  // "l2s-paramic3" has to match here, or the prefix case below would build a generic L2S around
  // "paramic3".
  for (const char* n : direct) {
    if (name != n) continue;
    if (name == "ic3") return new IC3(opts, model, prop_index);
    if (name == "aic3") return new AbsIC3(opts, model, prop_index);
    if (name == "bmc") return new BMC(opts, model, prop_index);
    if (name == "ind") return new KInduction(opts, model, prop_index);
    if (name == "itp") return new ItpMc(opts, model, prop_index);
    if (name == "dar") return new ItpDar(opts, model, prop_index);
    if (name == "itps") return new ItpSeq(opts, model, prop_index);
    if (name == "avy") return new Avy(opts, model, prop_index);
    if (name == "rarity") return new RaritySimulationProver(opts, model, prop_index);
    if (name == "paramic3") return new ParamIC3(opts, model, prop_index);
    if (name == "l2s-paramic3") return new ParamIC3L2S(opts, model, prop_index);
    if (name == "parambmc") return new ParamBMC(opts, model, prop_index, false);
    if (name == "parambmcic3") return new ParamBMCIC3(opts, model, prop_index);
    break;
  }
  // A name shorter than four characters compares unequal here, so it also yields null.
  if (name.compare(0, 4, "l2s-") != 0) return nullptr;
  const std::vector<std::string> names = getnames();
  // The list decides which engines may be wrapped: "l2s-bmc" is not in it and gives null, although
  // "bmc" alone is accepted.
  if (std::find(names.begin(), names.end(), name) == names.end()) return nullptr;
  // The wrapper gets the bare engine name, e.g. "ic3" from "l2s-ic3".
  return new L2S(name.substr(4), opts, model, prop_index);
}

// Adding an "l2s-" name here is enough for get() to accept it; any other new name also needs an
// entry in direct and its own branch there.
std::vector<std::string> Prover::getnames() {
  return {"ic3",     "aic3",     "bmc",      "ind",         "itp",          "itps",    "dar",
          "avy",     "paramic3", "parambmc", "parambmcic3", "l2s-paramic3", "l2s-ic3", "l2s-ind",
          "l2s-itp", "l2s-avy",  "l2s-aic3", "l2s-itps",    "l2s-dar",      "rarity"};
}

}  // namespace quorvex
