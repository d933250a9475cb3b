#include "smtsolver/bv/AigWordClausifier.h"

#include <algorithm>

#include "smtsolver/bv/AigClauseSink.h"

namespace brox::bv {

namespace {

uint64_t node_of(uint64_t lit) {
  return lit & ~uint64_t{1};
}

}  // namespace

AigWordClausifier::AigWordClausifier(TermManager* tm, const Configuration::Theory::Bv* config,
                                     bool ite_hooks)
    : WordClausifierBase(tm, config, "BV:AIG Word clausifier - ", "not supported! ", ite_hooks),
      cut_mode(config != nullptr && config->bit_blast_mode == 2) {
  // The constant node stands for the true bit in every sink.
  literals.insert({node_of(gates.aig.aig_true()), l_true});
}

BvLit AigWordClausifier::lit_of(uint64_t aig_lit) const {
  const auto it = literals.find(node_of(aig_lit));
  if (it == literals.end()) return l_undef;
  return AigManager::aig_is_negated(aig_lit) ? -it->second : it->second;
}

bool AigWordClausifier::get_bits(const Term_* t, Word& out) {
  const AigWord* w = builder.lookup(t);
  if (w == nullptr) return false;
  Word bits(w->size(), l_undef);
  for (size_t i = 0; i < w->size(); ++i) bits[i] = lit_of((*w)[i]);
  // An operator whose circuit is only partly converted has no bits to
  // read: its value comes from its arguments.
  const bool partial = std::any_of(bits.begin(), bits.end(), [](BvLit b) { return b.is_undef(); });
  if (partial && builder.has_hook(builder.tm->get_tag(t->get_symbol()))) {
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
  if (logger->verbosity >= 4) {
    (*logger)("BV") << loglevel(4) << "BV:AIG Word clausifier - bit blasting term: " << t->get_id()
                    << endlog;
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
  const uint64_t e = circuits::word_equal(gates, wa, wb, AigGates::none());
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
  const uint64_t e = circuits::word_equal(gates, inputs, bits, AigGates::none());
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
  if (has_lit(node_of(root))) return lit_of(root);
  AigClauseSink out{sink,    &literals,  scopes.empty() ? nullptr : &scopes.back(),
                    l_undef, proxy_node, proxy_lit};
  // The cut lists are sized by the cone; both cut filters are on.
  if (cut_mode) {
    gates.aig.aig2cnf_ls(root, out, 0, true);
  } else {
    gates.aig.aig2cnf_tseitin(root, out);
  }
  const BvLit result = out.result;
  state_invariants(sink);
  return result;
}

// An invariant is stated when its anchor has a literal and the invariant
// has none or another than it was stated with (its scope closed since).
// Converting it may give further anchors literals, so the walk repeats
// until a pass states nothing.
void AigWordClausifier::state_invariants(ClauseSink* sink) {
  if (stating) return;
  stating = true;
  for (bool again = true; again;) {
    again = false;
    for (size_t k = 0; k < gates.invariants.size(); ++k) {
      const AigGates::Invariant inv = gates.invariants[k];
      if (!has_lit(node_of(inv.anchor)) && !gates.is_true(inv.anchor) &&
          !gates.is_false(inv.anchor)) {
        continue;
      }
      const BvLit have = lit_of(inv.bit);
      if (!have.is_undef() && have == inv.stated) continue;
      const BvLit l = convert(inv.bit, sink, 0, l_undef);
      sink->add({l});
      gates.invariants[k].stated = l;
      again = true;
    }
  }
  stating = false;
}

}  // namespace brox::bv
