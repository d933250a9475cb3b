/*
 * Decides sets of floating-point literals by conflict-driven search over intervals. Atoms are
 * registered by tell_atom, assume and cancel_until keep the trail of assumptions, and a full check
 * runs run_search on that trail unless the last answer still stands. The domain, bounds trail and
 * engine are built anew for each search. Equalities between rounding modes go to a small equality
 * solver, and a lemma splits each symbolic mode into the four constants. A search leaves behind
 * either the two models or a conflict, with its proof when proofs are on, for the getters to read.
 */
#include "smtsolver/fp/FpAcdclSolver.h"

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <string>
#include <utility>

#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/euf/EqProof.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/fp/FpTermHelpers.h"
#include "smtsolver/fp/acdcl/FpIntervalInterpolator.h"
#include "smtsolver/fp/acdcl/FpIntervalProof.h"
#include "smtsolver/proofs/ProofManager.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox::fp {

namespace {

// The code of a rounding-mode constant, in the order of
// `IEEEFloat::rounding_mode`; 4 for any other term.
int rounding_code(const TermManager* tm, const Term_* t) {
  const Symbol* s = t->get_symbol();
  if (tm->is_fprounding_even(s)) return IEEEFloat::ROUND_NEAREST_EVEN;
  if (tm->is_fprounding_zero(s)) return IEEEFloat::ROUND_ZERO;
  if (tm->is_fprounding_plus_inf(s)) return IEEEFloat::ROUND_PLUS_INF;
  if (tm->is_fprounding_minus_inf(s)) return IEEEFloat::ROUND_MINUS_INF;
  return 4;
}

// The four rounding-mode constants, by code.
std::vector<const Term_*> rounding_constants(TermManager* tm) {
  // The order counts: choose_roundings tries the constants in this order, so a mode that nothing
  // excludes becomes nearest-even, and get_lemma emits its literals in it.
  return {tm->make_fprounding_even(), tm->make_fprounding_zero(), tm->make_fprounding_plus_inf(),
          tm->make_fprounding_minus_inf()};
}

// Hypotheses go to the engine by kind: equalities first, then NaN tests,
// classifications, order comparisons and the rest; within a kind in
// assumption order.
int hypothesis_priority(const TermManager* tm, TheoryLit l) {
  // A lower number goes first. The equality x = y gets 1, a negated NaN test 3 and x < y gets 10,
  // while a negated equality waits until the end with 1000.
  const bool neg = l.negative();
  switch (tm->get_tag(l.atom()->get_symbol())) {
    case SymbolTag::EQ:
      return neg ? 1000 : 1;
    case SymbolTag::FP_EQ:
      return neg ? 1000 : 2;
    case SymbolTag::FP_ISNAN:
      return neg ? 3 : 4;
    case SymbolTag::FP_ISINF:
    case SymbolTag::FP_ISZERO:
    case SymbolTag::FP_ISSUBNORMAL:
      return neg ? 6 : 5;
    case SymbolTag::FP_LT:
    case SymbolTag::FP_LE:
      return neg ? 11 : 10;
    default:
      return 1000;
  }
}

// Finds a conversion from a bit-vector term: the intervals take it as a
// leaf, free of the bit-vector solver's value of its argument.
struct BvConversionFinder {
  const TermManager* tm;
  bool found = false;

  VisitResult visit(const Term_* t, bool pre) {
    if (!pre) return PROCEED;
    // Without this stop, a later conversion of a constant would set found back to false.
    if (found) return SKIP;
    const SymbolTag::tag tag = tm->get_tag(t->get_symbol());
    if (tag == SymbolTag::FP_FROM_SBV || tag == SymbolTag::FP_FROM_UBV) {
      // Child 1 is the converted bit-vector. A numeral there has a fixed value that no other
      // solver can change, so it is accepted.
      found = !tm->number_values.contains(t->get_child(1)->get_symbol());
      return SKIP;
    }
    return PROCEED;
  }
};

std::string fixed3(double v) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(3) << v;
  return out.str();
}

// Counts are printed in the same form as times: 12 comes out as 12.000. Above 2^53 the conversion
// to double may round.
std::string fixed3(uint64_t v) {
  return fixed3(static_cast<double>(v));
}

}  // namespace

FpAcdclSolver::FpAcdclSolver(Configuration::Theory::Fp* config, TermManager* mgr)
    : TheorySolver(mgr), config(config), dec_deps(mgr) {}

// Drops the reference to a conflict proof that was not fetched with get_conflict_proof.
FpAcdclSolver::~FpAcdclSolver() {
  clear_conflict_proof();
}

