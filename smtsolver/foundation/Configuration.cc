/*
 * Sets the defaults that differ between otherwise identical nested records, and copies one
 * settings tree into another. Construction hands each sub-record its container, and copying moves
 * values only, so each tree stays linked to itself.
 */
#include "smtsolver/foundation/Configuration.h"

namespace brox {

// This bv is a second record, separate from theory.bv, so the settings below leave the plain
// bit-vector search untouched.
Configuration::Theory::Fp::Fp(Theory& t) : theory(&t), bv(t) {
  bv.bit_blast_mode = 2;
  Dpll& d = bv.lazydpll;
  d.branching_random_frequency = 0.01;
  d.restart_strategy = 3;
  d.branching_cache_phase = 1;
  d.glucose_var_activity = true;
  d.glucose_learnt_minimization = true;
}

Configuration::Configuration() : preprocessor(*this), dpll(*this), theory(*this) {
  // Applies to theory.bv alone; theory.fp.bv keeps 0.01 and the main dpll 0.001.
  theory.bv.lazydpll.branching_random_frequency = 0.0;
}

// Top-level fields are listed by hand, so a new one must be added here or copies will silently
// keep the old value of dest.
void Configuration::copy_to(Configuration& dest) const {
  if (&dest == this) return;
  dest.verbosity = verbosity;
  dest.proof_generation = proof_generation;
  dest.interpolation = interpolation;
  dest.model_generation = model_generation;
  dest.bool_model_generation = bool_model_generation;
  dest.allow_bool_function_args = allow_bool_function_args;
  dest.unsat_core_generation = unsat_core_generation;
  dest.shallow_incrementality = shallow_incrementality;
  dest.random_seed = random_seed;
  dest.api_call_trace = api_call_trace;
  dest.api_call_trace_filename = api_call_trace_filename;
  dest.api_call_trace_dump_config = api_call_trace_dump_config;
  dest.dump_theory_lemmas = dump_theory_lemmas;
  dest.log_sections = log_sections;
  dest.solver_enabled = solver_enabled;
  dest.term_simplifications = term_simplifications;
  // Sub-records assign field by field; their back references stay in dest.
  dest.preprocessor = preprocessor;
  dest.dpll = dpll;
  dest.theory = theory;
  dest.optimization = optimization;
  dest.printer = printer;
}

}  // namespace brox
