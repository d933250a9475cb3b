// A check handed to an external portfolio program that races engines and
// reports the first answer. The program (option "ic3.portfolio_exe") runs
// as a child: the problem goes to its standard input, progress comes on
// its standard error, the verdict and witness on its standard output.
//
// Command line: PROGRAM --sat|--smt -c live|single. The child reads its whole
// input before it writes. Progress messages: "u BOUND ENGINE" (a bound
// reached), ". ENGINE" (a solution: the result follows on standard
// output), and for the SMT flavour "e ENGINE MESSAGE". Result: a verdict
// (0 holds, 1 violated), then for 1 the witness: Boolean, unsigned AIGER
// literals, 0 ending a step and a second 0 the witness (a "live" witness
// starts with its loop-back step); SMT, one term per line, ";" ending a
// step and a second ";" the witness.
#ifndef TABRI_CORE_IC3_IC3_PORTFOLIO_H
#define TABRI_CORE_IC3_IC3_PORTFOLIO_H

#include <cstdio>
#include <map>
#include <string>

#include "korvu/core/prob/prop/Prop.h"
#include "tabri/core/ic3/ic3Quorvex.h"

typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct Trace_TAG* Trace_ptr;

// The last bound reported per engine.
typedef std::map<std::string, int>* Ic3ParBoundMap;
Ic3ParBoundMap ic3_par_boundmap_create();
// True when the bound is to be printed: the engine's first report, a
// report of 0, or a bound above the last one.
bool ic3_par_boundmap_update(Ic3ParBoundMap map, const char* engine, int bound);
void ic3_par_boundmap_destroy(Ic3ParBoundMap map);

// One line without its newline into a buffer that doubles as needed;
// false at end of file.
bool ic3_par_getline(FILE* in, char** buffer, size_t* capacity);

// The parent's ends of the child's pipes as streams; false (every end
// closed) when one cannot be opened.
bool ic3_par_open_streams(int in_fd, int out_fd, int err_fd, FILE** in, FILE** out, FILE** err);
// "IC3 statistics:" and a "NAME = VALUE" line per pair of a null-ended
// array; each string and the array are released with the engine's own
// function. Shared by the IC3 bridges.
void ic3_print_statistics(KorvuEnv_ptr env, char** stats, void (*release)(void*));

// The progress channel: 1 once a solution is announced (its engine's name,
// cut to 80 characters, in *engine), 0 at end of file without one, -1 on a
// malformed message. Engine errors ("e ENGINE MESSAGE") are the SMT
// flavour's: taken when engine_errors is set (an engine that could not
// compute its trace goes on, any other error fails), refused otherwise.
int ic3_par_read_progress(KorvuEnv_ptr env, FILE* err, Ic3ParBoundMap bounds, bool engine_errors,
                          std::string* engine);
// The program of "ic3.portfolio_exe"; an error naming the flavour (who)
// when it is not set or not executable.
std::string ic3_par_program(KorvuEnv_ptr env, const char* who);
// "NAME counterexample", the name in upper case.
std::string ic3_par_trace_description(const std::string& engine);

// The Boolean flavour: the property's circuit to the portfolio. The
// registered counterexample trace, or null. Reads compute_cex and
// is_liveness of the record. Errors (no program, a program that fails or
// breaks the protocol) end the command through the error manager.
Trace_ptr Ic3_aiger_check_property_portfolio(KorvuEnv_ptr env, Prop_ptr prop,
                                             const Ic3QuorvexOpts* opts, BddEnc_ptr enc);

#endif
