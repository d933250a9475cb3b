// The timed package: installs the timed language layer at start-up, builds
// the untiming translation of a loaded timed model (kept under
// "env_translate_untime") and checks invariant and LTL properties of the
// timed model on the untimed one with SMT bounded model checking; false
// verdicts come back as timed traces in the model's trace manager.
//
// Results are 0 for success and non-zero for failure unless said otherwise.
#ifndef TABRI_CORE_TIME_TIME_PKG_H
#define TABRI_CORE_TIME_TIME_PKG_H

#include <cstdio>
#include <string>

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Olist_TAG* Olist_ptr;

#define ENV_TRANSLATE_UNTIME "env_translate_untime"

void TimePkg_init(KorvuEnv_ptr env);
void TimePkg_quit(KorvuEnv_ptr env);

// Builds and stores the translation of the environment's flat hierarchy
// (replacing an earlier one) and registers the "timed" executors; 1, with
// nothing stored, when it fails.
int TimePkg_setup_time(KorvuEnv_ptr env);
// Destroys the stored translation, for a flat hierarchy about to go; the
// "timed" executors then complete no trace until the next set-up.
void TimePkg_drop_untimed_model(KorvuEnv_ptr env);
// Reads, flattens and builds the model named by the options as needed,
// then sets it up: 0 or the code of the first failing step.
int TimePkg_go(KorvuEnv_ptr env);
bool TimePkg_is_ready(KorvuEnv_ptr env);

// The untimed model as SMV text, with the translated properties when asked;
// 1 when an error was raised.
int TimePkg_write_untimed_model(KorvuEnv_ptr env, FILE* out, bool with_properties);

// Each property (an Olist of Prop, borrowed) is checked on the stored
// translation: with bmc up to bound k, invariants by BMC and LTL
// properties by BMC over lassos; without it invariants by SMT IC3,
// unbounded, with implicit abstraction or, with the abstraction flag off,
// the concrete engine, which takes Boolean and real arithmetic only (a
// failure on other theories adds the hint "Try with abstraction enabled
// `-a 1`"), and LTL properties by k-zeno up to k (time must diverge along a
// counterexample; the property stays unchecked when k is reached). Status,
// number and trace land in the given properties. The engines' output is
// detached while they run: when the SMT IC3 engine itself fails, reason
// (the caller's, or null) becomes its message on one line.
int TimePkg_check_invar_properties(KorvuEnv_ptr env, Olist_ptr props, int k, bool abstraction,
                                   bool bmc, std::string* reason = nullptr);
int TimePkg_check_ltl_properties(KorvuEnv_ptr env, Olist_ptr props, int k, bool bmc,
                                 std::string* reason = nullptr);

// Timed simulation over the untimed model: a new simulation trace from an
// initial state meeting the constraint text (null: TRUE), then up to steps
// steps whose transitions meet the constraint, random (mode 0) or
// interactive (mode 2); with verbose each step says "-- Simulated step %d
// of %d". The simulated trace becomes a timed trace of the model,
// registered in its trace manager and printed when print. 0, or 1 when a
// text does not compile or no state meets it.
int TimePkg_simulate(KorvuEnv_ptr env, const char* constraint, int mode, int steps, bool look_ahead,
                     bool constr_is_curr, bool verbose, bool print);
bool TimePkg_can_simulate(KorvuEnv_ptr env);

#endif
