// Exports equality proofs under their own rule names; a proof that holds a
// kind without an exported form (numeric relations, Ackermann lemmas, lazy
// conflicts) exports as null.
#include <vector>

#include "smtsolver/euf/EqProof.h"
#include "smtsolver/euf/EufSolverInterface.h"
#include "smtsolver/proofs/ProofManager.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

// Walks the proof in post-order with an explicit stack: a node stays on it until its children are
// cached, then is built from their exported forms. For a chain with uncached steps a and b the
// stack becomes root, a, b; b is built, then a, and the root on its next visit. The cache lets a
// shared subproof be built once.
ExternalProof* EufSolverInterface::get_external_proof(ProofManager* pm, proof::Proof* root) {
  std::vector<proof::Proof*> stack{root};
  std::vector<ExternalProof*> buffer;
  auto make = [&](proof::Proof* p, const char* name) {
    stack.pop_back();
    pm->store_in_cache(p, pm->new_ExternalProof(name, buffer.size(), buffer.data()));
  };
  while (!stack.empty()) {
    proof::Proof* p = stack.back();
    if (pm->find_in_cache(p) != nullptr) {
      stack.pop_back();
      continue;
    }
    if (p == nullptr) break;
    // Drops what an unfinished visit collected, since the next visit gathers the children again in
    // order.
    buffer.clear();
    if (auto* hyp = dynamic_cast<euf::EqHyp*>(p)) {
      buffer.push_back(pm->get_term_proof(hyp->atom));
      make(p, "euf-hyp");
    } else if (auto* trans = dynamic_cast<euf::EqTrans*>(p)) {
      bool ready = true;
      for (euf::EqProof* s : trans->steps) {
        if (ExternalProof* c = pm->find_in_cache(s)) {
          buffer.push_back(c);
        } else {
          stack.push_back(s);
          ready = false;
        }
      }
      if (ready) make(p, "euf-trans");
    } else if (auto* congr = dynamic_cast<euf::EqCongr*>(p)) {
      bool ready = true;
      for (euf::EqProof* a : congr->args) {
        // A null argument becomes the term proof of true, which keeps its place in the list;
        // pushed on the stack it would end the walk.
        ExternalProof* c =
            a == nullptr ? pm->get_term_proof(manager->true_term) : pm->find_in_cache(a);
        if (c != nullptr) {
          buffer.push_back(c);
        } else {
          stack.push_back(a);
          ready = false;
        }
      }
      if (ready) make(p, "euf-congr");
    } else if (auto* neq = dynamic_cast<euf::EqNeq*>(p)) {
      if (ExternalProof* c = pm->find_in_cache(neq->proof)) {
        buffer = {pm->get_term_proof(neq->atom), c};
        make(p, "euf-neq");
      } else {
        stack.push_back(neq->proof);
      }
    } else if (auto* num = dynamic_cast<euf::EqNumericNeq*>(p)) {
      if (ExternalProof* c = pm->find_in_cache(num->proof)) {
        buffer = {pm->get_term_proof(num->left), pm->get_term_proof(num->right), c};
        make(p, "euf-numneq");
      } else {
        stack.push_back(num->proof);
      }
    } else {
      // Gives up on the whole proof: the root is not cached yet, so the lookup below gives null.
      // Subproofs already built stay cached.
      break;
    }
  }
  return pm->find_in_cache(root);
}

}  // namespace brox
