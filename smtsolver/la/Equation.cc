/*
 * Tableau rows are edited here in place as sorted vectors of terms. Lookups are binary searches
 * through find, and substitution is a linear merge, so both depend on the ascending order that
 * add_var and the merge maintain. A pivot uses change_basic_var to scale a row until it defines
 * the new basic variable, and substitute_var then eliminates that variable from another row. Both
 * keep their factor in one shared scratch number, so neither may run while the other still needs
 * it.
 */
#include "smtsolver/la/Equation.h"

#include <algorithm>
#include <sstream>

#include "smtsolver/la/Capacity.h"

namespace brox::la {

const QNumber Equation::coeff_zero;

// A constant is owned, so it is cloned; a basic variable is just a number in the word and is
// copied as it stands.
Equation::Equation(const Equation& other) : coeffs_(other.coeffs_) {
  head_ = other.has_const() ? reinterpret_cast<uintptr_t>(new QNumber(*other.const_ptr())) | 1
                            : other.head_;
}

Equation& Equation::operator=(const Equation& other) {
  if (this == &other) return *this;
  coeffs_ = other.coeffs_;
  if (other.has_const()) {
    if (has_const()) {
      *const_ptr() = *other.const_ptr();
    } else {
      head_ = reinterpret_cast<uintptr_t>(new QNumber(*other.const_ptr())) | 1;
    }
  } else {
    free_const();
    head_ = other.head_;
  }
  return *this;
}

// Gives the position of v or, when v is absent, the place to insert it, possibly the end. Callers
// test both before trusting the term found.
size_t Equation::find(int v) const {
  auto it = std::lower_bound(coeffs_.begin(), coeffs_.end(), v,
                             [](const VarCoeff& t, int x) { return t.var < x; });
  return static_cast<size_t>(it - coeffs_.begin());
}

const QNumber& Equation::coeff(int v) const {
  const size_t i = find(v);
  return i < coeffs_.size() && coeffs_[i].var == v ? coeffs_[i].coeff : coeff_zero;
}

// Zero coefficients are not stored: a zero c is ignored and a term that cancels is erased.
Equation& Equation::add_var(const QNumber& c, int v) {
  if (c.is_zero()) return *this;
  const size_t i = find(v);
  if (i == coeffs_.size() || coeffs_[i].var != v) {
    coeffs_.insert(coeffs_.begin() + static_cast<std::ptrdiff_t>(i), VarCoeff{v, c});
    return *this;
  }
  coeffs_[i].coeff += c;
  if (coeffs_[i].coeff.is_zero()) coeffs_.erase(coeffs_.begin() + static_cast<std::ptrdiff_t>(i));
  return *this;
}

Equation& Equation::add_const(const QNumber& c) {
  if (!has_const()) {
    // Storing a constant overwrites the word, so a basic variable held there is forgotten; adding
    // zero leaves it in place.
    if (!c.is_zero()) head_ = reinterpret_cast<uintptr_t>(new QNumber(c)) | 1;
    return *this;
  }
  *const_ptr() += c;
  if (const_ptr()->is_zero()) free_const();
  return *this;
}

// c must be non-zero, because terms that became zero would not be dropped.
Equation& Equation::mult(const QNumber& c) {
  for (VarCoeff& t : coeffs_) t.coeff *= c;
  if (has_const()) *const_ptr() *= c;
  return *this;
}

bool Equation::is_simple() const {
  if (coeffs_.size() != 1) return false;
  const QNumber& a = coeffs_[0].coeff;
  return a == QNumber(1) || a == QNumber(-1);
}

std::vector<int> Equation::get_variables() const {
  std::vector<int> vars;
  vars.reserve(coeffs_.size());
  for (const VarCoeff& t : coeffs_) vars.push_back(t.var);
  return vars;
}

// Looks for a variable above limit with coefficient -1. If none is found and limit is not
// positive, the terms are negated in place and searched again, so x2 + 3*x5 with limit 0 becomes
// -x2 - 3*x5 and yields 2. The negation stays even when the result is -1.
int Equation::guess_basic_var(int limit) {
  const QNumber minus_one(-1);
  for (const VarCoeff& t : coeffs_) {
    if (t.var > 0 && t.var > limit && t.coeff == minus_one) return t.var;
  }
  if (limit > 0 || coeffs_.empty()) return -1;
  for (VarCoeff& t : coeffs_) t.coeff = t.coeff.neg();
  for (const VarCoeff& t : coeffs_) {
    if (t.var > 0 && t.var != limit && t.coeff == minus_one) return t.var;
  }
  return -1;
}

namespace {

// The factor of a basis change or a substitution, kept between calls so that
// a big factor reuses its storage: process-wide scratch.
QNumber& factor_scratch() {
  static QNumber factor;
  return factor;
}

void swap_terms(Equation::VarCoeff& x, Equation::VarCoeff& y) {
  std::swap(x.var, y.var);
  swap(x.coeff, y.coeff);
}

}  // namespace

// v must occur in the row. Multiplying by -1/coefficient turns 2*x1 + 3*x2 - x7 = 0 with v = 1
// into -x1 - 3/2*x2 + 1/2*x7 = 0, which reads as a definition of x1. A constant would be discarded
// by set_basic_var.
void Equation::change_basic_var(int v) {
  if (basic_var() == v) return;
  const size_t i = find(v);
  QNumber& m = factor_scratch();
  m = coeffs_[i].coeff;
  m.self_neg().self_inv();
  for (VarCoeff& t : coeffs_) {
    if (t.var != v) t.coeff *= m;
  }
  coeffs_[i].coeff = QNumber(-1);
  set_basic_var(v);
}

// Both term lists ascend, so one forward walk over each is enough.
size_t Equation::count_new_terms(int v, const Equation& e) const {
  size_t n = 0;
  auto a = coeffs_.begin();
  for (const VarCoeff& t : e.coeffs_) {
    while (a != coeffs_.end() && a->var < t.var) ++a;
    if (t.var != v && (a == coeffs_.end() || a->var != t.var)) ++n;
  }
  return n;
}

// The row is merged with c·e from the back, in its own vector: the write
// position stays above the unread terms (there are at least as many free
// slots as e-only terms left), so nothing is copied and the vector grows
// only past its capacity. Dropped terms leave gaps, closed at the end.
Equation& Equation::substitute_var(int v, const Equation& e, std::vector<int>* removed,
                                   std::vector<int>* added) {
  // The merge resizes and rewrites the row's terms while reading e, so a row substituted into
  // itself is read from a copy.
  if (&e == this) {
    const Equation copy(e);
    return substitute_var(v, copy, removed, added);
  }
  if (added != nullptr) {
    merge_substitution<true>(v, e, removed, added);
  } else {
    merge_substitution<false>(v, e, removed, nullptr);
  }
  return *this;
}

template <bool kAdded>
void Equation::merge_substitution(int v, const Equation& e, std::vector<int>* removed,
                                  std::vector<int>* added) {
  // Adds c·e, where e has -1 at v, so v cancels and is skipped on both sides without arithmetic.
  // Take 2*x1 + x3 with v = 1 and e = -x1 + 4*x2 - 1/2*x3: x3 cancels and is reported as removed,
  // x2 is added with 8, and the row ends as 8*x2. A row without v stays untouched.
  const size_t iv = find(v);
  if (iv == coeffs_.size() || coeffs_[iv].var != v) return;
  QNumber& c = factor_scratch();
  // Copied out because the merge may overwrite the slot of v before the factor is last used.
  c = coeffs_[iv].coeff;
  const bool one = c == QNumber(1);
  const bool minus_one = !one && c == QNumber(-1);
  const size_t first_removed = removed != nullptr ? removed->size() : 0;
  // An upper bound on the result: v and cancelling terms are still counted. In the example above
  // it is 2 + 1 = 3.
  const size_t size = coeffs_.size() + count_new_terms(v, e);
  std::ptrdiff_t a = static_cast<std::ptrdiff_t>(coeffs_.size()) - 1;
  std::ptrdiff_t b = static_cast<std::ptrdiff_t>(e.coeffs_.size()) - 1;
  std::ptrdiff_t w = static_cast<std::ptrdiff_t>(size);
  reserve_for(coeffs_, size);
  coeffs_.resize(size);
  // Swapping instead of copying leaves the unneeded number in the vacated slot, where a later
  // write can reuse it.
  auto place = [&](std::ptrdiff_t from) {
    if (--w != from)
      swap_terms(coeffs_[static_cast<size_t>(from)], coeffs_[static_cast<size_t>(w)]);
  };
  while (a >= 0 || b >= 0) {
    // Once e is used up, the row's remaining prefix stays where it is.
    if (b < 0 && a == w - 1 && a < static_cast<std::ptrdiff_t>(iv)) {
      w = 0;
      break;
    }
    VarCoeff* x = a >= 0 ? &coeffs_[static_cast<size_t>(a)] : nullptr;
    const VarCoeff* y = b >= 0 ? &e.coeffs_[static_cast<size_t>(b)] : nullptr;
    if (y == nullptr || (x != nullptr && x->var > y->var)) {
      if (x->var != v) place(a);
      --a;
    } else if (x == nullptr || y->var > x->var) {
      if (y->var != v) {
        if constexpr (kAdded) added->push_back(y->var);
        VarCoeff& t = coeffs_[static_cast<size_t>(--w)];
        t.var = y->var;
        t.coeff = y->coeff;
        if (minus_one) {
          t.coeff.self_neg();
        } else if (!one) {
          t.coeff *= c;
        }
      }
      --b;
    } else {
      if (x->var != v) {
        if (one) {
          x->coeff += y->coeff;
        } else if (minus_one) {
          x->coeff -= y->coeff;
        } else {
          x->coeff.self_addmul(y->coeff, c);
        }
        if (!x->coeff.is_zero()) {
          place(a);
        } else if (removed != nullptr) {
          removed->push_back(x->var);
        }
      }
      --a;
      --b;
    }
  }
  // Here w is the number of dropped terms, v included; the kept ones move down by w slots. In the
  // example w is 2 and one term remains.
  if (w > 0) {
    for (size_t i = static_cast<size_t>(w); i < size; ++i) {
      swap_terms(coeffs_[i - static_cast<size_t>(w)], coeffs_[i]);
    }
    coeffs_.resize(size - static_cast<size_t>(w));
  }
  // The merge met the variables in descending order. Just the part appended by this call is
  // reversed, so what the caller already had in the list keeps its place.
  if (removed != nullptr)
    std::reverse(removed->begin() + static_cast<std::ptrdiff_t>(first_removed), removed->end());
}

std::string Equation::to_str(bool all) const {
  if (coeffs_.empty() && !has_const()) return "EMPTY";
  std::ostringstream out;
  const int b = basic_var();
  for (const VarCoeff& t : coeffs_) {
    if (!all && t.var == b) continue;
    out << t.coeff << "*x" << t.var << " + ";
  }
  if (has_const()) out << *const_ptr() << " + ";
  std::string s = out.str();
  // Cuts the last " + "; the test covers a row whose single term was the skipped basic variable,
  // which leaves nothing to cut.
  if (s.size() >= 3) s.resize(s.size() - 3);
  return s + " = 0";
}

}  // namespace brox::la
