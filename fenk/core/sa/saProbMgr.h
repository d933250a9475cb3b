// Exact probabilities of growing sets of cut sets, for an enumeration that
// reports cut sets one by one: the union of the cut sets found so far (the
// lower set) gives a lower bound of the top event's probability, and once
// every cut set of at most k faults is known, the configurations with more
// than k faults outside the found sets give the rest of an upper bound.
//
// The manager has a decision-diagram manager of its own; its variables are
// the listed expressions (faults, then the latent parameters standing for
// their latent failures), numbered from 2 in list order. Values are GMP
// rationals, converted to doubles only for printing.
#ifndef FENK_CORE_SA_SAPROBMGR_H
#define FENK_CORE_SA_SAPROBMGR_H

#include <gmpxx.h>

#include <unordered_map>
#include <vector>

#include "korvu/core/dd/dd.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SaProbMgr_TAG* SaProbMgr_ptr;

// vars and probs have the same length; latent_of maps a fault to its
// latent parameter (one of vars). The caller owns the result.
SaProbMgr_ptr sa_prob_mgr_create(KorvuEnv_ptr env, const std::vector<node_ptr>& vars,
                                 const std::vector<mpq_class>& probs,
                                 const std::unordered_map<node_ptr, node_ptr>& latent_of);
void sa_prob_mgr_destroy(SaProbMgr_ptr self);

// The ADD (referenced, of the manager's own decision diagrams) of an
// expression over the variables with & and |; anything else is an internal
// error.
add_ptr prob_mgr_node_to_add(SaProbMgr_ptr self, node_ptr expr);
// The exact probability of f, the variables independent.
mpq_class prob_mgr_get_probability(SaProbMgr_ptr self, add_ptr f);

// Adds a cut set (positive literals over the faults). One with latent
// faults stands for each way of replacing some of them by their latent
// parameters: the variant made only of latent parameters joins the
// all-latent set, every other variant the lower set.
void sa_prob_mgr_add_cutset(SaProbMgr_ptr self, const std::vector<node_ptr>& literals);
// P(lower set), recomputed when a cut set came since the last call.
double sa_prob_mgr_lower_bound(SaProbMgr_ptr self);
// Every cut set of at most k faults being found (k = -1: none known): the
// lower bound plus the probability of the configurations with more than k
// true variables outside the lower and the all-latent sets.
double sa_prob_mgr_upper_bound(SaProbMgr_ptr self, int k);

#endif
