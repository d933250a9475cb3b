/*
 * Assembles a resolution proof for each conflict and can re-derive clauses to check the result.
 * begin_proof clears the scratch state, add_res_proof and add_marking_proof collect steps, and
 * end_proof folds them into the current proof, which notify_redundant may extend. set_proof or
 * set_unsat_proof then takes the current proof over, and later conflicts reach it through the
 * constraint it was recorded for. References move along with the steps, so containers that hand
 * their steps on are cleared without releasing them.
 */
#include "smtsolver/fp/acdcl/FpIntervalProofManager.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "smtsolver/fp/acdcl/FpConstraint.h"
#include "smtsolver/fp/acdcl/FpIntervalDomain.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::fp {

using proof::ref;
using proof::unref;

FpIntervalProofManager::~FpIntervalProofManager() {
  // Drops the unfinished chain, the queued marking steps and the current proof; what remains are
  // the references held by the long-lived tables.
  begin_proof();
  unref(unsat_proof);
  for (auto& [c, p] : constraint_proofs) unref(p);
  for (FpIntervalLemma* l : lemmas) unref(l);
}

void FpIntervalProofManager::release_chain(std::vector<Step>& steps) {
  for (const Step& s : steps) unref(s.second);
  steps.clear();
}

void FpIntervalProofManager::begin_proof() {
  release_chain(chain);
  for (auto& [pos, steps] : marking_steps) release_chain(steps);
  marking_steps.clear();
  unref(current);
  current = nullptr;
  // These pointers carry no reference of their own; the lemma table keeps the nodes alive.
  marking_lemmas.clear();
}

FpBoundLit FpIntervalProofManager::make_pivot_lit(const FpBoundElement* const& e,
                                                  bool negated) const {
  IEEEFloat v = e->value;
  // t <= v is t <p next(v): every bound is a lower bound or its negation.
  if (!e->is_lower) v.packed_next(true);
  const IEEEFloat::format& f = v.get_format();
  const Term_* numeral = tm->make_fp_bits_number(v.get_bits(), f.exp_width, f.mant_width);
  // A lower bound t >= v gives the plain literal when negated is false. An upper bound t <= 1
  // gives the opposite sign on the successor of 1, meaning t < next(1), and asking for its
  // negation gives t >= next(1).
  return FpBoundLit(e->term, numeral, e->is_lower == negated);
}

uint64_t FpIntervalProofManager::Lemma_hash_eq::operator()(const FpIntervalLemma* l) const {
  uint64_t h = 0;
  // The mix depends on the order of the literals, as does the equality below, so equal clauses are
  // shared only when their literals come in the same sequence.
  for (const FpBoundLit& lit : l->lits) h ^= (h << 6) + (h >> 2) + lit.hash();
  return h;
}

bool FpIntervalProofManager::Lemma_hash_eq::operator()(const FpIntervalLemma* a,
                                                       const FpIntervalLemma* b) const {
  return a->lits == b->lits;
}

// The table keeps the reference a new node is created with, and the caller gets an additional one.
// For a duplicate the new node is released and the stored one is used instead.
FpIntervalLemma* FpIntervalProofManager::intern(FpIntervalLemma* l) {
  auto [it, inserted] = lemmas.insert(l);
  if (!inserted) {
    unref(l);
    l = *it;
  }
  ref(l);
  return l;
}

// Builds the clause saying that the constraint and the explanation imply the conclusion. With
// constraint c, explanation x >= 1 and conclusion y >= 2 it is {~c, ~[x >= 1], [y >= 2]}; for a
// conflict the last literal is absent.
FpIntervalLemma* FpIntervalProofManager::new_tlemma(const FpBoundElement* const& conclusion,
                                                    const Elements& explanation,
                                                    const FpTLitConstraint* c) {
  std::vector<FpBoundLit> lits;
  lits.reserve(explanation.size() + 2);
  lits.emplace_back(~c->lit);
  for (const FpBoundElement* e : explanation) lits.push_back(make_pivot_lit(e, true));
  if (conclusion != domain->bottom()) lits.push_back(make_pivot_lit(conclusion, false));
  // Sorting makes the result independent of the explanation's order, while the constraint's
  // literal keeps the first place.
  std::sort(lits.begin() + 1, lits.end(), Lemma_lt);
  return intern(new FpIntervalLemma(std::move(lits)));
}

// For stronger x >= 2 and weaker x >= 1 the clause is {~[x >= 2], [x >= 1]}.
FpIntervalLemma* FpIntervalProofManager::new_tlemma(const FpBoundElement* const& stronger,
                                                    const FpBoundElement* const& weaker) {
  return intern(
      new FpIntervalLemma({make_pivot_lit(stronger, true), make_pivot_lit(weaker, false)}));
}

FpIntervalRes* FpIntervalProofManager::new_res(FpIntervalProof* first, FpBoundLit pivot,
                                               FpIntervalProof* proof) {
  auto* res = new FpIntervalRes(first);
  res->steps.emplace_back(pivot, proof);
  return res;
}

