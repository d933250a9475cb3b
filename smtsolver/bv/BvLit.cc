/*
 * Prints bits and words, filters clauses on their way to a solver, and reads widths and numeral
 * values out of the term manager's tables. Those lookups return false and leave the output alone
 * when a table or sort does not match. Bits turn into DPLL literals in take_clause, and a solver's
 * assignment turns back into a numeral in word_value.
 */
#include "smtsolver/bv/BvLit.h"

#include <ostream>

#include "smtsolver/bv/WordBuilder.h"

namespace brox::bv {

std::ostream& operator<<(std::ostream& out, BvLit l) {
  if (l.is_true()) return out << "T";
  if (l.is_false()) return out << "F";
  if (l.is_undef()) return out << "?";
  if (l.is_negated()) out << "~";
  return out << l.var();
}

std::ostream& operator<<(std::ostream& out, const Word& w) {
  out << "[";
  for (size_t i = w.size(); i-- > 0;) {
    out << " " << w[i];
    if (i > 0) out << ",";
  }
  return out << " ]";
}

bool ClauseSink::take_clause(std::vector<int32_t>& out) {
  out.clear();
  bool satisfied = false;
  for (const BvLit l : clause) {
    if (l.is_false()) continue;
    if (l.is_true()) {
      satisfied = true;
      // Literals met before the true bit stay in out, so out is meaningful only when the result is
      // true.
      break;
    }
    // Code 5 is variable 3 and gives 6; code -5 gives 7.
    out.push_back(l.to_dpll());
  }
  clause.clear();
  return !satisfied;
}

namespace {

// The index sort of a sort made of head and one index (a width or a
// format), or null.
const DataType* index_of(const DataType* sort, const DataType* head) {
  if (sort->is_simple() || sort->get_num_components() != 2 || sort->get_component(0) != head) {
    return nullptr;
  }
  return sort->get_component(1);
}

}  // namespace

bool bv_sort_width(const TermManager* tm, const DataType* sort, uint64_t* w) {
  const DataType* width = index_of(sort, tm->bv_type);
  if (width == nullptr) return false;
  *w = tm->get_width_from_type(width);
  return true;
}

bool fp_sort_width(const TermManager* tm, const DataType* sort, uint64_t* w) {
  const DataType* format = index_of(sort, tm->fp_type);
  if (format == nullptr) return false;
  const auto it = tm->type_formats.find(format);
  if (it == tm->type_formats.end()) return false;
  *w = 1 + it->second.exp_width + it->second.mant_width;
  return true;
}

bool numeral_value(const TermManager* tm, const Term_* t, mpz_class* out) {
  const auto it = tm->number_values.find(t->get_symbol());
  if (it == tm->number_values.end()) return false;
  const mpq_class q = it->second.to_mpq();
  *out = q.get_num();
  return true;
}

const Term_* word_value(TermManager* tm, const Word& bits,
                        const std::function<int(int32_t)>& value) {
  mpz_class v;
  for (size_t i = 0; i < bits.size(); ++i) {
    const BvLit b = bits[i];
    bool set = b.is_true();
    // An unassigned variable reports 2, which matches neither sign, so its bit stays 0. With bits
    // T, ~3, 5 from index 0 up, variable 3 false and 5 unassigned, bits 0 and 1 are set and the
    // value is 3.
    if (!b.is_const() && !b.is_undef()) set = value(b.var()) == (b.is_negated() ? 1 : 0);
    if (set) mpz_setbit(v.get_mpz_t(), i);
  }
  return tm->make_bv_number(QNumber(v, mpz_class(1)), bits.size());
}

}  // namespace brox::bv
