/*
 * Runs the congruence-closure engine on behalf of the search. Assumed literals and equalities from
 * other solvers wait in one queue, which check feeds to the engine one at a time until a conflict.
 * Equalities from other solvers are also copied into theory_eqs, so that conflicts and
 * explanations can replace them by their own reasons. Every new decision level pushes an engine
 * checkpoint, and cancel_until goes back over them. get_conflict and get_explanation share
 * reason_buffer and last_proof, so the proof of one answer has to be fetched before the next is
 * asked for.
 */
#include "smtsolver/euf/EufSolverInterface.h"

#include <algorithm>

#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/dpll/Proof.h"
#include "smtsolver/dpll/TheoryEq.h"
#include "smtsolver/dpll/TheoryEqPropagator.h"
#include "smtsolver/euf/EqProof.h"
#include "smtsolver/euf/Interpolator.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox {

// Hands the engine's derived equalities to the other theory solvers.
class EufSolverInterface::EufEqPropagator : public euf::EqPropagator {
 public:
  EufEqPropagator(EufSolverInterface* owner, TheoryEqPropagator* target)
      : owner(owner), target(target) {}
  bool propagate(const Term_* a, const Term_* b, uint64_t position) override;

  EufSolverInterface* owner;
  TheoryEqPropagator* target;
};

// An equality EUF derived and can explain while its two sides stay in one
// class.
class EufSolverInterface::EufEq : public TheoryEq {
 public:
  // Puts the side with the smaller term id on the left, so a = b and b = a give the same object:
  // ids 9 and 4 are stored as 4, 9.
  EufEq(const Term_* a, const Term_* b, EufSolverInterface* owner)
      : TheoryEq(a->get_id() <= b->get_id() ? a : b, a->get_id() <= b->get_id() ? b : a),
        owner(owner) {}
  bool explain(std::vector<TheoryLit>& out, dpll::proof::TheoryProof** proof) override;
  bool holds() const override;
  TheoryEq* new_copy() const override { return new EufEq(left, right, owner); }

  EufSolverInterface* owner;
};

// The equality lives on the stack for this call only; a receiver that keeps it needs new_copy, as
// assume(TheoryEq*) does.
bool EufSolverInterface::EufEqPropagator::propagate(const Term_* a, const Term_* b, uint64_t) {
  EufEq eq(a, b, owner);
  return target->propagate(owner, &eq);
}

// Asks the engine's current state, so a kept copy stops holding once backtracking separates the
// classes or removes a node.
bool EufSolverInterface::EufEq::holds() const {
  euf::Solver* engine = owner->euf_solver;
  euf::EqNode* l = engine->find_node(left);
  euf::EqNode* r = engine->find_node(right);
  return l != nullptr && r != nullptr && l->root == r->root;
}

// Returns false and leaves both outputs alone when the sides are no longer in one class. With a
// proof slot given, the slot must hold null or an owned proof on entry, because its content is
// released before it is replaced.
bool EufSolverInterface::EufEq::explain(std::vector<TheoryLit>& out,
                                        dpll::proof::TheoryProof** proof) {
  if (!holds()) return false;
  euf::Solver* engine = owner->euf_solver;
  out.clear();
  TermList reasons;
  euf::EqProof* p = engine->get_congruence_reason(left, right, reasons);
  std::vector<TheoryLit> tmp;
  for (const Term_* a : reasons) {
    // A reason that came from another solver is no literal the search assumed, so that solver's
    // own reasons take its place.
    TheoryEq* other = owner->get_teq(TheoryLit(a));
    if (other != nullptr) {
      tmp.clear();
      other->explain(tmp, proof);
      out.insert(out.end(), tmp.begin(), tmp.end());
    } else {
      out.push_back(TheoryLit(a));
    }
  }
  if (proof != nullptr) {
    TermManager* mgr = owner->get_manager();
    // Outside the Boolean type the equality proof is closed off against the interface equality of
    // the two sides; Boolean sides keep the bare proof.
    if (left->get_type() != mgr->bool_type) {
      p = new euf::EqNeq(make_interface_equality(mgr, left, right), p, nullptr);
    }
    // Choice: a proof a nested explanation left in the slot is released;
    // this equality's own proof replaces it.
    proof::unref(*proof);
    *proof = new dpll::proof::TheoryProof(owner, p);
  } else {
    proof::unref(p);
  }
  return true;
}

