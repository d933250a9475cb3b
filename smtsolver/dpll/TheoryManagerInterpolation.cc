// Theory interpolants and the splitting of proofs with AB-mixed equalities,
// with theory-combination chains combined in the Nelson-Oppen way: each
// propagated equality contributes its own interpolant, disjoined when the
// equality is on the A side and conjoined when it is on the B side.
#include <memory>
#include <tuple>

#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/dpll/Proof.h"
#include "smtsolver/dpll/TheoryCombinationChain.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/proofs/EqItpMap.h"
#include "smtsolver/proofs/ProofManager.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

using dpll::proof::TheoryProof;
using itp::TheoryAtomClassifier;

namespace {

// Drops the references of the proofs a computation kept, last kept first.
class KeptProofs {
 public:
  // Runs on every way out of the scope, exceptions included, so a throw halfway through an
  // interpolant still gives back the references kept up to then.
  ~KeptProofs() {
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) proof::unref(*it);
  }
  void keep(proof::Proof* p) {
    // Null is accepted because the second half of a split is null when the proof needed no
    // splitting.
    if (p != nullptr) kept.push_back(p);
  }

 private:
  std::vector<proof::Proof*> kept;
};

}  // namespace

// Makes the equality of a chain step known to the classifier before the step's explanation is
// split. An equality with a DPLL variable is classified through that variable, any other by the
// status of its term.
void TheoryManager::classify_step_equality(TheoryAtomClassifier* c, const Term_* e) {
  const int32_t v = dpll->proxy_var(e);
  if (v != -1) {
    c->add_atom(v);
    return;
  }
  auto add = [&](const Term_* t, int32_t status) {
    // Status 0 goes to A and 1 to B; a term with another status is left unadded.
    if (status == 0) c->add_A_atom(t);
    if (status == 1) c->add_B_atom(t);
  };
  const int32_t status = classifier->get_term_status(e);
  if (status != 2) {
    add(e, status);
    return;
  }
  // With status 2 the equality has no single side, so only its children are added: for x = y with
  // x at 0 and y at 1, x becomes an A atom and y a B atom.
  for (uint64_t i = 0; i < e->get_arity(); ++i) {
    add(e->get_child(i), classifier->get_term_status(e->get_child(i)));
  }
}

// Recursive together with get_theory_combination_interpolant: a chain's explanations and its first
// proof come back here and may be chains themselves. The chain test precedes the solver test, so a
// chain needs no solver.
const Term_* TheoryManager::get_theory_interpolant(TheoryAtomClassifier* c, TheoryProof* p) {
  if (classifier == nullptr) throw error("no AtomClassifier available");
  if (auto* chain = dynamic_cast<proof::TheoryCombinationChain*>(p->proof)) {
    return get_theory_combination_interpolant(c, chain);
  }
  // Choice: there is no cardinality checker to hand a solver-less lemma to,
  // so such a lemma is refused rather than given a made-up interpolant.
  if (p->solver == nullptr) throw error("no theory solver for the lemma");
  return p->solver->get_theory_interpolant(c, p->proof);
}

const Term_* TheoryManager::get_theory_combination_interpolant(
    TheoryAtomClassifier* c, proof::TheoryCombinationChain* chain) {
  // One map serves all the steps and then the first proof, so a split recorded for an earlier
  // step's equality is there when later proofs are split.
  itp::EqItpMap map(manager);
  map.set_classifier(c);
  KeptProofs kept;
  std::vector<std::pair<const Term_*, const Term_*>> entries;
  for (const auto& [teq, explanation] : chain->steps) {
    const Term_* e = make_interface_equality(manager, teq->left, teq->right);
    classify_step_equality(c, e);
    auto [p1, p2] = split_mixed_proof(c, explanation, map);
    kept.keep(p1);
    kept.keep(p2);
    const Term_* i1 = get_theory_interpolant(c, p1);
    const itp::EqItpInfo* info = map.find(e);
    // The lookup has to follow the split, which is what records the data. If x = y was split at t,
    // the entries are x = t with the interpolant of p1 and y = t with that of p2.
    entries.emplace_back(info != nullptr ? make_interface_equality(manager, info->A, info->C) : e,
                         i1);
    if (p2 != nullptr) {
      if (info == nullptr) throw error("split equality without split data");
      entries.emplace_back(make_interface_equality(manager, info->B, info->C),
                           get_theory_interpolant(c, p2));
    }
  }
  auto [f1, f2] = split_mixed_proof(c, chain->first, map);
  kept.keep(f1);
  kept.keep(f2);
  const Term_* itp = get_theory_interpolant(c, f1);
  // Starting from I0 of the first proof, an A-side entry with I1 followed by a B-side one with I2
  // gives (I0 or I1) and I2. B is tested first, so an equality that fits both sides is conjoined.
  for (const auto& [q, iq] : entries) {
    const TheoryAtomClassifier::status s = c->classify_atom(q);
    if (c->is_B_colorable(s)) {
      itp = manager->make_and(itp, iq);
    } else if (c->is_A_colorable(s)) {
      itp = manager->make_or(itp, iq);
    } else {
      map.set_classifier(nullptr);
      throw error("AB-mixed TheoryEq has not been split");
    }
  }
  map.set_classifier(nullptr);
  return itp;
}

