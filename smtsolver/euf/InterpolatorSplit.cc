// Splitting equality proofs that involve AB-mixed equalities: a mixed
// violated equality is proved again as its A half and its B half through a
// common term, and a conflict resting on equalities split before is proved
// again from their halves. The re-derivations run on the private split
// engine, which every call leaves as it found it, also when it fails.
#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/euf/EqProof.h"
#include "smtsolver/euf/Interpolator.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/proofs/EqItpMap.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::euf {

using itp::TheoryAtomClassifier;

void Interpolator::extract_constraints(EqProof* proof, TermSet& out) {
  hsh::HashSet<EqProof*> seen;
  std::vector<EqProof*> stack{proof};
  while (!stack.empty()) {
    EqProof* n = stack.back();
    stack.pop_back();
    if (n != nullptr && !seen.insert(n).second) continue;
    if (auto* hyp = dynamic_cast<EqHyp*>(n)) {
      out.insert(hyp->atom);
    } else if (auto* trans = dynamic_cast<EqTrans*>(n)) {
      for (EqProof* s : trans->steps) stack.push_back(s);
    } else if (auto* congr = dynamic_cast<EqCongr*>(n)) {
      for (EqProof* a : congr->args) {
        if (a != nullptr) stack.push_back(a);
      }
    } else {
      throw error("unexpected proof step in extract_constraints");
    }
  }
}

std::pair<EqProof*, EqProof*> Interpolator::split_mixed_proof(TheoryAtomClassifier* c,
                                                              EqProof* proof, itp::EqItpMap& map) {
  classifier = c;
  constraints.clear();
  simpl_map.clear();
  const Term_* atom = nullptr;
  bool mixed = false;
  if (auto* neq = dynamic_cast<EqNeq*>(proof)) {
    atom = neq->atom;
    const TheoryAtomClassifier::status s = classifier->classify(atom, false);
    if (s == TheoryAtomClassifier::UNKNOWN)
      throw error("UNKNOWN status returned by the classifier");
    mixed = s == TheoryAtomClassifier::AB_MIXED;
    if (mixed && !manager->equality_symbol_set.contains(atom->get_symbol())) {
      throw error("only equalities can be split");
    }
    if (!mixed && classifier->classify_atom(atom) == TheoryAtomClassifier::UNKNOWN) {
      if (classifier->is_B_colorable(s)) {
        classifier->add_B_atom(atom);
      } else {
        classifier->add_A_atom(atom);
      }
    }
    extract_constraints(neq->proof, constraints);
  } else if (auto* num = dynamic_cast<EqNumericNeq*>(proof)) {
    extract_constraints(num->proof, constraints);
  } else {
    throw error("unkown proof step");
  }
  bool split = mixed;
  for (const Term_* k : constraints) {
    if (split) break;
    split = map.find(k) != nullptr;
  }
  if (!split) return {static_cast<EqProof*>(proof::ref(proof)), nullptr};
  split_solver->push_checkpoint();
  try {
    auto result = do_split(proof, atom, mixed, map);
    split_solver->backtrack(1);
    return result;
  } catch (...) {
    // The engine goes back to where the call found it, so a later split
    // never sees this call's constraints.
    split_solver->backtrack(1);
    throw;
  }
}

namespace {

// The engine stops the process when asked to explain two terms of different
// classes, so each request is checked first. The re-asserted halves need not
// put a common term built by colouring into the class of both sides; such a
// split fails as an error, which the interpolation's caller survives.
bool same_class(const Solver* e, const Term_* a, const Term_* b) {
  const EqNode* na = e->find_node(a);
  const EqNode* nb = e->find_node(b);
  return na != nullptr && nb != nullptr && na->root == nb->root;
}

}  // namespace

