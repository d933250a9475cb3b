// The untiming translation's record and its expression walker.
#ifndef TABRI_CORE_TIME_TRANSLATE_UNTIME_PRIVATE_H
#define TABRI_CORE_TIME_TRANSLATE_UNTIME_PRIVATE_H

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tabri/core/time/BaseNodeWalker.h"
#include "tabri/core/time/DivergingVars.h"
#include "tabri/core/time/TranslateBase_private.h"
#include "tabri/core/time/TranslateUntime.h"

typedef struct SymbType_TAG* SymbType_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;

struct TranslateUntime_TAG {
  TranslateBase_TAG base;
  KorvuEnv_ptr disc_env;  // owned
  SymbType_ptr clock_inner_type;
  node_ptr time_var;
  node_ptr delta_var;
  node_ptr is_timed_var;
  node_ptr iota_var;
  // Conjunction of the thresholds time > c of the model's constraints.
  node_ptr model_threshold;
  std::unordered_set<node_ptr>* reserved;  // symbols of the discrete environment
  // The clocks and `time`, with the conditions under which the model lets
  // them diverge (those its constraints keep).
  DivergingMap* diverging;
};

// Pairs (quantity, bound) and (variable, defining constraint).
typedef std::vector<std::pair<node_ptr, node_ptr>> PairVector;

// Translates expressions of the timed model into the discrete environment.
// Comparisons against time-like quantities, monitor constraints and
// thresholds are collected beside the result. A clone shares the lists and
// the memo of its parent and starts from a copy of its threshold.
struct UntimeWalker {
  BaseNodeWalker_TAG base;
  TranslateUntime_ptr tr;
  SymbLayer_ptr layer;  // where monitors are declared; null: only named
  node_ptr threshold;
  PairVector* comparisons;
  // How many of the comparisons are of a clock with a constant: a
  // constraint may hold those, not comparisons of the time.
  size_t* clock_comparisons;
  PairVector* monitors;
  // The event of each time_until (true) or time_since (false) monitor, by
  // the quantity its comparisons record: at the event the monitor starts
  // again, so the limit of the quantity at an interval's end (start) is
  // not the value at the next (previous) point.
  std::unordered_map<node_ptr, std::pair<bool, node_ptr>>* events;
  std::unordered_map<node_ptr, node_ptr>* memo;
  // The expression is an LTL formula, whose monitors the property assumes:
  // a bound on time_until or time_since then also says that the monitor
  // has a value, which it has only while an event is ahead (behind).
  bool ltl;
  bool owner;

  UntimeWalker(TranslateUntime_ptr tr, SymbLayer_ptr layer);
  UntimeWalker(UntimeWalker* parent);  // a clone
  ~UntimeWalker();
  UntimeWalker(const UntimeWalker&) = delete;
  UntimeWalker& operator=(const UntimeWalker&) = delete;

  // The untimed form of e (null for null); raises errors at the node.
  node_ptr untime(node_ptr e);
};

// INVAR of the timed model split into its clock-free conjuncts and the
// implications that mention clocks, each checked (errors raised at the
// conjunct) and conjoined.
void extract_pure_and_timed_invar(TranslateUntime_ptr self, node_ptr invar,
                                  std::vector<node_ptr>* pure, std::vector<node_ptr>* timed);
node_ptr tabri_check_timedinvar(TranslateUntime_ptr self, const std::vector<node_ptr>& timed);
node_ptr tabri_check_pureinvar(TranslateUntime_ptr self, const std::vector<node_ptr>& pure);

KorvuEnv_ptr translate_untime_src_env(TranslateUntime_ptr self);
SymbTable_ptr translate_untime_src_st(TranslateUntime_ptr self);
SymbTable_ptr translate_untime_disc_st(TranslateUntime_ptr self);

#endif
