// Fuzz target: an XML trace read over the symbols of a small fixed model
// (every kind of symbol a trace names: state, input and frozen variables of
// several types, a define), leniently and strictly.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "FuzzEnv.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/node/node_env.h"

namespace {

const char kModel[] =
    "MODULE main\n"
    "IVAR go : boolean;\n"
    "VAR x : 0..5; mode : {off, on}; w : unsigned word[3];\n"
    "FROZENVAR k : boolean;\n"
    "DEFINE big := x > 2;\n"
    "ASSIGN init(x) := 0; next(x) := go & x < 5 ? x + 1 : x;\n"
    "  next(w) := w + 0ud3_1;\n";

// The model as a file of this process, written once and removed when the
// process exits.
struct ModelFile {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("tesk-fuzz-model-" + std::to_string(getpid()) + ".smv"))
                         .string();
  ModelFile() {
    FILE* f = fopen(path.c_str(), "w");
    if (f != nullptr) {
      fputs(kModel, f);
      fclose(f);
    }
  }
  ~ModelFile() { unlink(path.c_str()); }
  ModelFile(const ModelFile&) = delete;
  ModelFile& operator=(const ModelFile&) = delete;
};

const char* model_file() {
  static const ModelFile model;
  return model.path.c_str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzEnv f;
  const char* file = f.asFile(data, size, ".xml");
  if (file == nullptr) return 0;
  KorvuEnv_ptr env = f.env();
  const char* model = model_file();
  set_input_file(node_env_options(env), model);
  ErrorMgr_protect(f.errors(), [&] {
    if (Parser_ReadSMVFromFile(env, model) != 0) return;
    cmp_struct_set_read_model(Compile_get_state(env));
    if (CompileFlatten_flatten_smv(env, false) != 0) return;
    if (Compile_encode_variables(env, nullptr, false) != 0) return;
    if (Compile_create_flat_model(env) != 0) return;
    auto* sexp = fsm_env_sexp_fsm(env);
    for (bool strict : {false, true}) {
      Trace_ptr trace = TracePkg_read_trace(env, sexp, file, strict, strict);
      if (trace != nullptr) Trace_destroy(trace);
    }
  });
  return 0;
}
