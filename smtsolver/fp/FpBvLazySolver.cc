/*
 * Decides floating-point literals by replaying them as assumptions into an inner bit-vector solver
 * that works over its own term manager. Atoms wait in a pending queue until the next backtrack
 * point or complete check, when each is encoded, its side constraints are asserted and it gets an
 * inner label. Assumed literals and equalities only extend a trail; a complete check opens one
 * inner level, assumes the labels of the whole trail and cancels that level again. Conflicts
 * travel back through the reverse label map, and model values are decoded from inner bit patterns.
 * Labels, the encoder's cache and the inner solver must be rolled back to the same backtrack point
 * together.
 */
#include "smtsolver/fp/FpBvLazySolver.h"

#include <algorithm>
#include <string>

#include "smtsolver/bv/lazy/LazyBVSolverInterface.h"
#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/dpll/TheoryEq.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/fp/FpBvEncoder.h"
#include "smtsolver/fp/FpLazyBvInterpolator.h"
#include "smtsolver/fp/FpTermHelpers.h"
#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/proofs/ProofManager.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::fp {

// Initialisation follows the declaration order of the members: the inner manager comes first
// because the simplifier and the encoder are both built on a pointer to it.
FpBvLazySolver::FpBvLazySolver(Configuration::Theory::Fp* config, TermManager* mgr)
    : TheorySolver(mgr),
      config(config),
      inner_manager(std::make_unique<TermManager>()),
      inner_simplifier(std::make_unique<StdTermSimplifier>(inner_manager.get())),
      encoder(std::make_unique<FpBvEncoder>(mgr, inner_manager.get(), config)) {
  inner_manager->simplifier = inner_simplifier.get();
  inner_manager->simplify_enabled = true;
  inner = std::make_unique<bv::lazy::LazyBVSolverInterface>(&config->bv, inner_manager.get());
  inner->set_handle_boolean_connectives(true);
  inner->set_logger(logger, "FP");
  encoder->set_logger(logger);
}

FpBvLazySolver::~FpBvLazySolver() {
  // The proof reference and the equality copies are held by raw pointers, so they are released by
  // hand. `assumed_eqs` only borrows the copies that `eq_trail` owns and needs no release of its
  // own.
  clear_conflict_proof();
  destroy(conflict_eq);
  for (TheoryEq* e : eq_trail) destroy(e);
  // The inner solver and the encoder refer to the inner manager.
  inner.reset();
  encoder.reset();
}

void FpBvLazySolver::set_logger(Logger* l) {
  TheorySolver::set_logger(l);
  inner->set_logger(l, "FP");
  encoder->set_logger(l);
}

void FpBvLazySolver::set_termination_test(const TerminationTest* t) {
  TheorySolver::set_termination_test(t);
  inner->set_termination_test(t);
  encoder->set_termination_test(t);
}

bool FpBvLazySolver::should_handle(const Term_* atom) const {
  return fp::should_handle(manager, atom);
}

bool FpBvLazySolver::is_alien(const Term_* t) {
  return fp::is_alien(manager, t);
}

bool FpBvLazySolver::proofs_wanted() const {
  return config->theory->config->proof_generation;
}

void FpBvLazySolver::clear_conflict_proof() {
  proof::unref(conflict_proof);
  conflict_proof = nullptr;
}

TheorySolver::TellAnswer FpBvLazySolver::tell_atom(const Term_* atom) {
  (*logger)("FP") << loglevel(4) << "FP:BV - "
                  << "tell_atom: " << atom->to_str() << endlog;
  if (!should_handle(atom)) {
    (*logger)("FP") << loglevel(4) << "FP:BV - "
                    << "don't have to handle this!: " << atom->get_type()->to_str() << endlog;
    return {};
  }
  // Refused at the first floating-point atom rather than while the solver
  // is built, so that scripts without floating point still run.
  if (combination_offered) throw Exception("Lazy FPBV solver doesn't support FP<->BV combination");
  mark.atom_told(atom);
  pending_atoms.push_back(atom);
  return {true, true};
}

