// A fault-mode predicate, handed to the fault-tree analyses: the
// expression that holds while the fault mode is active, its probability
// (text, parsed on demand), an optional history variable and its latency.
// The record owns its texts; the nodes belong to the node manager.
#ifndef FENK_CORE_FE_FMPREDICATE_H
#define FENK_CORE_FE_FMPREDICATE_H

#include <string>

#include "fenk/core/fe/FeLib.h"
#include "korvu/core/utils/node_fwd.h"

struct FeFmEntry;

typedef struct FMPredicate_TAG* FMPredicate_ptr;
struct FMPredicate_TAG {
  node_ptr pred = nullptr;
  std::string prob_str;
  double prob_val = -1.0;  // -1: not parsed yet
  node_ptr hvar = nullptr;
  bool can_be_latent = false;
  FeLibElem_ptr latent_elem = nullptr;
  bool is_latent = false;
  std::string latent_prob_str;
};

// With a fault mode, its latency is copied and the predicate can be latent.
FMPredicate_ptr FMPredicate_create(node_ptr pred, const char* prob, node_ptr hvar,
                                   const FeFmEntry* latent);
FMPredicate_ptr FMPredicate_copy(const FMPredicate_TAG* p);
void FMPredicate_destroy(FMPredicate_ptr p);

node_ptr FMPredicate_get_pred(const FMPredicate_TAG* p);
void FMPredicate_set_pred(FMPredicate_ptr p, node_ptr pred);
node_ptr FMPredicate_get_hvar(const FMPredicate_TAG* p);
void FMPredicate_set_hvar(FMPredicate_ptr p, node_ptr hvar);
const char* FMPredicate_get_prob_str(const FMPredicate_TAG* p);
bool FMPredicate_can_be_latent(const FMPredicate_TAG* p);
bool FMPredicate_is_latent(const FMPredicate_TAG* p);
const char* FMPredicate_get_latent_prob_str(const FMPredicate_TAG* p);
// The probability: the leading decimal number of the text, parsed once.
double FMPredicate_get_prob_val(FMPredicate_ptr p);
void FMPredicate_set_prob_str(FMPredicate_ptr p, const char* prob);

#endif