EufSolverInterface::EufSolverInterface(Configuration::Theory::Euf* config, TermManager* mgr)
    : TheorySolver(mgr), euf_config(config), euf_solver(new euf::Solver(mgr)) {
  euf_solver->keep_told = true;
  euf_solver->proofs_enabled = config->theory->config->proof_generation;
  euf_solver->record_congruences = config->dyn_ack > 0;
  // Equalities over uninterpreted sorts as leaves: the engine derives them
  // both ways without dragging their argument cells through every merge.
  euf_solver->leaf_equalities = true;
  euf_solver->set_logger(logger);
}

// Besides its helpers and the engine, this object owns one reference to the last proof and the
// equality copies still held in theory_eqs.
EufSolverInterface::~EufSolverInterface() {
  delete interpolator;
  delete eq_propagator;
  proof::unref(last_proof);
  delete euf_solver;
  for (auto& [lit, eq] : theory_eqs) destroy(eq);
}

void EufSolverInterface::set_logger(Logger* l) {
  TheorySolver::set_logger(l);
  euf_solver->set_logger(l);
}

Logger& EufSolverInterface::log(int32_t level) {
  return (*logger)("EUF") << loglevel(level) << "EUF - ";
}

// A null target switches propagation off: the old wrapper is deleted and the engine is given null.
void EufSolverInterface::set_eq_propagator(TheoryEqPropagator* p) {
  delete eq_propagator;
  eq_propagator = p != nullptr ? new EufEqPropagator(this, p) : nullptr;
  euf_solver->set_eq_propagator(eq_propagator);
}

// Atoms with an uninterpreted head are owned. An equality is owned if at least one side applies an
// uninterpreted function to arguments: f(x) = 3 is, x = 3 with a constant x is not.
bool EufSolverInterface::owns_atom(const Term_* atom) const {
  const Symbol* s = atom->get_symbol();
  if (!manager->is_interpreted(s)) return true;
  if (!manager->equality_symbol_set.contains(s)) return false;
  for (uint64_t i = 0; i < 2; ++i) {
    const Symbol* arg = atom->get_child(i)->get_symbol();
    if (arg->get_arity() > 0 && !manager->is_interpreted(arg)) return true;
  }
  return false;
}

TheorySolver::TellAnswer EufSolverInterface::tell_atom(const Term_* atom) {
  TellAnswer a;
  a.owned = owns_atom(atom);
  // Interest is wider than ownership: an equality such as x = 3 is not owned but still matters to
  // the classes. The engine is told the atom whatever the answer.
  a.interested =
      want_all_atoms || a.owned || manager->equality_symbol_set.contains(atom->get_symbol());
  log(4) << "tell_atom: " << outshallowterm(manager, atom) << endlog;
  // Atoms the search makes above the backtrack points (a lemma's new
  // atoms) are told for the current search only; see Solver::tell_atom.
  euf_solver->tell_atom(atom, num_levels <= num_backtrack_points);
  return a;
}

void EufSolverInterface::retract_atom(const Term_* atom) {
  log(4) << "retract_atom: " << outshallowterm(manager, atom) << endlog;
  euf_solver->retract_atom(atom);
}

// The checkpoint and the level count must move together, since cancel_until computes from the
// count how many checkpoints to undo.
void EufSolverInterface::new_decision_level() {
  if (logs(3)) log(3) << "new decision level: " << endlog;
  euf_solver->push_checkpoint();
  ++num_levels;
}

