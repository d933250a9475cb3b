/*
 * simplify() runs three phases over shared work state. make_bin folds each chain into binary nodes
 * with a fixed premise order. do_simplify walks them from the root towards the leaves, handing
 * sets of removable literals to premises and cutting links. rebuild_proof then works back to the
 * root, computing real clauses and making new chains where a resolution is still needed. lit_sets
 * and counts change meaning between the last two phases, so the order of the phases matters.
 */
#include "smtsolver/proofs/ProofSimplifier.h"

#include <algorithm>
#include <iterator>

#include "smtsolver/dpll/DpllProof.h"
#include "smtsolver/foundation/Exception.h"

namespace brox::proof {

using dpll::Lit;
using dpll::lit_neg;
using dpll::proof::BooleanResolutionChain;
using dpll::proof::ClauseHyp;
using dpll::proof::TheoryLemma;

// ---- ProofLitSet --------------------------------------------------------

ProofLitSet::ProofLitSet(const ProofLitSet& other) : repr(other.repr) {
  if (repr != nullptr) ++repr->refs;
}

ProofLitSet& ProofLitSet::operator=(const ProofLitSet& other) {
  // This also covers self-assignment, where drop() could delete the representation about to be
  // copied.
  if (repr == other.repr) return *this;
  drop();
  repr = other.repr;
  if (repr != nullptr) ++repr->refs;
  return *this;
}

void ProofLitSet::drop() {
  if (repr != nullptr && --repr->refs == 0) delete repr;
  repr = nullptr;
}

// Must run before a change to repr->lits, or the change would show in all sets sharing it. The old
// representation loses one count but stays alive, because others still hold it.
bool ProofLitSet::detach_repr() {
  if (repr == nullptr) {
    repr = new Repr;
    return true;
  }
  if (repr->refs == 1) return false;
  Repr* own = new Repr;
  own->lits = repr->lits;
  --repr->refs;
  repr = own;
  return true;
}

const std::vector<Lit>& ProofLitSet::lits() const {
  static const std::vector<Lit> none;
  return repr == nullptr ? none : repr->lits;
}

bool ProofLitSet::do_find(Lit l, iterator* pos) const {
  if (repr == nullptr) return false;
  auto it = std::lower_bound(repr->lits.begin(), repr->lits.end(), l);
  if (pos != nullptr) *pos = it;
  return it != repr->lits.end() && *it == l;
}

bool ProofLitSet::find(Lit l) const {
  return do_find(l, nullptr);
}

void ProofLitSet::insert(Lit l) {
  iterator pos;
  if (do_find(l, &pos)) return;
  // The position is kept as an offset because detach_repr may switch to another vector, leaving
  // `pos` pointing into the old one.
  const auto offset = repr == nullptr ? 0 : pos - repr->lits.cbegin();
  detach_repr();
  repr->lits.insert(repr->lits.begin() + offset, l);
}

void ProofLitSet::insert(const ProofLitSet& other) {
  if (empty()) {
    *this = other;
    return;
  }
  if (other.empty()) return;
  detach_repr();
  std::vector<Lit> merged;
  merged.reserve(repr->lits.size() + other.repr->lits.size());
  std::set_union(repr->lits.begin(), repr->lits.end(), other.repr->lits.begin(),
                 other.repr->lits.end(), std::back_inserter(merged));
  repr->lits.swap(merged);
}

void ProofLitSet::erase(Lit l) {
  iterator pos;
  if (!do_find(l, &pos)) return;
  const auto offset = pos - repr->lits.cbegin();
  detach_repr();
  repr->lits.erase(repr->lits.begin() + offset);
}

void ProofLitSet::intersect(const ProofLitSet& other, Lit keep) {
  detach_repr();
  std::vector<Lit> kept;
  for (Lit l : repr->lits) {
    if (l == keep || other.find(l)) kept.push_back(l);
  }
  repr->lits.swap(kept);
}

// ---- binary form ----------------------------------------------------------

ProofSimplifier::BinRes::~BinRes() {
  unref(first);
  unref(second);
}

// Only stores the premises: the caller has to take a reference for each link, as make_bin does.
// Parents are counted for binary premises alone; leaves have no count.
ProofSimplifier::BinRes* ProofSimplifier::new_binres(Proof* first, Lit pivot, Proof* second) {
  auto* b = new BinRes;
  b->first = first;
  b->pivot = pivot;
  b->second = second;
  for (Proof* p : {first, second}) {
    if (auto* pb = dynamic_cast<BinRes*>(p)) ++pb->parents;
  }
  return b;
}

Proof* ProofSimplifier::form_of(Proof* p) const {
  auto it = bin_map.find(p);
  return it == bin_map.end() ? nullptr : it->second;
}

// Folds each chain from the left: first premise C with steps q1, q2 becomes ((C, q1), q2). Shared
// sub-proofs are converted once through bin_map. Returns null when the proof comes down to a leaf.
ProofSimplifier::BinRes* ProofSimplifier::make_bin(Proof* proof) {
  to_process.push_back(proof);
  while (!to_process.empty()) {
    Proof* p = to_process.back();
    if (bin_map.contains(p)) {
      to_process.pop_back();
      continue;
    }
    auto* chain = dynamic_cast<BooleanResolutionChain*>(p);
    if (chain == nullptr) {
      bin_map[p] = p;
      to_process.pop_back();
      continue;
    }
    bool ready = true;
    if (!bin_map.contains(chain->first)) {
      to_process.push_back(chain->first);
      ready = false;
    }
    for (const auto& step : chain->steps) {
      if (!bin_map.contains(step.second)) {
        to_process.push_back(step.second);
        ready = false;
      }
    }
    if (!ready) continue;
    to_process.pop_back();
    Proof* acc = form_of(chain->first);
    for (const auto& [l, q] : chain->steps) {
      Proof* r = form_of(q);
      // A step's premise holds the step's literal and the accumulated clause its negation. For a
      // step on x3 the accumulator becomes `first`; for one on not x3 the premises change places
      // and the pivot is still stored as x3.
      BinRes* b = dpll::lit_sign(l) ? new_binres(r, lit_neg(l), acc) : new_binres(acc, l, r);
      ref(b->first);
      ref(b->second);
      created.push_back(b);
      acc = b;
    }
    bin_map[p] = acc;
  }
  auto* root = dynamic_cast<BinRes*>(form_of(proof));
  // The root needs its own reference before the creation references go; inner nodes then live
  // through their parents' links.
  ref(root);
  for (Proof* c : created) unref(c);
  created.clear();
  bin_map.clear();
  return root;
}

// ---- the pass -------------------------------------------------------------

void ProofSimplifier::cut(BinRes* node, bool first_premise) {
  Proof*& link = first_premise ? node->first : node->second;
  if (auto* b = dynamic_cast<BinRes*>(link)) --b->parents;
  // The link's reference passes to the erase entry.
  to_process.push_back(link);
  statuses.push_back(SIMPL_ERASE);
  link = nullptr;
}

// Keeps the literals removable on all paths seen so far: the first parent's set plus `l` is taken
// over, later ones are intersected. With {2, 7} and l = 5, then {2} and l = 7, the premise goes
// from {2, 5, 7} to {2, 7}.
void ProofSimplifier::receive(Proof* premise, const ProofLitSet& set, Lit l) {
  uint32_t& n = counts[premise];
  ProofLitSet& mine = lit_sets[premise];
  if (n == 0) {
    mine = set;
    mine.insert(l);
  } else {
    mine.intersect(set, l);
  }
  ++n;
}

void ProofSimplifier::do_erase_begin() {
  changed = true;
  Proof* p = to_process.back();
  auto* b = dynamic_cast<BinRes*>(p);
  if (b == nullptr) {
    to_process.pop_back();
    statuses.pop_back();
    unref(p);
    return;
  }
  // Other parents still use the node. If they have all handed over their sets, the cut link was
  // the last one awaited and no parent would schedule the node any more, so it is visited now.
  if (b->parents > 0) {
    auto it = counts.find(b);
    const uint32_t handed = it == counts.end() ? 0 : it->second;
    if (handed == b->parents) {
      statuses.back() = SIMPL_CHECK_PIVOT;
    } else {
      to_process.pop_back();
      statuses.pop_back();
    }
    unref(b);
    return;
  }
  // With no parent left the node goes away. Its links are emptied before the unref so that their
  // references pass to new erase entries instead of being released by the destructor.
  to_process.pop_back();
  statuses.pop_back();
  for (Proof* q : {b->first, b->second}) {
    if (auto* qb = dynamic_cast<BinRes*>(q)) --qb->parents;
  }
  Proof* first = b->first;
  Proof* second = b->second;
  b->first = nullptr;
  b->second = nullptr;
  for (Proof* q : {first, second}) {
    if (q == nullptr) continue;
    to_process.push_back(q);
    statuses.push_back(SIMPL_ERASE);
  }
  unref(b);
}

bool ProofSimplifier::do_simplify(BinRes* root) {
  changed = false;
  to_process.push_back(root);
  statuses.push_back(SIMPL_CHECK_PIVOT);
  while (!to_process.empty()) {
    if (statuses.back() == SIMPL_ERASE) {
      do_erase_begin();
      continue;
    }
    auto* node = dynamic_cast<BinRes*>(to_process.back());
    if (node == nullptr) {
      to_process.pop_back();
      statuses.pop_back();
      continue;
    }
    const Lit v = node->pivot;
    // A copy, since receive() inserts into lit_sets and could move its entries; sharing makes it
    // cheap.
    const ProofLitSet removable = lit_sets[node];
    switch (statuses.back()) {
      case SIMPL_CHECK_PIVOT:
        statuses.back() = SIMPL_CHECK_NEG_PIVOT;
        // `first` holds not v and `second` holds v. When v is resolved away later on all paths to
        // the root, `second` can stand for the node alone.
        if (removable.find(v)) cut(node, true);
        break;
      case SIMPL_CHECK_NEG_PIVOT:
        statuses.back() = SIMPL_PROPAGATE;
        // Choice: a node with both literals of its pivot among the removable
        // ones keeps its second premise; cutting both would leave it
        // standing for nothing.
        if (removable.find(lit_neg(v)) && node->first != nullptr) cut(node, false);
        break;
      default: {
        to_process.pop_back();
        statuses.pop_back();
        if (node->first != nullptr && !removable.find(v)) {
          receive(node->first, removable, lit_neg(v));
        }
        // When both pivot literals are removable, the kept second premise gets no set. Its count
        // then stays below its number of parents, so it is not visited and keeps its links.
        if (node->second != nullptr && !removable.find(lit_neg(v))) {
          receive(node->second, removable, v);
        }
        for (Proof* q : {node->first, node->second}) {
          auto* qb = dynamic_cast<BinRes*>(q);
          // Waiting for all parents makes the set final before the check; acting after two of
          // three could cut a premise the third still needs.
          if (qb != nullptr && counts[qb] == qb->parents) {
            to_process.push_back(qb);
            statuses.push_back(SIMPL_CHECK_PIVOT);
          }
        }
      }
    }
  }
  return changed;
}

// ---- rebuild --------------------------------------------------------------

void ProofSimplifier::init_lit_set(Proof* leaf) {
  const dpll::Clause* c = nullptr;
  if (auto* h = dynamic_cast<ClauseHyp*>(leaf)) {
    c = h->clause;
  } else if (auto* t = dynamic_cast<TheoryLemma*>(leaf)) {
    c = t->clause;
  } else {
    throw Exception("unknown proof node");
  }
  ProofLitSet& set = lit_sets[leaf];
  set.clear();
  for (uint32_t i = 0; i < c->size(); ++i) set.insert((*c)[i]);
}

void ProofSimplifier::update_lit_set(BinRes* node, int mode) {
  ProofLitSet& mine = lit_sets[node];
  mine.clear();
  std::vector<Proof*> used;
  if (mode <= 0) used.push_back(node->first);
  if (mode >= 0) used.push_back(node->second);
  // A premise no other node uses hands its clause over without a copy; the
  // other premise's clause is merged in.
  for (size_t i = 0; i < used.size(); ++i) {
    auto* b = dynamic_cast<BinRes*>(used[i]);
    if (b != nullptr && b->parents == 1) {
      mine.swap(lit_sets[b]);
      used.erase(used.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  for (Proof* q : used) mine.insert(lit_sets[q]);
  if (mode == 0) {
    mine.erase(node->pivot);
    mine.erase(lit_neg(node->pivot));
  }
}

// Here lit_sets holds the clause each node really proves, and counts the size of its tree with
// shared parts counted once per use: a leaf is 1, a resolution of two leaves 3.
Proof* ProofSimplifier::rebuild_proof(BinRes* root) {
  lit_sets.clear();
  counts.clear();
  to_process.push_back(root);
  while (!to_process.empty()) {
    Proof* p = to_process.back();
    if (rebuilt.contains(p)) {
      to_process.pop_back();
      continue;
    }
    auto* b = dynamic_cast<BinRes*>(p);
    if (b == nullptr) {
      init_lit_set(p);
      rebuilt[p] = p;
      counts[p] = 1;
      to_process.pop_back();
      continue;
    }
    bool ready = true;
    for (Proof* q : {b->first, b->second}) {
      if (q != nullptr && !rebuilt.contains(q)) {
        to_process.push_back(q);
        ready = false;
      }
    }
    if (!ready) continue;
    to_process.pop_back();
    uint32_t size = 1;
    for (Proof* q : {b->first, b->second}) {
      if (q != nullptr) size += counts[q];
    }
    counts[b] = size;
    const Lit v = b->pivot;
    Proof* f = b->first == nullptr ? nullptr : rebuilt[b->first];
    Proof* s = b->second == nullptr ? nullptr : rebuilt[b->second];
    // Cuts nearer the leaves may have removed the pivot from a premise. If `first` lacks not v,
    // its clause is already part of the resolvent and `second` is not needed, and likewise the
    // other way round. If both lack their literal, the smaller tree wins, with a tie going to
    // `second`.
    const bool first_has = f != nullptr && lit_sets[b->first].find(lit_neg(v));
    const bool second_has = s != nullptr && lit_sets[b->second].find(v);
    int mode;
    if (f == nullptr) {
      mode = 1;
    } else if (s == nullptr) {
      mode = -1;
    } else if (first_has && second_has) {
      mode = 0;
    } else if (second_has) {
      mode = -1;
    } else if (first_has) {
      mode = 1;
    } else {
      mode = counts[b->first] < counts[b->second] ? -1 : 1;
    }
    if (mode == 0) {
      auto* chain = new BooleanResolutionChain(ref(f));
      chain->add_to_chain(v, ref(s));
      created.push_back(chain);
      rebuilt[b] = chain;
    } else {
      rebuilt[b] = mode < 0 ? f : s;
    }
    update_lit_set(b, mode);
  }
  // Taken before the creation references are dropped, which could otherwise delete the new root.
  Proof* result = ref(rebuilt[root]);
  for (Proof* c : created) unref(c);
  created.clear();
  rebuilt.clear();
  return result;
}

// When the proof has no resolution or nothing was cut, the input itself comes back with one more
// reference. The binary root is dropped and the work state reset on the throwing path too, so no
// stale entries reach the next call.
Proof* ProofSimplifier::simplify(Proof* proof) {
  BinRes* root = nullptr;
  Proof* result = nullptr;
  try {
    root = make_bin(proof);
    if (root == nullptr) {
      result = ref(proof);
    } else if (!do_simplify(root)) {
      result = ref(proof);
    } else {
      result = rebuild_proof(root);
    }
  } catch (...) {
    for (Proof* c : created) unref(c);
    created.clear();
    unref(root);
    reset();
    throw;
  }
  unref(root);
  reset();
  return result;
}

void ProofSimplifier::reset() {
  counts.clear();
  lit_sets.clear();
  bin_map.clear();
  rebuilt.clear();
  to_process.clear();
  statuses.clear();
}

// ---- dump -----------------------------------------------------------------

namespace {

long signed_lit(Lit l) {
  // Shifted by one because variable 0 could not carry a minus sign: not x0 prints as -1 and x4 as
  // 5.
  const long v = dpll::lit_var(l) + 1;
  return dpll::lit_sign(l) ? -v : v;
}

}  // namespace

// Recursive and without a cache: a shared node is printed at each use, and a deep proof needs a
// deep call stack.
void ProofSimplifier::debug_dump_rec(const Proof* p, int indent, std::ostream& out) {
  out << std::string(static_cast<size_t>(indent), ' ');
  if (p == nullptr) {
    out << "<NULL>";
    return;
  }
  if (auto* b = dynamic_cast<const BinRes*>(p)) {
    out << "(res\n";
    debug_dump_rec(b->first, indent + 2, out);
    out << " " << signed_lit(b->pivot) << "\n";
    debug_dump_rec(b->second, indent + 2, out);
    out << ")";
    return;
  }
  if (auto* c = dynamic_cast<const BooleanResolutionChain*>(p)) {
    out << "(res\n";
    debug_dump_rec(c->first, indent + 2, out);
    for (const auto& [l, q] : c->steps) {
      out << " " << signed_lit(l) << "\n";
      debug_dump_rec(q, indent + 2, out);
    }
    out << ")";
    return;
  }
  out << "(leaf";
  const dpll::Clause* clause = nullptr;
  if (auto* h = dynamic_cast<const ClauseHyp*>(p)) clause = h->clause;
  if (auto* t = dynamic_cast<const TheoryLemma*>(p)) clause = t->clause;
  if (clause != nullptr) {
    for (uint32_t i = 0; i < clause->size(); ++i) out << " " << signed_lit((*clause)[i]);
  }
  out << ")";
}

void ProofSimplifier::debug_dump(const Proof* proof, std::ostream& out) {
  debug_dump_rec(proof, 0, out);
  out << "\n";
  out.flush();
}

}  // namespace brox::proof
