/*
 * Decides conjunctions of bit-vector literals by turning atoms into clauses of an inner DPLL
 * solver and solving under assumptions. An atom told from outside is bit-blasted once and tied to
 * a label literal in atom_map. Assumed literals and equalities are mostly just recorded on a
 * trail; a full check turns the trail into label assumptions, and a refutation is read back
 * through the same map into theory literals. get_conflict must follow a failed check, since it
 * works from the conflict or refused equality left there, and replaces interface equalities by
 * their explanations. Levels undo the trail, while backtrack points undo atoms and clauses.
 */
#include "smtsolver/bv/lazy/LazyBVSolverInterface.h"

#include <string>

#include "smtsolver/bv/BvEngineCommon.h"
#include "smtsolver/bv/WordBuilder.h"
#include "smtsolver/bv/lazy/BitInterpolator.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/dpll/TheoryCombinationChain.h"
#include "smtsolver/dpll/TheoryEq.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/proofs/ProofManager.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::bv::lazy {

BvLit LazyClauseSink::new_atom() {
  return BvLit::of_var(dpll->new_var());
}

// A clause that take_clause turns down is neither added nor counted, so the count covers just what
// reached the inner solver through this sink.
void LazyClauseSink::add_clause() {
  if (!take_clause(lits)) return;
  dpll->add_clause_inplace(lits, false, true);
  ++clauses;
}

LazyBVSolverInterface::LazyBVSolverInterface(Configuration::Theory::Bv* options, TermManager* mgr)
    : TheorySolver(mgr),
      options(options),
      clausifier(make_word_clausifier(mgr, options)),
      inner_config(std::make_unique<Configuration>()) {
  // The inner solver is handed a pointer into inner_config, so this private copy of the options
  // has to live as long as the solver does.
  options->lazydpll.copy_to(inner_config->dpll);
  dpll = std::make_unique<DpllSolver>(&inner_config->dpll, mgr);
  dpll->set_logger(logger, "BV", "BV: ");
  sink = std::make_unique<LazyClauseSink>(dpll.get());
  // The literal of the true term is asserted as a unit clause before any atom is blasted, so later
  // clauses can rely on it.
  sink->add({clausifier->bit_blast(mgr->true_term, sink.get())});
}

const Term_* LazyBVSolverInterface::get_theory_interpolant(itp::TheoryAtomClassifier* c,
                                                           proof::Proof* p) {
  // The cast yields null for a proof of another kind as well as for a null proof; both end in the
  // exception.
  auto* conflict = dynamic_cast<BvProof*>(p);
  if (conflict == nullptr) throw Interpolator::error("not a bit-vector conflict");
  return interpolation_frame()->get_interpolant(c, conflict);
}

TheorySolver::ProofPair LazyBVSolverInterface::split_mixed_proof(itp::TheoryAtomClassifier* c,
                                                                 proof::Proof* p,
                                                                 itp::EqItpMap& map) {
  auto* conflict = dynamic_cast<BvProof*>(p);
  if (conflict == nullptr) throw Interpolator::error("not a bit-vector conflict");
  // The second half of the pair stays null: only the split conflict is handed back.
  return {interpolation_frame()->split_mixed_proof(c, conflict, map), nullptr};
}

// The conflict's literals as they were assumed: the lemma the core learns
// from it is their negation.
ExternalProof* LazyBVSolverInterface::get_external_proof(ProofManager* pm, proof::Proof* p) {
  auto* conflict = dynamic_cast<BvProof*>(p);
  if (conflict == nullptr) return nullptr;
  return conflict_external_proof(pm, manager, p, conflict->lits, "bv-conflict");
}

bool LazyBVSolverInterface::optimization_set(opt::OptSearch* s) {
  hint_objective_bits(*options, *clausifier, *dpll, s);
  return true;
}

// Made on first use; later changes of the options do not reach it.
Interpolator* LazyBVSolverInterface::interpolation_frame() {
  if (interpolator == nullptr) {
    interpolator = std::make_unique<Interpolator>(
        manager, &atom_map, Interpolator::mode_of_option(options->interpolation_mode),
        options->proof_simplification);
    // The frame logs through the engine, so that -v shows how its
    // techniques fare.
    interpolator->set_logger(logger);
  }
  return interpolator.get();
}

// conflict_proof, pending and the copies in assumed_eqs are owned here. eq_map only borrows
// pointers to those copies, so nothing is freed through it.
LazyBVSolverInterface::~LazyBVSolverInterface() {
  clear_conflict_proof();
  destroy(pending);
  for (TheoryEq* e : assumed_eqs) destroy(e);
}

