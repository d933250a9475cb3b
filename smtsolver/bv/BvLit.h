// The shared vocabulary of bit-blasting: the value of one bit (a constant or
// a literal of a DPLL variable), the receiver of the clauses that define the
// bits, and the abstract word clausifier that maps terms to words of bits.
//
// A word is a vector of bits, element 0 the least significant; a Boolean
// term has a word of exactly one bit.
#ifndef SMTSOLVER_BV_BVLIT_H
#define SMTSOLVER_BV_BVLIT_H

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <vector>

#include "smtsolver/foundation/Exception.h"

namespace brox {

class Logger;
class Term_;
class TerminationTest;
class FpBvCombination;

namespace bv {

// Codes: 0 undefined, 1 true, -1 false, v >= 2 the positive literal of DPLL
// variable v - 2, v <= -2 the negative literal of variable -v - 2. Negation
// is arithmetic negation, so complementary literals add up to 0.
class BvLit {
 public:
  constexpr BvLit() = default;
  constexpr explicit BvLit(int32_t code) : code_(code) {}
  static constexpr BvLit of_var(int32_t var) { return BvLit(var + 2); }

  constexpr int32_t code() const { return code_; }
  constexpr BvLit operator-() const { return BvLit(-code_); }
  constexpr bool operator==(const BvLit&) const = default;
  constexpr bool is_true() const { return code_ == 1; }
  constexpr bool is_false() const { return code_ == -1; }
  constexpr bool is_const() const { return code_ == 1 || code_ == -1; }
  constexpr bool is_undef() const { return code_ == 0; }
  constexpr bool is_negated() const { return code_ < 0; }
  // Only for variable literals (|code| >= 2).
  constexpr int32_t var() const { return (code_ < 0 ? -code_ : code_) - 2; }
  constexpr int32_t to_dpll() const { return 2 * var() + (code_ < 0 ? 1 : 0); }

 private:
  int32_t code_ = 0;
};

inline constexpr BvLit l_undef{0};
inline constexpr BvLit l_true{1};
inline constexpr BvLit l_false{-1};

using Word = std::vector<BvLit>;

// "T", "F", "?", the variable number, or "~" and the variable number.
std::ostream& operator<<(std::ostream& out, BvLit l);
// Most significant bit first: "[ 5, ~3, T ]"; the empty word is "[ ]".
std::ostream& operator<<(std::ostream& out, const Word& w);

// Receives the clauses that bit-blasting produces. A producer appends the
// literals of one clause to `clause` and calls add_clause, which consumes
// the buffer: false bits are dropped, a true bit satisfies the clause (it is
// not added), the rest goes to the sink's solver, even when nothing is left
// (the empty clause).
class ClauseSink {
 public:
  virtual ~ClauseSink() = default;
  virtual void set_logger(Logger*) {}
  virtual void set_termination_test(const TerminationTest*) {}
  // A fresh variable of the sink's solver, as its positive literal.
  virtual BvLit new_atom() = 0;
  // The literal of the variable standing for the Boolean term t, when the
  // sink has proxies; false (and out untouched) otherwise.
  virtual bool get_proxy(const Term_* t, BvLit* out) = 0;
  virtual void add_clause() = 0;

  // Helper for producers: the clause made of the given literals.
  void add(std::initializer_list<BvLit> lits) {
    clause.assign(lits);
    add_clause();
  }

  Word clause;

 protected:
  // Applies the filtering of add_clause to `clause` and empties it: false
  // when a true bit satisfies it, else true with the DPLL literals in out.
  bool take_clause(std::vector<int32_t>& out);
};

// The abstract bit-blaster. Terms are owned by their term manager, sinks by
// their engine; words belong to the clausifier.
class WordClausifierInterface {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  virtual ~WordClausifierInterface() = default;
  // The logger stays the caller's.
  virtual void set_logger(Logger* l) = 0;
  virtual void set_termination_test(const TerminationTest* t) = 0;
  virtual bool is_cached(const Term_* t) const = 0;
  // The bits of t as literals of the sink's solver; false (out untouched)
  // when the clausifier cannot state them.
  virtual bool get_bits(const Term_* t, Word& out) = 0;
  // Gives t a word, sends the defining clauses and returns bit 0 of t.
  virtual BvLit bit_blast(const Term_* t, ClauseSink* sink) = 0;
  virtual void set_bits(const Term_* t, ClauseSink* sink, const Word& w) = 0;
  // Forgets the words cached since t was bit-blasted, t included; null goes
  // back to the latest scope.
  virtual void retract_upto(const Term_* t) = 0;
  // Makes l equivalent to a = b; false, adding nothing, when the equality
  // is impossible.
  virtual bool bit_blast_theory_eq(BvLit l, const Term_* a, const Term_* b, ClauseSink* sink) = 0;
  virtual void notify_interface_term(const Term_* t, ClauseSink* sink) = 0;
  virtual bool is_terminal(const Term_* t) const = 0;
  virtual void push_backtrack_point() = 0;
  virtual void pop_backtrack_point() = 0;
  virtual void set_fp_combination(FpBvCombination* c) = 0;
  virtual bool get_new_fp_terms(std::vector<const Term_*>& out) = 0;
  // Fresh literals of the sink tied to the bits of the cached term t.
  virtual bool make_bits(const Term_* t, Word& out, ClauseSink* sink) = 0;
};

}  // namespace bv
}  // namespace brox

#endif
