// Conversion of Boolean expressions of the model into BEs over the
// variables of a BE encoding.
#ifndef KORVU_CORE_BMC_BMC_CONV_H
#define KORVU_CORE_BMC_BMC_CONV_H

#include "korvu/core/be/be.h"
#include "korvu/core/node/node.h"

typedef struct BeEnc_TAG* BeEnc_ptr;
typedef struct Slist_TAG* Slist_ptr;
struct array_t;

// The untimed BE of a Boolean expression (true for null), memoised per
// symbol table until a layer leaves it.
be_ptr Bmc_Conv_Bexp2Be(BeEnc_ptr be_enc, node_ptr bexp);
// The BEs of a list of expressions, as a new list in the same order.
node_ptr Bmc_Conv_BexpList2BeList(BeEnc_ptr be_enc, node_ptr bexp_list);
// The Boolean expression of a BE: a variable at time t becomes t nested X
// of its untimed variable; shared sub-circuits are expanded into a tree.
node_ptr Bmc_Conv_Be2Bexp(BeEnc_ptr be_enc, be_ptr be);
// Splits a model given as BE literals (a list of ints) into lists of AND
// cells: frozen literals, and per time 0..k state and input literals. With
// to_scalars, literals become EQUAL(variable, value), the encoding bits of a
// scalar variable decoded into its value. The caller owns the results.
void Bmc_Conv_get_BeModel2SymbModel(BeEnc_ptr be_enc, Slist_ptr be_model, int k, bool to_scalars,
                                    node_ptr* frozen_out, array_t** states_out,
                                    array_t** inputs_out);

#endif