// Returns new wrappers that the caller must unref. A null second proof means that there was
// nothing to split, and callers rely on this.
std::pair<TheoryProof*, TheoryProof*> TheoryManager::split_mixed_proof(TheoryAtomClassifier* c,
                                                                       TheoryProof* p,
                                                                       itp::EqItpMap& map) {
  if (classifier == nullptr) throw error("no AtomClassifier available");
  proof::Proof* x = nullptr;
  proof::Proof* y = nullptr;
  if (auto* chain = dynamic_cast<proof::TheoryCombinationChain*>(p->proof)) {
    std::tie(x, y) = split_theory_combination_mixed_proof(c, chain, map);
  } else {
    if (p->solver == nullptr) throw error("no theory solver for the lemma");
    std::tie(x, y) = p->solver->split_mixed_proof(c, p->proof, map);
  }
  auto wrap = [p](proof::Proof* q) -> TheoryProof* {
    return q == nullptr ? nullptr : new TheoryProof(p->solver, q);
  };
  return {wrap(x), wrap(y)};
}

// Rebuilds the chain around the split explanations. A split step is replaced by two, and if the
// first proof splits as well, two chains result, each with the full list of steps.
std::pair<proof::TheoryCombinationChain*, proof::TheoryCombinationChain*>
TheoryManager::split_theory_combination_mixed_proof(TheoryAtomClassifier* c,
                                                    proof::TheoryCombinationChain* chain,
                                                    itp::EqItpMap& map) {
  itp::EqItpMap local(manager);
  for (const auto& entry : map.entries) local.entries[entry.first] = entry.second;
  for (const auto& step : chain->steps) {
    // Split data the caller holds for this chain's own equalities is set aside, so that the lookup
    // after each split finds only what this chain's proofs recorded.
    local.entries.erase(make_interface_equality(manager, step.first->left, step.first->right));
  }
  auto ordered = [](const Term_* a, const Term_* b) {
    // The term with the lower id goes left: ids 7 and 3 give the pair (3, 7).
    return a->get_id() <= b->get_id() ? new TheoryEq(a, b) : new TheoryEq(b, a);
  };
  std::vector<std::pair<TheoryEq*, TheoryProof*>> steps;
  // Until the chains are built, the equalities and proofs in steps belong to this function and
  // must be released on each failing path.
  auto drop_steps = [&steps] {
    for (auto& [eq, pr] : steps) {
      destroy(eq);
      proof::unref(pr);
    }
  };
  try {
    for (const auto& [teq, explanation] : chain->steps) {
      const Term_* e = make_interface_equality(manager, teq->left, teq->right);
      classify_step_equality(c, e);
      auto [p1, p2] = split_mixed_proof(c, explanation, local);
      if (p2 == nullptr) {
        steps.emplace_back(teq->new_copy(), p1);
        continue;
      }
      const itp::EqItpInfo* info = local.find(e);
      if (info == nullptr) {
        // Neither half is in steps yet, so drop_steps would miss them.
        proof::unref(p1);
        proof::unref(p2);
        throw error("split equality without split data");
      }
      steps.emplace_back(ordered(info->A, info->C), p1);
      steps.emplace_back(ordered(info->B, info->C), p2);
    }
  } catch (...) {
    drop_steps();
    throw;
  }
  std::pair<TheoryProof*, TheoryProof*> last;
  try {
    last = split_mixed_proof(c, chain->first, local);
  } catch (...) {
    drop_steps();
    throw;
  }
  auto* first = new proof::TheoryCombinationChain(last.first);
  proof::TheoryCombinationChain* second = nullptr;
  if (last.second != nullptr) {
    second = new proof::TheoryCombinationChain(last.second);
    // The second chain gets copies of the equalities and an extra reference to each proof, since
    // the originals go to the first chain below.
    for (const auto& [eq, pr] : steps) {
      second->add_to_chain(eq->new_copy(), static_cast<TheoryProof*>(proof::ref(pr)));
    }
  }
  for (const auto& [eq, pr] : steps) first->add_to_chain(eq, pr);
  for (const auto& entry : local.entries) {
    // New split data is passed back to the caller, but entries it already has are kept, including
    // those set aside above.
    if (map.find(entry.first) == nullptr) map.insert(entry.first, entry.second);
  }
  return {first, second};
}

// Null means that no external proof can be given, as for a lemma without a solver.
ExternalProof* TheoryManager::get_external_proof(ProofManager* pm, TheoryProof* p) {
  if (ExternalProof* cached = pm->find_in_cache(p->proof)) return cached;
  auto* chain = dynamic_cast<proof::TheoryCombinationChain*>(p->proof);
  if (chain == nullptr) {
    return p->solver == nullptr ? nullptr : p->solver->get_external_proof(pm, p->proof);
  }
  // The first proof leads, then each step adds its equality and the explanation of it: two steps
  // make 1 + 2 * 2 = 5 children.
  std::vector<ExternalProof*> children;
  children.push_back(get_external_proof(pm, chain->first));
  for (const auto& [teq, explanation] : chain->steps) {
    children.push_back(pm->get_term_proof(make_interface_equality(manager, teq->left, teq->right)));
    children.push_back(get_external_proof(pm, explanation));
  }
  for (ExternalProof* c : children) {
    // A single child without an external proof makes the whole chain null, so no proof with a gap
    // is built.
    if (c == nullptr) return nullptr;
  }
  return pm->new_ExternalProof("nelson-oppen", children.size(), children.data());
}

}  // namespace brox