Logger& FpAcdclSolver::log(int level) {
  return (*logger)("FP") << loglevel(level) << "FP - ";
}

bool FpAcdclSolver::proofs_wanted() const {
  return config->theory->config->proof_generation;
}

void FpAcdclSolver::unimplemented() const {
  throw error("unimplemented");
}

void FpAcdclSolver::clear_conflict_proof() {
  proof::unref(conflict_proof);
  // The reset keeps the same reference from being dropped a second time.
  conflict_proof = nullptr;
}

bool FpAcdclSolver::is_alien(const Term_* t) {
  return fp::is_alien(manager, t);
}

TheorySolver::TellAnswer FpAcdclSolver::tell_atom(const Term_* atom) {
  if (!should_handle(manager, atom)) return {};
  BvConversionFinder finder{manager};
  TermVisitor<BvConversionFinder> walk(finder, true);
  walk.visit(atom, true);
  // Thrown before the two calls below, so a refused atom leaves no entry in atom_roundings or
  // dec_deps.
  if (finder.found) throw error("FP<->BV combination unsupported by the current configuration");
  collect_symbolic_roundings(atom);
  dec_deps.tell_atom(atom);
  return {true, true};
}

void FpAcdclSolver::retract_atom(const Term_* atom) {
  auto it = atom_roundings.find(atom);
  if (it == atom_roundings.end()) return;
  // The list is moved out and its entry erased first, so that the search below sees the lists of
  // the other atoms and not this atom's own.
  const std::vector<const Term_*> terms = std::move(it->second);
  atom_roundings.erase(it);
  // A term another told atom still rounds with stays known.
  for (const Term_* t : terms) {
    bool used = false;
    for (const auto& [other, list] : atom_roundings)
      used = used || std::find(list.begin(), list.end(), t) != list.end();
    if (!used) known_roundings.erase(t);
  }
}

// An empty literal marks the start of a level, so num_levels equals the number of empty literals
// in assumptions.
void FpAcdclSolver::new_decision_level() {
  assumptions.push_back(TheoryLit());
  ++num_levels;
}

// With three levels and level = 1, this pops the literals of levels 3 and 2 together with their
// markers, and keeps level 1 whole.
void FpAcdclSolver::cancel_until(int32_t level) {
  while (num_levels > level) {
    const TheoryLit l = assumptions.back();
    assumptions.pop_back();
    if (l.empty()) {
      --num_levels;
      continue;
    }
    // Removing a literal changes the set of hypotheses, so the last answer lapses. Popping markers
    // alone leaves the set as it was, and the answer stays in force.
    status = UNCHECKED;
    conflict_lits.clear();
  }
}

// Does no reasoning of its own: the literal is recorded, and a conflict with it comes out of the
// next full check.
bool FpAcdclSolver::assume(TheoryLit l) {
  assumptions.push_back(l);
  status = UNCHECKED;
  return true;
}

// ---- symbolic rounding modes ----

void FpAcdclSolver::collect_symbolic_roundings(const Term_* atom) {
  std::vector<const Term_*> found;
  TermSet seen;
  std::vector<const Term_*> stack{atom};
  while (!stack.empty()) {
    const Term_* t = stack.back();
    stack.pop_back();
    // Subterms can be shared, and this keeps a term from being collected twice for one atom.
    if (!seen.insert(t).second) continue;
    // Children are pushed last to first, so the stack hands them out left to right and the lemmas
    // are queued in a fixed order.
    for (uint64_t i = t->get_arity(); i-- > 0;) stack.push_back(t->get_child(i));
    if (t->get_type() != manager->get_fprounding_type() || is_concrete_rounding(manager, t))
      continue;
    found.push_back(t);
    known_roundings.insert(t);
  }
  // An atom without symbolic modes gets no entry, which is why the lookups in atom_roundings
  // accept a missing one.
  if (found.empty()) return;
  pending_lemmas.insert(pending_lemmas.end(), found.begin(), found.end());
  atom_roundings[atom] = std::move(found);
}

// Takes the most recently queued term t and emits the clause that t equals one of the four
// constants. pending_lemmas must not be empty, since back() needs an element. The handle is the
// term itself, from which get_lemma_proof builds the proof later.
TheorySolver::LemmaInfo FpAcdclSolver::get_lemma(LitList& out) {
  const Term_* t = pending_lemmas.back();
  pending_lemmas.pop_back();
  for (const Term_* c : rounding_constants(manager)) out.emplace_back(manager->make_equal(t, c));
  LemmaInfo info;
  info.handle = const_cast<Term_*>(t);
  info.flags = LEMMA_FIRST | LEMMA_ITP_GROUPS | LEMMA_PROBLEM_VARS;
  return info;
}

