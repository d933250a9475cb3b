// Reads the value of a term out of the assignment of the DPLL solver into
// which it was bit-blasted eagerly: bit-vector numerals from the bits, or,
// for a term without bits, the term rebuilt from the values of its
// sub-terms (leaves without bits count as zero).
#ifndef SMTSOLVER_BV_EAGER_EAGERBVMODELEVALUATOR_H
#define SMTSOLVER_BV_EAGER_EAGERBVMODELEVALUATOR_H

namespace brox {
class Term_;
class TermManager;
}  // namespace brox

namespace brox::bv {
class WordClausifierInterface;
}

namespace brox::bv::eager {

class EagerClauseSink;

class EagerBVModelEvaluator {
 public:
  // None of the three is owned.
  EagerBVModelEvaluator(TermManager* tm, WordClausifierInterface* clausifier,
                        const EagerClauseSink* sink)
      : tm(tm), clausifier(clausifier), sink(sink) {}

  // The value term of t, or null. Floating-point values are not supported
  // by this solver, so allow_fp only keeps the shape of the call.
  const Term_* operator()(const Term_* t, bool recurse, bool from_model, bool allow_fp);
  const Term_* evaluate_with_current_model(const Term_* t, bool from_model);

 private:
  TermManager* tm;
  WordClausifierInterface* clausifier;
  const EagerClauseSink* sink;
};

}  // namespace brox::bv::eager

#endif
