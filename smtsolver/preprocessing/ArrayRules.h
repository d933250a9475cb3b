// Preprocessing rules over arrays: overwritten stores leave chains of writes
// wherever a chain is compared, selected by an if-then-else or passed to a
// function; reads through writes whose indices decide the comparison are
// resolved, and reads of arrays written at numeral indices become
// if-then-else terms. Every replaced read is recorded on the rewrite stack.
#ifndef SMTSOLVER_PREPROCESSING_ARRAYRULES_H
#define SMTSOLVER_PREPROCESSING_ARRAYRULES_H

#include <string>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/operations/TermNormalizer.h"
#include "smtsolver/preprocessing/RewriteStack.h"

namespace brox::norm {

class RewriteRule_array : public TermNormalizer::norm_fun {
 protected:
  // Scratch lists of the write-chain normalization: indices seen, writes kept.
  mutable TermList indices;
  mutable TermList kept;
};

class RewriteRule_array_write_eq : public RewriteRule_array {
 public:
  SymbolTag::tag get_applicant() override { return SymbolTag::EQ; }
  bool operator()(TermManager* mgr, const Term_* t, const Term_** result) const override;
  std::string get_signature() override { return "(store (store a i v) ...) >> (store a i v)"; }
  TermNormalizer::norm_group get_group() const override { return TermNormalizer::NORM_GROUP_ARRAY; }
};

class RewriteRule_array_write_uf : public RewriteRule_array {
 public:
  SymbolTag::tag get_applicant() override { return SymbolTag::UNKNOWN; }
  bool operator()(TermManager* mgr, const Term_* t, const Term_** result) const override;
  std::string get_signature() override { return "(store (store a i v) ...) >> (store a i v)"; }

 private:
  mutable TermList args;
};

class RewriteRule_array_write_ite : public RewriteRule_array {
 public:
  SymbolTag::tag get_applicant() override { return SymbolTag::ITE; }
  bool operator()(TermManager* mgr, const Term_* t, const Term_** result) const override;
  std::string get_signature() override { return "(store (store a i v) ...) >> (store a i v)"; }
};

class RewriteRule_array_read : public RewriteRule_array {
 public:
  // The rewrite stack is not owned and may be null.
  explicit RewriteRule_array_read(RewriteStack* stack) : rewrite_stack(stack) {}
  SymbolTag::tag get_applicant() override { return SymbolTag::ARRAY_READ; }
  bool operator()(TermManager* mgr, const Term_* t, const Term_** result) const override;
  std::string get_signature() override { return "(select (store a i v) ...) >> (select a i)"; }
  const Term_* eliminate_read(TermManager* mgr, const Term_* a, const Term_* i) const;

 private:
  mutable hsh::HashMap<const Term_*, const Term_*> cache;
  RewriteStack* rewrite_stack;
};

// The step recorded for a replaced read.
class ArrayReadRewrite : public RewriteStep {
 public:
  ArrayReadRewrite(const Term_* read, const Term_* replacement)
      : read(read), replacement(replacement) {}
  void undo() override {}
  const Term_* src() const override { return read; }
  const Term_* dst() const override { return replacement; }
  RewriteStep* new_copy() const override { return new ArrayReadRewrite(*this); }
  bool is_adhoc() const override { return false; }

 private:
  const Term_* read;
  const Term_* replacement;
};

}  // namespace brox::norm

#endif
