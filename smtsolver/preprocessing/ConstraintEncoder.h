// Gives meaning to operators the theory solvers lack (term if-then-else,
// congruence, floor, products, division, logarithm, power, arcsine): the term
// stays where it is, and its operator's encoder adds defining constraints
// beside the formula. On request every term whose encoder allows it is then
// replaced by a fresh constant, in the formula and in the constraints.
#ifndef SMTSOLVER_PREPROCESSING_CONSTRAINTENCODER_H
#define SMTSOLVER_PREPROCESSING_CONSTRAINTENCODER_H

#include <cstdint>
#include <string>
#include <vector>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/preprocessing/RewriteStack.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox {

class TermManager;
class TermIteEncoder;
namespace itp {
class AtomClassifier;
}

class ConstraintEncoder {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  struct config {
    bool term_elimination = false;
    bool ite_simplification = false;
    bool ite_minimization = false;
    int64_t ite_minimization_call_limit = 0;  // 0: unlimited
    bool bv_div_by_zero_uf = false;
    bool fp_minmax_zero_uf = false;
    bool times_zero_line = false;
    // Floors of integers as an equality with a fresh remainder; off where
    // an interpolant must not name such a constant.
    bool floor_remainders = true;
    // The residues of false congruences of a small modulus as cases. Unlike
    // a floor's remainder the residue is a constant of the encoding either
    // way, so interpolation does not rule them out.
    bool congruence_cases = false;
  };

  using TermSet = hsh::HashSet<const Term_*>;

  // The encoder of one operator: appends the defining constraints of a term
  // (never removing or reordering entries), records the fresh constants it
  // makes, and tells whether the term may be replaced by a constant.
  class enc_fun {
   public:
    virtual ~enc_fun() = default;
    virtual SymbolTag::tag get_tag() const = 0;
    virtual bool operator()(TermManager* mgr, const Term_* t, TermList& constraints,
                            TermSet& added) = 0;
  };

  // Members in order until the first that answers true; owns them.
  class chain_enc : public enc_fun {
   public:
    explicit chain_enc(SymbolTag::tag tag) : tag(tag) {}
    ~chain_enc() override;
    void add(enc_fun* f) { members.push_back(f); }
    SymbolTag::tag get_tag() const override { return tag; }
    bool operator()(TermManager* mgr, const Term_* t, TermList& constraints,
                    TermSet& added) override;

   private:
    SymbolTag::tag tag;
    std::vector<enc_fun*> members;
  };

  // The rewrite stack is not owned and may be null.
  ConstraintEncoder(TermManager* mgr, config cfg, RewriteStack* stack);
  ~ConstraintEncoder();
  ConstraintEncoder(const ConstraintEncoder&) = delete;
  ConstraintEncoder& operator=(const ConstraintEncoder&) = delete;

  // The formula conjoined with the defining constraints of its terms.
  const Term_* operator()(const Term_* f);
  // The formula alone, its constraints appended to out; walks with marks of
  // its own, so it may run during another walk. With simplify_ites false the
  // conditions of its if-then-else terms are left as they are, so that the
  // constraints define the formula's own terms.
  const Term_* encode(const Term_* f, TermList* out, bool simplify_ites = true);
  // Forgets the constants made so far and the scratch state of a call.
  void reset();
  const TermSet& get_added_constants() const { return added_constants; }
  void set_termination_test(TerminationTest* t);
  // Not owned; with one, eliminated constants carry the classifier's current
  // interpolation group, so a term asserted in two groups gets two constants
  // and neither group's constant leaks into the other's interpolant.
  void set_classifier(const itp::AtomClassifier* c) { classifier = c; }
  VisitResult visit(const Term_* t, bool preorder);
  const Term_* make_constr_const(const Term_* t);

 private:
  void add_encoder(enc_fun* f);
  const Term_* eliminate(const Term_* f, TermList* out, size_t from, std::vector<bool>& marks);

  TermManager* mgr;
  config cfg;
  RewriteStack* rewrite_stack;
  TerminationTest* termination_test = nullptr;
  const itp::AtomClassifier* classifier = nullptr;
  TermList constraints;
  hsh::HashMap<SymbolTag::tag, enc_fun*> encoders;
  TermIteEncoder* ite_encoder = nullptr;
  TermSet added_constants;
  TermList eliminated;
  std::vector<bool> own_marks;
};

}  // namespace brox

#endif
