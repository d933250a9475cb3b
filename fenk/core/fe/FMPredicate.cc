/*
 * Creates, copies and edits fault-mode predicate records, each a heap object that ends with
 * FMPredicate_destroy. The probability is held twice, as text and as a cached number: setting a
 * new text empties the cache and the next numeric read fills it again. The text getters hand out
 * pointers into the record, so these end with the record or with a change of that text.
 */
#include "fenk/core/fe/FMPredicate.h"

#include <cstdlib>

#include "fenk/core/fe/FeMaps.h"

FMPredicate_ptr FMPredicate_create(node_ptr pred, const char* prob, node_ptr hvar,
                                   const FeFmEntry* latent) {
  auto* p = new FMPredicate_TAG;
  p->pred = pred;
  p->prob_str = prob == nullptr ? "" : prob;
  p->hvar = hvar;
  if (latent != nullptr) {
    p->can_be_latent = true;
    p->latent_elem = latent->latent_elem;
    p->is_latent = latent->is_latent;
    p->latent_prob_str = latent->latent_probability;
  }
  return p;
}

FMPredicate_ptr FMPredicate_copy(const FMPredicate_TAG* p) {
  return new FMPredicate_TAG(*p);
}

void FMPredicate_destroy(FMPredicate_ptr p) {
  delete p;
}

node_ptr FMPredicate_get_pred(const FMPredicate_TAG* p) {
  return p->pred;
}
void FMPredicate_set_pred(FMPredicate_ptr p, node_ptr pred) {
  p->pred = pred;
}
node_ptr FMPredicate_get_hvar(const FMPredicate_TAG* p) {
  return p->hvar;
}
void FMPredicate_set_hvar(FMPredicate_ptr p, node_ptr hvar) {
  p->hvar = hvar;
}
const char* FMPredicate_get_prob_str(const FMPredicate_TAG* p) {
  return p->prob_str.c_str();
}
bool FMPredicate_can_be_latent(const FMPredicate_TAG* p) {
  return p->can_be_latent;
}
bool FMPredicate_is_latent(const FMPredicate_TAG* p) {
  return p->is_latent;
}
const char* FMPredicate_get_latent_prob_str(const FMPredicate_TAG* p) {
  return p->latent_prob_str.c_str();
}

double FMPredicate_get_prob_val(FMPredicate_ptr p) {
  // -1.0 marks an empty cache. strtod gives 0 when no number leads the text, so an empty
  // probability reads as 0.0.
  if (p->prob_val == -1.0) p->prob_val = strtod(p->prob_str.c_str(), nullptr);
  return p->prob_val;
}

void FMPredicate_set_prob_str(FMPredicate_ptr p, const char* prob) {
  p->prob_str = prob == nullptr ? "" : prob;
  p->prob_val = -1.0;
}
