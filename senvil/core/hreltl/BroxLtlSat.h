// The SMT-to-Boolean LTL translator: every theory predicate of an LTL
// formula (a relation over non-Boolean operands) becomes a fresh Boolean
// state variable, and the all-SAT constraint keeps the abstraction exact:
// for each group of predicates sharing variables, the truth assignments
// the theory allows, asserted globally.
//
// Ownership: the translator is the caller's (BroxLtlSat_translator_destroy);
// the encoder and the layer stay the caller's, and the variables declared
// stay in the layer until the caller removes it.
#ifndef SENVIL_CORE_HRELTL_BROX_LTL_SAT_H
#define SENVIL_CORE_HRELTL_BROX_LTL_SAT_H

#include <vector>

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct HrcNode_TAG* HrcNode_ptr;
typedef struct BroxLtlSat_TAG* BroxLtlSat_ptr;

// Commits the layer to the encoder's Boolean and BDD encodings and to the
// encoder.
BroxLtlSat_ptr BroxLtlSat_translator_create(BroxEnc_ptr enc, SymbLayer_ptr layer);
void BroxLtlSat_translator_destroy(BroxLtlSat_ptr self);
// The variable of a predicate, declared on first use.
node_ptr BroxLtlSat_translator_get_var(KorvuEnv_ptr env, BroxLtlSat_ptr self, node_ptr predicate);
// The variables with their predicates, in the order they were made.
const std::vector<std::pair<node_ptr, node_ptr>>& BroxLtlSat_translator_get_var_pred(
    const BroxLtlSat_ptr self);
node_ptr BroxLtlSat_translator_get_pred(const BroxLtlSat_ptr self, node_ptr var);
SymbLayer_ptr BroxLtlSat_translator_get_layer(const BroxLtlSat_ptr self);
// The formula with its theory predicates replaced; module's symbol table
// (the environment's without a module) types the operands of relations.
node_ptr BroxLtlSat_translator_smt_to_bool(KorvuEnv_ptr env, BroxLtlSat_ptr self, node_ptr formula,
                                           HrcNode_ptr module);
// The predicates in groups that share no variable, in table order.
std::vector<std::vector<node_ptr>> BroxLtlSat_translator_get_groups(const BroxLtlSat_ptr self);
// G of the conjunction of the groups' allowed assignments (TRUE without
// predicates); assumption, when not null, is asserted with every group.
node_ptr BroxLtlSat_translator_get_allsat_expression(KorvuEnv_ptr env, BroxLtlSat_ptr self,
                                                     node_ptr assumption);
// The formula made Boolean and conjoined with its all-SAT constraint; the
// layer leaves the encodings and the environment's symbol table afterwards.
node_ptr BroxLtlSat_get_ltl_no_smt(KorvuEnv_ptr env, BroxEnc_ptr enc, node_ptr formula,
                                   SymbLayer_ptr layer);

#endif