proof::Proof* FpAcdclSolver::get_lemma_proof(void* handle) {
  return new FpRoundingLemma(static_cast<const Term_*>(handle));
}

// Makes the equality solver on first use and gives it six lasting facts, one for each pair of the
// four constants, saying that they differ. The checkpoint goes on top of them: the hypotheses of
// one search are pushed above it and popped by backtrack(1), and the facts remain for the next
// search.
void FpAcdclSolver::init_rounding_solver_if_needed(bool force) {
  if (known_roundings.empty() && !force) return;
  if (rounding_solver == nullptr) {
    rounding_solver = std::make_unique<euf::Solver>(manager);
    rounding_solver->set_logger(logger);
    rounding_solver->proofs_enabled = proofs_wanted();
    const std::vector<const Term_*> c = rounding_constants(manager);
    for (size_t i = 0; i < c.size(); ++i)
      for (size_t j = i + 1; j < c.size(); ++j) {
        const Term_* eq = make_interface_equality(manager, c[i], c[j]);
        rounding_solver->tell_atom(eq);
        rounding_solver->push_constraint(eq, false);
      }
  }
  rounding_solver->push_checkpoint();
  rounding_checkpoint = true;
}

// Tells whether l, of either sign, is an equality between rounding modes. term and mode are set to
// a useful value when exactly one side is a constant: r = zero gives r and the code of zero. For
// two constants or two symbolic terms the result is still true, with term null and mode 4.
bool FpAcdclSolver::is_rounding_eq(TheoryLit l, const Term_*& term, int& mode) const {
  const Term_* a = l.atom();
  if (manager->get_tag(a->get_symbol()) != SymbolTag::EQ) return false;
  if (a->get_child(0)->get_type() != manager->get_fprounding_type()) return false;
  term = nullptr;
  mode = 4;
  const int m0 = rounding_code(manager, a->get_child(0));
  const int m1 = rounding_code(manager, a->get_child(1));
  if (m0 != 4 && m1 == 4) {
    term = a->get_child(1);
    mode = m0;
  } else if (m0 == 4 && m1 != 4) {
    term = a->get_child(0);
    mode = m1;
  }
  return true;
}

void FpAcdclSolver::add_rounding_eq(TheoryLit l) {
  // Atoms told above a checkpoint are forgotten when it is popped.
  if (rounding_solver->find_node(l.atom()) == nullptr) rounding_solver->tell_atom(l.atom());
  rounding_solver->push_constraint(l.atom(), !l.negative());
}

// A true result means that the literal has been dealt with here and run_search adds no interval
// constraint for it.
bool FpAcdclSolver::take_rounding_lit(TheoryLit l, FpIntervalDeductionManager& deduction,
                                      FpIntervalAbductionManager& abduction) {
  const Term_* term = nullptr;
  int mode = 4;
  if (!is_rounding_eq(l, term, mode)) return false;
  // A rounding-mode equality assumed after its terms were retracted from
  // every other atom still has to be checked: the rounding solver is made
  // and prepared for it here.
  if (!rounding_checkpoint) init_rounding_solver_if_needed(true);
  add_rounding_eq(l);
  // A positive equality with a constant fixes the mode, while a negated one still leaves several
  // open. The interval managers then compute with the fixed value, so their conflicts may depend
  // on l, and fixing_lits keeps it for collect_conflict_roundings.
  if (mode != 4 && !l.negative()) {
    const auto m = static_cast<IEEEFloat::rounding_mode>(mode);
    deduction.set_rounding_value(term, m);
    abduction.set_rounding_value(term, m);
    fixing_lits[term] = l;
  }
  return true;
}

// Checks the rounding equalities gathered above the checkpoint, such as r = zero against r = even,
// and closes the checkpoint whatever the outcome. With no checkpoint open there is nothing to
// check.
bool FpAcdclSolver::check_rounding_eqs() {
  if (!rounding_checkpoint) return true;
  rounding_checkpoint = false;
  const bool consistent = rounding_solver->check();
  if (!consistent) {
    TermList atoms;
    bool first_negated = false;
    euf::EqProof* eq_proof = rounding_solver->get_conflict(atoms, first_negated);
    conflict_lits.clear();
    for (size_t i = 0; i < atoms.size(); ++i) {
      const Term_* a = atoms[i];
      // The solver flags no more than the first atom as negated; the others were assumed true.
      const bool negated = i == 0 && first_negated;
      // The distinct constants are the solver's own background facts. An
      // equality of two constants assumed true is a hypothesis, and may be
      // the conflict's only one.
      if (negated && is_concrete_rounding(manager, a->get_child(0)) &&
          is_concrete_rounding(manager, a->get_child(1)))
        continue;
      conflict_lits.emplace_back(a, negated);
    }
    clear_conflict_proof();
    if (proofs_wanted() && eq_proof != nullptr) {
      conflict_proof = new FpRoundingEqProof(rounding_solver.get(), eq_proof);
    } else {
      proof::unref(eq_proof);
    }
  }
  // Popped last, because the conflict and its proof are read from the state above the checkpoint.
  rounding_solver->backtrack(1);
  return consistent;
}

