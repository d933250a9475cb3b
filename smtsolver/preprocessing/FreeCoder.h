// Free coding: a subterm that can take any value of its sort by a choice of
// its free operands alone (uninterpreted constants under one parent, seen in
// no earlier formula, or such subterms themselves) is replaced by a fresh
// proxy constant. Each proxy goes on the rewrite stack as an ad-hoc step, so
// that the model store computes operand values from the proxy's value. When
// a later formula mentions an input that made a term free, the proxies that
// relied on it get their defining constraints back.
#ifndef SMTSOLVER_PREPROCESSING_FREECODER_H
#define SMTSOLVER_PREPROCESSING_FREECODER_H

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/preprocessing/RewriteStack.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

class TermManager;

class FreeCoder {
 public:
  // Whether a term is free given the status of its operands: in propagation
  // mode (true) an operand is free in this session; in restore mode (false)
  // it is a constant that still frees the term.
  class test_fun {
   public:
    virtual ~test_fun() = default;
    virtual bool operator()(const Term_* t, bool propagation) = 0;
  };

  struct UndoStep {
    int32_t kind;
    const Term_* term;
  };

  class FreeCodeRewriteStep : public RewriteStep {
   public:
    FreeCodeRewriteStep(FreeCoder* coder, const Term_* proxy) : coder(coder), proxy(proxy) {}
    void undo() override {}
    const Term_* src() const override { return proxy; }
    const Term_* dst() const override;
    RewriteStep* new_copy() const override { return new FreeCodeRewriteStep(coder, proxy); }
    bool is_adhoc() const override { return true; }
    bool is_active() const override;

   private:
    FreeCoder* coder;
    const Term_* proxy;
  };

  FreeCoder(TermManager* manager, RewriteStack* rewrite_stack);
  virtual ~FreeCoder();
  FreeCoder(const FreeCoder&) = delete;
  FreeCoder& operator=(const FreeCoder&) = delete;

  void set_logger(Logger* l);
  Logger& log(int level);

  void open_session();
  // The session's formula as asserted, before top-level propagation took
  // definitions out of it. A definition taken out still uses its constants
  // (the model computes the defined constant from them), so the proxies that
  // relied on their freedom are restored with the session's constraints.
  void note_unpropagated(const Term_* formula);
  const Term_* operator()(const Term_* formula);
  void close_session(const Term_*& restore);
  void push_backtrack_point();
  void pop_backtrack_point();
  // A term the search sees outside the asserted formulas (an assumption, an
  // all-SAT or branching atom): its constants are used from now on, and the
  // returned constraints restore every proxy that relied on their freedom.
  const Term_* restore_for(const Term_* t);

  virtual bool is_proxy_for_unconstrained_term(const Term_* t) const;
  const Term_* return_proxy_for_unconstrained_term(const Term_* t);
  bool is_free_in_this_session(const Term_* t);
  bool child_still_frees_parent_in_current_session(const Term_* child, const Term_* t);
  // The term a proxy stands for (a free input stands for itself), or null.
  const Term_* proxied_term(const Term_* proxy) const;
  bool has_its_unconstraint_part_restored(const Term_* t) const { return restored.contains(t); }

 private:
  using TermSet = hsh::HashSet<const Term_*>;
  using TermMap = hsh::HashMap<const Term_*, const Term_*>;

  bool is_constant(const Term_* t) const;
  bool is_replaceable(const Term_* t) const;
  bool has_not_previously_appeared(const Term_* t) const {
    return !previously_appeared.contains(t);
  }
  bool can_be_declared_replaceable(const Term_* t);
  void declare_replaceable(const Term_* t);
  const Term_* replace_replaceable_terms(const Term_* formula);
  const Term_* evaluate_according_to_replacabe_terms(const Term_* formula);
  const Term_* calculate_constraints_that_must_be_restored();
  const Term_* restore_unconstraint_formula_for_proxy(const Term_* t, const Term_* restore);
  void collect_parents(const Term_* formula, uint64_t& visits);
  void collect_constants(const Term_* t, std::vector<const Term_*>& out);
  void enqueue(const Term_* t);
  const Term_* dequeue();
  bool is_in_queue(const Term_* t) const { return in_queue.contains(t); }
  bool is_still_a_child_of_term_in_this_session(const Term_* c, const Term_* t) const;
  void remove_from_parent_list_for_this_session(const Term_* c, const Term_* t);
  // Fewer than two live links; *single receives the one live parent or null.
  bool has_lt_two_parents_in_this_session(const Term_* t, const Term_** single) const;
  bool apply_tests(const Term_* t, bool propagation);

