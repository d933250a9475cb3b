/*
 * Asks the side that owns a told term for its bits, caches them for lookups, and drops them when
 * the enclosing backtrack point is popped. The map answers lookups while the trail decides what a
 * pop erases.
 */
#include "smtsolver/fp/FpBvDpllCombination.h"

#include "smtsolver/bv/WordBuilder.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

// Conversions from floating point to bit vectors are bit-vector terms whose
// bits the floating-point encoding computes: the floating-point side owns
// them, as it owns every term of its sorts.
FpBvCombListener* FpBvDpllCombination::owner_of(const Term_* t) const {
  const SymbolTag::tag tag = manager->get_tag(t->get_symbol());
  // Tested before the sort: these terms have a bit-vector sort and would otherwise go to
  // bv_listener.
  if (tag == SymbolTag::FP_TO_BV || tag == SymbolTag::FP_AS_IEEEBV) return fp_listener;
  if (manager->get_fp_format(t->get_type()) != nullptr) return fp_listener;
  uint64_t w = 0;
  if (bv::bv_sort_width(manager, t->get_type(), &w)) return bv_listener;
  return nullptr;
}

void FpBvDpllCombination::tell_term(const Term_* t) {
  if (!supported) throw error("FP<->BV combination unsupported by the current configuration");
  (*logger)("FPBV") << loglevel(4) << "FPBV comb - "
                    << "telling fp<->bv interface term: " << t->to_str() << endlog;
  if (FpBvCombListener* owner = owner_of(t)) {
    owner->fp_bv_comb_notify_tell(t);
    // Filled locally because the owner may re-enter tell_term while encoding t, adding entries to
    // bits.
    std::vector<bv::BvLit> word;
    owner->fp_bv_comb_get_bits(t, word);
    bits[t] = std::move(word);
  }
  told.push_back(t);
}

void FpBvDpllCombination::retract_term(const Term_* t) {
  (*logger)("FPBV") << loglevel(4) << "FPBV comb - "
                    << "retracting fp<->bv interface term: " << t->to_str() << endlog;
  // The trail entry stays; a later pop erases again, which does nothing.
  bits.erase(t);
}

void FpBvDpllCombination::get_bits(const Term_* t, std::vector<bv::BvLit>& out) {
  const auto it = bits.find(t);
  if (it == bits.end()) {
    out.clear();
    return;
  }
  if (&out != &it->second) out = it->second;
}

void FpBvDpllCombination::pop_backtrack_point() {
  while (!told.empty()) {
    const Term_* t = told.back();
    told.pop_back();
    // With told = [a, null, b], b is retracted, the marker dropped and a kept.
    if (t == nullptr) return;
    retract_term(t);
  }
}

}  // namespace brox
