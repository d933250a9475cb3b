// A sparse linear form: terms (variable, non-zero rational) strictly
// ascending by variable, read as "sum of terms + constant = 0". One word,
// `head_`, holds either the owned constant (tagged with bit 0) or the basic
// variable v as 2·(v + 1), since a tableau row never carries a constant.
#ifndef SMTSOLVER_LA_EQUATION_H
#define SMTSOLVER_LA_EQUATION_H

#include <cstdint>
#include <string>
#include <vector>

#include "smtsolver/foundation/QNumber.h"

namespace brox::la {

class Equation {
 public:
  struct VarCoeff {
    int32_t var;
    QNumber coeff;
  };
  using Terms = std::vector<VarCoeff>;

  static const QNumber coeff_zero;

  Equation() = default;
  Equation(const Equation& other);
  Equation& operator=(const Equation& other);
  ~Equation() { free_const(); }
  Equation* new_copy() const { return new Equation(*this); }

  Equation& add_var(const QNumber& c, int v);
  Equation& add_const(const QNumber& c);
  Equation& mult(const QNumber& c);
  bool is_simple() const;
  std::vector<int> get_variables() const;
  int guess_basic_var(int limit);
  void change_basic_var(int v);
  // Replaces v by its definition e (a row holding v), in place; variables
  // whose coefficient cancels go to `removed`, ascending, and those that
  // were not in the row to `added`, in no particular order.
  Equation& substitute_var(int v, const Equation& e, std::vector<int>* removed = nullptr,
                           std::vector<int>* added = nullptr);
  std::string to_str(bool all = true) const;

  const Terms& terms() const { return coeffs_; }
  size_t size() const { return coeffs_.size(); }
  bool empty() const { return coeffs_.empty(); }
  // The coefficient of v, or `coeff_zero` when v does not occur.
  const QNumber& coeff(int v) const;
  bool has_const() const { return (head_ & 1) != 0; }
  // Zero when there is no constant.
  const QNumber& get_const() const { return has_const() ? *const_ptr() : coeff_zero; }
  int basic_var() const {
    return head_ == 0 || (head_ & 1) != 0 ? -1 : static_cast<int>(head_ / 2) - 1;
  }
  void set_basic_var(int v) {
    free_const();
    head_ = 2 * (static_cast<uintptr_t>(v) + 1);
  }
  uintptr_t head() const { return head_; }

 private:
  QNumber* const_ptr() const { return reinterpret_cast<QNumber*>(head_ & ~uintptr_t(1)); }
  void free_const() {
    if (has_const()) delete const_ptr();
    head_ = 0;
  }
  size_t find(int v) const;
  // Terms of e, other than v, on variables this equation lacks.
  size_t count_new_terms(int v, const Equation& e) const;
  // substitute_var's merge; reporting added terms is a parameter of the
  // loop so that the common case pays no test per term.
  template <bool kAdded>
  void merge_substitution(int v, const Equation& e, std::vector<int>* removed,
                          std::vector<int>* added);

  uintptr_t head_ = 0;
  Terms coeffs_;
};

}  // namespace brox::la

#endif