// Adds the equalities that fixed the symbolic modes of this atom, since the interval reasoning
// used those values. A mode without a fixing equality was left open and adds nothing.
void FpAcdclSolver::collect_conflict_roundings(const Term_* atom) {
  auto it = atom_roundings.find(atom);
  if (it == atom_roundings.end()) return;
  for (const Term_* t : it->second) {
    auto fixed = fixing_lits.find(t);
    if (fixed != fixing_lits.end()) rounding_conflict_lits.push_back(fixed->second);
  }
}

// ---- the full check ----

bool FpAcdclSolver::check(bool approx) {
  // The approximate check does no work and reports no conflict; the search is left to the full
  // check.
  if (approx) return true;
  // No literal has been added or removed since, so the stored model or conflict still belongs to
  // the answer.
  if (status == SAT) return true;
  if (status == UNSAT) return false;
  return run_search();
}

// Sorts the trail into rounding equalities and interval hypotheses, then asks the rounding solver,
// the order-cycle test and the interval engine in that order. The first to find a conflict ends
// the check and leaves its literals in conflict_lits.
bool FpAcdclSolver::run_search() {
  const int v = config->acdcl_conflict_generalization;
  FpIntervalDomain domain(manager);
  FpBoundsTrail trail(domain);
  FpIntervalDeductionManager deduction(logger, domain, config->acdcl_single_propagation_limit);
  FpIntervalAbductionManager abduction(logger, domain, (v == 2 || v == 3) ? 1 : 0, false, v != 3,
                                       config->acdcl_single_generalization_limit,
                                       !config->acdcl_generalization_fair);
  FpIntervalConstraintDepManager watch(manager, &domain);
  watch.attach(trail);
  FpIntervalDecisionHeuristic decision(domain, trail, dec_deps);
  FpIntervalChoiceHeuristic choice(domain, trail);
  // The counters belong to this solver and outlive the managers of one search, so get_stats can
  // read them afterwards.
  deduction.set_stats(icp_stats);
  abduction.set_stats(abduction_stats);
  std::unique_ptr<FpIntervalProofManager> proof_manager;
  if (proofs_wanted()) proof_manager = std::make_unique<FpIntervalProofManager>(manager, &domain);
  FpAcdcl engine(logger, domain, trail, deduction, abduction, decision, choice, watch,
                 proof_manager.get(), v == 0, &engine_stats);
  engine.set_termination_test(termination_test);

  // From here the flag tells whether this search has opened a checkpoint. take_rounding_lit opens
  // a late one when it finds the flag unset.
  rounding_checkpoint = false;
  init_rounding_solver_if_needed();
  // Both sets are filled again from the trail below, so literals dropped by cancel_until leave
  // nothing behind in them.
  fixing_lits.clear();
  dec_deps.active_lits.clear();

  std::vector<std::pair<TheoryLit, size_t>> hyps;
  for (size_t i = 0; i < assumptions.size(); ++i) {
    const TheoryLit l = assumptions[i];
    // Empty literals are level markers with no atom to inspect, so they must be skipped before
    // take_rounding_lit looks at the literal.
    if (l.empty() || take_rounding_lit(l, deduction, abduction)) continue;
    dec_deps.active_lits.insert(l);
    hyps.emplace_back(l, i);
  }
  // The sort has to be stable to keep assumption order among literals of equal priority.
  std::stable_sort(hyps.begin(), hyps.end(), [this](const auto& a, const auto& b) {
    return hypothesis_priority(manager, a.first) < hypothesis_priority(manager, b.first);
  });
  for (const auto& [l, i] : hyps) engine.add_constraint(new FpTLitConstraint(l));
  dec_deps.compute_order();

  if (!check_rounding_eqs()) return false;
  std::vector<TheoryLit> lits;
  for (const auto& [l, i] : hyps) lits.push_back(l);
  // A proof of the cycle would have to be an interval refutation: with
  // proofs on, the search finds it.
  if (!proofs_wanted()) {
    if (find_order_cycle(lits)) {
      // conflict_lits is already filled by find_order_cycle; what is left is to drop the models
      // and the proof of an earlier check.
      model.clear();
      rounding_model.clear();
      clear_conflict_proof();
      status = UNSAT;
      return false;
    }
  }

  // Before a decision, once per conflict: the ends of the intervals are
  // often a model already (bounds on sums are met at their ends), which
  // splitting would reach only after many decisions.
  bool probed = false;
  // Starts at the largest 64-bit value, which no real conflict count reaches, so the first call
  // probes. Later calls return at once until the count changes.
  uint64_t probed_at = ~uint64_t(0);
  decision.probe = [&] {
    if (engine_stats.conflicts == probed_at) return false;
    probed_at = engine_stats.conflicts;
    return probed = probe_ends(trail, lits);
  };
  if (engine.solve()) {
    // A successful probe has already stored the model it tested, and that one must not be
    // overwritten.
    if (!probed) store_model(trail);
    status = SAT;
    return true;
  }

  conflict_lits.clear();
  model.clear();
  rounding_model.clear();
  rounding_conflict_lits.clear();
  std::vector<const FpConstraint*> used;
  // Without a recorded refutation these are all the hypotheses.
  engine.get_conflict_constraints(used);
  for (const FpConstraint* c : used) {
    // The cast is valid because the constraints added to the engine above are all FpTLitConstraint
    // objects.
    const TheoryLit l = static_cast<const FpTLitConstraint*>(c)->lit;
    conflict_lits.push_back(l);
    collect_conflict_roundings(l.atom());
  }
  // The refutation holds under the fixed rounding modes, so the equalities that fixed them have to
  // be part of the conflict.
  conflict_lits.insert(conflict_lits.end(), rounding_conflict_lits.begin(),
                       rounding_conflict_lits.end());
  status = UNSAT;
  clear_conflict_proof();
  if (proof_manager != nullptr) {
    FpIntervalProof* p = proof_manager->get_unsat_proof();
    if (p == nullptr) {
      // No refutation was recorded (conflict analysis off): the conflict's
      // own clause, which the search has just shown valid, resolved with
      // every hypothesis.
      std::vector<FpBoundLit> lits;
      // For conflict literals a and b the lemma is "not a or not b". Resolving it with the
      // hypothesis a and then with b leaves the empty clause.
      for (const TheoryLit l : conflict_lits) lits.emplace_back(~l);
      auto* res = new FpIntervalRes(new FpIntervalLemma(std::move(lits)));
      for (const TheoryLit l : conflict_lits)
        res->steps.emplace_back(FpBoundLit(l), new FpIntervalHyp(l));
      p = res;
    } else {
      // proof_manager is local and is destroyed on return, so conflict_proof needs a reference of
      // its own.
      proof::ref(p);
    }
    // The wrapper records the atoms that fixed rounding modes, on which the refutation also rests.
    if (!rounding_conflict_lits.empty()) {
      std::vector<const Term_*> atoms;
      for (const TheoryLit l : rounding_conflict_lits) atoms.push_back(l.atom());
      p = new FpIntervalSymbolicRounding(p, std::move(atoms));
    }
    conflict_proof = p;
  }
  return false;
}

