// What the clause-level and the graph-level word clausifiers share: the gate
// backend G and the word builder over it, the logger they may own, and the
// operations that only pass through to the builder.
#ifndef SMTSOLVER_BV_WORDCLAUSIFIERBASE_H
#define SMTSOLVER_BV_WORDCLAUSIFIERBASE_H

#include <vector>

#include "smtsolver/bv/BvLit.h"
#include "smtsolver/bv/FpBvCombination.h"
#include "smtsolver/bv/WordBuilder.h"
#include "smtsolver/foundation/Logger.h"

namespace brox::bv {

template <class G>
class WordClausifierBase : public WordClausifierInterface {
 public:
  using Builder = WordBuilder<G>;
  using Hook = typename Builder::Hook;

  // prefix starts the trace lines; unsupported prefixes the error for a
  // term of no known operator; ite_hooks gives term-level if-then-else its
  // circuit instead of fresh bits.
  WordClausifierBase(TermManager* tm, const Configuration::Theory::Bv* config, const char* prefix,
                     const char* unsupported, bool ite_hooks)
      : builder(tm, config, gates, prefix, unsupported, ite_hooks), logger(new Logger()) {
    builder.logger = logger;
    gates.trace.logger = logger;
  }
  ~WordClausifierBase() override {
    if (owns_logger) delete logger;
  }
  WordClausifierBase(const WordClausifierBase&) = delete;
  WordClausifierBase& operator=(const WordClausifierBase&) = delete;

  void set_logger(Logger* l) override {
    if (owns_logger) delete logger;
    logger = l;
    builder.logger = l;
    gates.trace.logger = l;
    owns_logger = false;
  }
  // Replaces the circuit of tag's operator; null makes its terms leaves.
  void register_hook(SymbolTag::tag tag, Hook h) { builder.register_hook(tag, h); }
  size_t hook_table_size() const { return builder.hook_table_size(); }
  void set_termination_test(const TerminationTest* t) override { builder.termination = t; }
  bool is_cached(const Term_* t) const override { return builder.is_cached(t); }
  void retract_upto(const Term_* t) override { builder.retract_upto(t); }
  bool is_terminal(const Term_* t) const override { return builder.is_terminal(t); }
  // The combination's bits become the words of the conversions from
  // floating point; c stays the caller's.
  void set_fp_combination(FpBvCombination* c) override {
    fp_combination = c;
    if (c == nullptr) {
      builder.share_term = nullptr;
      return;
    }
    builder.share_term = [this](const Term_* t) {
      Word bits;
      fp_combination->tell_term(t);
      fp_combination->get_bits(t, bits);
      set_bits(t, nullptr, bits);
    };
  }
  bool get_new_fp_terms(std::vector<const Term_*>& out) override {
    if (new_fp_terms.empty()) return false;
    out.clear();
    out.swap(new_fp_terms);
    return true;
  }

 protected:
  G gates;
  WordBuilder<G> builder;
  Logger* logger;
  bool owns_logger = true;
  FpBvCombination* fp_combination = nullptr;
  std::vector<const Term_*> new_fp_terms;
};

}  // namespace brox::bv

#endif
