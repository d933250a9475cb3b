// The encoder of term if-then-else: the two clauses that define a term
// ite(c, a, b), and the simplifications every formula passes before
// encoding: an optional aggressive minimization of nested if-then-else
// terms, and a basic simplification that collapses redundant nesting and
// turns atoms over if-then-else trees of values into Boolean combinations.
#ifndef SMTSOLVER_PREPROCESSING_TERMITEENCODER_H
#define SMTSOLVER_PREPROCESSING_TERMITEENCODER_H

#include <cstdint>
#include <utility>
#include <vector>

#include "smtsolver/preprocessing/ConstraintEncoder.h"

namespace brox {

class TermIteEncoder : public ConstraintEncoder::enc_fun {
 public:
  // An atom head and its two arguments.
  struct SimpleConvKey {
    const Symbol* head;
    const Term_* x;
    const Term_* y;
  };
  struct hash_eq {
    uint64_t operator()(const SimpleConvKey& k) const;
    bool operator()(const SimpleConvKey& a, const SimpleConvKey& b) const {
      return a.head == b.head && a.x == b.x && a.y == b.y;
    }
  };

  // A call limit of 0 is unlimited.
  TermIteEncoder(TermManager* mgr, bool minimization, int64_t call_limit, bool simplification);

  SymbolTag::tag get_tag() const override { return SymbolTag::ITE; }
  bool operator()(TermManager* mgr, const Term_* t, TermList& constraints,
                  ConstraintEncoder::TermSet& added) override;
  const Term_* simplify(const Term_* f);
  void set_termination_test(TerminationTest* t) { termination_test = t; }
  VisitResult visit(const Term_* t, bool preorder);

 private:
  using TermMap = hsh::HashMap<const Term_*, const Term_*>;

  const Term_* minimize(const Term_* t, bool& changed);
  VisitResult visit_simpl_1(const Term_* t, bool preorder);
  VisitResult visit_simpl_2(const Term_* t, bool preorder);
  const Term_* trivial_rules(const Term_* t);
  const Term_* value_special_case(const Term_* p);
  const Term_* convert(const Symbol* head, const Term_* x, const Term_* y);
  const Term_* make_bool_ite(const Term_* c, const Term_* a, const Term_* b);
  bool is_atom(const Term_* t) const;
  void poll() const;

  TermManager* mgr;
  TerminationTest* termination_test = nullptr;
  bool minimization;
  int64_t call_limit;
  bool simplification;
  int64_t calls = 0;
  ConstraintEncoder::TermSet assumed;
  ConstraintEncoder::TermSet unchanged;
  TermMap basic_cache;
  TermMap conv_cache;
  hsh::HashMap<SimpleConvKey, const Term_*, hash_eq, hash_eq> pair_cache;
  // The two defining clauses of each if-then-else term encoded so far.
  hsh::HashMap<const Term_*, std::pair<const Term_*, const Term_*>> definition_cache;
  int walk_mode = 0;
  TermList args;
};

}  // namespace brox

#endif
