#include "smtsolver/proofs/IeLocalProofBuilder.h"

#include "smtsolver/dpll/DpllProof.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/proofs/AtomClassifier.h"

namespace brox::itp {

using dpll::Lit;
using dpll::lit_neg;
using dpll::lit_var;
using dpll::proof::ClauseHyp;
using dpll::proof::TheoryLemma;

namespace {

const dpll::Clause* leaf_clause(proof::Proof* p) {
  if (auto* h = dynamic_cast<ClauseHyp*>(p)) return h->clause;
  if (auto* l = dynamic_cast<TheoryLemma*>(p)) return l->clause;
  return nullptr;
}

// Visits the proof below root premises first, each node once, without
// recursion (proofs can be deeper than the stack). A node is visited when it
// is not yet in done; a chain only once all its premises are. Each visit must
// put its node in done. A chain whose premises were pushed is marked on the
// stack: when it is back on top, everything pushed above it has been
// visited, and its premises need no second look-up (done only grows).
template <class Done, class OnLeaf, class OnChain>
void visit_premises_first(proof::Proof* root, const Done& done, OnLeaf on_leaf, OnChain on_chain) {
  using Chain = IeLocalProofBuilder::Chain;
  struct Entry {
    proof::Proof* node;
    Chain* expanded;
  };
  std::vector<Entry> stack{Entry{root, nullptr}};
  while (!stack.empty()) {
    const Entry e = stack.back();
    proof::Proof* n = e.node;
    if (done.contains(n)) {
      stack.pop_back();
      continue;
    }
    if (e.expanded != nullptr) {
      stack.pop_back();
      on_chain(e.expanded);
      continue;
    }
    auto* c = dynamic_cast<Chain*>(n);
    if (c == nullptr) {
      stack.pop_back();
      on_leaf(n);
      continue;
    }
    stack.back().expanded = c;
    if (!done.contains(c->first)) stack.push_back(Entry{c->first, nullptr});
    for (const auto& step : c->steps) {
      if (!done.contains(step.second)) stack.push_back(Entry{step.second, nullptr});
    }
  }
}

}  // namespace

void IeLocalProofBuilder::reset() {
  lit_sets.clear();
  rewritten.clear();
  raised.clear();
  bin_map.clear();
  while (!created.empty()) {
    proof::unref(created.back());
    created.pop_back();
  }
}

IeLocalProofBuilder::Chain* IeLocalProofBuilder::new_res(Proof* first) {
  auto* c = new Chain(first);
  created.push_back(c);
  return c;
}

bool IeLocalProofBuilder::must_raise(Lit l) const {
  const Term_* atom = classifier->dpll->proxy_term(lit_var(l));
  return atom != nullptr && classifier->term_is_mixed(atom);
}

bool IeLocalProofBuilder::has_lit(Proof* p, Lit l) const {
  auto it = lit_sets.find(p);
  return it != lit_sets.end() && it->second.find(l);
}

void IeLocalProofBuilder::set_raised(Proof* p, Proof* q) {
  auto it = raised.find(p);
  if (it != raised.end() && it->second != q && it->second != p) {
    throw error("set_raised on an already-raised proof");
  }
  raised[p] = q;
}

IeLocalProofBuilder::Proof* IeLocalProofBuilder::get_raised(Proof* p) const {
  auto it = raised.find(p);
  return it == raised.end() ? p : it->second;
}

void IeLocalProofBuilder::find_subproofs_to_rewrite(Chain* root, std::vector<Chain*>& out) {
  // The walk meets the same pivot variables over and over, and the classifier
  // does not change during it: each variable is classified once. By
  // variable: 0 not asked yet, 1 raised, 2 not.
  std::vector<uint8_t> raised_var;
  auto raise = [&](Lit l) {
    const int32_t v = lit_var(l);
    if (v < 0) return must_raise(l);
    const auto i = static_cast<size_t>(v);
    if (i >= raised_var.size()) raised_var.resize(i + 1, 0);
    if (raised_var[i] == 0) raised_var[i] = must_raise(l) ? 1 : 2;
    return raised_var[i] == 1;
  };
  visit_premises_first(
      root, rewritten, [&](Proof* leaf) { rewritten[leaf] = leaf; },
      [&](Chain* c) {
        rewritten[c] = c;
        for (auto it = c->steps.rbegin(); it != c->steps.rend(); ++it) {
          if (raise(it->first)) {
            out.push_back(c);
            break;
          }
        }
      });
  rewritten.clear();
}

IeLocalProofBuilder::Proof* IeLocalProofBuilder::make_binary(Proof* p) {
  auto on_leaf = [&](Proof* n) {
    bin_map[n] = n;
    if (const dpll::Clause* k = leaf_clause(n)) {
      proof::ProofLitSet& set = lit_sets[n];
      for (uint32_t i = 0; i < k->size(); ++i) set.insert((*k)[i]);
    }
  };
  visit_premises_first(p, bin_map, on_leaf, [&](Chain* c) {
    Proof* first = bin_map[c->first];
    auto* cur = new Chain(proof::ref(first));
    proof::ProofLitSet set = lit_sets[first];
    for (size_t i = 0; i < c->steps.size(); ++i) {
      const auto& [l, s] = c->steps[i];
      Proof* b = bin_map[s];
      cur->add_to_chain(l, proof::ref(b));
      set.insert(lit_sets[b]);
      set.erase(l);
      set.erase(lit_neg(l));
      lit_sets[cur] = set;
      if (i + 1 == c->steps.size()) break;
      cur = new Chain(cur);
    }
    if (c->steps.empty()) lit_sets[cur] = set;
    created.push_back(cur);
    bin_map[c] = cur;
  });
  return bin_map[p];
}

bool IeLocalProofBuilder::lit_set_contained(Proof* x, Proof* a, Lit l, Proof* b) {
  static const std::vector<Lit> none;
  auto lits_of = [this](Proof* p) -> const std::vector<Lit>& {
    auto it = lit_sets.find(p);
    return it == lit_sets.end() || it->second.empty() ? none : it->second.lits();
  };
  const std::vector<Lit>& xs = lits_of(x);
  const std::vector<Lit>& as = lits_of(a);
  const std::vector<Lit>& bs = lits_of(b);
  size_t i = 0;
  size_t j = 0;
  for (Lit y : xs) {
    if (i < as.size() && as[i] == lit_neg(l)) ++i;
    if (j < bs.size() && bs[j] == l) ++j;
    if (i < as.size() && as[i] == y) {
      ++i;
    } else if (j < bs.size() && bs[j] == y) {
      ++j;
    } else {
      return false;
    }
  }
  return true;
}

IeLocalProofBuilder::Proof* IeLocalProofBuilder::stitch(Proof* a, Lit l, Proof* b,
                                                        Proof* replaced) {
  // The ie-local interpolation reads a resolution only on the positive
  // literal with the negative premise first; both orders prove one clause.
  if (dpll::lit_sign(l)) return stitch(b, lit_neg(l), a, replaced);
  const bool a_has = has_lit(a, lit_neg(l));
  if (a_has && has_lit(b, l)) {
    Chain* c = new_res(proof::ref(a));
    c->add_to_chain(l, proof::ref(b));
    if (replaced != nullptr && lit_sets.contains(replaced)) {
      lit_sets[c] = lit_sets[replaced];
      if (lit_set_contained(c, a, l, b)) return c;
    }
    proof::ProofLitSet set = lit_sets[a];
    set.insert(lit_sets[b]);
    set.erase(l);
    set.erase(lit_neg(l));
    lit_sets[c] = set;
    return c;
  }
  return a_has ? b : a;
}

// Moves the resolution on v of `side`'s premises above the first step of
// the chain `side`, which is the negative premise (holding the negation of
// v) when `negative` is set and the positive one otherwise; `other` is the
// opposite premise of the resolution n being raised. The resolutions on v
// keep the negative premise left of `stitch`.
IeLocalProofBuilder::Proof* IeLocalProofBuilder::raise_through(Chain* side, Lit v, Proof* other,
                                                               bool negative, Proof* n) {
  const Lit held = negative ? lit_neg(v) : v;
  auto join = [&](Proof* premise) {
    return negative ? stitch(premise, v, other, nullptr) : stitch(other, v, premise, nullptr);
  };
  Proof* first = side->first;
  const Lit step_lit = side->steps.front().first;
  Proof* second = side->steps.front().second;
  if (has_lit(first, held) && has_lit(second, held)) {
    if (has_lit(other, lit_neg(step_lit))) return do_raise(join(first));
    if (has_lit(other, step_lit)) return do_raise(join(second));
    return stitch(do_raise(join(first)), step_lit, do_raise(join(second)), n);
  }
  Proof* w = has_lit(first, held) ? first : second;
  Proof* q = w == first ? second : first;
  const Lit ql = q == second ? step_lit : lit_neg(step_lit);
  if (has_lit(other, lit_neg(ql))) return do_raise(join(w));
  // q proves a subclause of n's clause by itself, and as a premise of a
  // raised chain it is raised already. Raising it again would move its own
  // resolution, mixed or not, up past its premises: a plain resolution would
  // land under mixed ones, and a q shared by two raised chains would get a
  // second, different raised form.
  if (has_lit(other, ql)) return q;
  return stitch(do_raise(join(w)), ql, q, n);
}

IeLocalProofBuilder::Proof* IeLocalProofBuilder::do_raise(Proof* n) {
  auto* chain = dynamic_cast<Chain*>(n);
  if (chain == nullptr || chain->steps.empty()) {
    set_raised(n, n);
    return n;
  }
  Proof* f = chain->first;
  const auto [step_lit, s] = chain->steps.front();
  const Lit v = dpll::mk_lit(lit_var(step_lit), false);
  Proof* neg = dpll::lit_sign(step_lit) ? s : f;
  Proof* pos = dpll::lit_sign(step_lit) ? f : s;
  auto* nc = dynamic_cast<Chain*>(neg);
  auto* pc = dynamic_cast<Chain*>(pos);
  if (nc != nullptr && nc->steps.empty()) nc = nullptr;
  if (pc != nullptr && pc->steps.empty()) pc = nullptr;
  Proof* result = n;
  if (nc != nullptr && !must_raise(nc->steps.front().first)) {
    result = raise_through(nc, v, pos, true, n);
  } else if (pc != nullptr) {
    result = raise_through(pc, v, neg, false, n);
  } else if (dpll::lit_sign(step_lit)) {
    // A resolution that stays where it is (over two leaves, or over a
    // negative premise whose own pivot is mixed) is turned to resolve on the
    // positive literal with the negative premise first, the only form the
    // ie-local interpolation reads.
    Chain* c = new_res(proof::ref(neg));
    c->add_to_chain(v, proof::ref(pos));
    lit_sets[c] = lit_sets[n];
    result = c;
  }
  set_raised(n, result);
  return result;
}

void IeLocalProofBuilder::do_make_ie_local(Chain* chain) {
  Proof* bin = make_binary(chain);
  // The raised forms are the walk's memo: a chain selected below this one
  // shares its binary nodes with it, and raising them again would make new
  // nodes for what is already raised.
  visit_premises_first(
      bin, raised, [&](Proof* leaf) { set_raised(leaf, leaf); },
      [&](Chain* c) {
        Proof* f2 = get_raised(c->first);
        // Choice: a chain without steps proves its first proof's clause and is
        // raised to what that proof was raised to.
        if (c->steps.empty()) {
          set_raised(c, f2);
          return;
        }
        const Lit h = c->steps.front().first;
        Proof* s = c->steps.front().second;
        Proof* s2 = get_raised(s);
        Proof* o = nullptr;
        if (must_raise(h)) {
          o = stitch(f2, h, s2, c);
          if (o != f2 && o != s2) o = do_raise(o);
        } else if (f2 == c->first && s2 == s) {
          o = c;
        } else {
          o = stitch(f2, h, s2, c);
        }
        set_raised(c, o);
      });
  rewritten[chain] = get_raised(bin);
}

void IeLocalProofBuilder::build_lit_set(Proof* p) {
  auto on_leaf = [&](Proof* n) {
    const dpll::Clause* k = leaf_clause(n);
    if (k == nullptr) throw error("unrecognized proof step");
    proof::ProofLitSet& set = lit_sets[n];
    for (uint32_t i = 0; i < k->size(); ++i) set.insert((*k)[i]);
  };
  visit_premises_first(p, lit_sets, on_leaf, [&](Chain* c) {
    proof::ProofLitSet set = lit_sets[c->first];
    for (const auto& [l, s] : c->steps) {
      set.insert(lit_sets[s]);
      set.erase(l);
      set.erase(lit_neg(l));
    }
    lit_sets[c] = set;
  });
}

IeLocalProofBuilder::Proof* IeLocalProofBuilder::rebuild(Proof* root) {
  auto on_leaf = [&](Proof* n) {
    if (leaf_clause(n) == nullptr) throw error("unrecognized proof rule");
    rewritten[n] = n;
  };
  visit_premises_first(root, rewritten, on_leaf, [&](Chain* c) {
    Proof* first = rewritten[c->first];
    bool changed = first != c->first;
    bool tracking = lit_sets.contains(first);
    for (const auto& step : c->steps) {
      Proof* r = rewritten[step.second];
      changed = changed || r != step.second;
      tracking = tracking || lit_sets.contains(r);
    }
    if (!changed) {
      rewritten[c] = c;
      return;
    }
    if (tracking) {
      build_lit_set(first);
      for (const auto& step : c->steps) build_lit_set(rewritten[step.second]);
    }
    Chain* cur = new_res(proof::ref(first));
    proof::ProofLitSet set;
    if (tracking) set = lit_sets[first];
    for (const auto& [l, s] : c->steps) {
      Proof* r = rewritten[s];
      if (!tracking) {
        cur->add_to_chain(l, proof::ref(r));
        continue;
      }
      if (set.find(lit_neg(l)) && lit_sets[r].find(l)) {
        cur->add_to_chain(l, proof::ref(r));
        set.insert(lit_sets[r]);
        set.erase(l);
        set.erase(lit_neg(l));
      } else if (!set.find(lit_neg(l))) {
        continue;
      } else {
        cur = new_res(proof::ref(r));
        set = lit_sets[r];
      }
    }
    if (tracking) lit_sets[cur] = set;
    rewritten[c] = cur->steps.empty() ? cur->first : cur;
  });
  return rewritten[root];
}

IeLocalProofBuilder::Chain* IeLocalProofBuilder::make_ie_local(Chain* root) {
  reset();
  std::vector<Chain*> selected;
  find_subproofs_to_rewrite(root, selected);
  if (selected.empty()) {
    proof::ref(root);
    return root;
  }
  for (Chain* c : selected) do_make_ie_local(c);
  auto* result = dynamic_cast<Chain*>(rebuild(root));
  if (result != nullptr) proof::ref(result);
  reset();
  return result;
}

}  // namespace brox::itp
