#include "smtsolver/arr/ArrSolverInterface.h"

#include "smtsolver/arr/ArrProof.h"
#include "smtsolver/arr/ArraySolverLOD.h"
#include "smtsolver/arr/Interpolator.h"
#include "smtsolver/arr/Solver.h"
#include "smtsolver/euf/EufSolverInterface.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/proofs/EqSubstInterpolator.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox {

ArrSolverInterface::ArrSolverInterface(Configuration::Theory::Arr* config, TermManager* mgr,
                                       EufSolverInterface* euf)
    : TheorySolver(mgr), config(config), mode(config->mode) {
  if (lod()) {
    lod_solver = new arr::ArraySolverLOD(config, mgr, euf);
    lod_solver->set_logger(logger);
  } else {
    axiom_solver = new arr::Solver(config, mgr, euf->get_solver());
  }
}

ArrSolverInterface::~ArrSolverInterface() {
  delete interpolator;
  delete axiom_solver;
  delete lod_solver;
}

Logger& ArrSolverInterface::log(int32_t level) {
  return (*logger)("ARR") << loglevel(level) << "ARR - ";
}

bool ArrSolverInterface::is_array_sort(const DataType* s) const {
  return !s->is_simple() && s->get_num_components() == 3 &&
         s->get_component(0) == manager->array_type;
}

void ArrSolverInterface::set_model_computer(arr::ModelComputer* mc) {
  if (lod()) {
    lod_solver->set_model_computer(mc);
  } else if (config->theory->config->model_generation) {
    axiom_solver->set_model_computer(mc);
  }
}

bool ArrSolverInterface::should_own(const Term_* atom) const {
  return manager->equality_symbol_set.contains(atom->get_symbol()) &&
         is_array_sort(atom->get_child(0)->get_type());
}

void ArrSolverInterface::set_logger(Logger* l) {
  TheorySolver::set_logger(l);
  if (lod()) {
    lod_solver->set_logger(l);
  } else {
    axiom_solver->set_logger(l);
  }
}

void ArrSolverInterface::set_termination_test(const TerminationTest* t) {
  if (lod()) {
    lod_solver->set_termination_test(t);
  } else {
    axiom_solver->set_termination_test(t);
  }
}

void ArrSolverInterface::set_polarity_checker(const PolarityChecker* pc) {
  TheorySolver::set_polarity_checker(pc);
  if (!lod()) axiom_solver->set_polarity_checker(pc);
}

TheorySolver::TellAnswer ArrSolverInterface::tell_atom(const Term_* atom) {
  log(4) << "tell_atom: " << outshallowterm(manager, atom) << endlog;
  if (lod()) return lod_solver->tell_atom(atom);
  TellAnswer a;
  a.owned = should_own(atom);
  a.interested = axiom_solver->tell_atom(atom);
  log(4) << "tell_atom: " << outshallowterm(manager, atom) << ": " << (a.owned ? "owned" : "pass")
         << (a.interested ? "/handled" : "") << endlog;
  return a;
}

void ArrSolverInterface::retract_atom(const Term_* atom) {
  if (lod()) {
    lod_solver->retract_atom(atom);
  } else {
    axiom_solver->retract_atom(atom);
  }
}

void ArrSolverInterface::new_decision_level() {
  abstract_model_built = false;
  if (lod()) lod_solver->new_decision_level();
}

void ArrSolverInterface::cancel_until(int32_t level) {
  abstract_model_built = false;
  if (lod()) {
    lod_solver->cancel_until(level);
  } else {
    axiom_solver->set_ready(false);
  }
}

void ArrSolverInterface::push_backtrack_point() {
  if (lod()) lod_solver->push_backtrack_point();
}

void ArrSolverInterface::pop_backtrack_point() {
  if (lod()) lod_solver->pop_backtrack_point();
}

bool ArrSolverInterface::assume(TheoryLit l) {
  if (lod()) lod_solver->assume(l);
  return true;
}

bool ArrSolverInterface::assume(TheoryEq*) {
  return true;
}

bool ArrSolverInterface::check(bool approx) {
  const bool local = approx || !abstract_model_built;
  if (config->theory->config->interpolation) {
    if (lod()) {
      lod_solver->set_only_local_lemmas(local);
    } else if (local || axiom_solver->has_lemmas()) {
      axiom_solver->set_only_local_lemmas(local);
    } else {
      // Local lemmas first, the others only when none is left: a lemma that
      // mixes the symbols of two groups has no interpolant, so a refutation
      // that need not use one must not be given one.
      axiom_solver->set_only_local_lemmas(true);
      axiom_solver->check(approx);
      if (axiom_solver->has_lemmas()) return true;
      axiom_solver->set_only_local_lemmas(false);
    }
  }
  return lod() ? lod_solver->check(approx) : axiom_solver->check(approx);
}

void ArrSolverInterface::get_conflict(LitList& out) {
  if (lod()) lod_solver->get_conflict(out);
}

bool ArrSolverInterface::has_lemmas() {
  return lod() ? lod_solver->has_lemmas() : axiom_solver->has_lemmas();
}

