// The optimizing environment's tracers drop the plain calls between
// trace_ignore(true) and trace_ignore(false), so that a trace repeats the
// user's calls rather than the environment's own encoding steps.
#ifndef SMTSOLVER_OPT_OPTTRACERSILENCE_H
#define SMTSOLVER_OPT_OPTTRACERSILENCE_H

#include <vector>

#include "smtsolver/smtlib/ApiTracer.h"

namespace brox {

// A layer between a concrete tracer and its optimizing subclass: each override forwards to Base
// while `enabled` holds and otherwise does nothing. Calls not overridden here reach Base whatever
// the flag says, so a plain command that must be silenced needs its own forwarder.
template <class Base>
class SilencedTracer : public Base {
 public:
  using Base::Base;

  // A declaration dropped here is not kept for later; a subclass that needs it in the trace has to
  // write it itself.
  void trace_type_declaration(const DataType* sort) override {
    if (enabled) Base::trace_type_declaration(sort);
  }
  void trace_symbol_declaration(const Symbol* symbol) override {
    if (enabled) Base::trace_symbol_declaration(symbol);
  }
  // Silence has to cover a push and its matching pop alike, or the trace's backtrack points no
  // longer balance.
  void trace_push_backtrack_point() override {
    if (enabled) Base::trace_push_backtrack_point();
  }
  void trace_pop_backtrack_point() override {
    if (enabled) Base::trace_pop_backtrack_point();
  }
  void trace_assert_formula(const Term_* formula) override {
    if (enabled) Base::trace_assert_formula(formula);
  }
  void trace_check() override {
    if (enabled) Base::trace_check();
  }
  void trace_check_allsat(const std::vector<const Term_*>& important) override {
    if (enabled) Base::trace_check_allsat(important);
  }
  void trace_check_with_assumptions(const std::vector<TheoryLit>& assumptions) override {
    if (enabled) Base::trace_check_with_assumptions(assumptions);
  }
  void trace_reset_assertions() override {
    if (enabled) Base::trace_reset_assertions();
  }
  void trace_new_interpolation_group() override {
    if (enabled) Base::trace_new_interpolation_group();
  }
  void trace_set_interpolation_group(int group) override {
    if (enabled) Base::trace_set_interpolation_group(group);
  }
  void trace_get_interpolant(const std::vector<int>& a_groups) override {
    if (enabled) Base::trace_get_interpolant(a_groups);
  }
  void trace_get_unsat_core() override {
    if (enabled) Base::trace_get_unsat_core();
  }
  void trace_get_unsat_assumptions() override {
    if (enabled) Base::trace_get_unsat_assumptions();
  }
  void trace_get_model() override {
    if (enabled) Base::trace_get_model();
  }
  void trace_get_model_value(const Term_* t) override {
    if (enabled) Base::trace_get_model_value(t);
  }
  // A flag and not a counter: after two calls with true, one call with false turns tracing on
  // again.
  void trace_ignore(bool ignore) override { enabled = !ignore; }

 protected:
  // Open to subclasses, which may raise it for a command of their own and then put the previous
  // value back, as prepare_always does.
  bool enabled = true;
};

}  // namespace brox

#endif
