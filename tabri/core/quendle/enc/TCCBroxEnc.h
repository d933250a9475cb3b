// An SMT encoder that also owns a TCC environment over its solver: the
// light incremental consistency checker to which translated constraints are
// asserted, assumed and undone. Words always go through their bits. The
// creator destroys it; the TCC environment goes before the solver's.
#ifndef TABRI_CORE_QUENDLE_ENC_TCC_BROX_ENC_H
#define TABRI_CORE_QUENDLE_ENC_TCC_BROX_ENC_H

#include "tabri/core/quendle/enc/BroxEnc_private.h"

struct TCCBroxEnc_TAG {
  BroxEnc_TAG parent;
  brox_tcc_env tcc_env;  // owned
};
typedef struct TCCBroxEnc_TAG* TCCBroxEnc_ptr;

#define TCC_BROX_ENC(x) (reinterpret_cast<TCCBroxEnc_ptr>(x))

// flag is handed to the TCC environment, which does not use it.
TCCBroxEnc_ptr TCCBroxEnc_create(BddEnc_ptr enc, bool flag);
void TCCBroxEnc_destroy(TCCBroxEnc_ptr self);
// False when the solver or the TCC environment could not be made; the
// record is then left as allocated.
bool tccbrox_enc_init(TCCBroxEnc_ptr self, BddEnc_ptr enc, bool flag);
void tccbrox_enc_deinit(TCCBroxEnc_ptr self);

brox_tcc_env TCCBroxEnc_get_tcc_environment(TCCBroxEnc_ptr self);
brox_env TCCBroxEnc_get_brox_environment(TCCBroxEnc_ptr self);
brox_term TCCBroxEnc_expr_to_term(TCCBroxEnc_ptr self, node_ptr expr);

#endif
