/*
 * Records how an equality is split and passes both halves, built as interface equalities A = C and
 * B = C, to the attached classifier. Insertion tells it at once, and attaching one later replays
 * the stored entries, so either order works.
 */
#include "smtsolver/proofs/EqItpMap.h"

#include <iostream>

#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::itp {

void EqItpMap::tell(const EqItpInfo& info) {
  classifier->add_A_atom(make_interface_equality(term_manager, info.A, info.C));
  classifier->add_B_atom(make_interface_equality(term_manager, info.B, info.C));
}

void EqItpMap::insert(const Term_* eq, const EqItpInfo& info) {
  entries[eq] = info;
  if (classifier != nullptr) tell(info);
}

void EqItpMap::set_classifier(TheoryAtomClassifier* c) {
  // Attaching the same classifier again does nothing, so it is not told the stored entries twice.
  if (c == classifier) return;
  classifier = c;
  if (c == nullptr) return;
  for (const auto& entry : entries) tell(entry.second);
}

void EqItpMap::debug_dump() const {
  std::cout << "BEGING EQ ITP MAP\n";
  for (const auto& [eq, info] : entries) {
    std::cout << eq->to_shallow_str() << " ->"
              << "\n    A: " << info.A->to_shallow_str() << "\n    B: " << info.B->to_shallow_str()
              << "\n    C: " << info.C->to_shallow_str() << "\n";
  }
  std::cout << "END EQ ITP MAP" << std::endl;
}

}  // namespace brox::itp