void EufSolverInterface::cancel_until(int32_t level) {
  log(3) << "canceling until: " << level << endlog;
  if (level >= 0 && static_cast<uint32_t>(level) < num_levels) {
    // Should the engine hold fewer checkpoints than the search has levels
    // (something popped them from under the search), those still there
    // are the highest levels': going back to `level` drops the checkpoints
    // of the levels above it, as many as are left. Had the count of levels
    // been cut down to the checkpoints instead, a level opened afterwards
    // would keep its literals when the search leaves it.
    const uint64_t above = num_levels - static_cast<uint32_t>(level);
    euf_solver->backtrack(std::min<uint64_t>(above, euf_solver->get_checkpoint_depth()));
    num_levels = static_cast<uint32_t>(level);
  }
  // Literals still queued belong to the abandoned branch and go even when no level was undone.
  // Entries of theory_eqs stay, and the two assume methods deal with them.
  assumptions.clear();
}

void EufSolverInterface::push_backtrack_point() {
  ++num_backtrack_points;
  euf_solver->set_backtrack_keep_told_checkpoint_limit(num_backtrack_points);
}

// Needs an earlier push to match, because the count is unsigned and would wrap below zero.
void EufSolverInterface::pop_backtrack_point() {
  --num_backtrack_points;
  trans_roots.clear();
  base_disequalities.clear();
  euf_solver->set_backtrack_keep_told_checkpoint_limit(num_backtrack_points);
}

// Only queues the literal; a contradiction shows up in the next check, never in this result.
bool EufSolverInterface::assume(TheoryLit l) {
  if (logs(4)) log(4) << "assume lit: " << l.out(manager) << endlog;
  assumptions.push_back(l);
  // The search now asserts the literal itself, so a leftover equality under it is dropped.
  // Otherwise explanations would expand the literal into another solver's reasons.
  auto it = theory_eqs.find(l);
  if (it != theory_eqs.end()) {
    destroy(it->second);
    theory_eqs.erase(it);
  }
  return true;
}

bool EufSolverInterface::assume(TheoryEq* eq) {
  const Term_* e = make_interface_equality(manager, eq->left, eq->right);
  log(4) << "assume eq: " << outshallowterm(manager, e) << endlog;
  // If the engine already has a node for this equality, nothing is queued or stored.
  if (euf_solver->find_node(e) != nullptr) return true;
  euf_solver->tell_atom(e);
  const TheoryLit key(e);
  auto it = theory_eqs.find(key);
  if (it != theory_eqs.end()) {
    destroy(it->second);
    // The caller keeps its own object, so a copy is stored; an entry left from before is destroyed
    // first.
    it->second = eq->new_copy();
  } else {
    theory_eqs.insert({key, eq->new_copy()});
  }
  assumptions.push_back(key);
  return true;
}

// Settles what the engine already has, then feeds the queue literal by literal with a check after
// each. The first conflict stops the loop, and the remaining literals stay queued until
// cancel_until clears them.
bool EufSolverInterface::check(bool approx) {
  if (!assumptions.empty() && termination_test != nullptr) (*termination_test)();
  bool st = euf_solver->check();
  while (!assumptions.empty() && st) {
    const TheoryLit l = assumptions.front();
    if (logs(4)) log(4) << "assume: " << l.out(manager) << endlog;
    if (euf_solver->find_node(l.atom()) == nullptr) euf_solver->tell_atom(l.atom(), false);
    euf_solver->push_constraint(l.atom(), !l.negative());
    // Records equalities asserted false with no decision level above the backtrack points.
    if (l.negative() && num_levels <= num_backtrack_points) base_disequalities.insert(l.atom());
    assumptions.pop_front();
    st = euf_solver->check();
  }
  if (logs(4)) log(4) << "check(" << (approx ? 1 : 0) << "): " << (st ? 1 : 0) << endlog;
  if (!st && approx && euf_config->dyn_ack != 0) enqueue_dyn_ack_lemmas();
  return st;
}

