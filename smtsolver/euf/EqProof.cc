/*
 * Releases the sub-proof references that equality proof nodes own, and builds the literal sets of
 * conflicts, whose proofs the engine computes on request.
 */
#include "smtsolver/euf/EqProof.h"

#include <utility>

#include "smtsolver/euf/Solver.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::euf {

EqTrans::~EqTrans() {
  for (EqProof* p : steps) proof::unref(p);
}

EqCongr::~EqCongr() {
  for (EqProof* p : args) proof::unref(p);
}

EqNeq::EqNeq(const Term_* atom, EqProof* proof, const Term_* rhs)
    : atom(atom), proof(proof), rhs(rhs) {}

EqNeq::~EqNeq() {
  proof::unref(proof);
}

// Without `rhs` the atom is an equality and its two arguments are the sides; otherwise the atom
// itself is the left side and `rhs` the right.
const Term_* EqNeq::get_left() const {
  return rhs == nullptr ? atom->get_child(0) : atom;
}
const Term_* EqNeq::get_right() const {
  return rhs == nullptr ? atom->get_child(1) : rhs;
}

EqNumericNeq::~EqNumericNeq() {
  proof::unref(proof);
}

EqNumericRel::~EqNumericRel() {
  proof::unref(left_proof);
  proof::unref(right_proof);
}

// Literals [a, b] with atom c become [a, b, not c].
EqConflict::EqConflict(Solver* solver, const Term_* atom, const TermList& lits) : solver(solver) {
  literals.reserve(lits.size() + 1);
  literals = lits;
  literals.push_back(solver->get_manager()->make_not(atom));
}

EqConflict::EqConflict(Solver* solver, const TermList& lits) : solver(solver), literals(lits) {
  // [a, b, c] becomes [c, b, a]; a single literal stays as it is.
  std::swap(literals.front(), literals.back());
}

EqConflict::~EqConflict() {
  solver = nullptr;
}

EqProof* EqConflict::compute() {
  return solver->get_real_proof(this);
}

}  // namespace brox::euf
