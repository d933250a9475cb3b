/*
 * Converts bound literals into floating-point atoms, text and hash keys, and prints and releases
 * the proof trees built from them. Bounds follow a total order in which NaN lies below every
 * number and -0 below +0, so the conversion has to bridge the gap to fp.leq. Printing recurses
 * from the root through virtual calls, and destruction passes from a node to its children through
 * their reference counts.
 */
#include "smtsolver/fp/acdcl/FpIntervalProof.h"

#include <iostream>

#include "smtsolver/euf/EqProof.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::fp {

namespace {

// The numeral must be registered in number_values, because the lookup result is dereferenced
// without a test.
IEEEFloat numeral_value(TermManager* tm, const Term_* numeral) {
  const IEEEFloat::format& f = *tm->get_fp_format(numeral->get_type());
  return IEEEFloat::from_bits(tm->number_values.find(numeral->get_symbol())->second, f);
}

const Term_* numeral_of(TermManager* tm, const IEEEFloat& v) {
  const IEEEFloat::format& f = v.get_format();
  return tm->make_fp_bits_number(v.get_bits(), f.exp_width, f.mant_width);
}

void indent_to(std::ostream& out, int indent) {
  for (int i = 0; i < indent; ++i) out << ' ';
}

std::string lit_str(const FpBoundLit& l, bool terms) {
  return terms ? l.to_term_str() : l.to_str();
}

}  // namespace

TheoryLit FpBoundLit::to_lit(TermManager* tm) const {
  if (term == nullptr) return TheoryLit::from_word(value);
  const IEEEFloat v = numeral_value(tm, value_term());
  const IEEEFloat::format& f = v.get_format();
  const Term_* atom;
  if (v.is_nan()) {
    // Every value is at or above NaN in this order, so the bound is trivially true and its
    // negation false.
    atom = tm->true_term;
  } else if (v.is_zero()) {
    // fp.leq does not tell the zeros apart; the bound on +0 must exclude -0.
    const Term_* pos_zero = tm->make_fp_bits_number(QNumber(0), f.exp_width, f.mant_width);
    // For a bound on -0 this atom is enough: +0 <= term holds for both zeros and fails for NaN.
    atom = tm->make_fp_le(pos_zero, term);
    if (!v.get_sign()) {
      IEEEFloat neg = v;
      neg.self_neg();
      atom = tm->make_and(atom, tm->make_not(tm->make_equal(term, numeral_of(tm, neg))));
    }
  } else {
    // A NaN term makes fp.leq false, which agrees with NaN lying below every other bound.
    atom = tm->make_fp_le(value_term(), term);
  }
  return TheoryLit(atom, negated());
}

std::string FpBoundLit::to_str() const {
  if (undefined()) return "tlit_Undef";
  std::string s = negated() ? "~" : "";
  if (term == nullptr) return s + std::to_string(value_term()->get_id());
  return s + "[" + std::to_string(term->get_id()) +
         " >= " + std::to_string(value_term()->get_id()) + "]";
}

std::string FpBoundLit::to_term_str() const {
  if (undefined()) return "tlit_Undef";
  if (term == nullptr) return (negated() ? "~" : "") + value_term()->to_str();
  return "[" + term->to_str() + (negated() ? " < " : " >= ") + value_term()->to_str() + "]";
}

uint64_t FpBoundLit::hash() const {
  const uint64_t id = term != nullptr ? (term->get_id() & 0xffffffffu) : 0;
  // The term id fills the upper half and the value word is added to it, so a literal without a
  // term hashes to its value word alone.
  return (id << 32) + value;
}

bool Lemma_lt(const FpBoundLit& a, const FpBoundLit& b) {
  if (a.negated() != b.negated()) return a.negated();
  // Two literals without a term also land here and are ordered by their atoms, so the next test
  // sees at most one null term.
  if (a.term == b.term) return a.value_term()->get_id() < b.value_term()->get_id();
  if (a.term == nullptr || b.term == nullptr) return a.term == nullptr;
  return a.term->get_id() < b.term->get_id();
}

// Node kinds that don't override this, such as the rounding-mode ones, print nothing.
void FpIntervalProof::debug_dump_rec(std::ostream&, int, bool) const {}

void FpIntervalProof::debug_dump(bool terms) const {
  debug_dump_rec(std::cout, 0, terms);
  std::cout << std::endl;
}

void FpIntervalHyp::debug_dump_rec(std::ostream& out, int indent, bool terms) const {
  indent_to(out, indent);
  out << "(HYP " << lit_str(FpBoundLit(lit), terms) << ")";
}

void FpIntervalLemma::debug_dump_rec(std::ostream& out, int indent, bool terms) const {
  indent_to(out, indent);
  out << "(LEMMA";
  // Propagation lemmas start with the negated theory literal, which has no term, so a first
  // literal with a term marks an implication between two bounds.
  if (!lits.empty() && lits.front().term != nullptr) out << "-BOUNDS";
  for (const FpBoundLit& l : lits) out << ' ' << lit_str(l, terms);
  out << ")";
}

FpRoundingEqProof::~FpRoundingEqProof() {
  proof::unref(eq_proof);
}

FpIntervalRes::~FpIntervalRes() {
  proof::unref(first);
  // A proof used by several steps is released once per step, so whoever builds the chain must take
  // a reference for each use.
  for (const Step& s : steps) proof::unref(s.second);
}

void FpIntervalRes::debug_dump_rec(std::ostream& out, int indent, bool terms) const {
  indent_to(out, indent);
  out << "(RES\n";
  first->debug_dump_rec(out, indent + 1, terms);
  for (const Step& s : steps) {
    out << ' ' << lit_str(s.first, terms) << '\n';
    s.second->debug_dump_rec(out, indent + 1, terms);
  }
  out << ")";
}

}  // namespace brox::fp
