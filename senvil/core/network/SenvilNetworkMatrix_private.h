// The matrix rebuilt with its closure visiting every triple of processes:
// the plain form, cubic in the number of processes, that the closure of
// SenvilNetworkMatrix_create and SenvilNetworkMatrix_update must match
// entry for entry, in the same order.
#ifndef SENVIL_CORE_NETWORK_SENVIL_NETWORK_MATRIX_PRIVATE_H
#define SENVIL_CORE_NETWORK_SENVIL_NETWORK_MATRIX_PRIVATE_H

#include "senvil/core/network/SenvilNetworkMatrix.h"

void sen_vil_network_matrix_update_by_triples(SenvilNetworkMatrix_ptr self, Olist_ptr syncs,
                                              Olist_ptr process_names);

#endif