// For x < y, y <= z and z = x, the strict edge x -> y closes a cycle through y -> z -> x, and the
// conflict is x < y, z = x, y <= z. On success conflict_lits holds the cycle; otherwise it is left
// as it was.
bool FpAcdclSolver::find_order_cycle(const std::vector<TheoryLit>& lits) {
  // An edge u -> v says u <= v (strict: u < v) for the values of u and v.
  // Every term on a cycle through a strict edge is then not NaN (a strict
  // comparison holds of no NaN, and equalities pass that on), so the edges
  // are comparisons of numbers and the cycle says some number is below
  // itself. A negated comparison gives no edge: it also holds for NaN.
  struct Edge {
    uint32_t to;
    bool strict;
    TheoryLit lit;
  };
  hsh::HashMap<const Term_*, uint32_t> index;
  std::vector<std::vector<Edge>> out;
  auto node = [&](const Term_* t) {
    // A new term gets the next free number, which is also its slot in out. A term seen before
    // keeps its number.
    auto [it, fresh] = index.insert({t, static_cast<uint32_t>(out.size())});
    if (fresh) out.emplace_back();
    return it->second;
  };
  std::vector<std::pair<uint32_t, Edge>> strict_edges;
  for (const TheoryLit l : lits) {
    if (l.negative()) continue;
    const Term_* a = l.atom();
    const SymbolTag::tag tag = manager->get_tag(a->get_symbol());
    const bool ordered = tag == SymbolTag::FP_LT || tag == SymbolTag::FP_LE;
    // A plain equality counts when its sides are floating-point terms; between other types it says
    // nothing about this order.
    const bool equal =
        tag == SymbolTag::FP_EQ ||
        (tag == SymbolTag::EQ && manager->get_fp_format(a->get_child(0)->get_type()) != nullptr);
    if (!ordered && !equal) continue;
    const uint32_t u = node(a->get_child(0)), v = node(a->get_child(1));
    const Edge e{v, tag == SymbolTag::FP_LT, l};
    out[u].push_back(e);
    if (e.strict) strict_edges.emplace_back(u, e);
    // An equality bounds both ways, so it also gets the reverse edge. Neither of the two is
    // strict.
    if (equal) out[v].push_back({u, false, l});
  }
  // For each strict edge u -> v, a shortest path back from v to u.
  std::vector<int64_t> parent(out.size());
  std::vector<const Edge*> via(out.size());
  std::vector<uint32_t> queue;
  for (const auto& [u, strict] : strict_edges) {
    std::fill(parent.begin(), parent.end(), -1);
    queue.assign(1, strict.to);
    // The start is its own parent, which marks it as reached. For x < x the start is also the
    // goal, so the search loop does not run and the conflict is that one literal.
    parent[strict.to] = strict.to;
    for (size_t k = 0; k < queue.size() && parent[u] < 0; ++k) {
      for (const Edge& e : out[queue[k]]) {
        if (parent[e.to] >= 0) continue;
        parent[e.to] = queue[k];
        // The pointer stays valid because no edge is added to out once the searches have begun.
        via[e.to] = &e;
        queue.push_back(e.to);
      }
    }
    if (parent[u] < 0) continue;
    conflict_lits.assign(1, strict.lit);
    // Walks the parents back from u to the start of the path and collects the literal behind each
    // edge.
    for (uint32_t w = u; w != strict.to; w = static_cast<uint32_t>(parent[w])) {
      if (std::find(conflict_lits.begin(), conflict_lits.end(), via[w]->lit) == conflict_lits.end())
        conflict_lits.push_back(via[w]->lit);
    }
    return true;
  }
  return false;
}

