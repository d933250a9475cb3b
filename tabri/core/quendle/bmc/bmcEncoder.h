// The one way SMT engines and their callers make an encoder over a model:
// it knows every non-Boolean layer the model's Boolean encoding knows. The
// caller destroys it (BroxEnc_destroy).
#ifndef TABRI_CORE_QUENDLE_BMC_BMC_ENCODER_H
#define TABRI_CORE_QUENDLE_BMC_BMC_ENCODER_H

typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;

BroxEnc_ptr brox_bmc_new_encoder(BddEnc_ptr enc);
// options: (name, value) pairs of solver settings ended by a null name.
BroxEnc_ptr brox_bmc_new_encoder_ext(BddEnc_ptr enc, bool interpolation, const char** options);

#endif
