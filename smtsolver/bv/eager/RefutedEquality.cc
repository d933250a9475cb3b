/*
 * Holds at most one owned equality copy, which get_conflict explains once and then destroys
 * through clear.
 */
#include "smtsolver/bv/eager/RefutedEquality.h"

#include "smtsolver/bv/eager/EagerClauseSink.h"
#include "smtsolver/dpll/TheoryEq.h"

namespace brox::bv::eager {

void RefutedEquality::set(TheoryEq* copy, TheoryLit lit) {
  clear();
  eq = copy;
  proxy = lit;
}

void RefutedEquality::clear() {
  destroy(eq);
  eq = nullptr;
  proxy = TheoryLit();
}

bool RefutedEquality::check(const EagerClauseSink& sink) {
  if (eq == nullptr) return true;
  // Without a proxy no assignment can undo the refutation, so it stands until get_conflict or
  // clear.
  if (proxy.empty()) return false;
  if (sink.is_false(proxy)) return false;
  clear();
  return true;
}

void RefutedEquality::get_conflict(std::vector<TheoryLit>& out) {
  if (eq == nullptr) return;
  // The explanation must come before clear, which destroys eq.
  eq->explain(out, nullptr);
  if (!proxy.empty()) out.push_back(~proxy);
  clear();
}

}  // namespace brox::bv::eager
