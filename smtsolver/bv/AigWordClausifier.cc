#include "smtsolver/bv/AigWordClausifier.h"

#include <algorithm>

namespace brox::bv {

namespace {

uint64_t node_of(uint64_t lit) {
  return lit & ~uint64_t{1};
}

bool is_and(uint64_t node) {
  return AigManager::aig_node(node)->right != 0;
}

const AigManager::SopTable& sop_table() {
  static const AigManager::SopTable table = [] {
    AigManager::SopTable t;
    AigManager::cnf_init_sop_data(t);
    return t;
  }();
  return table;
}

AigManager::Cut trivial_cut(uint64_t node) {
  return AigManager::Cut{0xaaaa, 1, 1u << (node % 32), {node, 0, 0, 0}};
}

}  // namespace

AigWordClausifier::AigWordClausifier(TermManager* tm, const Configuration::Theory::Bv* config)
    : WordClausifierBase(tm, config, "not supported! "),
      cut_mode(config != nullptr && config->bit_blast_mode == 2) {
  // The constant node stands for the true bit in every sink.
  literals.insert({node_of(gates.aig.aig_true()), l_true});
}

BvLit AigWordClausifier::lit_of(uint64_t aig_lit) const {
  const auto it = literals.find(node_of(aig_lit));
  if (it == literals.end()) return l_undef;
  return AigManager::aig_is_negated(aig_lit) ? -it->second : it->second;
}

BvLit AigWordClausifier::give_lit(uint64_t node, ClauseSink* sink, uint64_t proxy_node,
                                  BvLit proxy_lit) {
  const BvLit l = !proxy_lit.is_undef() && node == proxy_node ? proxy_lit : sink->new_atom();
  literals.insert({node, l});
  if (!scopes.empty()) scopes.back().push_back(node);
  return l;
}

bool AigWordClausifier::get_bits(const Term_* t, Word& out) {
  const AigWord* w = builder.lookup(t);
  if (w == nullptr) return false;
  Word bits(w->size(), l_undef);
  for (size_t i = 0; i < w->size(); ++i) bits[i] = lit_of((*w)[i]);
  // An operator whose circuit is only partly converted has no bits to
  // read: its value comes from its arguments.
  const bool partial = std::any_of(bits.begin(), bits.end(), [](BvLit b) { return b.is_undef(); });
  if (partial && WordBuilder<AigGates>::has_hook(builder.tm->get_tag(t->get_symbol()))) {
    return false;
  }
  out.swap(bits);
  return true;
}

BvLit AigWordClausifier::bit_blast(const Term_* t, ClauseSink* sink) {
  const uint64_t n = builder.build(t)[0];
  if (gates.is_true(n)) return l_true;
  if (gates.is_false(n)) return l_false;
  BvLit p;
  uint64_t proxy_node = 0;
  BvLit proxy_lit;
  bool linking = false;
  if (sink->get_proxy(t, &p)) {
    if (!has_lit(node_of(n))) {
      proxy_node = node_of(n);
      proxy_lit = AigManager::aig_is_negated(n) ? -p : p;
    } else {
      linking = true;
    }
  }
  const BvLit r = convert(n, sink, proxy_node, proxy_lit);
  if (!linking) return r;
  sink->add({-r, p});
  sink->add({-p, r});
  return p;
}

void AigWordClausifier::define(uint64_t root, BvLit l, ClauseSink* sink) {
  if (!has_lit(node_of(root))) {
    convert(root, sink, node_of(root), AigManager::aig_is_negated(root) ? -l : l);
    return;
  }
  const BvLit r = convert(root, sink, 0, l_undef);
  sink->add({-r, l});
  sink->add({-l, r});
}

void AigWordClausifier::set_bits(const Term_* t, ClauseSink* sink, const Word& w) {
  if (builder.is_cached(t)) {
    Word bits;
    if (!get_bits(t, bits)) return;
    const AigWord& word = *builder.lookup(t);
    for (size_t i = 0; i < bits.size() && i < w.size(); ++i) {
      if (bits[i].is_undef()) {
        const uint64_t x = word[i];
        literals.insert({node_of(x), AigManager::aig_is_negated(x) ? -w[i] : w[i]});
        if (!scopes.empty()) scopes.back().push_back(node_of(x));
      } else {
        sink->add({-bits[i], w[i]});
        sink->add({bits[i], -w[i]});
      }
    }
    return;
  }
  builder.make_leaf(t);
  const AigWord& word = *builder.lookup(t);
  for (size_t i = 0; i < w.size() && i < word.size(); ++i) {
    literals.erase(node_of(word[i]));
    literals.insert({node_of(word[i]), w[i]});
    if (!scopes.empty()) scopes.back().push_back(node_of(word[i]));
  }
}

bool AigWordClausifier::bit_blast_theory_eq(BvLit l, const Term_* a, const Term_* b,
                                            ClauseSink* sink) {
  const AigWord wa = builder.build(a);
  const AigWord wb = builder.build(b);
  const uint64_t e = circuits::equal(gates, wa, wb, AigGates::none());
  if (gates.is_false(e)) return false;
  if (gates.is_true(e)) {
    sink->add({l});
    return true;
  }
  define(e, l, sink);
  return true;
}

// The value another theory reads for an interface term must be the one its
// circuit gives (division by zero included), also when the term occurs in
// no atom, so each of its bits gets a literal tied to the circuit.
void AigWordClausifier::notify_interface_term(const Term_* t, ClauseSink* sink) {
  const AigWord word = builder.is_cached(t) ? *builder.lookup(t) : builder.build(t);
  for (const uint64_t bit : word) convert(bit, sink, 0, l_undef);
}

void AigWordClausifier::pop_backtrack_point() {
  if (scopes.empty()) return;
  for (const uint64_t node : scopes.back()) literals.erase(node);
  scopes.pop_back();
}

bool AigWordClausifier::make_bits(const Term_* t, Word& out, ClauseSink* sink) {
  // Only built terms have bits to tie to; a term without a word gets none
  // rather than a read of a missing word.
  const AigWord* word = builder.lookup(t);
  if (word == nullptr) return false;
  const AigWord bits = *word;
  AigWord inputs(bits.size());
  for (auto& x : inputs) x = gates.fresh();
  const uint64_t e = circuits::equal(gates, inputs, bits, AigGates::none());
  const BvLit r = convert(e, sink, 0, l_undef);
  sink->add({r});
  out.assign(bits.size(), l_undef);
  for (size_t i = 0; i < inputs.size(); ++i) {
    out[i] = lit_of(inputs[i]);
    if (out[i].is_undef()) return false;
  }
  return true;
}

BvLit AigWordClausifier::convert(uint64_t root, ClauseSink* sink, uint64_t proxy_node,
                                 BvLit proxy_lit) {
  if (!has_lit(node_of(root))) {
    if (cut_mode) {
      cut_based_conversion(root, sink, proxy_node, proxy_lit);
    } else {
      tseitin(root, sink, proxy_node, proxy_lit);
    }
  }
  return lit_of(root);
}

// Parents within the part of the cone that still needs literals: nodes that
// have one are inputs of this conversion, so the walk stops there.
void AigWordClausifier::count_parents(uint64_t root, AigManager::FanoutMap& parents) {
  hsh::HashSet<uint64_t> visited;
  parents[node_of(root)] = 0;
  stack.assign(1, node_of(root));
  while (!stack.empty()) {
    const uint64_t n = stack.back();
    stack.pop_back();
    if (!is_and(n) || has_lit(n) || visited.contains(n)) continue;
    visited.insert(n);
    const AigManager::Aig_* node = AigManager::aig_node(n);
    for (const uint64_t c : {node->left, node->right}) {
      ++parents[node_of(c)];
      stack.push_back(node_of(c));
    }
  }
}

// Every maximal tree of single-parent, uncomplemented AND nodes becomes one
// multi-input AND with one literal.
void AigWordClausifier::tseitin(uint64_t root, ClauseSink* sink, uint64_t proxy_node,
                                BvLit proxy_lit) {
  AigManager::FanoutMap parents;
  count_parents(root, parents);
  auto parents_of = [&parents](uint64_t n) {
    const auto it = parents.find(n);
    return it == parents.end() ? 0 : it->second;
  };
  std::vector<uint64_t> todo{root};
  std::vector<uint64_t> leaves;
  while (!todo.empty()) {
    const uint64_t m = node_of(todo.back());
    if (has_lit(m)) {
      todo.pop_back();
      continue;
    }
    if (!is_and(m)) {
      give_lit(m, sink, proxy_node, proxy_lit);
      continue;
    }
    const AigManager::Aig_* node = AigManager::aig_node(m);
    work.assign({node->left, node->right});
    bool ready = true;
    while (!work.empty()) {
      const uint64_t y = work.back();
      work.pop_back();
      const uint64_t k = node_of(y);
      if (has_lit(k)) continue;
      if (is_and(k) && !AigManager::aig_is_negated(y) && parents_of(k) < 2) {
        work.push_back(AigManager::aig_node(k)->left);
        work.push_back(AigManager::aig_node(k)->right);
      } else {
        todo.push_back(y);
        ready = false;
      }
    }
    if (!ready) continue;
    leaves.clear();
    work.assign(1, m);
    while (!work.empty()) {
      const uint64_t y = work.back();
      work.pop_back();
      const uint64_t k = node_of(y);
      if (!has_lit(k) && !AigManager::aig_is_negated(y) && is_and(k) &&
          (y == m || parents_of(k) <= 1)) {
        work.push_back(AigManager::aig_node(k)->left);
        work.push_back(AigManager::aig_node(k)->right);
      } else {
        leaves.push_back(y);
      }
    }
    const BvLit l = give_lit(m, sink, proxy_node, proxy_lit);
    for (const uint64_t y : leaves) sink->add({-l, lit_of(y)});
    sink->clause.assign(1, l);
    for (const uint64_t y : leaves) sink->clause.push_back(-lit_of(y));
    sink->add_clause();
  }
}

// Each node of the mapping stands for the function of its best cut of at
// most four inputs, written as the cubes of covers of that function and of
// its complement.
void AigWordClausifier::cut_based_conversion(uint64_t root, ClauseSink* sink, uint64_t proxy_node,
                                             BvLit proxy_lit) {
  using Cut = AigManager::Cut;
  const AigManager::SopTable& sop = sop_table();
  AigManager::FanoutMap parents;
  count_parents(root, parents);
  const size_t count = parents.size();
  const size_t max_cuts = count <= 100000 ? 10 : count <= 500000 ? 8 : count <= 1000000 ? 5 : 4;
  AigManager::CutMap cuts;
  cuts[node_of(gates.aig.aig_true())] = {Cut{0xffff, 0, 0, {0, 0, 0, 0}}};
  stack.assign(1, node_of(root));
  while (!stack.empty()) {
    const uint64_t n = stack.back();
    if (cuts.contains(n)) {
      stack.pop_back();
      continue;
    }
    if (!is_and(n) || has_lit(n)) {
      stack.pop_back();
      cuts[n] = {trivial_cut(n)};
      continue;
    }
    const AigManager::Aig_* node = AigManager::aig_node(n);
    const uint64_t a = node_of(node->left);
    const uint64_t b = node_of(node->right);
    bool pushed = false;
    for (const uint64_t c : {a, b}) {
      if (!cuts.contains(c)) {
        stack.push_back(c);
        pushed = true;
      }
    }
    if (pushed) continue;
    stack.pop_back();
    AigManager::CutList list{trivial_cut(n)};
    const AigManager::CutList& ca = cuts.find(a)->second;
    const AigManager::CutList& cb = cuts.find(b)->second;
    for (size_t i = 0; i < ca.size() && list.size() < max_cuts; ++i) {
      for (size_t j = 0; j < cb.size() && list.size() < max_cuts; ++j) {
        Cut merged{};
        if (!AigManager::merge_cuts(ca[i], cb[j], merged)) continue;
        if (AigManager::filter_cut(merged, list)) continue;
        merged.truth_table = AigManager::cut_compute_truth_table(
            merged, ca[i], AigManager::aig_is_negated(node->left), cb[j],
            AigManager::aig_is_negated(node->right));
        if (AigManager::cut_minimize_support(merged, true)) AigManager::filter_cut(merged, list);
        list.push_back(merged);
      }
    }
    cuts[n] = std::move(list);
  }
  gates.aig.compute_best_cuts(stack, root, cuts, parents, sop);
  std::vector<uint64_t> mapping;
  gates.aig.get_nodes_in_mapping(stack, root, cuts, parents, mapping);
  for (size_t i = mapping.size(); i-- > 0;) {
    const uint64_t n = mapping[i];
    if (has_lit(n)) continue;
    const BvLit l = give_lit(n, sink, proxy_node, proxy_lit);
    const Cut& cut = cuts.find(n)->second.front();
    if (cut.size == 0) {
      sink->add({cut.truth_table != 0 ? l : -l});
      continue;
    }
    for (const bool complement : {true, false}) {
      const uint16_t table =
          complement ? static_cast<uint16_t>(cut.truth_table ^ 0xffff) : cut.truth_table;
      for (const uint8_t cube : sop[table]) {
        sink->clause.assign(1, complement ? -l : l);
        unsigned code = cube;
        for (int pos = 3; pos >= 0; --pos) {
          const unsigned digit = code % 3;
          code /= 3;
          if (digit == 2 || pos >= cut.size) continue;
          const uint64_t leaf = cut.leaves[pos];
          if (!has_lit(leaf)) give_lit(leaf, sink, proxy_node, proxy_lit);
          const BvLit x = lit_of(leaf);
          sink->clause.push_back(digit == 1 ? -x : x);
        }
        sink->add_clause();
      }
    }
  }
  if (!has_lit(node_of(root))) give_lit(node_of(root), sink, proxy_node, proxy_lit);
}

}  // namespace brox::bv
