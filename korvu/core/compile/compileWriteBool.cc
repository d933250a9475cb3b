// The Boolean model writer: a booleanized model as one SMV module whose
// variables are the bits of the encoding, with the scalar and word variables
// as DEFINEs of their bits and the properties booleanized as they are written.

#include <utility>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/compileWrite_private.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/wff/ExprMgr.h"

// Writes a booleanized state machine and its properties as SMV text in one pass over a shared
// writing context. The three entry points fill that context, and two section writers, one for the
// machine and one for the properties, read it. Converting properties can add variables to the
// determinization layer, so these are declared after the properties. When the daggifier is on, its
// count pass must run before any expression is printed, and its collected DEFINEs are written
// last.
static SymbLayer_ptr layer_at(NodeList_ptr layers, ListIter_ptr iter) {
  return reinterpret_cast<SymbLayer_ptr>(NodeList_get_elem_at(layers, iter));
}

// One category of a layer's variables (mask 4 input, 2 state, 8 frozen):
// Boolean variables as themselves, the others as DEFINEs of their bits. The
// keyword memory is shared by both, so a Boolean variable after such a
// DEFINE gets its keyword again.
static void compile_write_flatten_bool_vars(const W& w, BoolEnc_ptr benc, SymbLayer_ptr layer,
                                            uint32_t mask) {
  SymbTable_ptr st = w.ctx->st;
  FILE* out = w.ctx->out;
  const bool backward = opt_backward_comp(node_env_options(w.env));
  const char* last = nullptr;
  // Prints a section keyword only when it changes, comparing addresses rather than text. That is
  // why the keywords below are named static arrays: each has one fixed address. Three Boolean
  // state variables in a row get a single VAR line.
  auto keyword = [&](const char* k) {
    if (last != k) {
      fprintf(out, "%s", k);
      last = k;
    }
  };
  static const char kVar[] = "VAR\n";
  static const char kFrozen[] = "FROZENVAR\n";
  static const char kInput[] = "IVAR\n";
  static const char kDefine[] = "DEFINE\n";
  SymbLayerIter iter;
  for (SymbLayer_gen_iter(layer, &iter, mask); !SymbLayer_iter_is_end(layer, &iter);
       SymbLayer_iter_next(layer, &iter)) {
    node_ptr v = SymbLayer_iter_get_symbol(layer, &iter);
    if (SymbTable_is_symbol_bool_var(st, v)) {
      keyword(SymbTable_is_symbol_input_var(st, v)    ? kInput
              : SymbTable_is_symbol_frozen_var(st, v) ? kFrozen
                                                      : kVar);
      print_node(w.printer, out, v);
      fprintf(out, " : ");
      SymbType_print(SymbTable_get_var_type(st, v), w.printer, out);
      fprintf(out, ";\n");
    } else if (!backward) {
      // A variable that is not Boolean is defined by its encoding, an expression over the bits. In
      // backward-compatible mode this branch is skipped and such variables leave no trace here.
      keyword(kDefine);
      print_node(w.printer, out, v);
      fprintf(out, " := ");
      print_node(w.printer, out, BoolEnc_get_var_encoding(benc, v));
      fprintf(out, ";\n");
    }
  }
  fprintf(out, "\n");
}

