// Value calculators of free coding: given a term a proxy replaced and the
// value the model gave the proxy, they choose values for the term's free
// operands (proxies and free inputs) so that the term takes that value.
#ifndef SMTSOLVER_PREPROCESSING_ADHOCCALCULATORS_H
#define SMTSOLVER_PREPROCESSING_ADHOCCALCULATORS_H

#include <gmpxx.h>

#include <memory>
#include <string>
#include <vector>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

class FreeCoder;
class ModelStore;
class TermManager;

namespace adhoccalculator {

class AdHocCalculator {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg) {}
  };

  AdHocCalculator(TermManager* manager, ModelStore* store, FreeCoder* coder)
      : manager(manager), store(store), coder(coder) {}
  virtual ~AdHocCalculator() = default;
  // Records witnesses for the free operands of t so that t takes value v.
  virtual void operator()(const Term_* t, const Term_* v) = 0;
  void calculated_value(const Term_* t, const Term_* w);

 protected:
  // An operand's status: its value when fixed, null when free.
  struct Operand {
    const Term_* term;
    const Term_* value;
    bool free() const { return value == nullptr; }
  };
  Operand classify(const Term_* x);
  std::vector<Operand> classify_all(const Term_* t);
  const Term_* number(const mpz_class& v, uint64_t width);
  static mpz_class value_of(const TermManager* mgr, const Term_* numeral);
  uint64_t width(const Term_* t) const;
  bool is_true(const Term_* v) const;
  [[noreturn]] static void not_free();

  TermManager* manager;
  ModelStore* store;
  FreeCoder* coder;
};

// The calculators of every operator free coding replaces, by tag.
std::vector<std::pair<SymbolTag::tag, std::unique_ptr<AdHocCalculator>>> make_calculators(
    TermManager* manager, ModelStore* store, FreeCoder* coder);

}  // namespace adhoccalculator
}  // namespace brox

#endif