void FpBvLazySolver::retract_atom(const Term_* atom) {
  (*logger)("FP") << loglevel(4) << "FP:BV - "
                  << "retract_atom: " << atom->to_str() << endlog;
  mark.atom_retracted(atom);
  // Atoms go in the reverse order of telling: a pending one is the most
  // recent of its kind. An encoded one leaves with its backtrack point,
  // which rolls the encoder and the inner solver back together.
  const auto it = std::find(pending_atoms.rbegin(), pending_atoms.rend(), atom);
  // `find` ran backwards, so the reverse iterator is turned into a forward one for `erase`. With
  // pending atoms a, b, a the match is the last a; `it.base()` would point one past it, while
  // `std::next(it).base()` points at index 2 itself. The earlier a stays queued.
  if (it != pending_atoms.rend()) pending_atoms.erase(std::next(it).base());
}

// Used for atoms and for interface terms alike. The side constraints are asserted outright, not
// tied to a label, so they hold whichever literals are assumed later and no conflict has to name
// them.
const Term_* FpBvLazySolver::encode_asserting(const Term_* t) {
  TermList side;
  const Term_* enc = encoder->get_bv_encoding(t, &side);
  TermList fresh;
  // A bit-vector term the encoder made a free word would be decided apart
  // from the bit-vector solver's value of it.
  if (encoder->get_new_bv_terms(fresh)) {
    throw Exception("FP<->BV combination unsupported by the current configuration");
  }
  if (!side.empty()) {
    const Term_* all = inner_manager->true_term;
    for (const Term_* c : side) all = inner_manager->make_and(all, c);
    inner->tell_unlabeled_atom(all);
  }
  return enc;
}

void FpBvLazySolver::do_tell_atom(const Term_* atom) {
  // The same atom may be queued more than once, for instance when an equality is assumed again
  // after backtracking; an atom that still has a label needs nothing more.
  if (labels.contains(atom)) return;
  const Term_* enc = encode_asserting(atom);
  const Term_* label = enc;
  // An encoding normally serves as its own label. If atoms A and B both encode to e, A is labelled
  // e; B then gets a new symbol such as `.fplabel1` with `.fplabel1` <-> e asserted, so `origins`
  // maps each label to exactly one atom.
  if (origins.contains(enc)) {
    const Symbol* s = inner_manager->make_unique_symbol(
        ".fplabel" + std::to_string(++label_counter), inner_manager->bool_type);
    label = inner_manager->make_constant(s);
    inner->tell_unlabeled_atom(inner_manager->make_iff(label, enc));
  }
  inner->do_tell_atom(label);
  labels.insert({atom, label});
  origins.insert({label, atom});
  labelled.push_back(atom);
}

void FpBvLazySolver::tell_pending() {
  while (!pending_atoms.empty()) {
    const Term_* atom = pending_atoms.front();
    do_tell_atom(atom);
    // Popped only after the encoding succeeded: if `do_tell_atom` throws, the atom is still at the
    // front of the queue.
    pending_atoms.pop_front();
  }
}

void FpBvLazySolver::new_decision_level() {
  (*logger)("FP") << loglevel(4) << "FP:BV - "
                  << "creating new level" << endlog;
  level_marks.push_back(trail.size());
  eq_level_marks.push_back(eq_trail.size());
}

