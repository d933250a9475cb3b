// Prime implicants as expressions over the model's variables, their
// simplification, and the fault trees built from them.
//
// An implicant is TRUE (no assignment) or the raw conjunction AND(c, TRUE)
// of a conjunction c of equalities variable = value, so that even a single
// equality sits under a conjunction node. Implicant sets keep their order
// of insertion and hold each (shared) node once.
#ifndef FENK_CORE_SA_SAIMPLICANTS_H
#define FENK_CORE_SA_SAIMPLICANTS_H

#include <vector>

#include "korvu/core/dd/dd.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct FaultTree_TAG* FaultTree_ptr;
typedef struct TaskInfo_TAG* TaskInfo_ptr;

typedef std::vector<node_ptr> ImplicantSet;

// The implicants of the cubes (consumed: every cube is freed) that are
// consistent with add_c, each expanded over the variables (in their order)
// that occur in it, keeping only assignments consistent with bdd_c.
ImplicantSet build_primes_set(BddEnc_ptr enc, std::vector<add_ptr>* cubes,
                              const std::vector<node_ptr>& vars, add_ptr add_c, bdd_ptr bdd_c);
// Adds a tree of build_primes_set: FALSE adds nothing, TRUE replaces the
// set by {TRUE}, a disjunction adds its sides, a conjunction itself.
void insert_tree_set(node_ptr tree, ImplicantSet* set);
// Every equality of b occurs in a (b is at least as general as a).
bool subsumed_elem(node_ptr a, node_ptr b);
// Drops every member that a later member or a kept one subsumes.
ImplicantSet simplify_implicant_set(const ImplicantSet& set);
// Drops every member all of whose admissible completions over the
// variables (consistent with add_c) are subsumed by the other members.
ImplicantSet simplify_implicant_set_order(BddEnc_ptr enc, const ImplicantSet& set,
                                          const std::vector<node_ptr>& vars, add_ptr add_c);
bool is_subsumed_order(BddEnc_ptr enc, node_ptr m, const ImplicantSet& others,
                       const std::vector<node_ptr>& vars, size_t from, add_ptr add_c);
// The 0/1 ADD of an implicant (referenced).
add_ptr ImplicantTree2Add(BddEnc_ptr enc, node_ptr implicant);

// A fault tree with one gate per implicant over a basic event for each
// listed variable the implicant gives a value ("NOT " before the name and
// description of a FALSE value); names and descriptions from the task
// information's histories. The caller owns the tree.
FaultTree_ptr PrimesSet2FaultTree(TaskInfo_ptr task, BddEnc_ptr enc, const ImplicantSet& set,
                                  const std::vector<node_ptr>& vars, node_ptr top);

#endif
