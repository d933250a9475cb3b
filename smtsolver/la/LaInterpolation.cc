// The arithmetic front's interpolation and proof-export entries.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "smtsolver/la/Interpolator.h"
#include "smtsolver/la/ItpMapper.h"
#include "smtsolver/la/LaSolverInterface.h"
#include "smtsolver/la/LaZProof.h"
#include "smtsolver/proofs/EqItpMap.h"

namespace brox {

la::Interpolator* LaSolverInterface::get_interpolator() {
  if (interpolator_ != nullptr) return interpolator_;
  itp_mapper_ = new la::LaItpMapper(manager, &mapper_, teq_of_constraint_);
  const int mode = config_->interpolation_mode;
  interpolator_ =
      new la::Interpolator(manager, simplex_, itp_mapper_,
                           mode >= 0 && mode <= 2 ? static_cast<la::Interpolator::Mode>(mode)
                                                  : la::Interpolator::SINGLE_FROM_A,
                           config_->interpolation_laz_use_floor);
  return interpolator_;
}

namespace {

// Visits every node of an arithmetic proof once, children after their
// parent; into the branches of the internal search only when asked, as
// that search's own solver keeps its hypotheses apart.
template <class Visit>
void walk_proof(proof::Proof* root, bool into_internal_search, Visit visit) {
  std::vector<proof::Proof*> stack{root};
  hsh::HashSet<proof::Proof*> seen;
  while (!stack.empty()) {
    proof::Proof* p = stack.back();
    stack.pop_back();
    if (p == nullptr || !seen.insert(p).second) continue;
    visit(p);
    if (auto* c = dynamic_cast<la::LaComb*>(p)) {
      stack.push_back(c->p1);
      stack.push_back(c->p2);
    } else if (auto* i = dynamic_cast<la::LaCombImp*>(p)) {
      stack.push_back(i->reason);
    } else if (auto* n = dynamic_cast<la::LaNeq*>(p)) {
      stack.push_back(n->below);
      stack.push_back(n->above);
    } else if (auto* b = dynamic_cast<laz::LaZInternalBBProof*>(p)) {
      if (into_internal_search) {
        stack.push_back(b->first);
        stack.push_back(b->second);
      }
    }
  }
}

// Every constraint id a proof names, with the branch constraints of the
// internal search.
void proof_constraints(proof::Proof* root, std::vector<int>& out) {
  walk_proof(root, true, [&](proof::Proof* p) {
    if (auto* h = dynamic_cast<la::LaHyp*>(p)) {
      out.push_back(h->constraint);
    } else if (auto* f = dynamic_cast<la::LaFakeHyp*>(p)) {
      out.push_back(f->constraint);
    } else if (auto* i = dynamic_cast<la::LaCombImp*>(p)) {
      out.push_back(i->constraint);
    } else if (auto* n = dynamic_cast<la::LaNeq*>(p)) {
      out.push_back(n->constraint);
    } else if (auto* t = dynamic_cast<laz::LaZTighteningProof*>(p)) {
      out.insert(out.end(), t->ids.begin(), t->ids.end());
    } else if (auto* e = dynamic_cast<laz::LaZEqSubProof*>(p)) {
      out.insert(out.end(), e->ids.begin(), e->ids.end());
    }
  });
}

}  // namespace

// A pop retracts the constraints of its atoms and the internal ones made
// after them (theory equalities, tightened bounds), even those a proof found
// inside the point still names: a lemma over older atoms outlives the point,
// and so does a refutation that rests on no point. Their ids are handed out
// again, so reading such a proof would take a later constraint for the one it
// names. A hypothesis is the simplex core's node for its constraint while the
// constraint lives; the integer solver's nodes name ids only, read against
// the count of retractions when their proof was made (0 for a proof not
// recorded, such as a rewritten one: at worst the check is repeated for
// nothing). A node shared by proofs of different ages counts as made with
// the oldest. The internal search's own solver keeps its hypotheses apart.
void LaSolverInterface::refuse_retracted(proof::Proof* root) const {
  auto made_at = [&](const proof::Proof* p, uint64_t outer) {
    auto it = int_proof_made_at_.find(p);
    return it == int_proof_made_at_.end() ? outer : std::min(outer, it->second);
  };
  auto refuse = [] {
    throw TheorySolver::retracted_proof(
        "no interpolant for a proof that names an arithmetic constraint a pop retracted");
  };
  auto freed_since = [&](int id, uint64_t when) {
    auto it = retracted_at_.find(id);
    return it != retracted_at_.end() && it->second > when;
  };
  auto recorded = int_proof_made_at_.find(root);
  const uint64_t root_made_at = recorded == int_proof_made_at_.end() ? 0 : recorded->second;
  std::vector<std::pair<proof::Proof*, uint64_t>> stack{{root, root_made_at}};
  hsh::HashMap<proof::Proof*, uint64_t> seen;
  while (!stack.empty()) {
    auto [p, when] = stack.back();
    stack.pop_back();
    if (p == nullptr) continue;
    auto [visit, fresh] = seen.insert({p, when});
    if (!fresh) {
      if (visit->second <= when) continue;
      visit->second = when;
    }
    std::vector<proof::Proof*> children;
    const std::vector<int>* ids = nullptr;
    if (auto* h = dynamic_cast<la::LaHyp*>(p)) {
      // The split's zero hypothesis names no constraint.
      if (h->constraint > 0 && !simplex_->holds_hyp_proof(h)) refuse();
    } else if (auto* c = dynamic_cast<la::LaComb*>(p)) {
      children = {c->p1, c->p2};
    } else if (auto* i = dynamic_cast<la::LaCombImp*>(p)) {
      children = {i->reason};
    } else if (auto* n = dynamic_cast<la::LaNeq*>(p)) {
      children = {n->below, n->above};
    } else if (auto* t = dynamic_cast<laz::LaZTighteningProof*>(p)) {
      ids = &t->ids;
    } else if (auto* e = dynamic_cast<laz::LaZEqSubProof*>(p)) {
      ids = &e->ids;
    } else if (auto* z = dynamic_cast<laz::LaZConflict*>(p)) {
      ids = &z->ids;
    } else if (auto* b = dynamic_cast<laz::LaZInternalBBProof*>(p)) {
      if (freed_since(b->first_id, when) || freed_since(b->second_id, when)) refuse();
    }
    if (ids != nullptr) {
      for (int id : *ids) {
        if (freed_since(id, when)) refuse();
      }
    }
    for (proof::Proof* q : children) stack.emplace_back(q, made_at(q, when));
  }
}

const Term_* LaSolverInterface::get_theory_interpolant(itp::TheoryAtomClassifier* c,
                                                       proof::Proof* p) {
  refuse_retracted(p);
  return get_interpolator()->get_interpolant(c, p);
}

TheorySolver::ProofPair LaSolverInterface::split_mixed_proof(itp::TheoryAtomClassifier* c,
                                                             proof::Proof* p, itp::EqItpMap& map) {
  get_interpolator();
  refuse_retracted(p);
  // A value lemma names its atoms as terms, not as constraints.
  if (dynamic_cast<la::LaEqValueLemma*>(p) != nullptr) {
    return interpolator_->split_mixed_proof(c, p, map);
  }
  std::vector<int> ids;
  proof_constraints(p, ids);
  for (int id : ids) {
    const TheoryLit l = itp_mapper_->to_lit(id);
    if (l.empty()) continue;
    if (map.find(l.atom()) != nullptr ||
        c->classify(l.atom(), false) == itp::TheoryAtomClassifier::AB_MIXED) {
      return interpolator_->split_mixed_proof(c, p, map);
    }
  }
  // A proof that names no split or AB-mixed atom needs no rewrite, whatever
  // its rules: integer proofs, which the split does not walk, included.
  return {proof::ref(p), nullptr};
}

}  // namespace brox