void LazyBVSolverInterface::clear_conflict_proof() {
  proof::unref(conflict_proof);
  // Reset so that the reference is given up once: both get_conflict and the destructor come
  // through here.
  conflict_proof = nullptr;
}

Logger& LazyBVSolverInterface::log(int32_t level) {
  return (*logger)(log_name) << loglevel(level) << log_name << " - ";
}

bool LazyBVSolverInterface::proofs_wanted() const {
  return options->theory->config->proof_generation;
}

// An interpolator that does not exist yet is left out; interpolation_frame gives it the current
// logger when it makes it.
void LazyBVSolverInterface::set_logger(Logger* l) {
  TheorySolver::set_logger(l);
  dpll->set_logger(l, log_name, "");
  clausifier->set_logger(l);
  if (interpolator != nullptr) interpolator->set_logger(l);
}

void LazyBVSolverInterface::set_logger(Logger* l, const char* name) {
  // Stored first, because the call below passes log_name on to the inner solver.
  log_name = name;
  set_logger(l);
}

void LazyBVSolverInterface::set_termination_test(const TerminationTest* t) {
  TheorySolver::set_termination_test(t);
  clausifier->set_termination_test(t);
  dpll->set_termination_test(const_cast<TerminationTest*>(t));
}

// Boolean structure is accepted only when connectives is set; any other atom must be a bit-vector
// predicate.
bool LazyBVSolverInterface::should_handle(const Term_* atom) const {
  switch (manager->get_tag(atom->get_symbol())) {
    case SymbolTag::TRUE:
    case SymbolTag::FALSE:
    case SymbolTag::AND:
    case SymbolTag::OR:
    case SymbolTag::NOT:
    case SymbolTag::IFF:
      return connectives;
    default:
      return is_bv_predicate(manager, atom);
  }
}

bool LazyBVSolverInterface::is_alien(const Term_* t) {
  switch (manager->get_tag(t->get_symbol())) {
    case SymbolTag::AND:
    case SymbolTag::OR:
    case SymbolTag::NOT:
    case SymbolTag::IFF:
      return !connectives;
    case SymbolTag::EQ:
      // An equality has no verdict of its own: one alien side makes it alien.
      return is_alien(t->get_child(0)) || is_alien(t->get_child(1));
    default:
      return is_alien_to_bv(manager, t);
  }
}

TheorySolver::TellAnswer LazyBVSolverInterface::tell_atom(const Term_* atom) {
  log(4) << "tell_atom: " << outshallowterm(manager, atom) << endlog;
  if (!should_handle(atom)) {
    log(4) << "don't have to handle this!: " << atom->get_type()->to_str() << endlog;
    return {};
  }
  mark.atom_told(atom);
  BvLit l;
  // An atom that already has a label is not blasted again. The repetition is noted so that its
  // retraction takes back just the repetition and leaves the label to the earlier telling.
  if (atom_map.find_label(atom, &l)) {
    repeated.push_back(atom);
  } else {
    do_tell_atom(atom);
  }
  return {true, true};
}

// Gives the atom a label if it has none. Interface equalities and unlabeled atoms come here
// directly, so they leave no entry in repeated.
void LazyBVSolverInterface::do_tell_atom(const Term_* atom) {
  BvLit l;
  if (atom_map.find_label(atom, &l)) return;
  l = clausifier->bit_blast(atom, sink.get());
  log(4) << "   is represented by " << l << ": " << l.var() << endlog;
  const Term_* other = nullptr;
  // Every label variable belongs to one atom: a second atom on the same
  // variable (or constant) gets a fresh label tied to it.
  if (atom_map.find_atom(l.is_const() ? -1 : l.var(), &other)) {
    // Two clauses make c equivalent to l: if a second atom blasts to variable 7 and c is variable
    // 8, they are (-8 or 7) and (8 or -7). Without a variable of its own, read_final_conflict
    // could not tell which of the two atoms was assumed. Constants share the key -1, so a second
    // constant atom also gets a variable, which these clauses fix to the constant's value.
    const BvLit c = sink->new_atom();
    sink->add({-c, l});
    sink->add({c, -l});
    l = c;
  }
  atom_map.add_atom(atom, l);
}

// Expects retractions in the reverse order of the tellings: only the last entry of repeated is
// compared. An atom without a label, such as one tell_atom declined, is ignored.
void LazyBVSolverInterface::retract_atom(const Term_* atom) {
  log(4) << "retract_atom: " << outshallowterm(manager, atom) << endlog;
  BvLit l;
  if (!atom_map.find_label(atom, &l)) return;
  if (!repeated.empty() && repeated.back() == atom) {
    repeated.pop_back();
  } else {
    atom_map.remove_atom(atom);
    clausifier->retract_upto(atom);
  }
  mark.atom_retracted(atom);
}

