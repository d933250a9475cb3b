// The arithmetic front's interpolation and proof-export entries.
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

// A pop retracts the constraints of its atoms and the internal ones made
// after them (theory equalities, tightened bounds), even those a proof found
// inside the point still names: a lemma over older atoms outlives the point,
// and so does a refutation that rests on no point. Their ids are handed out
// again, so reading such a proof would take a later constraint for the one it
// names.
void refuse_retracted_hyps(const la::Solver* simplex, proof::Proof* root) {
  walk_proof(root, false, [&](proof::Proof* p) {
    auto* h = dynamic_cast<la::LaHyp*>(p);
    // The split's zero hypothesis names no constraint.
    if (h != nullptr && h->constraint > 0 && !simplex->holds_hyp_proof(h)) {
      throw TheorySolver::retracted_proof(
          "no interpolant for a proof that names an arithmetic constraint a pop retracted");
    }
  });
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

const Term_* LaSolverInterface::get_theory_interpolant(itp::TheoryAtomClassifier* c,
                                                       proof::Proof* p) {
  refuse_retracted_hyps(simplex_, p);
  return get_interpolator()->get_interpolant(c, p);
}

TheorySolver::ProofPair LaSolverInterface::split_mixed_proof(itp::TheoryAtomClassifier* c,
                                                             proof::Proof* p, itp::EqItpMap& map) {
  get_interpolator();
  refuse_retracted_hyps(simplex_, p);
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
