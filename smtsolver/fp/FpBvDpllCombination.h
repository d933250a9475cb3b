// The broker that lets the floating-point and the bit-vector solvers share
// the bits of the terms both see, when both bit-blast into the main search:
// the side that meets a term of the other theory tells it here, the owning
// side bit-blasts it and hands out its bits, and the asking side binds its
// own copy of the term to exactly those literals.
#ifndef SMTSOLVER_FP_FPBVDPLLCOMBINATION_H
#define SMTSOLVER_FP_FPBVDPLLCOMBINATION_H

#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/bv/FpBvCombination.h"

namespace brox {

class Logger;
class TermManager;

class FpBvDpllCombination : public FpBvCombination {
 public:
  // Nothing is owned; the listeners must outlive the broker's use.
  FpBvDpllCombination(TermManager* mgr, Logger* logger) : manager(mgr), logger(logger) {}

  void set_fp_listener(FpBvCombListener* l) { fp_listener = l; }
  void set_bv_listener(FpBvCombListener* l) { bv_listener = l; }
  // Sharing works only when both sides bit-blast into the main search;
  // otherwise the first shared term is refused.
  void set_supported(bool yes) { supported = yes; }
  void set_logger(Logger* l) { logger = l; }

  // Throws error "FP<->BV combination unsupported by the current
  // configuration" when sharing is not supported; listener errors pass
  // through with nothing recorded.
  void tell_term(const Term_* t) override;
  void retract_term(const Term_* t) override;
  // The bits of a told term; none for any other.
  void get_bits(const Term_* t, std::vector<bv::BvLit>& out) override;
  void push_backtrack_point() override { told.push_back(nullptr); }
  // Retracts the terms told since the matching push, most recent first.
  void pop_backtrack_point() override;

 private:
  FpBvCombListener* owner_of(const Term_* t) const;

  TermManager* manager;
  Logger* logger;
  FpBvCombListener* fp_listener = nullptr;
  FpBvCombListener* bv_listener = nullptr;
  bool supported = true;
  hsh::HashMap<const Term_*, std::vector<bv::BvLit>> bits;
  // Told terms in order, null entries marking backtrack points.
  std::vector<const Term_*> told;
};

}  // namespace brox

#endif
