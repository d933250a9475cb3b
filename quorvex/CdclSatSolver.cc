/*
 * Adapts the Cdcl solvers to the SatSolver interface, translating literals and values in both
 * directions. Callers use signed variable numbers from 1, the core a 0-based index with the sign
 * in the lowest bit. The constructor picks the eliminating or the core solver for good, and simp
 * then decides how variables, clauses and solving are dispatched. push opens a retractable level:
 * until pop, added clauses carry a negated activation literal and solving assumes the positive
 * one. The proof methods walk the core's resolution graph through integer handles.
 */
#include "quorvex/CdclSatSolver.h"

#include <cstdlib>

#include "cdclsat/ProofManager.h"
#include "cdclsat/SimpSolver.h"
#include "cdclsat/Solver.h"

namespace quorvex {

namespace {

// Variable 3 becomes 4 and its negation 5. l must not be 0, which names no variable.
inline Cdcl::Lit to_cdcl(SatLit l) {
  return Cdcl::toLit(2 * (std::abs(l) - 1) + (l < 0 ? 1 : 0));
}

// The inverse of to_cdcl: 5 is odd, so it gives -(2 + 1) = -3.
inline SatLit from_cdcl(Cdcl::Lit m) {
  const int x = Cdcl::toInt(m);
  return (x & 1) ? -(x / 2 + 1) : x / 2 + 1;
}

inline Cdcl::ProofNode to_node(SatSolver::ProofNode n) {
  return reinterpret_cast<Cdcl::ProofNode>(uintptr_t(n));
}

inline SatValue from_lbool(Cdcl::lbool v) {
  if (v == Cdcl::l_True) return SatValue_True;
  if (v == Cdcl::l_False) return SatValue_False;
  return SatValue_Undef;
}

}  // namespace

// Proof logging rules out variable elimination, so proof overrides s. act is read only while
// pushed is set.
CdclSatSolver::CdclSatSolver(bool s, bool proof)
    : simp(s && !proof), impl(nullptr), pushed(false), act(-2) {
  if (simp) {
    Cdcl::SimpSolver* e = new Cdcl::SimpSolver();
    // Callers freeze what they read, so eliminated values are never needed.
    e->extendModelEnabled = false;
    impl = e;
  } else {
    impl = new Cdcl::Solver(proof);
  }
}

CdclSatSolver::~CdclSatSolver() {
  delete impl;
}

Cdcl::SimpSolver* CdclSatSolver::simp_impl() const {
  return static_cast<Cdcl::SimpSolver*>(impl);
}

int CdclSatSolver::new_var() {
  // The eliminating solver hides the core's newVar: call the right one.
  return (simp ? simp_impl()->newVar() : impl->newVar()) + 1;
}

bool CdclSatSolver::add_clause(const std::vector<SatLit>& clause, SatLit extra) {
  lits.clear();
  for (SatLit l : clause) lits.push(to_cdcl(l));
  if (extra != 0) lits.push(to_cdcl(extra));
  // The added literal makes the clause bind only while act is assumed; with act false the clause
  // is already satisfied.
  if (pushed) lits.push(~Cdcl::toLit(act));
  return simp ? simp_impl()->addClause_(lits) : impl->addClause_(lits);
}

void CdclSatSolver::set_frozen(int var, bool frozen) {
  if (simp) simp_impl()->setFrozen(var - 1, frozen);
}

void CdclSatSolver::set_all_frozen(bool frozen) {
  if (!simp) return;
  for (int v = 0; v < impl->nVars(); ++v) simp_impl()->setFrozen(v, frozen);
}

void CdclSatSolver::preprocess() {
  if (simp) simp_impl()->eliminate(false);
}

void CdclSatSolver::set_random_seed(int seed) {
  impl->randomSeed = double(seed);
}

void CdclSatSolver::set_random_phase_hint(bool hint) {
  impl->randomPolarity = hint;
}

bool CdclSatSolver::solve(const std::vector<SatLit>& assumptions) {
  return solve_approx(assumptions, 0) == SatValue_True;
}

SatValue CdclSatSolver::solve_approx(const std::vector<SatLit>& assumptions, unsigned long) {
  // This backend always solves to completion: the decision limit is a hint
  // it does not take.
  lits.clear();
  if (pushed) lits.push(Cdcl::toLit(act));
  for (SatLit l : assumptions) lits.push(to_cdcl(l));
  // Zeroed so that the get_last counters cover this call alone.
  impl->decisions = impl->propagations = impl->conflicts = 0;
  impl->budgetOff();
  lits.copyTo(impl->assumptions);
  const Cdcl::lbool r = simp ? simp_impl()->solve_(false, true) : impl->solve_();
  return from_lbool(r);
}

SatValue CdclSatSolver::get_model_value(SatLit l) {
  const int v = std::abs(l) - 1;
  // Covers variables the stored model does not reach, such as ones made since.
  if (v >= impl->model.size()) return SatValue_Undef;
  const Cdcl::lbool val = impl->model[v];
  if (val == Cdcl::l_Undef) return SatValue_Undef;
  // The sign flips the value: -3 is true when variable 3 is false.
  const bool t = (val == Cdcl::l_True) != (l < 0);
  return t ? SatValue_True : SatValue_False;
}

void CdclSatSolver::get_unsat_core(SatLitSet& out) {
  for (int i = 0; i < impl->conflict.size(); ++i) {
    const Cdcl::Lit m = impl->conflict[i];
    // The activation literal is internal to this class and means nothing to the caller.
    if (pushed && Cdcl::var(m) == Cdcl::var(Cdcl::toLit(act))) continue;
    out.insert(from_cdcl(m));
  }
}

void CdclSatSolver::push() {
  pushed = true;
  const int v = simp ? simp_impl()->newVar() : impl->newVar();
  // Elimination must not remove a variable that later clauses and assumptions still name.
  if (simp) simp_impl()->setFrozen(v, true);
  act = Cdcl::toInt(Cdcl::mkLit(v));
}

void CdclSatSolver::pop() {
  if (!pushed) return;
  pushed = false;
  // Every clause of the level holds this literal, so making it true satisfies them all.
  const Cdcl::Lit off = ~Cdcl::toLit(act);
  if (simp)
    simp_impl()->releaseVar(off);
  else
    impl->releaseVar(off);
  act = -2;
}

uint64_t CdclSatSolver::get_last_propagations() const {
  return impl->propagations;
}

uint64_t CdclSatSolver::get_last_conflicts() const {
  return impl->conflicts;
}

uint64_t CdclSatSolver::get_last_decisions() const {
  return impl->decisions;
}

bool CdclSatSolver::add_preferred(int var, SatValue value) {
  const int v = var - 1;
  impl->addPreferred(v);
  // The core's user polarity is a sign: l_True branches to the negative
  // literal.
  Cdcl::lbool pol = Cdcl::l_Undef;
  if (value == SatValue_True) pol = Cdcl::l_False;
  if (value == SatValue_False) pol = Cdcl::l_True;
  impl->userPolarity[v] = pol;
  return true;
}

void CdclSatSolver::clear_preferred() {
  impl->clearPreferred();
}

SatSolver::ProofNode CdclSatSolver::get_unsat_proof() {
  // 0 means no proof; the other proof methods dereference proofManager directly, so they need a
  // solver built with proof logging.
  if (!impl->proofManager) return 0;
  return ProofNode(reinterpret_cast<uintptr_t>(impl->proofManager->refutation));
}

bool CdclSatSolver::proof_is_res(ProofNode n) {
  return !impl->proofManager->leaf(to_node(n));
}

unsigned long CdclSatSolver::proof_size(ProofNode n) {
  const Cdcl::ProofManager* pm = impl->proofManager;
  const Cdcl::ProofNode p = to_node(n);
  // For a leaf this counts the literals proof_lit can read, for a resolution node the antecedents
  // proof_res can.
  if (pm->leaf(p)) return static_cast<unsigned long>(pm->cls(p)->size());
  return static_cast<unsigned long>(pm->size(p));
}

SatLit CdclSatSolver::proof_lit(ProofNode n, unsigned long index) {
  return from_cdcl((*impl->proofManager->cls(to_node(n)))[int(index)]);
}

bool CdclSatSolver::proof_res(ProofNode n, unsigned long index, SatLit& pivot,
                              unsigned long& ante) {
  const Cdcl::ProofManager* pm = impl->proofManager;
  const Cdcl::ProofNode p = to_node(n);
  if (pm->leaf(p)) return false;
  ante = reinterpret_cast<uintptr_t>(pm->ante(p, int(index)));
  // The chain starts from antecedent 0, which has no pivot and reports 0; antecedent 2 uses the
  // pivot at index 1, shifted to 1-based numbering.
  pivot = index == 0 ? 0 : pm->pivot(p, int(index) - 1) + 1;
  return true;
}

uint64_t CdclSatSolver::proof_serial(ProofNode n) {
  return impl->proofManager->serial(to_node(n));
}

SatSolver* CdclSatSolverFactory::new_satsolver(bool proof) {
  // Proofs come from the core solver whatever simp says.
  if (proof) return new CdclSatSolver(false, true);
  return new CdclSatSolver(simp, false);
}

}  // namespace quorvex