// Asserts t as a unit clause instead of an assumption, so it is not on the trail and cancel_until
// does not undo it. One outer negation is stripped to label the positive atom: for not p, with p
// labelled 5, the clause is (-5).
void LazyBVSolverInterface::tell_unlabeled_atom(const Term_* t) {
  bool negative = false;
  if (manager->get_tag(t->get_symbol()) == SymbolTag::NOT) {
    negative = true;
    t = t->get_child(0);
  }
  do_tell_atom(t);
  BvLit l;
  atom_map.find_label(t, &l);
  sink->add({negative ? -l : l});
}

void LazyBVSolverInterface::notify_interface_term(const Term_* t) {
  uint64_t w = 0;
  if (!bv_sort_width(manager, t->get_type(), &w)) return;
  clausifier->notify_interface_term(t, sink.get());
  mark.interface_term_noticed();
}

// Only records the literal and never reports a conflict; the bits are consulted in check.
bool LazyBVSolverInterface::assume(TheoryLit l) {
  log(2) << "Assumming: (" << l.atom()->get_id() << ") " << l.out(manager) << endlog;
  trail.push_back(l);
  return true;
}

// Returns false only when the equality is false by its form or by its label; refuse then keeps it
// for get_conflict. Equalities that are trivially true, of another sort, or met while mark is
// unset are accepted without a trail entry.
bool LazyBVSolverInterface::assume(TheoryEq* eq) {
  uint64_t w = 0;
  if (!mark.is_set()) return true;
  if (!bv_sort_width(manager, eq->left->get_type(), &w)) {
    log(2) << "not my problem .." << endlog;
    return true;
  }
  log(2) << "Asserting theory eq: " << eq->left->get_id() << " = " << eq->right->get_id() << endlog;
  const Term_* t = make_interface_equality(manager, eq->left, eq->right);
  if (t == manager->true_term) return true;
  if (t == manager->false_term) {
    refuse(eq);
    return false;
  }
  do_tell_atom(t);
  BvLit l;
  atom_map.find_label(t, &l);
  if (l.is_true()) return true;
  if (l.is_false()) {
    refuse(eq);
    return false;
  }
  TheoryEq* copy = eq->new_copy();
  assumed_eqs.push_back(copy);
  // An empty literal stands for the equality on the trail. The n-th empty entry belongs to the
  // n-th element of assumed_eqs, and solve_assumed and cancel_until both rely on this pairing, so
  // the two pushes must stay together.
  trail.push_back(TheoryLit());
  // get_conflict finds the explanation through eq_map. With delayed equalities solve_assumed makes
  // the entry instead, when it first uses the equality.
  if (!options->delay_propagated_eqs) {
    eq_map.erase(t);
    eq_map.insert({t, copy});
    log(2) << "Assuming the following tlit:" << endlog;
    log(2) << "\tTheoryLit: " << TheoryLit(t).out(manager) << endlog;
    log(2) << "\tSatlit: " << l.var() << endlog;
  }
  return true;
}

// Keeps an own copy, replacing any earlier refusal, and the level it was made at. While it is set,
// check fails without solving.
void LazyBVSolverInterface::refuse(const TheoryEq* eq) {
  destroy(pending);
  pending = eq->new_copy();
  pending_level = level_marks.size();
}

void LazyBVSolverInterface::new_decision_level() {
  log(2) << "creating new level: " << endlog;
  // The mark is the trail length before the new level. With marks {2, 5}, cancel_until(1) cuts the
  // trail to 5 entries and keeps the mark 2, and cancel_until(0) cuts it to 2.
  level_marks.push_back(trail.size());
}

void LazyBVSolverInterface::cancel_until(int32_t level) {
  log(2) << "canceling until: " << level << endlog;
  // A negative level, or one not below the current level, changes nothing.
  if (level < 0 || level_marks.size() <= static_cast<size_t>(level)) return;
  // A refusal outlives its level when another solver's conflict was taken
  // first: once that level is undone the equality is gone from its solver,
  // which could no longer explain it.
  if (pending != nullptr && pending_level > static_cast<size_t>(level)) {
    destroy(pending);
    pending = nullptr;
  }
  const size_t mark = level_marks[static_cast<size_t>(level)];
  while (trail.size() > mark) {
    if (trail.back().empty()) {
      TheoryEq* e = assumed_eqs.back();
      assumed_eqs.pop_back();
      // The map entry goes before the copy is destroyed, since the key is built from the copy and
      // the map would otherwise keep a dangling pointer.
      eq_map.erase(make_interface_equality(manager, e->left, e->right));
      destroy(e);
    }
    trail.pop_back();
  }
  level_marks.resize(static_cast<size_t>(level));
}