static void compile_write_bool_fsm(const W& w) {
  FILE* out = w.ctx->out;
  NodeList_ptr layers = w.ctx->layers;
  SexpFsm_ptr fsm = SEXP_FSM(w.ctx->bool_fsm);
  // The encoding comes from the state machine, not from the context, whose encoding is null when
  // only the machine is written.
  BoolEnc_ptr benc = BoolSexpFsm_get_bool_enc(BOOL_SEXP_FSM(fsm));
  const char* input = get_input_file(node_env_options(w.env));
  fprintf(out, "-- Flattened Boolean FSM model  generated from %s\n-- Dumped cwd->layers are: ",
          input == nullptr ? "stdin" : input);
  NODE_LIST_FOREACH(layers, iter) {
    fprintf(out, "%s ", SymbLayer_get_name(layer_at(layers, iter)));
  }
  // The name is printed verbatim on a line of its own with no keyword added, so it has to be valid
  // SMV text at this point.
  fprintf(out, "\n\n%s\n", w.ctx->fsm_name);
  const std::pair<const char*, uint32_t> sections[] = {
      {"-- Input variables from layer '%s'\n", STT_INPUT_VAR},
      {"-- State variables from layer '%s'\n", STT_STATE_VAR},
      {"-- Frozen variables from layer '%s'\n", STT_FROZEN_VAR}};
  // The category is the outer loop and the layer the inner one. With layers A and B the output
  // runs input A, input B, state A, state B, frozen A, frozen B.
  for (const auto& [comment, mask] : sections) {
    NODE_LIST_FOREACH(layers, iter) {
      SymbLayer_ptr layer = layer_at(layers, iter);
      fprintf(out, comment, SymbLayer_get_name(layer));
      const int n = mask == STT_INPUT_VAR   ? SymbLayer_get_input_vars_num(layer)
                    : mask == STT_STATE_VAR ? SymbLayer_get_state_vars_num(layer)
                                            : SymbLayer_get_frozen_vars_num(layer);
      // The heading above is printed even for an empty category. The count check only avoids the
      // blank line the variable writer adds at its end.
      if (n > 0) compile_write_flatten_bool_vars(w, benc, layer, mask);
    }
  }
  // Each section writer reports whether it printed anything, so an empty section adds no blank
  // line.
  if (!opt_backward_comp(node_env_options(w.env)) && compile_write_constants(w)) fprintf(out, "\n");
  if (compile_write_flatten_expr_split(w, "INIT\n", SexpFsm_get_init(fsm))) fprintf(out, "\n");
  if (compile_write_flatten_expr_split(w, "INVAR\n", SexpFsm_get_invar(fsm))) fprintf(out, "\n");
  if (compile_write_flatten_expr_split(w, "TRANS\n", SexpFsm_get_trans(fsm))) fprintf(out, "\n");
  if (compile_write_urgent_split(w, SexpFsm_get_urgent(fsm))) fprintf(out, "\n");
  node_ptr compassion = SexpFsm_get_compassion(fsm);
  // The keyword for the justice constraints depends on the other list: JUSTICE when there are
  // compassion constraints too, FAIRNESS when there are none.
  const char* fairness = compassion != nullptr ? "JUSTICE\n" : "FAIRNESS\n";
  for (node_ptr l = SexpFsm_get_justice(fsm); l != nullptr; l = cdr(l)) {
    compile_write_flatten_expr(w, fairness, car(l));
    fprintf(out, "\n");
  }
  for (node_ptr l = compassion; l != nullptr; l = cdr(l)) {
    fprintf(out, "%s (", "COMPASSION\n");
    // Each compassion element is a pair, printed as "(first, second)". Both halves lose their
    // context wrapper before chains of DEFINEs are resolved.
    compile_print_expr(w, compile_get_rid_of_define_chain(w, compile_unwrap_context(w, caar(l))));
    fprintf(out, ", ");
    compile_print_expr(w, compile_get_rid_of_define_chain(w, compile_unwrap_context(w, cdar(l))));
    fprintf(out, ")\n\n");
  }
  if (compassion != nullptr) fprintf(out, "\n\n");
}

// A property list written with its properties booleanized; true when
// something was written.
static bool compile_write_flatten_bfexpr(const W& w, const char* keyword, node_ptr list) {
  // A null list and the constant TRUE both mean there are no properties. TRUE entries inside a
  // longer list are skipped below as well, so a list holding nothing else also returns false.
  if (list == nullptr || node_get_type(list) == TRUE) return false;
  bool written = false;
  auto* enc = static_cast<BddEnc_ptr>(w.ctx->enc);
  for (node_ptr entry : compile_split(list)) {
    if (node_get_type(entry) == TRUE) continue;
    written = true;
    fprintf(w.ctx->out, "\n%s", keyword);
    // An entry pairs the formula with an optional name. A formula f named p under INVARSPEC comes
    // out as INVARSPEC, then "NAME p := " and the Boolean form of f; without a name the formula
    // follows the keyword directly.
    if (cdr(entry) != nullptr) {
      fprintf(w.ctx->out, "NAME ");
      print_node(w.printer, w.ctx->out, cdr(entry));
      fprintf(w.ctx->out, " := ");
    }
    // Flattening comes first, since the Boolean conversion works on the flat formula. The
    // conversion is handed the determinization layer for the variables it may need, so that layer
    // must exist before this call.
    node_ptr b = Compile_expr2bexpr(enc, w.ctx->det_layer,
                                    Compile_FlattenSexp(w.ctx->st, car(entry), nullptr));
    compile_print_expr(w, compile_get_rid_of_define_chain(w, b));
    fprintf(w.ctx->out, "\n");
  }
  return written;
}

// Needs an encoding, a hierarchy and a determinization layer in the context. The layer's size is
// tested only after the four property lists are converted, because conversion is what can fill it.
static void compile_write_bool_specs(const W& w) {
  FILE* out = w.ctx->out;
  FlatHierarchy_ptr fh = w.ctx->hierarchy;
  const std::pair<node_ptr, const char*> lists[] = {
      {FlatHierarchy_get_spec(fh), "CTLSPEC\n"},
      {FlatHierarchy_get_compute(fh), "COMPUTE\n"},
      {FlatHierarchy_get_ltlspec(fh), "LTLSPEC\n"},
      {FlatHierarchy_get_invarspec(fh), "INVARSPEC\n"}};
  for (const auto& [list, keyword] : lists) {
    if (compile_write_flatten_bfexpr(w, keyword, list)) fprintf(out, "\n");
  }
  compile_write_psl_as_comments(w, "booleanization");
  // The encoding declares determinization variables as state variables, so
  // every variable of the layer is written: a property naming a variable the
  // model does not declare could not be read back.
  if (SymbLayer_get_vars_num(w.ctx->det_layer) > 0) {
    fprintf(out, "-- Determinization variables of specifications:\n");
    compile_write_flatten_bool_vars(w, BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(w.ctx->enc)),
                                    w.ctx->det_layer, STT_VAR);
  }
}

