/*
 * Bit-blasts terms into the clause sink each call supplies, keeping their words in the builder's
 * cache. Blasting fills that cache; the other operations read it to tie a term's bits to given,
 * fresh or another term's literals.
 */
#include "smtsolver/bv/WordClausifier.h"

namespace brox::bv {

WordClausifier::WordClausifier(TermManager* tm, const Configuration::Theory::Bv* config,
                               bool ite_hooks)
    : WordClausifierBase(tm, config, "BV:Word clausifier - ", "not supported: ", ite_hooks) {}

bool WordClausifier::get_bits(const Term_* t, Word& out) {
  const Word* w = builder.lookup(t);
  if (w == nullptr) return false;
  out = *w;
  return true;
}

BvLit WordClausifier::bit_blast(const Term_* t, ClauseSink* sink) {
  gates.sink = sink;
  const Word& w = builder.build(t);
  return w.empty() ? l_undef : w[0];
}

// With no word cached, w becomes the term's word and sink goes unused, so it may be null.
// Otherwise two clauses per bit equate the cached word with w.
void WordClausifier::set_bits(const Term_* t, ClauseSink* sink, const Word& w) {
  const Word* c = builder.lookup(t);
  if (c == nullptr) {
    builder.record(t, Word(w));
    return;
  }
  for (size_t i = 0; i < w.size() && i < c->size(); ++i) {
    sink->add({-(*c)[i], w[i]});
    sink->add({(*c)[i], -w[i]});
  }
}

bool WordClausifier::bit_blast_theory_eq(BvLit l, const Term_* a, const Term_* b,
                                         ClauseSink* sink) {
  if (!builder.is_cached(a)) bit_blast(a, sink);
  if (!builder.is_cached(b)) bit_blast(b, sink);
  const Word& wa = *builder.lookup(a);
  const Word& wb = *builder.lookup(b);
  // Opposite literals at one position, say 5 and -5, can never agree, so false is returned before
  // l is tied to anything.
  for (size_t i = 0; i < wa.size() && i < wb.size(); ++i) {
    if (wa[i] == -wb[i]) return false;
  }
  gates.sink = sink;
  const BvLit e = circuits::word_equal(gates, wa, wb, l_undef);
  sink->add({e, -l});
  sink->add({-e, l});
  return true;
}

void WordClausifier::notify_interface_term(const Term_* t, ClauseSink* sink) {
  if (!builder.is_cached(t)) bit_blast(t, sink);
}

bool WordClausifier::make_bits(const Term_* t, Word& out, ClauseSink* sink) {
  // Only bit-blasted terms have bits to tie to; a term without a word gets
  // none rather than a read of a missing word.
  const Word* w = builder.lookup(t);
  if (w == nullptr) return false;
  const Word bits = *w;
  out.resize(bits.size());
  for (size_t i = 0; i < bits.size(); ++i) {
    const BvLit e = sink->new_atom();
    out[i] = e;
    // The two clauses force e to equal the bit: for bit 7 and fresh atom 9, (-9 or 7) and (9 or
    // -7).
    sink->add({-e, bits[i]});
    sink->add({e, -bits[i]});
  }
  return true;
}

}  // namespace brox::bv
