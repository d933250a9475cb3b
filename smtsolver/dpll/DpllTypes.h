// Literals, three-valued truth values and the clause record of the DPLL
// engine. A clause is one block of 32-bit words, so that propagation touches
// one allocation per clause.
#ifndef SMTSOLVER_DPLL_DPLLTYPES_H
#define SMTSOLVER_DPLL_DPLLTYPES_H

#include <cstdint>
#include <ostream>
#include <vector>

namespace brox {

// 0 true, 1 false, 2 undefined: a literal's value is its variable's value
// exclusive-or its sign, and any result with bit 1 set reads as undefined.
using lbool = uint8_t;
inline constexpr lbool l_True = 0;
inline constexpr lbool l_False = 1;
inline constexpr lbool l_Undef = 2;

namespace dpll {

// Twice the variable index plus the sign bit (1: negated).
using Lit = int32_t;
inline constexpr Lit lit_Undef = -2;
// Written at the front of a learnt clause while conflict analysis runs.
inline constexpr Lit lit_Placeholder = -1;

inline Lit mk_lit(int32_t var, bool negated = false) {
  return var + var + (negated ? 1 : 0);
}
inline Lit lit_neg(Lit l) {
  return l ^ 1;
}
inline int32_t lit_var(Lit l) {
  return l >> 1;
}
inline bool lit_sign(Lit l) {
  return (l & 1) != 0;
}

// Prints a literal as its variable index, with "~" in front when negated.
struct outlit {
  explicit outlit(Lit l) : lit(l) {}
  Lit lit;
};
std::ostream& operator<<(std::ostream& out, const outlit& l);

// Prints literals separated by single blanks.
struct outlits {
  outlits(const Lit* b, const Lit* e) : begin(b), end(e) {}
  explicit outlits(const std::vector<Lit>& v) : begin(v.data()), end(v.data() + v.size()) {}
  const Lit* begin;
  const Lit* end;
};
std::ostream& operator<<(std::ostream& out, const outlits& l);

// Words: header (size in bits 0-23, literal block distance in bits 24-31),
// the literals, the id word (bit 0 extended, bits 1-31 the signed id), the
// flags word (bit 0 learnt, bit 1 theory lemma, bits 2-31 the reference
// count), the activity (learnt) or abstraction (not learnt), and in an
// extended record the preprocessor state and backtrack-point variable.
class Clause {
 public:
  static constexpr uint32_t MAX_SIZE = (1u << 24) - 1;

  Clause(const Clause&) = delete;
  Clause& operator=(const Clause&) = delete;

  uint32_t size() const { return w()[0] & MAX_SIZE; }
  Lit& operator[](uint32_t i) { return reinterpret_cast<Lit&>(w()[1 + i]); }
  Lit operator[](uint32_t i) const { return static_cast<Lit>(w()[1 + i]); }
  Lit* begin() { return reinterpret_cast<Lit*>(w() + 1); }
  Lit* end() { return begin() + size(); }

  uint32_t get_lbd() const { return w()[0] >> 24; }
  void set_lbd(uint64_t d) { w()[0] = size() | (static_cast<uint32_t>(d > 255 ? 255 : d) << 24); }

  bool is_extended() const { return (id_word() & 1) != 0; }
  int32_t get_id() const { return static_cast<int32_t>(id_word()) >> 1; }
  bool is_learnt() const { return (flags_word() & 1) != 0; }
  bool is_theory_lemma() const { return (flags_word() & 2) != 0; }
  void set_theory_lemma(bool yes) {
    flags_word() = yes ? (flags_word() | 2) : (flags_word() & ~2u);
  }
  uint32_t ref_count() const { return flags_word() >> 2; }

  float& activity() { return reinterpret_cast<float&>(w()[size() + 3]); }
  uint32_t abstraction() const { return w()[size() + 3]; }
  // Computed over every literal except the given backtrack-point variable.
  void compute_abstraction(int32_t skip_var = -1);
  int32_t& state() { return reinterpret_cast<int32_t&>(w()[size() + 4]); }
  int32_t& btpoint_var() { return reinterpret_cast<int32_t&>(w()[size() + 5]); }

  void retain() { flags_word() += 4; }
  // Frees the record when the last reference goes.
  void release();

  bool contains_var(int32_t v) const;
  // Removes the i-th literal, keeping the order of the others; the words
  // behind the literals move down with them.
  void remove_literal(uint32_t i);

 private:
  friend Clause* Clause_new(bool, int32_t, const Lit*, size_t, bool, bool);
  Clause() = default;
  uint32_t id_word() const { return w()[size() + 1]; }
  uint32_t& flags_word() { return w()[size() + 2]; }
  uint32_t flags_word() const { return w()[size() + 2]; }

  uint32_t* w() { return &header_; }
  const uint32_t* w() const { return &header_; }

  // The rest of the block follows the first word.
  uint32_t header_;
};

// Makes a record holding one reference. Throws brox::Exception for 2^24
// literals or more, before anything is allocated.
Clause* Clause_new(bool extended, int32_t id, const Lit* lits, size_t n, bool learnt,
                   bool theory_lemma);

std::ostream& operator<<(std::ostream& out, const Clause& c);

}  // namespace dpll
}  // namespace brox

#endif