static ModelWriterContext compile_bool_context(SymbTable_ptr st, FILE* out, BddEnc_ptr enc,
                                               NodeList_ptr layers, const char* fsm_name,
                                               SexpFsm_ptr bool_fsm, bool force) {
  // Value initialization leaves the determinization layer and both daggifier tables null, so
  // callers add only what they need. The cache created below belongs to the caller, which must
  // free it.
  ModelWriterContext ctx{};
  ctx.st = st;
  ctx.out = out;
  ctx.force_flattening = force;
  ctx.fsm_name = fsm_name;
  ctx.enc = enc;
  ctx.bool_fsm = bool_fsm;
  ctx.layers = layers;
  ctx.hierarchy = bool_fsm == nullptr ? nullptr : SexpFsm_get_hierarchy(bool_fsm);
  ctx.define_chain_cache = new_assoc();
  return ctx;
}

int Compile_WriteBoolModel(KorvuEnv_ptr env, FILE* out, BddEnc_ptr enc, NodeList_ptr layers,
                           const char* fsm_name, BoolSexpFsm_ptr bool_fsm, bool force_flattening) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  ModelWriterContext ctx =
      compile_bool_context(st, out, enc, layers, fsm_name, bool_fsm, force_flattening);
  W w = compile_writer_of(env, &ctx);
  OptsHandler_ptr opts = node_env_options(env);
  // Read once, so that creating and freeing the daggifier tables follow the same decision.
  const bool dag = opt_is_daggifier_enabled(opts);
  // On an error the layer stays: the caller's recovery point decides.
  ctx.det_layer = SymbTable_create_layer(st, nullptr, SYMB_LAYER_POS_DEFAULT_ZERO);
  NodeList_append(layers, reinterpret_cast<node_ptr>(ctx.det_layer));
  auto free_tables = [&] {
    if (dag) {
      // The tables' contents are released while both tables still exist, then the tables
      // themselves.
      Compile_destroy_dag_info(env, ctx.dag_info, ctx.dag_defines);
      free_assoc(ctx.dag_info);
      free_assoc(ctx.dag_defines);
      ctx.dag_info = ctx.dag_defines = nullptr;
    }
    free_assoc(ctx.define_chain_cache);
  };
  try {
    if (dag) {
      ctx.dag_info = new_assoc();
      // The determinization layer is already set here, so the count pass also covers the Boolean
      // form of the properties.
      compile_create_dag_info_from_hierarchy(w);
      ctx.dag_defines = new_assoc();
    }
    compile_write_bool_fsm(w);
    compile_write_bool_specs(w);
    if (dag) {
      // The table starts empty and is written only after both section writers have run, so it
      // includes what either of them added.
      compile_visit_dag_defines(env, out, ctx.dag_defines, nullptr);
      if (opt_get_daggifier_statistics(opts)) compile_print_dag_statistics(w);
    }
  } catch (...) {
    // A failure during the count pass leaves the second table uncreated. An empty one stands in,
    // so the cleanup gets two real tables.
    if (dag && ctx.dag_info == nullptr) ctx.dag_info = new_assoc();
    if (dag && ctx.dag_defines == nullptr) ctx.dag_defines = new_assoc();
    free_tables();
    throw;
  }
  free_tables();
  SymbTable_remove_layer(st, ctx.det_layer);
  return 0;
}

int Compile_WriteBoolFsm(KorvuEnv_ptr env, FILE* out, SymbTable_ptr st, NodeList_ptr layers,
                         const char* fsm_name, BoolSexpFsm_ptr bool_fsm, bool force_flattening) {
  // With a null encoding and no determinization layer, this context suits the machine writer
  // alone, not the property writer.
  ModelWriterContext ctx =
      compile_bool_context(st, out, nullptr, layers, fsm_name, bool_fsm, force_flattening);
  compile_write_bool_fsm(compile_writer_of(env, &ctx));
  free_assoc(ctx.define_chain_cache);
  return 0;
}

int Compile_WriteBoolSpecs(KorvuEnv_ptr env, FILE* out, BddEnc_ptr enc,
                           FlatHierarchy_ptr hierarchy) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  ModelWriterContext ctx = compile_bool_context(st, out, enc, nullptr, nullptr, nullptr, false);
  // No state machine was given to take a hierarchy from, so the caller's is set here, before the
  // property writer reads it.
  ctx.hierarchy = hierarchy;
  ctx.det_layer = SymbTable_create_layer(st, nullptr, SYMB_LAYER_POS_DEFAULT_ZERO);
  try {
    compile_write_bool_specs(compile_writer_of(env, &ctx));
  } catch (...) {
    // Only the cache is freed on failure; the determinization layer stays in the symbol table, as
    // in the full model writer.
    free_assoc(ctx.define_chain_cache);
    throw;
  }
  free_assoc(ctx.define_chain_cache);
  SymbTable_remove_layer(st, ctx.det_layer);
  return 0;
}
