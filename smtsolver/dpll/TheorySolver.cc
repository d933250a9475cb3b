/*
 * Gives the base class its answers for a solver that lacks a feature. Notifications do nothing,
 * assumptions and checks succeed, and queries for implied literals or lemmas report that there are
 * none. Operations that would need work the base never does, such as explaining a literal or
 * proving a conflict, throw `error`. A derived solver therefore overrides operations in groups:
 * one that can refuse an assumption must also supply the conflict.
 */
#include "smtsolver/dpll/TheorySolver.h"

#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

// `owns_logger` starts out true in the class, so the logger made here is deleted by the destructor
// or by the first `set_logger`. The manager is only borrowed.
TheorySolver::TheorySolver(TermManager* mgr) : manager(mgr), logger(new Logger()) {}

TheorySolver::~TheorySolver() {
  if (owns_logger) delete logger;
}

const char* TheorySolver::get_name() const {
  return "";
}
bool TheorySolver::is_euf_extension() const {
  return false;
}

// Only the logger made by the constructor is deleted here. Once the flag is cleared, later calls
// just swap pointers, and the given logger must outlive its use by the solver.
void TheorySolver::set_logger(Logger* l) {
  if (owns_logger) delete logger;
  logger = l;
  owns_logger = false;
}

void TheorySolver::set_termination_test(const TerminationTest* t) {
  termination_test = t;
}
void TheorySolver::set_eq_propagator(TheoryEqPropagator*) {}
void TheorySolver::set_polarity_checker(const PolarityChecker* pc) {
  polarity_checker = pc;
}
// Both flags come back false: the atom is neither owned nor wanted.
TheorySolver::TellAnswer TheorySolver::tell_atom(const Term_*) {
  return {};
}

// A solver that accepts atoms and may have them withdrawn must override this, because the default
// refuses every atom.
void TheorySolver::retract_atom(const Term_* atom) {
  throw error("can't retract atom: " + atom->to_shallow_str());
}

void TheorySolver::new_decision_level() {}
void TheorySolver::cancel_until(int32_t) {}
void TheorySolver::push_backtrack_point() {}
void TheorySolver::pop_backtrack_point() {}
bool TheorySolver::assume(TheoryLit) {
  return true;
}
bool TheorySolver::assume(TheoryEq*) {
  return true;
}
bool TheorySolver::check(bool) {
  return true;
}
// The default `assume` and `check` never return false, so a solver that keeps them has no conflict
// to report.
void TheorySolver::get_conflict(LitList&) {
  throw error("can't be in conflict");
}
proof::Proof* TheorySolver::get_conflict_proof() {
  throw error("can't produce proofs");
}
TheoryLit TheorySolver::get_next_implied() {
  return TheoryLit();
}

// Throws even when `must` is false, since the base hands out no implied literal that could need a
// reason.
bool TheorySolver::get_explanation(TheoryLit, bool, LitList&) {
  throw error("can't explain");
}

proof::Proof* TheorySolver::get_implied_proof(TheoryLit) {
  throw error("can't produce proofs");
}
bool TheorySolver::has_lemmas() {
  return false;
}
TheorySolver::LemmaInfo TheorySolver::get_lemma(LitList&) {
  throw error("can't generate lemmas");
}
proof::Proof* TheorySolver::get_lemma_proof(void*) {
  throw error("can't produce proofs");
}
void TheorySolver::retract_lemma(void*) {
  throw error("can't retract lemmas");
}
void TheorySolver::build_model() {}
const Term_* TheorySolver::get_model_value(const Term_*) {
  return nullptr;
}
int32_t TheorySolver::get_model_value_hint(const Term_*) {
  return -1;
}
void TheorySolver::build_abstract_model() {
  throw error("can't build abstract model");
}

int32_t TheorySolver::equal_in_model(const Term_* a, const Term_* b) {
  throw error("can't check equality of " + a->to_shallow_str() + " and " + b->to_shallow_str());
}

bool TheorySolver::is_alien(const Term_*) {
  throw error("can't detect alien terms");
}
void TheorySolver::notify_interface_term(const Term_*) {}
void TheorySolver::retract_interface_term(const Term_*) {}
bool TheorySolver::is_interesting_interface_equality(const Term_*, const Term_*) {
  return false;
}
TheorySolver::Stats TheorySolver::get_stats() const {
  return {};
}
void TheorySolver::set_classifier(itp::AtomClassifier* c) {
  classifier = c;
}

// `get_name` is virtual, so the message carries the derived solver's name. The conversion to
// std::string is needed because two C strings cannot be joined with +.
const Term_* TheorySolver::get_theory_interpolant(itp::TheoryAtomClassifier*, proof::Proof*) {
  throw error(std::string(get_name()) + ": interpolation not supported");
}

TheorySolver::ProofPair TheorySolver::split_mixed_proof(itp::TheoryAtomClassifier*, proof::Proof*,
                                                        itp::EqItpMap&) {
  throw error(std::string(get_name()) + ": proof splitting not supported");
}

ExternalProof* TheorySolver::get_external_proof(ProofManager*, proof::Proof*) {
  return nullptr;
}
bool TheorySolver::optimization_set(opt::OptSearch*) {
  return false;
}
bool TheorySolver::optimization_unset() {
  return false;
}
bool TheorySolver::optimization_store_optimum() {
  return false;
}

}  // namespace brox