std::pair<EqProof*, EqProof*> Interpolator::do_split(EqProof* proof, const Term_* atom, bool mixed,
                                                     itp::EqItpMap& map) {
  Solver* e = split_solver;
  auto tell = [e](const Term_* t) {
    if (e->find_node(t) == nullptr) e->tell_atom(t);
  };
  for (const Term_* k : constraints) {
    if (const itp::EqItpInfo* info = map.find(k)) {
      tell(info->A);
      tell(info->B);
      tell(info->C);
    } else {
      tell(k);
    }
  }
  for (const Term_* k : constraints) {
    if (const itp::EqItpInfo* info = map.find(k)) {
      e->push_constraint(info->A, info->C, true);
      e->push_constraint(info->B, info->C, true);
    } else {
      e->push_constraint(k, true);
    }
  }
  const bool ok = e->check();
  if (atom != nullptr) tell(atom);
  if (!ok) {
    if (mixed) throw error("unexpected conflict in splitting a proof");
    scratch_atoms.clear();
    bool flag = false;
    EqProof* p = e->get_conflict(scratch_atoms, flag);
    if (dynamic_cast<EqNumericNeq*>(p) == nullptr) {
      proof::unref(p);
      throw error("unexpected conflict in splitting a proof");
    }
    return {p, nullptr};
  }
  // Choice: constraints that hold together cannot refute a numeric
  // disequality, which names no violated equality to prove again.
  auto* neq = dynamic_cast<EqNeq*>(proof);
  if (neq == nullptr) throw error("unexpected consistency in splitting a proof");
  if (!same_class(e, neq->get_left(), neq->get_right())) {
    throw error("unexpected consistency in splitting a proof");
  }
  scratch_atoms.clear();
  EqProof* reason = e->get_congruence_reason(neq->get_left(), neq->get_right(), scratch_atoms);
  if (!mixed) return {new EqNeq(atom, reason, neq->rhs), nullptr};
  EufItpGraph g;
  EufItpGraph g2;
  try {
    make_graph(atom, reason, &g);
    make_colored(&g, &g2);
  } catch (...) {
    proof::unref(reason);
    throw;
  }
  proof::unref(reason);
  const Term_* x0 = atom->get_child(0);
  const Term_* x1 = atom->get_child(1);
  const bool x0_B = classifier->is_B_colorable(classifier->classify(x0, true));
  const Term_* a_side = x0_B ? x1 : x0;
  const Term_* b_side = x0_B ? x0 : x1;
  const Path& path = *g2.path;
  const Term_* t = nullptr;
  // The middle term must be common to both sides: a B-local one, the B-side
  // end included, would leave the A half mixed and put B's symbols into the
  // interpolant. Only uninterpreted symbols count, as in the interpolant: a
  // middle term that colouring built over an Int and a Real argument has a
  // rational sum where the sides have an integer one.
  auto consider = [&](const Term_* u) {
    if (t == nullptr && u != a_side && u != b_side &&
        classifier->classify(u, false) == TheoryAtomClassifier::AB_COMMON) {
      t = u;
    }
  };
  if (!path.empty() && path.front().left == a_side) {
    for (const EufItpEdge& edge : path) consider(edge.right);
  } else {
    for (auto it = path.rbegin(); it != path.rend(); ++it) consider(it->left);
  }
  // Choice: without a common term along the path the equality cannot be
  // split, and guessing one would give an unsound interpolant.
  if (t == nullptr) throw error("no common term to split a mixed equality");
  const Term_* eq_A = make_interface_equality(manager, a_side, t);
  const Term_* eq_B = make_interface_equality(manager, b_side, t);
  tell(t);
  if (!same_class(e, a_side, t) || !same_class(e, b_side, t)) {
    throw error("no common term to split a mixed equality");
  }
  map.insert(atom, {a_side, b_side, t});
  scratch_atoms.clear();
  EqProof* r_A = e->get_congruence_reason(a_side, t, scratch_atoms);
  scratch_atoms.clear();
  EqProof* r_B = e->get_congruence_reason(b_side, t, scratch_atoms);
  classifier->add_A_atom(eq_A);
  classifier->add_B_atom(eq_B);
  return {new EqNeq(eq_A, r_A, nullptr), new EqNeq(eq_B, r_B, nullptr)};
}

}  // namespace brox::euf
