/*
 * Creates an SMT encoder over a BDD encoding and commits to it the layers already committed to the
 * underlying Boolean encoding, leaving out those that are Boolean layers. The short form calls the
 * extended one without interpolation and with an empty option list.
 */
#include "tabri/core/quendle/bmc/bmcEncoder.h"

#include <string>
#include <vector>

#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/utils/array.h"
#include "tabri/core/quendle/enc/BroxEnc.h"

BroxEnc_ptr brox_bmc_new_encoder(BddEnc_ptr enc) {
  // The null name ends the list at once, so no setting is passed.
  const char* none[] = {nullptr};
  return brox_bmc_new_encoder_ext(enc, false, none);
}

BroxEnc_ptr brox_bmc_new_encoder_ext(BddEnc_ptr enc, bool interpolation, const char** options) {
  BroxEnc_ptr self = BroxEnc_create_ext(enc, interpolation, true, options);
  BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(enc));
  // Copied first: committing may refresh the Boolean encoding's name cache.
  std::vector<std::string> names;
  auto* layers = const_cast<array_t*>(BaseEnc_get_committed_layer_names(BASE_ENC(bool_enc)));
  for (int i = 0; i < array_n(layers); ++i) names.emplace_back(array_fetch(const char*, layers, i));
  for (const std::string& name : names) {
    if (!BoolEnc_is_bool_layer(name.c_str())) BaseEnc_commit_layer(BASE_ENC(self), name.c_str());
  }
  return self;
}
