// The transcendental abstraction of a transition system: exp, log and sin
// become the uninterpreted ".{fexp}", ".{flog}" and ".{fsin}", pi the
// rational constant ".{pi}", a state variable that never changes and lies
// between its initial bounds. The model's cos and tan stay in place, tied to
// ".{fsin}" by rewrite axioms. An argument that itself holds a sine, an
// exponential or pi is named by a fresh "tran_fun_arg" variable, and every
// sine application gets a shifted twin ".{fsin}"(s) with s a fresh
// ".sin_shift_v_" variable kept in [−pi, pi). Memoised in both directions;
// the abstract system is owned, terms belong to the model's term manager.
#ifndef IC3SMT_LINEARIZATION_NTAABSTRACTOR_H
#define IC3SMT_LINEARIZATION_NTAABSTRACTOR_H

#include <memory>

#include "ic3smt/linearization/NraAbstractor.h"

namespace brox::ic3 {

class NtaAbstractor {
 public:
  // All three pointers are borrowed. Raises "aux var clashing with model
  // var" when the model has a variable named like the next copy of pi.
  NtaAbstractor(Logger* logger, OptionsManager* options, ModelManager* model);
  ~NtaAbstractor();
  NtaAbstractor(const NtaAbstractor&) = delete;
  NtaAbstractor& operator=(const NtaAbstractor&) = delete;

  // Builds the abstract system of ts; mm supplies the model's features. A
  // repeated init starts from empty caches, so that no argument variable
  // outlives its definitions.
  void init(const TransitionSystem* ts, const ModelManager* mm);
  // The rewrite axioms of the cos, tan and log applications of t.
  const Term_* get_rewrite_axioms(const Term_* t);
  // The sine application that the rewrite axioms equate with cos x:
  // ".{fsin}"(x + pi/2), built exactly as the axioms build it.
  const Term_* shifted_sine(const Term_* x) const;
  // The atom of the tan rewrite axiom that ties tan x to the two sines:
  // ".{fsin}"(x + pi/2) * tan x = ".{fsin}"(x).
  const Term_* tan_quotient(const Term_* tan_x) const;
  const Term_* abstract(const Term_* t);
  const Term_* conc(const Term_* t);
  TermList get_fexps(const Term_* t) { return get_fterms(term_manager, t, fexp_symbol); }
  TermList get_fsins(const Term_* t) { return get_fterms(term_manager, t, fsin_symbol); }

  // Null before the first init.
  const TransitionSystem* get_abstract_ts() const { return abstract_ts.get(); }
  const Symbol* get_fexp_symbol() const { return fexp_symbol; }
  const Symbol* get_fsin_symbol() const { return fsin_symbol; }
  const Symbol* get_flog_symbol() const { return flog_symbol; }
  const Symbol* get_cos_symbol() const { return cos_symbol; }
  const Symbol* get_tan_symbol() const { return tan_symbol; }
  const Symbol* get_pi_symbol() const { return pi_symbol; }
  // Each sine application of the abstract system to its shifted twin.
  const TermMap& get_sin_shift_map() const { return sin_shift_map; }
  // Each argument variable of the abstract system to the abstract argument
  // it stands for.
  const TermMap& get_argument_definitions() const { return argument_definitions; }
  TermManager* get_term_manager() const { return term_manager; }

 private:
  // pi becomes a state variable that keeps its initial value.
  void add_pi();
  void add_shift_vars();
  bool mentions_sin_or_pi(const Term_* t);
  const Term_* shift_var(bool with_next, TermList& from, TermList& to);

  Logger* logger;
  OptionsManager* options;
  TermManager* term_manager;
  const TransitionSystem* concrete_ts = nullptr;
  std::unique_ptr<TransitionSystem> abstract_ts;
  const Symbol* fexp_symbol;
  const Symbol* fsin_symbol;
  const Symbol* cos_symbol;
  const Symbol* tan_symbol;
  const Symbol* flog_symbol;
  const Symbol* pi_symbol;
  const Symbol* pi_next_symbol;
  TermPairs fresh_definitions;
  TermMap sin_shift_map;
  TermMap argument_definitions;
  TermMap abstraction_cache;
  TermMap concretization_cache;
  std::vector<bool> marks;
};

}  // namespace brox::ic3

#endif