// Appends to the output, so callers clear it first. For a buffer u = w, u = v, v = w with
// first_negated set, the result is not u = w, then u = v and v = w. Only the first entry can be
// negative, and it is not looked up in theory_eqs.
void EufSolverInterface::to_theory_lits(bool first_negated, LitList& out) {
  std::vector<TheoryLit> tmp;
  for (size_t i = 0; i < reason_buffer.size(); ++i) {
    const Term_* a = reason_buffer[i];
    if (i == 0 && first_negated) {
      out.push_back(TheoryLit(a, true));
      continue;
    }
    TheoryEq* other = get_teq(TheoryLit(a));
    if (other != nullptr) {
      tmp.clear();
      other->explain(tmp, nullptr);
      out.insert(out.end(), tmp.begin(), tmp.end());
    } else {
      out.push_back(TheoryLit(a));
    }
  }
}

void EufSolverInterface::get_conflict(LitList& out) {
  out.clear();
  reason_buffer.clear();
  proof::unref(last_proof);
  bool first_negated = false;
  last_proof = euf_solver->get_conflict(reason_buffer, first_negated);
  to_theory_lits(first_negated, out);
  // Lemmas queued here make has_lemmas answer true afterwards.
  learn_transitivity();
  Logger& l = log(4) << "get_conflict: "
                     << "[ ";
  for (TheoryLit t : out) {
    if (t.negative()) {
      l << "(not " << outterm(manager, t.atom()) << ") ";
    } else {
      l << outterm(manager, t.atom()) << " ";
    }
  }
  l << "]" << endlog;
}

// Hands out a new reference, which the caller has to release; the one held here lasts until the
// next conflict or explanation.
proof::Proof* EufSolverInterface::get_conflict_proof() {
  return proof::ref(last_proof);
}

// Returns the empty literal once the engine has nothing more. Only the trail position is recorded
// here; reasons are computed when get_explanation asks for them.
TheoryLit EufSolverInterface::get_next_implied() {
  const Term_* atom;
  bool negated;
  uint64_t position;
  while (euf_solver->get_next_implied(&atom, &negated, &position)) {
    const TheoryLit lit(atom, negated);
    // An equality received from another solver is no news to the search and is skipped.
    if (theory_eqs.contains(lit)) continue;
    const uint64_t id = atom->get_id();
    // The table is indexed by atom id and grows on demand: id 7 makes it 8 entries long, with 0 in
    // the gaps.
    if (implied_positions.size() <= id) implied_positions.resize(id + 1, 0);
    implied_positions[id] = position;
    if (logs(4)) log(4) << "get_next_implied: " << lit.out(manager) << endlog;
    return lit;
  }
  return TheoryLit();
}

// Without now it declines and leaves the output untouched. Otherwise it explains the literal from
// the position noted when it was implied.
bool EufSolverInterface::get_explanation(TheoryLit l, bool now, LitList& out) {
  if (!now) return false;
  const uint64_t id = l.atom()->get_id();
  const uint64_t position = id < implied_positions.size() ? implied_positions[id] : 0;
  reason_buffer.clear();
  proof::unref(last_proof);
  bool first_negated = false;
  last_proof = euf_solver->get_implied_reason(l.atom(), position, l.negative(), reason_buffer,
                                              first_negated);
  out.clear();
  to_theory_lits(first_negated, out);
  return true;
}

// Ignores its argument and gives the proof of the latest explanation, so it has to follow
// get_explanation for the same literal directly.
proof::Proof* EufSolverInterface::get_implied_proof(TheoryLit) {
  return proof::ref(last_proof);
}

// Picks one value term per class: preferred terms win over others, and among equals a term without
// arguments wins over an application. In a class f(a), c, g(b) with only g(b) preferred, c
// replaces f(a) and g(b) then replaces c; were c preferred too, the scan would stop at c.
void EufSolverInterface::build_model(const TermSet& preferred) {
  model_values.clear();
  model_classes.clear();
  TermList reps;
  euf_solver->get_all_representatives(&reps);
  log(2) << "build_model - CONGRUENCE CLASSES:" << endlog;
  TermList members;
  for (const Term_* r : reps) {
    Logger& l = log(2) << "---" << r << "---\n";
    euf_solver->get_congruence_class(r, members);
    const Term_* v = r;
    for (const Term_* m : members) {
      const bool v_pref = preferred.contains(v);
      if (v_pref && v->get_arity() == 0) break;
      const bool m_pref = preferred.contains(m);
      if (m_pref && !v_pref) {
        v = m;
      } else if (m_pref == v_pref) {
        const bool v_app = v->get_arity() > 0;
        const bool m_app = m->get_arity() > 0;
        if ((v_app && !m_app) || (v_app && m_app && manager->is_term_ite(m->get_symbol()) &&
                                  !manager->is_term_ite(v->get_symbol()))) {
          v = m;
        }
      }
    }
    for (const Term_* m : members) {
      l << m << " ";
      model_values[m] = v;
    }
    l << "\n-------------------------" << endlog;
    // The members are moved away only after the loop above has read them.
    model_classes[r] = std::move(members);
    members = TermList();
  }
}

