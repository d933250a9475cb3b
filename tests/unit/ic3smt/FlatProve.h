// One prove through the engine's flat interface, with every witness checked
// by the engine against the system as it was read.
#ifndef TESTS_UNIT_IC3SMT_FLATPROVE_H
#define TESTS_UNIT_IC3SMT_FLATPROVE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ic3smt/ic3smt.h"
#include "smtsolver/api/quendle.h"

namespace brox::ic3::testing {

// A mode (0 by default) on a VMT or Horn text: 0 holds, 1 violated; a
// failure is reported with the engine's message and gives a negative value.
inline int prove_text(const std::string& text,
                      const std::vector<std::pair<const char*, const char*>>& options = {},
                      int mode = 0) {
  brox_config cfg = brox_create_config();
  brox_env env = brox_create_env(cfg);
  brox_ic3 h = brox_create_ic3(env);
  int r = -9;
  bool set = brox_ic3_from_smtlib2(h, text.c_str()) == 0 &&
             brox_ic3_setopt(h, "ic3core.debug_check_witness", "true") == 0;
  for (const auto& [name, value] : options) set = set && brox_ic3_setopt(h, name, value) == 0;
  if (set && brox_ic3_init(h, mode) == 0) {
    r = brox_ic3_prove(h, 0);
    if (r >= 0) {
      brox_term* w = brox_ic3_witness(h);
      if (w == nullptr) r = -8;
      std::free(w);
    }
  }
  if (r < 0) ADD_FAILURE() << brox_ic3_last_error_message(h);
  brox_destroy_ic3(h);
  brox_destroy_env(env);
  brox_destroy_config(cfg);
  return r;
}

}  // namespace brox::ic3::testing

#endif