void LazyBVSolverInterface::push_backtrack_point() {
  atom_map.push_backtrack_point();
  clausifier->push_backtrack_point();
  dpll->push_backtrack_point();
}

void LazyBVSolverInterface::pop_backtrack_point() {
  // Undone in the reverse order of push_backtrack_point.
  dpll->pop_backtrack_point();
  clausifier->pop_backtrack_point();
  atom_map.pop_backtrack_point();
}

bool LazyBVSolverInterface::label_of(TheoryLit x, BvLit* l) const {
  if (!atom_map.find_label(x.atom(), l)) return false;
  if (x.negative()) *l = -*l;
  return true;
}

// An approximate check does no work and accepts. A full one fails at once on a refused equality,
// and otherwise solves the trail.
bool LazyBVSolverInterface::check(bool approx) {
  log(2) << "Checking theory, approximation:" << approx << endlog;
  if (approx) return true;
  if (pending != nullptr) return false;
  if (atom_map.size() == 0) return true;
  if (solve_assumed()) return true;
  log(2) << "Found conflict" << endlog;
  // A non-empty conflict was already set by take_label for a label that is the false bit; the
  // inner solver has no final conflict for that case.
  if (conflict.empty()) read_final_conflict();
  return false;
}

// Adds x's label to the assumptions; false when the label is the false bit,
// which is a conflict of x alone.
bool LazyBVSolverInterface::take_label(TheoryLit x) {
  BvLit l;
  // A literal without a label puts no constraint on the bits and is passed over like a true one.
  if (!label_of(x, &l) || l.is_true()) return true;
  if (l.is_false()) {
    conflict.assign(1, x);
    return false;
  }
  assumptions.push_back(l.to_dpll());
  return true;
}

// Rebuilds the assumptions from the whole trail on each call. With delayed equalities the first
// solve leaves them out, so a conflict found there names none of them; only if it succeeds are
// they added to the same assumptions for a second solve.
bool LazyBVSolverInterface::solve_assumed() {
  conflict.clear();
  assumptions.clear();
  const bool delay = options->delay_propagated_eqs;
  size_t next_eq = 0;
  for (const TheoryLit x : trail) {
    if (!x.empty()) {
      if (!take_label(x)) return false;
      continue;
    }
    // Advances once per empty trail entry, delayed or not, to stay in step with assumed_eqs.
    const TheoryEq* e = assumed_eqs[next_eq++];
    if (!delay && !take_label(TheoryLit(make_interface_equality(manager, e->left, e->right)))) {
      return false;
    }
  }
  bool sat = dpll->solve(assumptions);
  if (delay && sat && !assumed_eqs.empty()) {
    for (TheoryEq* e : assumed_eqs) {
      const Term_* t = make_interface_equality(manager, e->left, e->right);
      eq_map.erase(t);
      eq_map.insert({t, e});
      if (!take_label(TheoryLit(t))) return false;
    }
    sat = dpll->solve(assumptions);
  }
  return sat;
}

void LazyBVSolverInterface::read_final_conflict() {
  for (const int32_t lit : dpll->get_final_conflict()) {
    const Term_* atom = nullptr;
    // Variables that label no atom are skipped.
    if (!atom_map.find_atom(lit >> 1, &atom)) continue;
    BvLit l;
    atom_map.find_label(atom, &l);
    // The final conflict holds negated assumptions: the theory literal as
    // it was assumed is the atom, negated when the two signs agree.
    conflict.push_back(TheoryLit(atom, ((lit & 1) != 0) == l.is_negated()));
  }
}

void LazyBVSolverInterface::get_conflict(LitList& out) {
  clear_conflict_proof();
  out.clear();
  const bool with_proof = proofs_wanted();
  // A refused equality comes first: check stopped at it without solving, so conflict says nothing
  // about this failure.
  if (pending != nullptr) {
    get_pending_conflict(out, with_proof);
    return;
  }
  BvProof* bv_proof = with_proof ? new_bv_proof(conflict) : nullptr;
  conflict_proof = bv_proof;
  // The conflict set keeps the interface equalities the bits refuted; the
  // lemma replaces each explained one by the literals of its explanation, and
  // the chain joins the two: this engine's conflict, then every equality with
  // the proof of the solver that derived it.
  ConflictExplainer explainer(this, bv_proof, conflict_proof, out);
  for (const TheoryLit x : conflict) {
    const auto it = eq_map.find(x.atom());
    // An atom found in eq_map was assumed as an equality and brings its reason along; for the
    // others null is passed.
    explainer.add(x, it == eq_map.end() ? nullptr : it->second);
  }
  // The next solve_assumed fills the map again in this mode. Without the delay the entries must
  // stay, since only assume makes them.
  if (options->delay_propagated_eqs) eq_map.clear();
}