const Term_* EufSolverInterface::get_model_value(const Term_* t) {
  auto it = model_values.find(t);
  return it != model_values.end() ? it->second : nullptr;
}

// Finds a class by its representative only; another member gives null. The pointer is valid until
// the next build_model.
const TermList* EufSolverInterface::get_model_congruence_class(const Term_* t) const {
  auto it = model_classes.find(t);
  return it != model_classes.end() ? &it->second : nullptr;
}

const Term_* EufSolverInterface::get_representative(const Term_* t) const {
  const Term_* r = euf_solver->get_representative(t);
  return r != nullptr ? r : t;
}

// Gives 0 for one class, 1 for different classes and 2 if the engine has no representative for a
// side. It reads the live engine, not the stored model.
int32_t EufSolverInterface::equal_in_model(const Term_* a, const Term_* b) {
  const Term_* ra = euf_solver->get_representative(a);
  const Term_* rb = euf_solver->get_representative(b);
  if (ra == nullptr || rb == nullptr) return 2;
  return ra == rb ? 0 : 1;
}

// An equality is alien as soon as one side is: the left side is checked by recursion, the right by
// going round the loop. Neither side counts as top level any more.
bool EufSolverInterface::is_alien(const Term_* t, bool toplevel) const {
  while (manager->equality_symbol_set.contains(t->get_symbol())) {
    if (is_alien(t->get_child(0), false)) return true;
    t = t->get_child(1);
    toplevel = false;
  }
  const Symbol* s = t->get_symbol();
  if (manager->is_term_ite(s)) return manager->is_finite_domain_type(s->get_output_type());
  // These operations are not alien when asked about directly; below an equality they go through
  // the general test for interpreted symbols.
  if (toplevel) {
    const SymbolTag::tag tag = manager->get_tag(s);
    if (tag == SymbolTag::DIVIDE || tag == SymbolTag::EXP || tag == SymbolTag::SIN ||
        tag == SymbolTag::LOG) {
      return false;
    }
  }
  if (manager->is_interpreted(s)) return true;
  // Uninterpreted applications are never alien, while an uninterpreted constant is alien if its
  // type has a finite domain.
  if (s->get_arity() > 0) return false;
  return manager->is_finite_domain_type(s->get_output_type());
}

TheoryEq* EufSolverInterface::get_teq(TheoryLit l) const {
  auto it = theory_eqs.find(l);
  return it != theory_eqs.end() ? it->second : nullptr;
}

TheorySolver::Stats EufSolverInterface::get_stats() const {
  const euf::Solver::Stats& s = euf_solver->stats;
  Stats out = {
      {"egraph nodes created", std::to_string(s.nodes_created)},
      {"egraph nodes deleted", std::to_string(s.nodes_deleted)},
      {"num asserted equalities", std::to_string(s.asserted_eqs)},
      {"num asserted inequalities", std::to_string(s.asserted_neqs)},
      {"num merges", std::to_string(s.merges)},
      {"num merges undone", std::to_string(s.merges_undone)},
      {"num atoms retold", std::to_string(s.atoms_retold)},
  };
  if (euf_config->dyn_ack != 0) {
    out.emplace_back("dynamic ackermann lemmas generated", std::to_string(num_dyn_acks_generated));
    out.emplace_back("dynamic ackermann lemmas deleted", std::to_string(num_dyn_acks_deleted));
  }
  return out;
}

}  // namespace brox
