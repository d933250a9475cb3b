// Intervals that hold the true value of a term over numerals, pi, sums,
// products, quotients and applications of exp, log and sin, from the
// certified enclosures beside it, and the decision of a formula over such
// terms. How a leaf is read is the caller's: the solver's satisfiability
// check has fixed every variable to a numeral, so that numerals and pi are
// all it reads; the linearization's model check reads variables at their
// model values and its abstract applications at the enclosures it gave
// them; the refinement's model reads variables at their model values.
#ifndef SMTSOLVER_NA_INTERVALEVALUATOR_H
#define SMTSOLVER_NA_INTERVALEVALUATOR_H

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/na/Enclosures.h"
#include "smtsolver/na/PowerSeriesApproximator.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {
class TermManager;
}

namespace brox::na {

// The size of a rational: the bits of the larger of its numerator and
// denominator.
size_t point_bits(const QNumber& q);

class IntervalEvaluator {
 public:
  using Interval = std::pair<QNumber, QNumber>;

  // What a reader makes of a term: read it by its head (a sum, a product,
  // an application of exp, ...), take the interval given, or none, so that
  // every term over it stays without a value.
  struct Leaf {
    enum Kind { WALK, VALUE, NONE };
    Kind kind = WALK;
    Interval value;
    static Leaf walk() { return Leaf{}; }
    static Leaf none() { return Leaf{NONE, {}}; }
    static Leaf of(const Interval& v) { return Leaf{VALUE, v}; }
  };
  // Asked of every term but the numerals; null reads numerals and pi only.
  using Reader = std::function<Leaf(const Term_*)>;

  // The series at `precision` digits bound exp, log, sin and pi; the
  // approximator is borrowed. `product`, when given, is another symbol read
  // as the product of its two arguments (an abstract multiplication).
  IntervalEvaluator(TermManager* m, PowerSeriesApproximator& series, unsigned precision,
                    Reader reader = nullptr, const Symbol* product = nullptr);

  // None where a part has no value or no enclosure could be certified.
  std::optional<Interval> interval(const Term_* t);
  // 1 true, 0 false, -1 undecided. An atom is read as a linear form over its
  // non-linear parts (like parts cancel: sin(c) + sin(-c) is 0 exactly) and
  // decided when the interval of that form keeps clear of 0, or the form is
  // a constant.
  int decide(const Term_* f);
  // Another evaluator over the same reading of the same terms, at another
  // precision: an atom it has decided is taken as it decided it, since both
  // are certified, and not read again here. Borrowed; null for none.
  void take_decisions_of(const IntervalEvaluator* other) { earlier = other; }
  // t's value where the enclosures settle it: true or false for a formula
  // decided, the numeral of an interval that is one point; else null.
  const Term_* settled_value(const Term_* t);

 private:
  // constant + the sum of coefficient times part, parts by term id.
  struct Form {
    QNumber constant;
    std::map<uint64_t, std::pair<const Term_*, QNumber>> parts;
  };

  const QNumber* numeral(const Term_* t) const;
  bool is_times(const Symbol* s) const;
  void add(const Term_* t, const QNumber& k, Form& out);
  std::optional<Interval> interval_of(const Form& f);
  // An atom a <= b (or a = b, when eq) read anew.
  int decide_atom(const Term_* f, bool eq);
  std::optional<Interval> compute(const Term_* t);
  bool quarter_turn_sine(const Term_* arg, QNumber* out);

  TermManager* m;
  PowerSeriesApproximator& series;
  unsigned precision;
  Reader reader;
  const Symbol* product;
  Interval pi_bounds;
  TrigEnclosures trig;
  hsh::HashMap<const Term_*, std::optional<Interval>> cache;
  // The decision of each atom read.
  hsh::HashMap<const Term_*, int> atoms;
  const IntervalEvaluator* earlier = nullptr;
};

}  // namespace brox::na

#endif