// An equality whose two sides no bits can make equal: its explanation alone
// is the conflict. Its proof is a chain too, over a conflict of this engine
// that names the equality, so that the lemma keeps the half that refutes it.
void LazyBVSolverInterface::get_pending_conflict(LitList& out, bool with_proof) {
  dpll::proof::TheoryProof* step = nullptr;
  const bool explained = pending->explain(out, with_proof ? &step : nullptr);
  TheoryEq* e = pending;
  // Ownership moves to e before anything can throw, so the refusal is used up and later checks
  // solve again.
  pending = nullptr;
  if (!explained) {
    // An empty conflict would refute the whole problem.
    const std::string text = e->to_str();
    // The text was taken from e above because e is destroyed before the throw; a partly built
    // proof step is released as well.
    proof::unref(step);
    destroy(e);
    throw Exception("no reason for the theory equality " + text, true);
  }
  if (with_proof) {
    const Term_* t = make_interface_equality(manager, e->left, e->right);
    proof::TheoryCombinationChain* chain = new_chain(new_bv_proof({TheoryLit(t)}));
    // The chain gets a copy of its own, so e can be destroyed below with or without a proof.
    chain->add_to_chain(e->new_copy(), step);
    conflict_proof = chain;
  }
  destroy(e);
}

BvProof* LazyBVSolverInterface::new_bv_proof(const std::vector<TheoryLit>& lits) {
  auto* p = new BvProof();
  p->lits = lits;
  return p;
}

// Adopts the reference of `first`.
proof::TheoryCombinationChain* LazyBVSolverInterface::new_chain(BvProof* first) {
  return new proof::TheoryCombinationChain(new dpll::proof::TheoryProof(this, first));
}

// Hands the reference to the caller: a second call before the next get_conflict returns null, and
// clear_conflict_proof no longer releases the proof.
proof::Proof* LazyBVSolverInterface::get_conflict_proof() {
  proof::Proof* p = conflict_proof;
  conflict_proof = nullptr;
  return p;
}

// Reads a blasted term's bits from the inner model. A term without bits is evaluated from its
// subterms if allowed; failing that, only a numeral has a value, itself, and the result is null.
const Term_* LazyBVSolverInterface::do_get_model_value(const Term_* t, bool may_evaluate) {
  uint64_t w = 0;
  if (!bv_sort_width(manager, t->get_type(), &w)) return nullptr;
  Word bits;
  if (clausifier->get_bits(t, bits)) {
    return word_value(manager, bits, [this](int32_t v) { return dpll->get_model_value(v); });
  }
  if (may_evaluate && !clausifier->is_terminal(t)) return evaluate_with_current_model(t);
  return manager->number_values.contains(t->get_symbol()) ? t : nullptr;
}

// Subterms are looked up with evaluation switched off, which keeps the two methods from calling
// each other without end. Only applications that are neither alien nor an if-then-else are
// computed from their arguments.
const Term_* LazyBVSolverInterface::evaluate_with_current_model(const Term_* t) {
  return evaluate_bottom_up(
      manager, t, [this](const Term_* u) { return do_get_model_value(u, false); },
      [this](const Term_* u) {
        return u->get_arity() > 0 && !is_alien(u) && !manager->is_term_ite(u->get_symbol());
      });
}

int32_t LazyBVSolverInterface::equal_in_model(const Term_* a, const Term_* b) {
  return compare_model_values(manager, do_get_model_value(a, true), do_get_model_value(b, true));
}

TheorySolver::Stats LazyBVSolverInterface::get_stats() const {
  const DpllStats s = dpll->get_stats();
  // The first run of a solve call is no restart: 12 runs over 5 calls give 7. The test keeps the
  // unsigned difference from wrapping when there are fewer runs than calls.
  const uint64_t restarts = s.search_runs > s.solve_calls ? s.search_runs - s.solve_calls : 0;
  return {{"num sat vars", std::to_string(dpll->next_var())},
          {"num sat clauses", std::to_string(sink->clause_count())},
          {"dpll restarts", std::to_string(restarts)},
          {"dpll decisions", std::to_string(s.decisions)},
          {"dpll propagations", std::to_string(s.propagations)},
          {"dpll conflicts", std::to_string(s.conflicts)}};
}

}  // namespace brox::bv::lazy