  TermManager* manager;
  bool owns_logger = true;
  Logger* logger;
  RewriteStack* rewrite_stack;
  std::vector<std::unique_ptr<test_fun>> tests;
  std::deque<UndoStep> undo_steps;
  TermSet previously_appeared;
  TermSet restored;
  TermSet replaceable;
  TermMap freed_parent;
  TermMap proxied;
  // Proxy to the term declared through it, and every form of a declared
  // term (as declared and as rebuilt) to its proxy.
  TermMap declared_of;
  TermMap proxy_for;
  TermSet session_constants;
  // Constants of the current session's definitions taken out by top-level
  // propagation that earlier sessions treated as free.
  std::vector<const Term_*> unpropagated_uses;
  const Term_* restore_formula = nullptr;
  std::deque<const Term_*> queue;
  TermSet in_queue;
  hsh::HashMap<const Term_*, hsh::HashMap<const Term_*, bool>> parents;
  TermMap proxy_of;
  hsh::HashMap<const Term_*, std::vector<const Term_*>> free_children;
  std::vector<const Term_*> call_proxies;
  uint64_t session_calls = 0;
};

// Asks the tests in order; yes at the first yes.
bool apply_freerulers(const std::vector<std::unique_ptr<FreeCoder::test_fun>>& tests,
                      const Term_* t, bool propagation);

class FreeCoderTestBase : public FreeCoder::test_fun {
 public:
  FreeCoderTestBase(TermManager* manager, FreeCoder* coder) : manager(manager), coder(coder) {}

 protected:
  bool operand_free(const Term_* t, size_t i, bool propagation);
  bool check_operand_free(const Term_* t, bool propagation) {
    return operand_free(t, 0, propagation);
  }
  bool check_both_operands_free(const Term_* t, bool propagation) {
    return operand_free(t, 0, propagation) && operand_free(t, 1, propagation);
  }
  bool check_one_operand_free(const Term_* t, bool propagation) {
    const bool a = operand_free(t, 0, propagation);
    const bool b = operand_free(t, 1, propagation);
    return a || b;
  }
  // Distinctness first: a term over one operand twice asks nothing, so it
  // records no free constant.
  bool check_both_operands_free_and_not_equal(const Term_* t, bool propagation) {
    return distinct(t) && check_both_operands_free(t, propagation);
  }
  bool check_one_operand_free_and_not_equal(const Term_* t, bool propagation) {
    return distinct(t) && check_one_operand_free(t, propagation);
  }
  bool distinct(const Term_* t) const { return t->get_child(0) != t->get_child(1); }
  bool is_numeral(const Term_* t) const;

  TermManager* manager;
  FreeCoder* coder;
};

class BVFreeCoderTest : public FreeCoderTestBase {
 public:
  using FreeCoderTestBase::FreeCoderTestBase;
  bool operator()(const Term_* t, bool propagation) override;

 private:
  bool check_bv_lt_operands(const Term_* t, bool propagation);
  bool numeral_leaves_both_answers(const Term_* t, bool free_first) const;
  bool check_multiplication(const Term_* t, bool propagation);
  bool is_odd_numeral(const Term_* t) const;
};

class BoolFreeCoderTest : public FreeCoderTestBase {
 public:
  using FreeCoderTestBase::FreeCoderTestBase;
  bool operator()(const Term_* t, bool propagation) override;

 private:
  bool check_term_ite(const Term_* t, bool propagation);
};

// Declares array reads and writes free, but no value calculator can rebuild
// their operands; the environment therefore does not install it (see
// FreeCoder's constructor). Its two rules (a read with its array free, a
// write with its array and index free) stay inline and get no named
// helpers: array terms are never free-coded.
class ArrayFreeCoderTest : public FreeCoderTestBase {
 public:
  using FreeCoderTestBase::FreeCoderTestBase;
  bool operator()(const Term_* t, bool propagation) override;
};

}  // namespace brox

#endif
