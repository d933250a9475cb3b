// The complete fault-tree analysis of a property over parameter regions:
// the minimal cut sets are enumerated, each printed as soon as the
// synthesis engine finds it, counted per number of faults, with a lower
// and an upper bound of the top event's probability kept up to date while
// the enumeration runs (latent faults taken into account); at the end the
// order statistics, the final probability and the fault tree.
#ifndef FENK_CORE_SA_SALAYERED_H
#define FENK_CORE_SA_SALAYERED_H

#include <vector>

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct FaultTree_TAG* FaultTree_ptr;

struct SaFaultTreeParamOpts {
  bool build_tree = true;
  bool order_tree = false;
  bool traces = false;  // an example trace per cut set (see print_cutset)
  bool probabilities = false;
  bool root_only = false;
  bool symbolic = false;
  int bound = -1;                     // largest number of faults per cut set; -1 none
  const char* output_file = nullptr;  // the report's file, else the output stream
  const char* file_base = "";
  bool smt = false;
  bool synthesis_flag = true;  // layer by layer in the engine
  bool incremental = true;     // cut sets reported as found
  bool layering = true;
  bool intermediate_trees = false;  // a tree after each finished layer
};

// The property's expression is the failure condition; the faults default
// to every failure variable of the model. The report goes to the output
// stream (or the file); with a tree requested, *tree receives it (the
// caller's). Bounds ("Probability L <= p <= U") are printed every hundred
// cut sets and at each finished layer, with probabilities only when
// incremental. 1 when the engine gave no region, else 0.
int ComputeFaultTreeParam(KorvuEnv_ptr env, Prop_ptr property, const std::vector<node_ptr>* faults,
                          const SaFaultTreeParamOpts& opts, FaultTree_ptr* tree);

// The cut sets of a failure condition in disjunctive form: each disjunct
// (nested disjunctions left before right) gives its conjuncts; FALSE gives
// none, TRUE one empty cut set.
std::vector<std::vector<node_ptr>> sa_region_cutsets(node_ptr region);

#endif
