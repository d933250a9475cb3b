// The recognisers of top-level propagation, one pattern each: a conjunct
// that defines a variable (x = t, a Boolean constant asserted true or false,
// b iff phi, a bit-vector pinned by an extension, an extract or a one-bit
// disequality, a linear equality with a unit coefficient) gives the variable
// and the term that replaces it.
#ifndef SMTSOLVER_PREPROCESSING_TOPLEVELSUBSTITUTIONS_H
#define SMTSOLVER_PREPROCESSING_TOPLEVELSUBSTITUTIONS_H

#include <string>
#include <vector>

#include "smtsolver/preprocessing/ToplevelPropagator.h"

namespace brox::tpsubst {

using Recogniser = ToplevelPropagator::subst_check_fun;

// Registers one of each standard recogniser, in the order they are tried.
void register_standard_substitutions(ToplevelPropagator* prop);

class EqSubst : public Recogniser {
 public:
  // In values-only mode the value must be a numeral or an array value.
  explicit EqSubst(bool values_only = false) : values_only(values_only) {}
  bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t, const Term_** lhs,
                  const Term_** rhs, bool* keep) override;
  std::string get_signature() override { return "EqSubst"; }
  bool is_value(TermManager* mgr, const Term_* t);

 private:
  bool try_side(ToplevelPropagator* prop, const Term_* var, const Term_* other, TermManager* mgr,
                const Term_** lhs, const Term_** rhs);

  bool values_only;
  std::vector<bool> marks;
};

class RatPolyEqSubst : public Recogniser {
 public:
  using Recogniser::operator();
  bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t, const Term_** lhs,
                  const Term_** rhs) override;
  bool is_expensive() const override { return true; }
  std::string get_signature() override { return "RatPolyEqSubst"; }

 private:
  std::vector<const Term_*> stack;
};

class IffSubst : public Recogniser {
 public:
  using Recogniser::operator();
  bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t, const Term_** lhs,
                  const Term_** rhs) override;
  std::string get_signature() override { return "IffSubst"; }
};

class NotIffSubst : public Recogniser {
 public:
  using Recogniser::operator();
  bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t, const Term_** lhs,
                  const Term_** rhs) override;
  std::string get_signature() override { return "NotIffSubst"; }
};

class BoolConstSubst : public Recogniser {
 public:
  using Recogniser::operator();
  bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t, const Term_** lhs,
                  const Term_** rhs) override;
  std::string get_signature() override { return "BoolConstSubst"; }
};

class NegBoolConstSubst : public Recogniser {
 public:
  using Recogniser::operator();
  bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t, const Term_** lhs,
                  const Term_** rhs) override;
  std::string get_signature() override { return "NegBoolConstSubst"; }
};

class BVZextEqSubst : public Recogniser {
 public:
  using Recogniser::operator();
  bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t, const Term_** lhs,
                  const Term_** rhs) override;
  std::string get_signature() override { return "BVZextEqSubst"; }
};

class BVSextEqSubst : public Recogniser {
 public:
  using Recogniser::operator();
  bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t, const Term_** lhs,
                  const Term_** rhs) override;
  std::string get_signature() override { return "BVSextEqSubst"; }
};

class BVSelectEqSubst : public Recogniser {
 public:
  using Recogniser::operator();
  bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t, const Term_** lhs,
                  const Term_** rhs) override;
  std::string get_signature() override { return "BVSelectEqSubst"; }
};

class BVDiseqOneSubst : public Recogniser {
 public:
  using Recogniser::operator();
  bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t, const Term_** lhs,
                  const Term_** rhs) override;
  std::string get_signature() override { return "BVDiseqOneSubst"; }
};

// Not in the standard set: read(a, i) = t with a numeral index; the read
// itself is the variable and the equality stays in the formula.
class ArrayReadEqSubst : public Recogniser {
 public:
  bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t, const Term_** lhs,
                  const Term_** rhs, bool* keep) override;
  std::string get_signature() override { return "ArrayReadEqSubst"; }
};

}  // namespace brox::tpsubst

#endif