// Builds a clause that contains the explained bound positively, to be resolved against the chain's
// clause, which contains its negation. The reason must have gone through set_proof before, since
// its recorded proof becomes part of the step.
void FpIntervalProofManager::add_res_proof(uint64_t position, const FpBoundElement* const& kept,
                                           const FpBoundElement* const& explained,
                                           const FpConstraint& reason,
                                           const Elements& explanation) {
  const bool conflict = explained == domain->bottom();
  // The conflict's step opens the chain and is resolved with nothing before it, so its pivot stays
  // undefined.
  const FpBoundLit pivot = conflict ? FpBoundLit() : make_pivot_lit(explained, false);
  FpIntervalProof* step;
  if (const auto* lit = reason.as_tlit()) {
    FpIntervalLemma* lemma = new_tlemma(explained, explanation, lit);
    FpIntervalProof* hyp = static_cast<FpIntervalProof*>(ref(get_proof(&reason)));
    // Resolving away the constraint's literal leaves only bounds: the explained one and the
    // negated explanation.
    step = new_res(lemma, FpBoundLit(lit->lit), hyp);
  } else {
    // The learnt clause deduced `kept`; weaken its literal to the one needed.
    step = static_cast<FpIntervalProof*>(ref(get_proof(&reason)));
    if (!conflict) {
      const FpBoundLit kept_lit = make_pivot_lit(kept, false);
      // If the learnt clause gives x >= 3 and x >= 2 is needed, the lemma {~[x >= 3], [x >= 2]}
      // replaces the first literal by the second.
      if (kept_lit != pivot) step = new_res(new_tlemma(kept, explained), kept_lit, step);
    }
  }
  // The queued steps must come first: they turn negated weaker bounds into the negated stronger
  // one, which the step for this position then resolves away. In the other order they would bring
  // it back into the clause.
  auto queued = marking_steps.find(position);
  if (queued != marking_steps.end()) {
    chain.insert(chain.end(), queued->second.begin(), queued->second.end());
    marking_steps.erase(queued);
  }
  chain.emplace_back(pivot, step);
}

void FpIntervalProofManager::add_marking_proof(uint64_t position,
                                               const FpBoundElement* const& stronger,
                                               const FpBoundElement* const& weaker) {
  const FpBoundLit weaker_lit = make_pivot_lit(weaker, false);
  // Equal bounds would give a lemma with a literal and its own negation, which resolves to nothing
  // new.
  if (make_pivot_lit(stronger, false) == weaker_lit) return;
  FpIntervalLemma* lemma = new_tlemma(stronger, weaker);
  // Comparing pointers suffices because lemmas are interned. A repeated step would find its pivot
  // already resolved away, so only the first is queued.
  if (!marking_lemmas.insert(lemma).second) {
    unref(lemma);
    return;
  }
  marking_steps[position].emplace_back(weaker_lit, lemma);
}

FpIntervalProof* FpIntervalProofManager::end_proof() {
  unref(current);
  current = nullptr;
  // Steps still queued were not taken by any add_res_proof call; their stronger bounds remain in
  // the final clause.
  for (auto& [pos, steps] : marking_steps) chain.insert(chain.end(), steps.begin(), steps.end());
  marking_steps.clear();
  if (chain.size() == 1) {
    // A lone step already is the proof and needs no chain node; an empty chain leaves current
    // null.
    current = chain.front().second;
  } else if (!chain.empty()) {
    auto* res = new FpIntervalRes(chain.front().second);
    // The first entry becomes the chain's starting clause, so only the later pivots are kept.
    res->steps.assign(chain.begin() + 1, chain.end());
    current = res;
  }
  chain.clear();
  return current;
}

void FpIntervalProofManager::notify_redundant(const FpBoundElement* dropped,
                                              const FpBoundElement* kept) {
  // Needs a current proof whose clause contains the dropped bound. A clause with x >= 3 and x >= 2
  // loses x >= 3, because the lemma {~[x >= 3], [x >= 2]} maps it to the literal already there.
  // The old current proof's reference moves into the new node.
  current = new_res(new_tlemma(dropped, kept), make_pivot_lit(dropped, false), current);
}

void FpIntervalProofManager::set_proof(const FpConstraint& c) {
  FpIntervalProof* p;
  if (const auto* lit = c.as_tlit()) {
    p = new FpIntervalHyp(lit->lit);
  } else {
    // A learnt clause takes the current proof away, so end_proof must have run and a second call
    // would find null.
    p = current;
    current = nullptr;
  }
  // Proofs are keyed by the constraint's address, so the constraint must not move while its proof
  // is needed; recording again at the same address replaces the old proof.
  FpIntervalProof*& slot = constraint_proofs[&c];
  unref(slot);
  slot = p;
}

FpIntervalProof* FpIntervalProofManager::get_proof(const FpConstraint* c) const {
  auto it = constraint_proofs.find(c);
  return it == constraint_proofs.end() ? nullptr : it->second;
}

void FpIntervalProofManager::set_unsat_proof() {
  unref(unsat_proof);
  unsat_proof = current;
  // Clearing current keeps the next begin_proof from releasing the refutation.
  current = nullptr;
}

