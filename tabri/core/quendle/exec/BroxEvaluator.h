// The trace evaluator over the SMT encoder: the values of defines over
// integers, reals, native words, arrays and uninterpreted functions are
// brought to a normal form by the solver. The trace manager owns a
// registered evaluator; the encoder stays its creator's.
#ifndef TABRI_CORE_QUENDLE_EXEC_BROX_EVALUATOR_H
#define TABRI_CORE_QUENDLE_EXEC_BROX_EVALUATOR_H

#include "korvu/core/trace/BaseEvaluator.h"

typedef struct BroxEnc_TAG* BroxEnc_ptr;

struct BroxEvaluator_TAG {
  BaseEvaluator_TAG parent;
  BroxEnc_ptr brox;  // not owned
};
typedef struct BroxEvaluator_TAG* BroxEvaluator_ptr;

#define BROX_EVALUATOR(x) (reinterpret_cast<BroxEvaluator_ptr>(x))

BroxEvaluator_ptr BroxEvaluator_create(BroxEnc_ptr brox);
void BroxEvaluator_destroy(BroxEvaluator_ptr self);
// For subclasses: initialise and de-initialise a caller-allocated record.
void brox_evaluator_init(BroxEvaluator_ptr self, BroxEnc_ptr brox);
void brox_evaluator_deinit(BroxEvaluator_ptr self);

#endif