// Gives each leaf one end of its interval as value: for [1, 3] that is 3 with upper set and 1
// without. Numerals are left out because they are their own value, and a term whose interval was
// not initialised gets no entry. Rounding modes are chosen afresh along with it.
void FpAcdclSolver::store_model(FpBoundsTrail& trail, bool upper) {
  model.clear();
  for (const auto& [t, interval] : trail.values()) {
    if (!is_terminal(manager, t) || manager->number_values.contains(t->get_symbol())) continue;
    if (!interval.initialised()) continue;
    model.insert({t, upper ? interval.upper() : interval.lower()});
  }
  choose_roundings();
}

// Tries the upper ends of all intervals and then the lower ends, and evaluates the hypotheses
// under each choice. On success the accepted values stay in model and rounding_model; on failure
// both are emptied, so no rejected candidate is left behind.
bool FpAcdclSolver::probe_ends(FpBoundsTrail& trail, const std::vector<TheoryLit>& lits) {
  for (const bool upper : {true, false}) {
    store_model(trail, upper);
    bool holds = true;
    for (const TheoryLit l : lits) {
      const Term_* v = evaluate_with_model(manager, model, l.atom(), &rounding_model);
      // Anything but the expected truth constant counts as a failure, including a result that
      // could not be evaluated to one.
      holds = v == (l.negative() ? manager->false_term : manager->true_term);
      if (!holds) break;
    }
    if (holds) return true;
  }
  model.clear();
  rounding_model.clear();
  return false;
}

void FpAcdclSolver::choose_roundings() {
  rounding_model.clear();
  const std::vector<const Term_*> c = rounding_constants(manager);
  for (const auto& [t, l] : fixing_lits) {
    // The key t is the symbolic side of the fixing equality, so its other child is the constant.
    const Term_* other =
        l.atom()->get_child(0) == t ? l.atom()->get_child(1) : l.atom()->get_child(0);
    rounding_model[t] = other;
  }
  // A symbolic rounding mode no equality fixed takes the first constant it
  // is not assumed to differ from: the interval search reasoned with every
  // mode for it.
  hsh::HashSet<const Term_*> excluded;
  for (const TheoryLit l : assumptions)
    if (!l.empty() && l.negative()) excluded.insert(l.atom());
  for (const Term_* t : known_roundings) {
    if (rounding_model.contains(t)) continue;
    for (const Term_* k : c) {
      // With "not r = even" assumed, r takes the next constant, zero. The lookup goes by term
      // identity and so relies on make_equal giving back the assumed atom. A mode excluded from
      // all four constants gets no entry.
      if (excluded.contains(manager->make_equal(t, k))) continue;
      rounding_model[t] = k;
      break;
    }
  }
}