void FpBvLazySolver::cancel_until(int32_t level) {
  (*logger)("FP") << loglevel(4) << "FP:BV - "
                  << "canceling until: " << level << endlog;
  // `level_marks[i]` is the trail length at the moment level i + 1 was opened. With marks 2 and 5,
  // cancelling to level 1 cuts the trail to 5 entries and keeps one mark; cancelling to 0 cuts it
  // to 2. Asking for the current level or a higher one changes nothing.
  if (level < 0 || static_cast<size_t>(level) >= level_marks.size()) return;
  const auto at = static_cast<size_t>(level);
  trail.resize(level_marks[at]);
  level_marks.resize(at);
  while (eq_trail.size() > eq_level_marks[at]) {
    TheoryEq* e = eq_trail.back();
    eq_trail.pop_back();
    // The map is keyed by the equality term, which is rebuilt here from the two sides. Its entry
    // has to go before the copy is destroyed, or it would be left pointing at freed memory.
    const Term_* t = make_interface_equality(manager, e->left, e->right);
    if (auto it = assumed_eqs.find(t); it != assumed_eqs.end() && it->second == e) {
      assumed_eqs.erase(t);
    }
    destroy(e);
  }
  eq_level_marks.resize(at);
  // An equality refuted at a level now gone no longer stands.
  destroy(conflict_eq);
  conflict_eq = nullptr;
}

void FpBvLazySolver::push_backtrack_point() {
  // Pending atoms were told before this point, so they are encoded ahead of the marks and of the
  // inner push. Encoded later, they would vanish with the matching pop although they belong to the
  // outer scope.
  tell_pending();
  point_marks.emplace_back(labelled.size(), encoder->encode_trail.size());
  inner->push_backtrack_point();
}

void FpBvLazySolver::pop_backtrack_point() {
  inner->pop_backtrack_point();
  // Each pop needs an earlier push, since `back()` is read unchecked. Labels are dropped newest
  // first down to the recorded count, and `origins` is cleared through `labels` before the
  // `labels` entry itself goes.
  const auto [count, encoded] = point_marks.back();
  point_marks.pop_back();
  while (labelled.size() > count) {
    const Term_* atom = labelled.back();
    labelled.pop_back();
    origins.erase(labels.find(atom)->second);
    labels.erase(atom);
  }
  // Encodings made since the point lose the side constraints that were asserted inside it, so they
  // must leave the cache too; a later use then encodes the term and asserts its constraints again.
  encoder->retract_to(encoded);
}

bool FpBvLazySolver::assume(TheoryLit l) {
  (*logger)("FP") << loglevel(4) << "FP:BV - "
                  << "Assumming: (" << l.atom()->get_id() << ") " << l.out(manager) << endlog;
  // Nothing is propagated or refuted here: the literal reaches the inner solver at the next
  // complete check.
  trail.push_back(l);
  return true;
}

bool FpBvLazySolver::assume(TheoryEq* eq) {
  if (!mark.is_set()) return true;
  const Term_* x = eq->left;
  const Term_* y = eq->right;
  if (manager->get_fp_format(x->get_type()) == nullptr &&
      x->get_type() != manager->get_fprounding_type()) {
    (*logger)("FP") << loglevel(4) << "FP:BV - "
                    << "not my problem .." << endlog;
    return true;
  }
  (*logger)("FP") << loglevel(4) << "FP:BV - "
                  << "Asserting theory eq: " << x->get_id() << " = " << y->get_id() << endlog;
  const Term_* e = make_interface_equality(manager, x, y);
  if (e == manager->true_term) return true;
  // The two sides can never be equal, so no check is needed. The copy is kept for `get_conflict`
  // to explain, and until it is consumed or backtracked over every check fails.
  if (e == manager->false_term) {
    destroy(conflict_eq);
    conflict_eq = eq->new_copy();
    return false;
  }
  // The equality is queued like a told atom because it needs a label before `check` can assume it,
  // and it enters the trail as a positive literal.
  pending_atoms.push_back(e);
  trail.push_back(TheoryLit(e));
  TheoryEq* copy = eq->new_copy();
  eq_trail.push_back(copy);
  // Erasing first makes the entry refer to the newest copy when the same equality is assumed
  // twice.
  assumed_eqs.erase(e);
  assumed_eqs.insert({e, copy});
  return true;
}

void FpBvLazySolver::do_assume(TheoryLit l) {
  // The label is looked up without a test, so the atom must have been encoded already; `check`
  // guarantees this for queued atoms by calling `tell_pending` first.
  inner->assume(TheoryLit(labels.find(l.atom())->second, l.negative()));
}

