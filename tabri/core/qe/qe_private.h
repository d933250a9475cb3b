// The front end's problem reading with the elimination step left to the
// caller: what Qe_go does, for callers that eliminate in another way.
#ifndef TABRI_CORE_QE_QE_PRIVATE_H
#define TABRI_CORE_QE_QE_PRIVATE_H

#include <cstdio>
#include <functional>

#include "tabri/core/qe/qe.h"

// Reads the problem of in, declares its variables and sets up the
// encodings as Qe_go does, then gives eliminate the prepared formula; the
// result is eliminate's, or null when the problem is refused (with the
// message on the error stream). An error inside eliminate fails the
// command (status 1) after the encodings are released.
node_ptr qe_go_with(KorvuEnv_ptr env, FILE* in, const QeOptions& opts,
                    const std::function<node_ptr(node_ptr)>& eliminate);

#endif
