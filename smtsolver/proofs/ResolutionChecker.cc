/*
 * Recomputes the clause of each node it reaches from the root, working up from the leaves. leaf()
 * checks and loads the leaves, derive() resolves along the chains and keeps results in `derived`,
 * and check_refutation() judges the final clause. Clauses stay sorted and free of duplicates
 * throughout, which the binary searches and set unions need.
 */
#include "smtsolver/proofs/ResolutionChecker.h"

#include <algorithm>
#include <iterator>

#include "smtsolver/dpll/DpllProof.h"

namespace brox::proof {

using dpll::Lit;
using dpll::lit_neg;
using dpll::lit_var;
using dpll::proof::AssumptionHyp;
using dpll::proof::BooleanResolutionChain;
using dpll::proof::ClauseHyp;
using dpll::proof::TheoryLemma;

namespace {

std::vector<Lit> sorted_clause(const dpll::Clause& c) {
  std::vector<Lit> out;
  for (uint32_t i = 0; i < c.size(); ++i) out.push_back(c[i]);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool has(const std::vector<Lit>& c, Lit l) {
  return std::binary_search(c.begin(), c.end(), l);
}

}  // namespace

// Returns false so that callers can record a reason and leave in one statement. The first reason
// is kept over later ones.
bool ResolutionChecker::fail(const std::string& why) {
  if (fault.empty()) fault = why;
  return false;
}

bool ResolutionChecker::leaf(const Proof* p, std::vector<Lit>& out) {
  ++leaves;
  if (auto* a = dynamic_cast<const AssumptionHyp*>(p)) {
    out = sorted_clause(*a->clause);
    if (out.size() != 1) return fail("assumption leaf is not a unit clause");
    if (!assumed(out[0])) return fail("assumption leaf over a literal the search did not assume");
    problem.push_back(a->clause);
    return true;
  }
  if (auto* h = dynamic_cast<const ClauseHyp*>(p)) {
    out = sorted_clause(*h->clause);
    // A learnt clause has to be derived by a chain, so it may not stand as a leaf. Clauses that
    // are not theory lemmas are collected in `problem` as those the proof takes as given.
    if (h->clause->is_learnt()) return fail("leaf is a learnt clause");
    if (h->clause->is_theory_lemma() && !lemma_valid(*h->clause)) {
      return fail("leaf is an invalid theory lemma");
    }
    if (!h->clause->is_theory_lemma()) problem.push_back(h->clause);
    return true;
  }
  if (auto* t = dynamic_cast<const TheoryLemma*>(p)) {
    out = sorted_clause(*t->clause);
    if (!lemma_valid(*t->clause)) return fail("theory lemma is not valid");
    return true;
  }
  return fail("unknown proof node");
}

bool ResolutionChecker::derive(const Proof* root, std::vector<Lit>& out) {
  if (root == nullptr) return fail("missing proof node");
  // Post-order without recursion: refutations chain learnt clauses
  // arbitrarily deep.
  std::vector<const Proof*> todo{root};
  while (!todo.empty()) {
    const Proof* p = todo.back();
    if (derived.contains(p)) {
      todo.pop_back();
      continue;
    }
    auto* chain = dynamic_cast<const BooleanResolutionChain*>(p);
    if (chain == nullptr) {
      std::vector<Lit> c;
      if (!leaf(p, c)) return false;
      derived[p] = std::move(c);
      todo.pop_back();
      continue;
    }
    bool ready = true;
    // False means a null premise. A premise not yet derived is pushed and clears `ready`, so the
    // chain is tried again later.
    auto need = [&](const Proof* q) {
      if (q == nullptr) return fail("missing proof node");
      if (!derived.contains(q)) {
        todo.push_back(q);
        ready = false;
      }
      return true;
    };
    if (!need(chain->first)) return false;
    for (const auto& step : chain->steps) {
      if (!need(step.second)) return false;
    }
    if (!ready) continue;
    todo.pop_back();
    std::vector<Lit> acc = derived[chain->first];
    for (const auto& [pivot, q] : chain->steps) {
      const std::vector<Lit>& other = derived[q];
      // The sign stored with the pivot is ignored; the clauses themselves tell which side holds
      // which literal.
      const Lit pos = dpll::mk_lit(lit_var(pivot));
      const Lit neg = lit_neg(pos);
      const bool pos_here = has(acc, pos) && has(other, neg);
      const bool neg_here = has(acc, neg) && has(other, pos);
      // Exactly one orientation must hold: both false means the pivot does not clash, both true
      // that each premise has both signs. For {x1, x2} and {not x1, x3} only pos_here is true, and
      // {x2, x3} results.
      if (pos_here == neg_here) {
        return fail("resolution on variable " + std::to_string(lit_var(pivot)) +
                    " not present with opposite signs in both premises");
      }
      const Lit drop_acc = pos_here ? pos : neg;
      std::vector<Lit> next;
      std::set_union(acc.begin(), acc.end(), other.begin(), other.end(), std::back_inserter(next));
      next.erase(std::remove_if(next.begin(), next.end(),
                                [&](Lit l) { return l == drop_acc || l == lit_neg(drop_acc); }),
                 next.end());
      // Comparing neighbours relies on the two literals of a variable being adjacent in sorted
      // order.
      for (size_t i = 1; i < next.size(); ++i) {
        if (next[i] == lit_neg(next[i - 1])) {
          return fail("resolvent is a tautology");
        }
      }
      acc.swap(next);
      ++resolutions;
    }
    derived[p] = std::move(acc);
  }
  out = derived[root];
  return true;
}

std::string ResolutionChecker::check_refutation(const Proof* root) {
  std::vector<Lit> clause;
  if (!derive(root, clause)) return fault;
  // The last clause need not be empty: under assumptions a and b, {not a, not b} is accepted,
  // since it contradicts them.
  for (Lit l : clause) {
    if (!assumed(lit_neg(l))) return "refutation ends in a clause with a non-assumption literal";
  }
  return "";
}

}  // namespace brox::proof
