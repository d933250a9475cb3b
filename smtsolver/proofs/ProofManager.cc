/*
 * Converts the proof bottom-up with an explicit stack, so a deep refutation does not use up the
 * call stack. get() builds a node once its premises are in proof_cache, gathering the children in
 * a buffer that is copied behind the new node. Literals become leaves shared through term_cache.
 * The theory manager is handed this object, so its nodes can come from the same allocator.
 */
#include "smtsolver/proofs/ProofManager.h"

#include <cstdlib>
#include <new>

#include "smtsolver/dpll/DpllProof.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

ProofManager::ProofManager(TermManager* term_manager, DpllSolver* solver,
                           TheoryManager* theory_manager, proof::Proof* root)
    : term_manager(term_manager), solver(solver), theory_manager(theory_manager), root(root) {
  proof::ref(root);
}

// Nodes come from malloc and hold only plain fields, so free alone releases them.
ProofManager::~ProofManager() {
  proof::unref(root);
  for (auto& entry : proof_cache) proof::unref(entry.first);
  for (ExternalProof* n : nodes) std::free(n);
}

// Node and child slots share one block. The caller must still set term_or_arity and fill the
// slots.
ExternalProof* ProofManager::allocate(uint64_t children) {
  void* mem = std::malloc(sizeof(ExternalProof) + children * sizeof(ExternalProof*));
  if (mem == nullptr) throw std::bad_alloc();
  auto* node = new (mem) ExternalProof();
  node->id = next_id++;
  node->name = nullptr;
  nodes.push_back(node);
  return node;
}

ExternalProof* ProofManager::find_in_cache(proof::Proof* p) const {
  auto it = proof_cache.find(p);
  return it == proof_cache.end() ? nullptr : it->second;
}

// The reference keeps the address of `p` from being reused by another proof node while it is a
// key. Store a node once, as the destructor gives back one reference per entry.
void ProofManager::store_in_cache(proof::Proof* p, ExternalProof* node) {
  proof::ref(p);
  proof_cache[p] = node;
}

ExternalProof* ProofManager::get_term_proof(const Term_* t) {
  auto it = term_cache.find(t);
  if (it != term_cache.end()) return it->second;
  ExternalProof* leaf = allocate(0);
  // Bit 0 marks a leaf, which needs term addresses to be even: 0x1000 is stored as 0x1001.
  leaf->term_or_arity = reinterpret_cast<uintptr_t>(t) | 1;
  term_cache[t] = leaf;
  return leaf;
}

ExternalProof* ProofManager::new_ExternalProof(const char* name, uint64_t n,
                                               ExternalProof* const* children) {
  ExternalProof* node = allocate(n);
  // Bit 0 stays clear for inner nodes: three children are stored as 6.
  node->term_or_arity = n << 1;
  node->name = name;
  auto** slots = reinterpret_cast<ExternalProof**>(node + 1);
  for (uint64_t i = 0; i < n; ++i) slots[i] = children[i];
  return node;
}

ExternalProof* ProofManager::lit_leaf(int32_t lit) {
  const Term_* atom = solver->proxy_term(dpll::lit_var(lit));
  if (atom == nullptr) return nullptr;
  return get_term_proof(dpll::lit_sign(lit) ? term_manager->make_not(atom) : atom);
}

ExternalProof* ProofManager::get() {
  using dpll::proof::BooleanResolutionChain;
  using dpll::proof::ClauseHyp;
  using dpll::proof::TheoryLemma;
  std::vector<proof::Proof*> stack{root};
  std::vector<ExternalProof*> buffer;
  auto leaves = [&](const dpll::Clause& c) {
    for (uint32_t i = 0; i < c.size(); ++i) {
      if (ExternalProof* leaf = lit_leaf(c[i])) buffer.push_back(leaf);
    }
  };
  while (!stack.empty()) {
    proof::Proof* p = stack.back();
    if (find_in_cache(p) != nullptr) {
      stack.pop_back();
      continue;
    }
    buffer.clear();
    if (auto* hyp = dynamic_cast<ClauseHyp*>(p)) {
      stack.pop_back();
      leaves(*hyp->clause);
      store_in_cache(p, new_ExternalProof("clause-hyp", buffer.size(), buffer.data()));
      continue;
    }
    if (auto* chain = dynamic_cast<BooleanResolutionChain*>(p)) {
      const size_t before = stack.size();
      if (find_in_cache(chain->first) == nullptr) stack.push_back(chain->first);
      for (const auto& step : chain->steps) {
        if (find_in_cache(step.second) == nullptr) stack.push_back(step.second);
      }
      // Something was pushed, so the chain stays below its premises and is looked at again when
      // they are done.
      if (stack.size() != before) continue;
      stack.pop_back();
      // Children are the first premise, then pairs of pivot atom and premise, so two exported
      // steps give arity 5. The atom is exported without the pivot's sign.
      buffer.push_back(find_in_cache(chain->first));
      for (const auto& [pivot, sub] : chain->steps) {
        const Term_* atom = solver->proxy_term(dpll::lit_var(pivot));
        if (atom == nullptr) continue;
        buffer.push_back(get_term_proof(atom));
        buffer.push_back(find_in_cache(sub));
      }
      store_in_cache(p, new_ExternalProof("res-chain", buffer.size(), buffer.data()));
      continue;
    }
    // Choice: every other node of a refutation is a theory lemma.
    auto* lemma = static_cast<TheoryLemma*>(p);
    stack.pop_back();
    leaves(*lemma->clause);
    if (ExternalProof* theory = theory_manager->get_external_proof(this, lemma->proof)) {
      buffer.push_back(theory);
    }
    store_in_cache(p, new_ExternalProof("theory-lemma", buffer.size(), buffer.data()));
  }
  return find_in_cache(root);
}

}  // namespace brox