TheorySolver::LemmaInfo ArrSolverInterface::get_lemma(LitList& out) {
  TheorySolver::LemmaInfo info = lod() ? lod_solver->get_lemma(out) : axiom_solver->get_lemma(out);
  // Under interpolation the new atoms of every array lemma, local or not,
  // join the groups they are compatible with: the proof interpolator takes
  // an atom outside the groups for an AB-mixed equality to be split, which
  // an array proof cannot be, so a pure atom left out failed the
  // interpolation where the lemma has an interpolant of its own.
  if (config->theory->config->interpolation) info.flags |= LEMMA_ITP_GROUPS;
  return info;
}

proof::Proof* ArrSolverInterface::get_lemma_proof(void* handle) {
  return lod() ? lod_solver->get_lemma_proof(handle) : axiom_solver->get_last_lemma_proof();
}

void ArrSolverInterface::retract_lemma(void* handle) {
  if (lod()) {
    lod_solver->retract_lemma(handle);
  } else {
    axiom_solver->retract_lemma(static_cast<const Term_*>(handle));
  }
}

void ArrSolverInterface::build_model() {
  if (lod()) {
    lod_solver->build_model();
  } else {
    axiom_solver->build_model();
  }
}

const Term_* ArrSolverInterface::get_model_value(const Term_* t) {
  return lod() ? lod_solver->get_model_value(t) : axiom_solver->get_model_value(t);
}

void ArrSolverInterface::build_abstract_model() {
  abstract_model_built = true;
  if (lod()) return;
  axiom_solver->set_ready(true);
  axiom_solver->build_abstract_model();
}

int32_t ArrSolverInterface::equal_in_model(const Term_* a, const Term_* b) {
  if (lod()) return 2;
  return axiom_solver->equal_in_model(a, b) ? 0 : 1;
}

bool ArrSolverInterface::is_alien(const Term_* t) {
  const Symbol* s = t->get_symbol();
  bool alien;
  if (manager->equality_symbol_set.contains(s)) {
    alien = !is_array_sort(t->get_child(0)->get_type());
  } else if (manager->is_term_ite(s) || (s->get_arity() == 0 && !manager->is_interpreted(s))) {
    alien = manager->is_finite_domain_type(t->get_type());
  } else if (manager->is_array_read(s) || manager->is_array_write(s) ||
             manager->is_array_const(s)) {
    alien = false;
  } else {
    alien = !(s->get_arity() == 0 && is_array_sort(t->get_type()));
  }
  log(4) << (alien ? "is_alien: " : "is_native: ") << outshallowterm(manager, t) << endlog;
  return alien;
}

TheorySolver::Stats ArrSolverInterface::get_stats() const {
  return lod() ? lod_solver->get_stats() : axiom_solver->get_stats();
}

void ArrSolverInterface::set_classifier(itp::AtomClassifier* c) {
  TheorySolver::set_classifier(c);
  if (lod()) {
    lod_solver->set_classifier(c);
  } else {
    axiom_solver->set_classifier(c);
  }
}

const Term_* ArrSolverInterface::get_theory_interpolant(itp::TheoryAtomClassifier* c,
                                                        proof::Proof* p) {
  if (interpolator == nullptr) interpolator = new arr::Interpolator(manager);
  const auto* lemma = dynamic_cast<const arr::LemmaProof*>(p);
  if (lemma == nullptr) {
    throw arr::Interpolator::error("array lemma without its proof");
  }
  // An atom of the lemma takes the side the resolution proof gave it; an
  // atom of neither side is coloured by its symbols.
  auto status = [c](const Term_* atom) {
    itp::TheoryAtomClassifier::status s = c->classify_atom(atom);
    if (s == itp::TheoryAtomClassifier::UNKNOWN) s = c->classify(atom, false);
    return static_cast<int>(s);
  };
  auto eq_subst = [this, c](const std::vector<TheoryLit>& a,
                            const std::vector<TheoryLit>& b) -> const Term_* {
    if (const Term_* r = itp::EqSubstInterpolator(manager, c).get_interpolant(a, b)) return r;
    // Nothing to inline (a read-over-write lemma whose index disequality
    // fell to B, say): one side of the lemma is then an interpolant itself
    // when every atom of it is over symbols both parts of the problem share,
    // since the lemma makes A's literals and B's inconsistent together.
    itp::AtomClassifier* g = c->get_classifier();
    auto shared = [g](const std::vector<TheoryLit>& lits) {
      for (const TheoryLit& l : lits) {
        if (!g->term_is_A_pure(l.atom()) || !g->term_is_B_pure(l.atom())) return false;
      }
      return true;
    };
    auto conjunction = [this](const std::vector<TheoryLit>& lits) {
      const Term_* r = manager->true_term;
      for (const TheoryLit& l : lits) {
        r = manager->make_and(r, l.negative() ? manager->make_not(l.atom()) : l.atom());
      }
      return r;
    };
    if (shared(b)) return manager->make_not(conjunction(b));
    if (shared(a)) return conjunction(a);
    return nullptr;
  };
  return interpolator->get_interpolant(status, eq_subst, lemma);
}

}  // namespace brox