void FpIntervalProofManager::debug_dump_proof(const FpIntervalProof* p, std::ostream& out,
                                              int indent) {
  p->debug_dump_rec(out, indent, false);
}

void FpIntervalProofManager::debug_dump_proof(const FpIntervalProof* p) {
  std::cout << "BEGIN PROOF\n";
  debug_dump_proof(p, std::cout, 0);
  std::cout << "\nEND PROOF" << std::endl;
}

void FpIntervalProofManager::debug_sort_for_check(std::vector<FpBoundLit>& v) {
  std::sort(v.begin(), v.end(), Lemma_lt);
  // unique removes only neighbouring duplicates, hence the sort before it. The result is a
  // canonical form that lets clauses be compared with ==.
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

namespace {

using Clause = std::vector<FpBoundLit>;

bool has(const Clause& c, const FpBoundLit& l) {
  return std::find(c.begin(), c.end(), l) != c.end();
}

// Resolves current with step on pivot; false when the step does not apply.
bool resolve(Clause& current, const Clause& step, const FpBoundLit& pivot) {
  // Each side must hold the pivot with exactly one sign: current its negation, step the pivot
  // itself. Resolving {~a, b} with {a, c} on a gives {b, c}.
  if (!has(current, ~pivot) || has(current, pivot) || !has(step, pivot) || has(step, ~pivot))
    return false;
  // Erasing one occurrence is enough, because clauses are free of duplicates here.
  current.erase(std::find(current.begin(), current.end(), ~pivot));
  for (const FpBoundLit& l : step)
    if (l != pivot) current.push_back(l);
  FpIntervalProofManager::debug_sort_for_check(current);
  return true;
}

// The clause of every node under the root, bottom up without recursion;
// null for a node whose derivation is invalid.
class DebugCacheCleaner {
 public:
  // A chain stays on the stack until all its premises are cached and is then resolved. The
  // returned pointer belongs to the cache and dies with this object.
  const Clause* derive(const FpIntervalProof* root) {
    std::vector<const FpIntervalProof*> stack{root};
    while (!stack.empty()) {
      const FpIntervalProof* p = stack.back();
      // A shared node can be pushed several times before it is derived; later copies are simply
      // popped.
      if (cache.contains(p)) {
        stack.pop_back();
        continue;
      }
      if (const auto* res = dynamic_cast<const FpIntervalRes*>(p)) {
        bool ready = true;
        auto need = [&](const FpIntervalProof* q) {
          if (!cache.contains(q)) {
            stack.push_back(q);
            ready = false;
          }
        };
        need(res->first);
        for (const auto& s : res->steps) need(s.second);
        if (!ready) continue;
        stack.pop_back();
        cache[p] = resolve_all(*res);
        continue;
      }
      stack.pop_back();
      cache[p] = leaf_clause(p);
    }
    return cache[root].get();
  }

 private:
  static std::unique_ptr<Clause> leaf_clause(const FpIntervalProof* p) {
    std::unique_ptr<Clause> c;
    if (const auto* hyp = dynamic_cast<const FpIntervalHyp*>(p)) {
      c = std::make_unique<Clause>(Clause{FpBoundLit(hyp->lit)});
    } else if (const auto* lemma = dynamic_cast<const FpIntervalLemma*>(p)) {
      c = std::make_unique<Clause>(lemma->lits);
      FpIntervalProofManager::debug_sort_for_check(*c);
    }
    // Other kinds of leaf yield null, which makes every chain that uses them null as well.
    return c;
  }
  std::unique_ptr<Clause> resolve_all(const FpIntervalRes& res) {
    const Clause* first = cache[res.first].get();
    if (first == nullptr) return nullptr;
    auto c = std::make_unique<Clause>(*first);
    for (const auto& [pivot, q] : res.steps) {
      const Clause* step = cache[q].get();
      if (step == nullptr || !resolve(*c, *step, pivot)) return nullptr;
    }
    return c;
  }

  hsh::HashMap<const FpIntervalProof*, std::unique_ptr<Clause>> cache;
};

}  // namespace

bool FpIntervalProofManager::debug_check_unsat_proof(const FpIntervalProof* p,
                                                     std::vector<FpBoundLit>* expected) {
  DebugCacheCleaner cleaner;
  const Clause* got = cleaner.derive(p);
  Clause want;
  if (expected != nullptr) {
    // This reorders the caller's vector and removes its duplicates.
    debug_sort_for_check(*expected);
    want = *expected;
  }
  // A null result means a failed derivation and is not the same as an empty clause, which is a
  // successful refutation.
  if (got != nullptr && *got == want) return true;
  std::cout << "ERROR, expected: ";
  if (expected == nullptr) std::cout << "<empty>";
  for (const FpBoundLit& l : want) std::cout << l.to_str() << ' ';
  std::cout << ", GOT: ";
  if (got != nullptr)
    for (const FpBoundLit& l : *got) std::cout << l.to_str() << ' ';
  std::cout << std::endl;
  return false;
}

}  // namespace brox::fp
