/*
 * Loads an AIGER circuit as the environment's flat model and writes AIGER files from its Boolean
 * model. A read parses the file into a circuit, hands it to a converter, has that build the flat
 * hierarchy and then fills the property database; the environment is marked as holding a model
 * only after all of this has succeeded. The converter then stays in the environment until a later
 * read replaces it or the package quits. Writing uses a converter of its own that lives for one
 * call, and it needs the BDD encoder and the Boolean machine to exist already.
 */
#include "tabri/core/aig/aig.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "quorvex/aiger/Aiger.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/NodeList.h"
#include "tabri/core/aig/aig2smv.h"
#include "tabri/core/aig/smv2aig.h"

namespace {

// Takes the converter out of the environment before destroying it, so that no dangling pointer can
// be looked up. Does nothing when none is stored, as when no file was read.
void destroy_converter(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, AIG_CONVERTER_KEY)) return;
  Aig2Smv_destroy(static_cast<Aig2Smv_ptr>(KorvuEnv_remove_value(env, AIG_CONVERTER_KEY)));
}

}  // namespace

void Aig_init(KorvuEnv_ptr env) {
  OptsHandler_register_bool_option(node_env_options(env), AIG_NEW_ENCODING_OPTION, false, true);
}

void Aig_quit(KorvuEnv_ptr env) {
  OptsHandler_unregister_option(node_env_options(env), AIG_NEW_ENCODING_OPTION);
  destroy_converter(env);
}

int Aig_read_aig(KorvuEnv_ptr env, FILE* in, const char* file_name, bool relational,
                 bool recognition) {
  StreamMgr_ptr streams = node_env_streams(env);
  cmp_struct_ptr state = Compile_get_state(env);
  // A second model would meet the first one's layer and hierarchy.
  if (cmp_struct_get_read_model(state)) {
    StreamMgr_print_error(streams, "ERROR: a model has already been read\n");
    return 1;
  }
  quorvex::aiger* circuit = quorvex::aiger_init();
  if (const char* error = quorvex::aiger_read_from_file(circuit, in)) {
    // The reader's message names the line; the file is named here.
    StreamMgr_print_error(streams, "ERROR: %s: %s\n", file_name != nullptr ? file_name : "", error);
    // No converter exists yet, so the circuit is released by hand; from Aig2Smv_create on, it goes
    // with the converter.
    quorvex::aiger_reset(circuit);
    return 1;
  }
  CompileFlatten_init_flattener(env);
  auto* st = compile_env_symb_table(env);
  Aig2Smv_ptr converter = Aig2Smv_create(st, circuit);
  Aig2Smv_use_monitor_vars_recognition(converter, recognition);
  Aig2Smv_use_relational_representation(converter, relational);
  FlatHierarchy_ptr fh = nullptr;
  // A name declared twice (an AIGER symbol repeating another's) fails in
  // the symbol layer: the read fails and leaves nothing behind.
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env),
                                   [&] { fh = Aig2Smv_build_flat_hierarchy(converter); });
  // The database is filled only from a hierarchy that was built. A failed build leaves fh null and
  // a failed fill leaves it set, hence the test before destroying it.
  if (!ok || Compile_fill_property_database(env, st, fh) != 0) {
    if (fh != nullptr) FlatHierarchy_destroy(fh);
    // The converter goes before the layer it points to. Destroying it does not take the layer out
    // of the table, so that is done by name.
    Aig2Smv_destroy(converter);
    SymbLayer_ptr layer = SymbTable_get_layer(st, MODEL_LAYER_NAME);
    if (layer != nullptr) SymbTable_remove_layer(st, layer);
    return 1;
  }
  // Reached only on success; with this flag set, the next read is refused.
  cmp_struct_set_read_model(state);
  KorvuEnv_set_or_replace_value(env, ENV_FLAT_HIERARCHY, fh);
  cmp_struct_set_hrc_built(state);
  cmp_struct_set_flatten_hrc(state);
  Compile_register_model_layer_with_traces(env);
  // The converter of an earlier read (after a reset) is replaced and
  // destroyed: nothing else owns it.
  destroy_converter(env);
  KorvuEnv_set_value(env, AIG_CONVERTER_KEY, converter);
  set_input_file(node_env_options(env), file_name);
  return 0;
}

NodeList_ptr Aig_write_aig(KorvuEnv_ptr env, bool binary, const char* name, const char* directory,
                           const char* prefix, NodeList_ptr props) {
  StreamMgr_ptr streams = node_env_streams(env);
  auto* enc = enc_env_bdd_encoder(env);
  auto* fsm = fsm_env_bool_fsm(env);
  if (enc == nullptr || fsm == nullptr) {
    StreamMgr_print_error(streams, "The boolean model must be built before.\n");
    return nullptr;
  }
  // A named file is one circuit, of one property.
  if (name != nullptr && (props == nullptr || NodeList_get_length(props) != 1)) {
    StreamMgr_print_error(streams, "A named AIGER file takes exactly one property.\n");
    return nullptr;
  }
  Smv2Aig_ptr converter = Smv2Aig_create(enc, fsm);
  NodeList_ptr written = nullptr;
  // The converter lives for this call only, so an exception must destroy it too before travelling
  // on to the caller.
  try {
    if (name != nullptr) {
      // The length check above guarantees one element, so the first iterator is valid.
      Smv2Aig_set_property(converter, reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(
                                          props, NodeList_get_first_iter(props))));
    }
    written = Smv2Aig_write_aig(converter, binary, name, directory, prefix, props);
  } catch (...) {
    Smv2Aig_destroy(converter);
    throw;
  }
  Smv2Aig_destroy(converter);
  return written;
}
