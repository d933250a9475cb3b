// Numbered reports of cut sets with their order statistics, the names of
// example-trace files, and the orders of literals and cut sets.
#ifndef FENK_CORE_SA_SAREPORTS_H
#define FENK_CORE_SA_SAREPORTS_H

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include <utility>

#include "korvu/core/dd/dd.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct TaskInfo_TAG* TaskInfo_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct StreamMgr_TAG* StreamMgr_ptr;

// Entry n counts the reported sets with n elements, n from 0 to 1000.
#define SA_MAX_ORDER 1000
typedef std::array<int, SA_MAX_ORDER + 1> SaOrderCounters;

// What an example trace of a cut set is generated from: the analysed
// property (its machines), its top expression (the failure), the fault
// variables and the prefix of the trace files.
struct SaTraceRequest {
  Prop_ptr property;
  node_ptr top;
  const std::vector<node_ptr>* faults;
  const char* file_base;
  // The cut-set traces by SMT rather than SAT bounded model checking.
  bool smt = false;
};

// Prints cut set number index on the output stream: one line per literal
// (a variable, or its negation, which reads FALSE), then a blank line; a
// set of more than 1000 literals is reported and not counted. With a trace
// request, a run on which the failure happens with exactly the cut set's
// faults is searched by SAT or SMT bounded model checking (up to the
// option bmc_length) and written into generate_file_name(base, 0, index); a
// failing check or a file that cannot be created is reported.
void print_cutset(KorvuEnv_ptr env, const std::vector<node_ptr>& cutset, int index,
                  SaOrderCounters* counters, const SaTraceRequest* trace = nullptr);

// The (name, value) pairs of a set whose value is not FALSE.
typedef std::vector<std::pair<std::string, std::string>> SaAssignments;

// How an example trace is searched: none, the BDD engine on a CTL
// property, or bounded model checking (SAT or SMT, up to the option
// bmc_length) on an LTL property.
enum SaTraceMode {
  SA_TRACE_NONE = 0,
  SA_TRACE_BDD = 1,
  SA_TRACE_SAT_BMC = 2,
  SA_TRACE_SMT_BMC = 3
};

// The numbered implicants of the specification top on the output stream,
// each one's assignments other than FALSE collected into lists (one list
// per implicant, TRUE giving none); the counters are cleared first. With a
// trace mode (and its request, whose faults are the implicants' variables)
// a run on which the failure happens with exactly the implicant's values
// (every variable it leaves out FALSE) is searched and written into
// generate_file_name(base, 0, number); a check that finds none is reported
// and the listing goes on. 1 when a trace property cannot be added, else 0.
int print_prime_implicants(KorvuEnv_ptr env, node_ptr top, const std::vector<node_ptr>& implicants,
                           std::vector<SaAssignments>* lists, SaOrderCounters* counters,
                           int trace_mode = SA_TRACE_NONE, const SaTraceRequest* trace = nullptr);
// One implicant's equalities, one line each, left to right.
void print_implicant_leaf(KorvuEnv_ptr env, node_ptr implicant, SaAssignments* list);
// The states of S over the variables' bits, numbered, each listing its
// variables that are not FALSE, under the header (introduced by the
// specification when the header names minimal cut sets); the counters are
// cleared first. With traces, an example run per state is written into
// generate_file_name(base, 0, number) (a found registered trace is also
// shown by the explainer plugin); a state without one is reported and the
// listing goes on. 1 when S has more states than a 32-bit count holds, a
// trace property cannot be added or some state has no trace, else 0.
// How show_failure_states finds an example trace per state: 1 the BDD
// engine on a CTL property, 2 SAT and 3 SMT bounded model checking (up to
// bound, with the loopback) on an LTL property; 4 and 5 first look for a
// registered trace (from number first on) with a step in the state that
// fails, else do as 1 and 2; 6 looks for one whose last step is the state,
// else does as 3. The property lends its machines.
struct SaFailureTraces {
  int type;
  Prop_ptr property;
  int bound;
  int loop;
  int first;
  const char* file_base;
};

// With orderings, entry i - 1 receives the (name, value) pairs of state i
// when it printed more than one variable (empty otherwise).
int show_failure_states(KorvuEnv_ptr env, BddEnc_ptr enc, node_ptr top, bdd_ptr states,
                        const std::vector<node_ptr>& vars, const char* header,
                        SaOrderCounters* counters, const SaFailureTraces* traces = nullptr,
                        std::vector<SaAssignments>* orderings = nullptr);

// The table of the counters up to the largest order counted, on the file
// when one is given, else on the output stream.
void print_pi_order(KorvuEnv_ptr env, FILE* file, const SaOrderCounters& counters);

// Swaps the environment's output stream for a file (none: nothing
// changes) while a report is written there; restored and closed by close()
// or on destruction.
class SaReportFile {
 public:
  SaReportFile(KorvuEnv_ptr env, const char* path);
  ~SaReportFile() { close(); }
  SaReportFile(const SaReportFile&) = delete;
  SaReportFile& operator=(const SaReportFile&) = delete;
  void close();
  // A path was given and could not be opened.
  bool failed(const char* path) const { return path != nullptr && file_ == nullptr; }

 private:
  StreamMgr_ptr streams_;
  FILE* file_ = nullptr;
  FILE* saved_ = nullptr;
};

// prefix + "fault_cfg" (kind 0) or "fmea_trace" (kind 1), then "_<index>"
// when the index is not negative, then ".trc".
std::string generate_file_name(const char* prefix, int kind, int index);

struct SaCompareContext {
  KorvuEnv_ptr env;
  TaskInfo_ptr task;
};

// Literals by the history numbers of their variables; a negated literal
// sorts after a plain one, two negated ones by their variables.
int cut_cmp(node_ptr a, node_ptr b, const SaCompareContext* ctx);
// Smaller cut sets first, then literal by literal.
int cutset_cmp(const std::vector<node_ptr>& a, const std::vector<node_ptr>& b,
               const SaCompareContext* ctx);

#endif
