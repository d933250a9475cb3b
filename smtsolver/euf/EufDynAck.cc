// Dynamic Ackermann expansion: a congruence that keeps taking part in
// explanations becomes a clause of the search, so that the search can learn
// around it instead of rediscovering it inside every conflict.
#include "smtsolver/euf/EqProof.h"
#include "smtsolver/euf/EufSolverInterface.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

void* as_handle(uint64_t id) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(id));
}

uint64_t as_id(void* handle) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
}

}  // namespace

void EufSolverInterface::enqueue_dyn_ack_lemmas() {
  const uint64_t limit = static_cast<uint64_t>(euf_config->dyn_ack_limit);
  if (limit != 0 && num_active_dyn_acks >= limit) return;
  const auto& pairs = euf_solver->congruence_pairs;
  size_t n = pairs.size();
  if (euf_config->dyn_ack == 1) n = euf_solver->congruence_without_hyps ? 1 : 0;
  const uint64_t threshold = static_cast<uint64_t>(euf_config->dyn_ack_threshold);
  for (size_t i = 0; i < n && i < pairs.size(); ++i) {
    const CongruencePair& p = pairs[i];
    DynAckInfo& info = dyn_ack_info[p];
    if (info.active) continue;
    if (++info.count != threshold) continue;
    const Symbol* s = p.first->get_symbol();
    if (!manager->is_uninterpreted_function(s) && !dyn_ack_tags.contains(manager->get_tag(s))) {
      continue;
    }
    dyn_ack_queue.push_back(p);
  }
}

bool EufSolverInterface::has_lemmas() {
  return !dyn_ack_queue.empty() || !pending_dyn_ack_lemma.empty() || trans_lemma_ready();
}

TheorySolver::LemmaInfo EufSolverInterface::get_lemma(LitList& out) {
  uint64_t id;
  if (dyn_ack_queue.empty() && pending_dyn_ack_lemma.empty()) {
    LemmaInfo info;
    info.handle = as_handle(make_trans_lemma(out));
    // Deciding a derived equality true puts the whole path behind it in one
    // literal: the conflicts beyond it no longer reach back along the path.
    info.flags = LEMMA_INTERNAL_ATOMS | LEMMA_TRUE_FIRST;
    return info;
  }
  if (!pending_dyn_ack_lemma.empty()) {
    out.swap(pending_dyn_ack_lemma);
    pending_dyn_ack_lemma.clear();
    id = pending_dyn_ack_id;
    pending_dyn_ack_id = 0;
  } else {
    id = make_dyn_ack_lemma(dyn_ack_queue.front(), out);
    dyn_ack_queue.pop_front();
  }
  ++num_dyn_acks_generated;
  ++num_active_dyn_acks;
  if (num_active_dyn_acks >= static_cast<uint64_t>(euf_config->dyn_ack_limit)) {
    dyn_ack_queue.clear();
  }
  LemmaInfo info;
  info.handle = as_handle(id);
  info.flags = LEMMA_INTERNAL_ATOMS;
  return info;
}

uint64_t EufSolverInterface::make_dyn_ack_lemma(const CongruencePair& pair, LitList& out) {
  const auto [t1, t2] = pair;
  const uint64_t id = new_dyn_ack_id();
  dyn_ack_info[pair].active = true;
  dyn_ack_lemmas[id] = pair;
  const uint64_t k = t1->get_arity();
  for (uint64_t i = 0; i < k; ++i) {
    // Equal arguments add a literal that is always false, also when the
    // term manager does not simplify the equality to true.
    if (t1->get_child(i) == t2->get_child(i)) continue;
    const Term_* e = manager->make_equal(t1->get_child(i), t2->get_child(i));
    if (e->get_symbol() == manager->true_symbol) continue;
    out.emplace_back(e, true);
  }
  if (t1->get_type() != manager->bool_type) {
    out.emplace_back(manager->make_equal(t1, t2), false);
    return id;
  }
  // A predicate gives two clauses, one per direction; the second waits for
  // the next request.
  pending_dyn_ack_lemma = out;
  const uint64_t id2 = new_dyn_ack_id();
  pending_dyn_ack_id = id2;
  out.emplace_back(t1, true);
  out.emplace_back(t2, false);
  pending_dyn_ack_lemma.emplace_back(t2, true);
  pending_dyn_ack_lemma.emplace_back(t1, false);
  const CongruencePair reversed{t2, t1};
  const uint64_t count = dyn_ack_info[pair].count;
  DynAckInfo& r = dyn_ack_info[reversed];
  r.active = true;
  r.count = count;
  dyn_ack_lemmas[id2] = reversed;
  return id;
}

// Choice: an id that is not live (outside the contract) gives a null proof
// and retracts nothing, rather than reading a missing entry.
proof::Proof* EufSolverInterface::get_lemma_proof(void* handle) {
  auto it = dyn_ack_lemmas.find(as_id(handle));
  if (it == dyn_ack_lemmas.end()) return nullptr;
  return new euf::EqDynAck(it->second.first, it->second.second);
}

void EufSolverInterface::retract_lemma(void* handle) {
  if (retract_trans_lemma(as_id(handle))) return;
  auto it = dyn_ack_lemmas.find(as_id(handle));
  if (it == dyn_ack_lemmas.end()) return;
  dyn_ack_info.erase(it->second);
  dyn_ack_lemmas.erase(it);
  --num_active_dyn_acks;
  ++num_dyn_acks_deleted;
}

}  // namespace brox
