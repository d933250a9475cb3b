// One property of an AIG model: the literal to prove, its kind and, for
// liveness, its fairness constraints.
#ifndef QUORVEX_PROPERTY_H
#define QUORVEX_PROPERTY_H

#include <memory>
#include <utility>
#include <vector>

#include "quorvex/AigManager.h"

namespace quorvex {

class Property {
 public:
  enum kind { SAFETY = 0, LIVENESS = 1 };
  typedef std::vector<std::vector<literal>> Witness;
  typedef std::vector<std::pair<literal, literal>> Fairness;

  Property(literal lit, kind k) : literal_(lit), kind_(k), status(2) {}
  Property(const Property& other);
  Property& operator=(const Property& other);

  literal get_literal() const { return literal_; }
  kind get_kind() const { return kind_; }
  const Witness* witness() const { return witness_.get(); }
  const Fairness* fairness() const { return fairness_.get(); }
  void set_witness(const Witness& w);
  void set_fairness(const Fairness& f);

 private:
  literal literal_;
  kind kind_;

 public:
  // Carried along by copies; the library itself never reads it.
  int status;

 private:
  std::unique_ptr<Witness> witness_;
  std::unique_ptr<Fairness> fairness_;
};

}  // namespace quorvex

#endif