void FpAcdclSolver::get_conflict(LitList& out) {
  if (&out != &conflict_lits) out = conflict_lits;
  // What follows is trace output, so it is skipped when the level or section is off.
  if (logger->verbosity < 2 || !logger->section_enabled("FP")) return;
  Logger& l = log(2);
  l << "conflict: "
    << "[ ";
  for (const TheoryLit x : conflict_lits) {
    if (x.negative()) {
      l << "(not " << outterm(manager, x.atom()) << ")";
    } else {
      l << outterm(manager, x.atom());
    }
    l << " ";
  }
  l << "]" << endlog;
}

// Hands the reference over to the caller: after the reset, clear_conflict_proof no longer drops
// it. A second call returns null.
proof::Proof* FpAcdclSolver::get_conflict_proof() {
  proof::Proof* p = conflict_proof;
  conflict_proof = nullptr;
  return p;
}

// ---- models ----

const Term_* FpAcdclSolver::get_model_value(const Term_* t) {
  // A leaf's stored value is turned into a numeral term. Rounding modes are looked up next, other
  // floating-point terms are evaluated from the two models, and a term of another type gives null.
  if (auto it = model.find(t); it != model.end()) {
    const IEEEFloat::format& f = it->second.get_format();
    return manager->make_fp_bits_number(it->second.get_bits(), f.exp_width, f.mant_width);
  }
  if (t->get_type() == manager->get_fprounding_type()) {
    if (is_concrete_rounding(manager, t)) return t;
    auto it = rounding_model.find(t);
    return it == rounding_model.end() ? nullptr : it->second;
  }
  if (manager->get_fp_format(t->get_type()) == nullptr) return nullptr;
  return evaluate_with_model(manager, model, t, &rounding_model);
}

// Returns 0 for equal, 1 for different and 2 when either side has no value. Values are compared as
// terms, by pointer.
int32_t FpAcdclSolver::equal_in_model(const Term_* a, const Term_* b) {
  const Term_* va = get_model_value(a);
  const Term_* vb = get_model_value(b);
  if (va == nullptr || vb == nullptr) return 2;
  return va == vb ? 0 : 1;
}

// A floating-point term shared with another theory makes this throw; terms of other types pass
// without effect.
void FpAcdclSolver::notify_interface_term(const Term_* t) {
  if (manager->get_fp_format(t->get_type()) != nullptr) unimplemented();
}

void FpAcdclSolver::retract_interface_term(const Term_* t) {
  if (manager->get_fp_format(t->get_type()) != nullptr) unimplemented();
}

TheorySolver::Stats FpAcdclSolver::get_stats() const {
  const FpIntervalAbductionManager::stats& a = abduction_stats;
  return {{"acdcl decisions", fixed3(engine_stats.decisions)},
          {"acdcl conflicts", fixed3(engine_stats.conflicts)},
          {"acdcl propagations", fixed3(engine_stats.propagations)},
          {"acdcl learnts", fixed3(engine_stats.learnts)},
          {"acdcl restarts", fixed3(engine_stats.restarts)},
          {"interval propagation calls", fixed3(icp_stats.calls)},
          {"interval propagation attempts", fixed3(icp_stats.attempts)},
          {"interval propagations", fixed3(icp_stats.propagations)},
          {"conflict generalization calls", fixed3(a.calls)},
          {"conflict search generalization attempts", fixed3(a.search_attempts)},
          {"conflict search generalizations", fixed3(a.search_generalizations)},
          {"conflict syntactic generalizations", fixed3(a.syntactic_generalizations)},
          {"conflict generalization time", fixed3(a.generalization_time)}};
}

