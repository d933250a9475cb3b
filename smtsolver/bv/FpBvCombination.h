// The two sides of sharing bits between the floating-point and the
// bit-vector solvers: each theory implements the listener, and one broker
// passes terms and their bits between them. Terms stay their manager's; the
// broker is owned by whoever created it, never by a listener.
#ifndef SMTSOLVER_BV_FPBVCOMBINATION_H
#define SMTSOLVER_BV_FPBVCOMBINATION_H

#include <string>
#include <vector>

#include "smtsolver/bv/BvLit.h"
#include "smtsolver/foundation/Exception.h"

namespace brox {

class Term_;

class FpBvCombination {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  virtual ~FpBvCombination() = default;
  virtual void tell_term(const Term_* t) = 0;
  virtual void retract_term(const Term_* t) = 0;
  // Replaces out's content with t's bits, least significant first.
  virtual void get_bits(const Term_* t, std::vector<bv::BvLit>& out) = 0;
  virtual void push_backtrack_point() = 0;
  virtual void pop_backtrack_point() = 0;
};

class FpBvCombListener {
 public:
  virtual ~FpBvCombListener() = default;
  virtual void set_fp_bv_combination(FpBvCombination* c) = 0;
  // Bit-blast t, a term of the listener's theory, as a shared term.
  virtual void fp_bv_comb_notify_tell(const Term_* t) = 0;
  // Replaces out's content with t's bits, least significant first.
  virtual void fp_bv_comb_get_bits(const Term_* t, std::vector<bv::BvLit>& out) = 0;
};

}  // namespace brox

#endif
