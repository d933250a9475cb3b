// A generated SMV model read as a user's file, for the benchmarks that
// make their models as text.
#ifndef BENCH_SMV_TEXT_H
#define BENCH_SMV_TEXT_H

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/parser/parser.h"

// Reads `text` as the model, through a temporary file (the parser reads
// files), and flattens it: false when a step fails, with "cannot write the
// model" on the error stream when the file cannot be written.
inline bool bench_read_smv_text(KorvuEnv_ptr env, const std::string& text) {
  char path[] = "/tmp/bench_modelXXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    fprintf(stderr, "cannot write the model\n");
    return false;
  }
  close(fd);
  const int status = Parser_ReadSMVFromFile(env, path);
  unlink(path);
  if (status != 0) return false;
  cmp_struct_set_read_model(Compile_get_state(env));
  return CompileFlatten_flatten_smv(env, false) == 0;
}

// The flattened model's Boolean and BDD encodings, every layer committed to
// both, and the scalar expression machine of its hierarchy, built by
// `builder` (the caller's, as the machine is).
inline SexpFsm_ptr bench_scalar_sexp_fsm(KorvuEnv_ptr env, FsmBuilder_ptr builder) {
  Enc_init_bool_encoding(env);
  Enc_init_bdd_encoding(env, nullptr);
  auto* st = compile_env_symb_table(env);
  auto* bool_enc = enc_env_bool_encoder(env);
  auto* bdd_enc = enc_env_bdd_encoder(env);
  array_t* layers = SymbTable_get_class_layer_names(st, nullptr);
  for (int k = 0; k < array_n(layers); ++k) {
    BaseEnc_commit_layer(BASE_ENC(bool_enc), array_fetch(char*, layers, k));
    BaseEnc_commit_layer(BASE_ENC(bdd_enc), array_fetch(char*, layers, k));
  }
  auto* fh = compile_env_flat_hierarchy(env);
  return FsmBuilder_create_scalar_sexp_fsm(builder, fh, FlatHierarchy_get_vars(fh));
}

#endif