const Term_* FpAcdclSolver::get_theory_interpolant(itp::TheoryAtomClassifier* c, proof::Proof* p) {
  auto* proof = dynamic_cast<FpIntervalProof*>(p);
  if (proof == nullptr) throw error("not an interval proof");
  if (interpolator == nullptr) {
    // The lowest bit of the mode sets a flag and the rest selects the algorithm: mode 3 gives
    // false and algorithm 1. The range check keeps the algorithm within 0 to 2. The interpolator
    // is built once, so a later change of the mode has no effect on it.
    const int m = config->interpolation_mode;
    if (m < 0 || m > 5) throw error("bad theory.fp.interpolation_mode " + std::to_string(m));
    interpolator = std::make_unique<FpIntervalInterpolator>(
        manager, m % 2 == 0, static_cast<itp::Interpolator::Algorithm>(m / 2));
  }
  return interpolator->get_interpolant(c, proof);
}

TheorySolver::ProofPair FpAcdclSolver::split_mixed_proof(itp::TheoryAtomClassifier*, proof::Proof*,
                                                         itp::EqItpMap&) {
  unimplemented();
}

void FpAcdclSolver::fp_bv_comb_notify_tell(const Term_*) {
  unimplemented();
}

void FpAcdclSolver::fp_bv_comb_get_bits(const Term_*, std::vector<bv::BvLit>&) {
  unimplemented();
}

// ---- proofs for the proof manager ----

ExternalProof* FpAcdclSolver::get_external_proof(ProofManager* pm, proof::Proof* root) {
  // Converts the proof from the leaves up with an explicit stack, so a deep proof does not exhaust
  // the call stack. A node is converted once its premises are in the manager's cache, and the
  // cache also lets several parents share one converted premise.
  auto term_proof = [&](TheoryLit l) {
    return pm->get_term_proof(l.negative() ? manager->make_not(l.atom()) : l.atom());
  };
  auto bound_proof = [&](const FpBoundLit& b) { return term_proof(b.to_lit(manager)); };
  auto make = [&](proof::Proof* node, const char* name, const std::vector<ExternalProof*>& kids) {
    pm->store_in_cache(node, pm->new_ExternalProof(name, kids.size(), kids.data()));
  };
  std::vector<proof::Proof*> stack{root};
  std::vector<ExternalProof*> kids;
  while (!stack.empty()) {
    proof::Proof* n = stack.back();
    kids.clear();
    // Two parents may push the same premise before it is converted; the second copy is dropped
    // here.
    if (pm->find_in_cache(n) != nullptr) {
      stack.pop_back();
    } else if (auto* h = dynamic_cast<FpIntervalHyp*>(n)) {
      stack.pop_back();
      make(n, "fp-hyp", {term_proof(h->lit)});
    } else if (auto* lemma = dynamic_cast<FpIntervalLemma*>(n)) {
      stack.pop_back();
      for (const FpBoundLit& b : lemma->lits) kids.push_back(bound_proof(b));
      make(n, "fp-icp-lemma", kids);
    } else if (auto* res = dynamic_cast<FpIntervalRes*>(n)) {
      bool ready = true;
      auto need = [&](proof::Proof* q) {
        if (pm->find_in_cache(q) != nullptr) return;
        ready = false;
        stack.push_back(q);
      };
      need(res->first);
      for (const auto& [pivot, q] : res->steps) need(q);
      // The node stays on the stack below its missing premises and is looked at again when they
      // are done.
      if (!ready) continue;
      stack.pop_back();
      // The children are the first premise, then pivot and premise for each step: two steps give
      // five children.
      kids.push_back(pm->find_in_cache(res->first));
      for (const auto& [pivot, q] : res->steps) {
        kids.push_back(bound_proof(pivot));
        kids.push_back(pm->find_in_cache(q));
      }
      make(n, "fp-acdcl-res", kids);
    } else if (auto* rl = dynamic_cast<FpRoundingLemma*>(n)) {
      stack.pop_back();
      make(n, "fp-rounding-lemma", {pm->get_term_proof(rl->term)});
    } else if (auto* sr = dynamic_cast<FpIntervalSymbolicRounding*>(n)) {
      ExternalProof* premise = pm->find_in_cache(sr->proof);
      if (premise == nullptr) {
        stack.push_back(sr->proof);
        continue;
      }
      stack.pop_back();
      kids.push_back(premise);
      for (const Term_* a : sr->atoms) kids.push_back(pm->get_term_proof(a));
      make(n, "fp-rounding-proof", kids);
    } else if (dynamic_cast<FpRoundingEqProof*>(n) != nullptr) {
      // The equality solver's proof is not unfolded; it becomes a leaf without children.
      stack.pop_back();
      make(n, "fp-rounding-eqproof", {});
    } else {
      // A node of unknown kind abandons the whole conversion, though nodes converted so far stay
      // in the cache.
      return nullptr;
    }
  }
  return pm->find_in_cache(root);
}

}  // namespace brox::fp