bool FpBvLazySolver::check(bool approx) {
  (*logger)("FP") << loglevel(4) << "FP:BV - "
                  << "Checking theory, approximation:" << approx << endlog;
  // Tested before the approximate exit, so a refuted equality is reported even by an approximate
  // check, which otherwise does no work.
  if (conflict_eq != nullptr) return false;
  if (approx) return true;
  ++check_count;
  tell_pending();
  // The inner solver keeps its clauses and what it learnt; the assignment
  // is replayed from scratch as assumptions.
  inner->new_decision_level();
  for (const TheoryLit l : trail) do_assume(l);
  const bool consistent = inner->check(false);
  inner->cancel_until(0);
  return consistent;
}

void FpBvLazySolver::get_conflict(LitList& out) {
  clear_conflict_proof();
  out.clear();
  const bool with_proof = proofs_wanted();
  if (conflict_eq != nullptr) {
    dpll::proof::TheoryProof* step = nullptr;
    // A refuted equality never went to the inner solver, so its own explanation is the whole
    // conflict. It is consumed here, and the inner conflict is not consulted.
    conflict_eq->explain(out, with_proof ? &step : nullptr);
    conflict_proof = step;
    destroy(conflict_eq);
    conflict_eq = nullptr;
    return;
  }
  LitList inner_conflict;
  inner->get_conflict(inner_conflict);
  // The inner proof speaks of inner labels and is not used; its reference is taken and dropped at
  // once. The proof kept instead records the main literals.
  proof::unref(inner->get_conflict_proof());
  auto* fp_proof = with_proof ? new FpBvProof() : nullptr;
  conflict_proof = fp_proof;
  // Assumed interface equalities give way to their explanations; with
  // proofs the chain joins this engine's conflict to each equality's proof.
  bv::ConflictExplainer explainer(this, fp_proof, conflict_proof, out);
  for (const TheoryLit il : inner_conflict) {
    const auto origin = origins.find(il.atom());
    if (origin == origins.end()) {
      throw Exception("floating-point conflict over an unlabelled literal", true);
    }
    const TheoryLit ml(origin->second, il.negative());
    if (fp_proof != nullptr) fp_proof->lits.push_back(ml);
    // Equalities are assumed only positively, so a negated literal is always passed on as it is,
    // without an equality to explain.
    const auto eq = ml.negative() ? assumed_eqs.end() : assumed_eqs.find(ml.atom());
    explainer.add(ml, eq == assumed_eqs.end() ? nullptr : eq->second);
  }
}

proof::Proof* FpBvLazySolver::get_conflict_proof() {
  proof::Proof* p = conflict_proof;
  // Ownership moves to the caller. Clearing the member keeps the next `clear_conflict_proof` from
  // releasing the same reference, and a second call returns null until another conflict is built.
  conflict_proof = nullptr;
  return p;
}

const Term_* FpBvLazySolver::inner_value(const Term_* t) {
  const Term_* e = encoder->get_cached(t);
  if (e == nullptr) return nullptr;
  const Term_* v = inner->get_model_value(e);
  // Only a literal number counts as a value; a term that was never encoded, or whose model value
  // is still symbolic, yields null.
  if (v == nullptr || !inner_manager->number_values.contains(v->get_symbol())) return nullptr;
  return v;
}

const Term_* FpBvLazySolver::get_model_value(const Term_* t) {
  if (const auto* f = manager->get_fp_format(t->get_type())) {
    if (manager->number_values.contains(t->get_symbol())) return t;
    const Term_* v = inner_value(t);
    if (v == nullptr) return nullptr;
    const QNumber& bits = inner_manager->number_values.find(v->get_symbol())->second;
    return manager->make_fp_bits_number(bits, f->exp_width, f->mant_width);
  }
  if (t->get_type() != manager->get_fprounding_type()) return nullptr;
  const Term_* v = inner_value(t);
  if (v == nullptr) return nullptr;
  const std::pair<const Term_*, const Term_*> modes[] = {
      {encoder->rne_bv, manager->make_fprounding_even()},
      {encoder->rtz_bv, manager->make_fprounding_zero()},
      {encoder->rtp_bv, manager->make_fprounding_plus_inf()},
      {encoder->rtn_bv, manager->make_fprounding_minus_inf()}};
  // Modes are matched by term identity against the encoder's four constants, which live in the
  // inner manager just as the value does.
  for (const auto& [bits, mode] : modes) {
    if (bits == v) return mode;
  }
  return nullptr;
}

