/*
 * Stores a SAT clause as one malloc block of 32-bit words and prints literals and clauses. Word 0
 * holds the size, then come the n literals, the id word, the flags word and the abstraction word,
 * plus two more words when extended. Everything behind the literals is found from the size, so
 * size and layout must change together.
 */
#include "smtsolver/dpll/DpllTypes.h"

#include <cstdlib>
#include <new>

#include "smtsolver/foundation/Exception.h"

namespace brox::dpll {

std::ostream& operator<<(std::ostream& out, const outlit& l) {
  if (lit_sign(l.lit)) out << "~";
  return out << lit_var(l.lit);
}

std::ostream& operator<<(std::ostream& out, const outlits& l) {
  for (const Lit* p = l.begin; p != l.end; ++p) {
    if (p != l.begin) out << " ";
    out << outlit(*p);
  }
  return out;
}

// Sets bit v mod 32 per variable: 3 and 35 share bit 3, so only a clear bit proves absence.
void Clause::compute_abstraction(int32_t skip_var) {
  uint32_t abs = 0;
  for (uint32_t i = 0; i < size(); ++i) {
    const int32_t v = lit_var((*this)[i]);
    if (v != skip_var) abs |= 1u << (v & 31);
  }
  w()[size() + 3] = abs;
}

void Clause::release() {
  // The count sits above the two flag bits, so one reference is worth 4.
  flags_word() -= 4;
  if (ref_count() == 0) std::free(this);
}

bool Clause::contains_var(int32_t v) const {
  for (uint32_t i = 0; i < size(); ++i) {
    if (lit_var((*this)[i]) == v) return true;
  }
  return false;
}

void Clause::remove_literal(uint32_t i) {
  const uint32_t n = size();
  const uint32_t words = n + 4 + (is_extended() ? 2 : 0);
  uint32_t* p = w();
  // The trailing words slide down too: with n = 3 and i = 1, words 3 to 6 move to 2 to 5.
  for (uint32_t k = 1 + i; k + 1 < words; ++k) p[k] = p[k + 1];
  p[0] = (p[0] & ~MAX_SIZE) | (n - 1);
}

Clause* Clause_new(bool extended, int32_t id, const Lit* lits, size_t n, bool learnt,
                   bool theory_lemma) {
  if (n > Clause::MAX_SIZE) {
    throw Exception("max clause size exceeded (size: ")
        << n << ", max: " << Clause::MAX_SIZE << ")";
  }
  const size_t nwords = n + 4 + (extended ? 2 : 0);
  void* mem = std::malloc(nwords * sizeof(uint32_t));
  if (mem == nullptr) throw std::bad_alloc();
  auto* c = static_cast<Clause*>(mem);
  c->w()[0] = static_cast<uint32_t>(n);
  for (size_t i = 0; i < n; ++i) c->w()[1 + i] = static_cast<uint32_t>(lits[i]);
  c->w()[n + 1] = (static_cast<uint32_t>(id) << 1) | (extended ? 1u : 0u);
  // The 4 is the creator's own reference.
  c->w()[n + 2] = 4u | (learnt ? 1u : 0u) | (theory_lemma ? 2u : 0u);
  if (learnt) {
    c->activity() = 0.0f;
  } else {
    c->compute_abstraction();
  }
  if (extended) {
    c->state() = 0;
    c->btpoint_var() = -1;
  }
  return c;
}

std::ostream& operator<<(std::ostream& out, const Clause& c) {
  out << "C" << c.get_id() << (c.is_learnt() ? "L" : "") << (c.is_theory_lemma() ? "T" : "") << "(";
  for (uint32_t i = 0; i < c.size(); ++i) {
    if (i > 0) out << " ";
    out << outlit(c[i]);
  }
  out << ") S:";
  int32_t btvar = -1;
  if (!c.is_extended()) {
    out << "A";
  } else {
    auto& m = const_cast<Clause&>(c);
    static const char letters[] = "ANILD";
    // A state outside 0 to 4 prints no letter.
    if (m.state() >= 0 && m.state() <= 4) out << letters[m.state()];
    btvar = m.btpoint_var();
  }
  return out << " L:" << btvar << " lrnt:" << (c.is_learnt() ? 1 : 0) << ")";
}

}  // namespace brox::dpll
