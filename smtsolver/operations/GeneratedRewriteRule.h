// The family of generated rewrite rules. Each rule is one line of text,
//   rewrite(PATTERN, CONDITION, ...) >> RESULT
// and one class named after that text. The text is compiled once per class
// into a small program (pattern tree, condition list, result tree) that the
// call operator runs: match the operands by recogniser, check the
// conditions, build the result through the term manager's makers.
#ifndef SMTSOLVER_OPERATIONS_GENERATEDREWRITERULE_H
#define SMTSOLVER_OPERATIONS_GENERATEDREWRITERULE_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "smtsolver/operations/TermNormalizer.h"
#include "smtsolver/terms/SymbolTag.h"

namespace brox {

class TermManager;

namespace genrule {

// A node of a pattern, a result or a value expression.
struct Node {
  enum Kind {
    TERM_NAME,   // t, c1, t_0, ...: a term
    INDEX_NAME,  // n, m, l, w2, ...: an unsigned index
    LITERAL,     // 0, 1, 2, -1: a numeral (in terms) or a number (in values)
    OP,          // an operator application
    SIZE,        // size(x): the width of a term's bit-vector sort
    SUM,         // _a + b_ / _a - b_: unsigned 64-bit arithmetic
  };
  Kind kind;
  std::string name;  // the operator or the name
  int code = 0;      // OP: the operator's code (see the .cc)
  int indices = 0;   // OP: how many leading arguments are indices
  int slot = -1;     // the binding slot of a name
  int64_t literal = 0;
  bool subtract = false;  // SUM: a - b
  std::vector<std::unique_ptr<Node>> args;
};

// One side condition.
struct Condition {
  enum Kind {
    IS_CONST,   // const(x)
    NOT_CONST,  // ~const(x)
    IDENTITY,   // identity(x, y)
    PREC,       // prec(x, y)
    POW2,       // pow2(x, n)
    NEG_POW2,   // negpow2(x, n): the negation of x in its width is 2^n
    FITS,       // fits(width, value): value < 2^width
    COMPARE,    // (a op b), ~(a op b), varvalue(x, v)
    DEFINE,     // name=expression
  };
  Kind kind;
  std::string op;  // COMPARE: "==", "<", "<=", ">"
  bool negated = false;
  int slot = -1;  // the slot POW2, NEG_POW2 and DEFINE bind
  std::unique_ptr<Node> left;
  std::unique_ptr<Node> right;
};

class Program {
 public:
  // guard: further conditions, written like those of the signature, that a
  // rule needs to keep the value where its text alone would not.
  explicit Program(std::string_view signature, std::string_view guard = {});

  SymbolTag::tag applicant() const { return applicant_; }
  const Node& pattern() const { return *pattern_; }
  const Node& result() const { return *result_; }
  const std::vector<Condition>& conditions() const { return conditions_; }
  size_t slot_count() const { return slot_names_.size(); }
  const std::string& slot_name(int slot) const { return slot_names_[slot]; }

  // Tries the rule on t; on success the rewritten term goes to *out.
  bool apply(TermManager* mgr, const Term_* t, const Term_** out) const;

 private:
  SymbolTag::tag applicant_ = SymbolTag::UNKNOWN;
  std::unique_ptr<Node> pattern_;
  std::unique_ptr<Node> result_;
  std::vector<Condition> conditions_;
  std::vector<std::string> slot_names_;
  friend class Parser;
};

}  // namespace genrule

// Base of every rule class: the class is its own identity (its name spells
// its text); what the classes share is compiled once, in the .cc, so that a
// source defining a hundred rules generates little more than a constructor
// of each.
class GeneratedRule : public TermNormalizer::norm_fun {
 public:
  SymbolTag::tag get_applicant() override;
  bool operator()(TermManager* mgr, const Term_* t, const Term_** result) const override;
  std::string get_signature() override;
  TermNormalizer::norm_group get_group() const override;

 protected:
  using ProgramOf = const genrule::Program& (*)();
  GeneratedRule(ProgramOf program, const char* signature)
      : program_(program), signature_(signature) {}

 private:
  ProgramOf program_;
  const char* signature_;
};

// The further conditions of a guarded rule (BROX_GUARDED_GENERATED_RULE).
template <class Rule>
constexpr std::string_view guard_of() {
  if constexpr (requires { Rule::extra_conditions; }) return Rule::extra_conditions;
  return {};
}

// The program of a rule class, compiled from its text on first use and
// shared by all its objects.
template <class Rule>
const genrule::Program& program_of() {
  constexpr std::string_view guard = guard_of<Rule>();
  static const genrule::Program compiled(Rule::signature, guard);
  return compiled;
}

#define BROX_GENERATED_RULE(Name, Signature)                                \
  class Name final : public ::brox::GeneratedRule {                         \
   public:                                                                  \
    static constexpr const char* signature = Signature;                     \
    Name() : ::brox::GeneratedRule(&::brox::program_of<Name>, signature) {} \
  }

// A rule whose text alone would also rewrite terms whose value it changes.
#define BROX_GUARDED_GENERATED_RULE(Name, Signature, Guard)                 \
  class Name final : public ::brox::GeneratedRule {                         \
   public:                                                                  \
    static constexpr const char* signature = Signature;                     \
    static constexpr const char* extra_conditions = Guard;                  \
    Name() : ::brox::GeneratedRule(&::brox::program_of<Name>, signature) {} \
  }

// The 179 bit-vector rules of the standard simplification set, in their
// registration order.
std::vector<std::unique_ptr<TermNormalizer::norm_fun>> make_standard_bv_rules();

}  // namespace brox

#endif
