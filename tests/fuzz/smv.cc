// Fuzz target: an SMV model read, instantiated and flattened.
#include <cstdint>

#include "FuzzEnv.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/node/node_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzEnv f;
  const char* file = f.asFile(data, size, ".smv");
  if (file == nullptr) return 0;
  KorvuEnv_ptr env = f.env();
  set_input_file(node_env_options(env), file);
  // A parse error returns to a recovery point, as a command would.
  ErrorMgr_protect(f.errors(), [&] {
    if (Parser_ReadSMVFromFile(env, file) != 0) return;
    cmp_struct_set_read_model(Compile_get_state(env));
    CompileFlatten_flatten_smv(env, false);
  });
  return 0;
}