int32_t FpBvLazySolver::equal_in_model(const Term_* a, const Term_* b) {
  const Term_* va = inner_value(a);
  const Term_* vb = inner_value(b);
  if (va == nullptr || vb == nullptr) return 2;
  // 0 means equal, 1 different and 2 unknown. Comparing bit patterns gives identity rather than
  // IEEE equality: +0 and -0 differ, while two NaNs agree because the encoding has one canonical
  // NaN.
  return va == vb ? 0 : 1;
}

void FpBvLazySolver::notify_interface_term(const Term_* t) {
  const bool is_fp = manager->get_fp_format(t->get_type()) != nullptr;
  const Term_* e = encoder->get_cached(t);
  if (e == nullptr) {
    // A rounding-mode term matters only if some encoded atom already uses it, whereas a
    // floating-point term is encoded on the spot. Only the latter sets the mark on which `assume`
    // for equalities depends.
    if (!is_fp) return;
    e = encode_asserting(t);
  }
  inner->notify_interface_term(e);
  if (is_fp) mark.interface_term_noticed();
}

TheorySolver::Stats FpBvLazySolver::get_stats() const {
  Stats out{{"fpbv calls", std::to_string(check_count)}};
  for (auto& [name, value] : inner->get_stats()) out.emplace_back("fpbv " + name, value);
  return out;
}

const Term_* FpBvLazySolver::get_theory_interpolant(itp::TheoryAtomClassifier* c, proof::Proof* p) {
  auto* conflict = dynamic_cast<FpBvProof*>(p);
  if (conflict == nullptr) throw error("not a floating-point conflict");
  if (interpolator == nullptr) {
    // Modes 0 to 5 pack two choices: the half selects the algorithm and the parity the flag. Mode
    // 3 gives algorithm 1 with the flag false, mode 4 algorithm 2 with it true. Other values fall
    // back to McMillan but still take the flag from their parity. The mode is read once, when the
    // interpolator is first made.
    const int m = config->interpolation_mode;
    const auto algorithm = m >= 0 && m <= 5 ? static_cast<itp::Interpolator::Algorithm>(m / 2)
                                            : itp::Interpolator::MCMILLAN;
    interpolator = std::make_unique<FpLazyBvInterpolator>(manager, m % 2 == 0, algorithm);
  }
  return interpolator->get_interpolant(c, conflict);
}

TheorySolver::ProofPair FpBvLazySolver::split_mixed_proof(itp::TheoryAtomClassifier*, proof::Proof*,
                                                          itp::EqItpMap&) {
  throw error("FpBvLazySolver::split_mixed_proof unimplemented");
}

// The conflict's literals as they were assumed: the lemma the core learns
// from it is their negation.
ExternalProof* FpBvLazySolver::get_external_proof(ProofManager* pm, proof::Proof* p) {
  auto* conflict = dynamic_cast<FpBvProof*>(p);
  if (conflict == nullptr) return nullptr;
  return bv::conflict_external_proof(pm, manager, p, conflict->lits, "fp-conflict");
}

void FpBvLazySolver::set_fp_bv_combination(FpBvCombination* c) {
  combination_offered = c != nullptr;
}

void FpBvLazySolver::fp_bv_comb_notify_tell(const Term_*) {
  throw Exception("unsupported");
}

void FpBvLazySolver::fp_bv_comb_get_bits(const Term_*, std::vector<bv::BvLit>&) {
  throw Exception("unsupported");
}

}  // namespace brox::fp
