#include "smtsolver/la/Equation.h"

#include <algorithm>
#include <sstream>

namespace brox::la {

const QNumber Equation::coeff_zero;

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

size_t Equation::find(int v) const {
  auto it = std::lower_bound(coeffs_.begin(), coeffs_.end(), v,
                             [](const VarCoeff& t, int x) { return t.var < x; });
  return static_cast<size_t>(it - coeffs_.begin());
}

const QNumber& Equation::coeff(int v) const {
  const size_t i = find(v);
  return i < coeffs_.size() && coeffs_[i].var == v ? coeffs_[i].coeff : coeff_zero;
}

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
    if (!c.is_zero()) head_ = reinterpret_cast<uintptr_t>(new QNumber(c)) | 1;
    return *this;
  }
  *const_ptr() += c;
  if (const_ptr()->is_zero()) free_const();
  return *this;
}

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

void Equation::change_basic_var(int v) {
  if (basic_var() == v) return;
  const size_t i = find(v);
  const QNumber m = coeffs_[i].coeff.neg().inv();
  for (VarCoeff& t : coeffs_) {
    if (t.var != v) t.coeff *= m;
  }
  coeffs_[i].coeff = QNumber(-1);
  set_basic_var(v);
}

Equation& Equation::substitute_var(int v, const Equation& e, std::vector<int>* removed,
                                   Terms& buffer) {
  const size_t iv = find(v);
  if (iv == coeffs_.size() || coeffs_[iv].var != v) return *this;
  const QNumber c = coeffs_[iv].coeff;
  const bool one = c == QNumber(1);
  const bool minus_one = !one && c == QNumber(-1);
  buffer.reserve(coeffs_.size() + e.coeffs_.size() - 1);
  auto a = coeffs_.begin(), ae = coeffs_.end();
  auto b = e.coeffs_.begin(), be = e.coeffs_.end();
  while (a != ae || b != be) {
    if (b == be || (a != ae && a->var < b->var)) {
      if (a->var != v) buffer.push_back(*a);
      ++a;
    } else if (a == ae || b->var < a->var) {
      if (b->var != v) {
        if (one) {
          buffer.push_back(*b);
        } else if (minus_one) {
          buffer.push_back(VarCoeff{b->var, b->coeff.neg()});
        } else {
          buffer.push_back(VarCoeff{b->var, b->coeff * c});
        }
      }
      ++b;
    } else {
      if (a->var != v) {
        QNumber sum = a->coeff;
        if (one) {
          sum += b->coeff;
        } else if (minus_one) {
          sum -= b->coeff;
        } else {
          sum.self_addmul(b->coeff, c);
        }
        if (!sum.is_zero()) {
          buffer.push_back(VarCoeff{a->var, std::move(sum)});
        } else if (removed != nullptr) {
          removed->push_back(a->var);
        }
      }
      ++a;
      ++b;
    }
  }
  coeffs_.swap(buffer);
  return *this;
}

Equation& Equation::substitute_var(int v, const Equation& e, std::vector<int>* removed) {
  Terms buffer;
  return substitute_var(v, e, removed, buffer);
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
  if (s.size() >= 3) s.resize(s.size() - 3);
  return s + " = 0";
}

}  // namespace brox::la
