// Showing a compiled model: variables with their types and a summary by
// type, defines with their types, and the Boolean model as one flat module.

#include "korvu/core/compile/compileInspect.h"

#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileCone.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/util.h"

// Turns symbol table types into readable listings and writes the Boolean model as one flat module.
// Compile_get_var_type converts a type into a node and Compile_print_type turns that node into
// text, so the two must agree on where each kind keeps its widths and subtypes.
// Compile_print_summary counts variables by type node, and Compile_show_vars sorts the variables
// into lists for the summary, the listing and the bit count. Compile_write_model_flat_bool stands
// apart: it collects layers and leaves the writing to Compile_WriteBoolModel.
[[noreturn]] static void inspect_unsupported(KorvuEnv_ptr env) {
  ErrorMgr_rpterr(node_env_error_mgr(env), "Unsupported type found.");
}

// Nodes are looked up with NodeMgr_find_node, which returns the same node for the same kind and
// children. Equal types therefore give equal pointers, and Compile_print_summary depends on that
// to group them. A signed word of 8 bits becomes a SIGNED_WORD node with 8 in its car.
node_ptr Compile_get_var_type(KorvuEnv_ptr env, SymbType_ptr type) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  auto leaf = [&](int kind) { return NodeMgr_find_node(nmgr, kind, nullptr, nullptr); };
  switch (SymbType_get_tag(type)) {
    case SYMB_TYPE_BOOLEAN:
      return leaf(BOOLEAN);
    case SYMB_TYPE_ENUM: {
      auto* norm = node_env_normalizer(env);
      // The value list is normalized first because find_node compares children by pointer: two
      // equal lists made of different cells would otherwise count as two types.
      return NodeMgr_find_node(
          nmgr, SCALAR, MasterNormalizer_normalize_node(norm, SymbType_get_enum_type_values(type)),
          nullptr);
    }
    case SYMB_TYPE_INTEGER:
      return leaf(INT);
    case SYMB_TYPE_REAL:
      return leaf(REAL);
    case SYMB_TYPE_CLOCK:
      return leaf(CLOCK);
    case SYMB_TYPE_SIGNED_WORD:
    case SYMB_TYPE_UNSIGNED_WORD:
      return NodeMgr_find_node(
          nmgr, SymbType_get_tag(type) == SYMB_TYPE_SIGNED_WORD ? SIGNED_WORD : UNSIGNED_WORD,
          NODE_FROM_INT(SymbType_get_word_width(type)), nullptr);
    case SYMB_TYPE_WORDARRAY:
      // The address width sits in the car and the element type in the cdr. An integer array has no
      // width, so its element type sits in the car.
      return NodeMgr_find_node(nmgr, WORDARRAY_TYPE,
                               NODE_FROM_INT(SymbType_get_wordarray_awidth(type)),
                               Compile_get_var_type(env, SymbType_get_wordarray_subtype(type)));
    case SYMB_TYPE_INTARRAY:
      return NodeMgr_find_node(nmgr, INTARRAY_TYPE,
                               Compile_get_var_type(env, SymbType_get_intarray_subtype(type)),
                               nullptr);
    default:
      inspect_unsupported(env);
  }
}

// The values of an enumeration, cut to `width` characters (0: no limit)
// with a note of how many are hidden.
static void inspect_print_enum(KorvuEnv_ptr env, OStream_ptr out, node_ptr values, int width) {
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  std::vector<std::string> texts;
  // All values are turned into text before anything is printed, since the cut depends on their
  // lengths and the note needs the total.
  for (node_ptr l = values; l != nullptr; l = cdr(l)) {
    char* t = sprint_node(printer, car(l));
    texts.emplace_back(t);
    MMfree(t);
  }
  const size_t total = texts.size();
  size_t shown = total;
  if (width != 0) {
    // Unsigned on purpose: a limit below 19 takes back exactly one value.
    const unsigned limit = static_cast<unsigned>(width);
    unsigned running = 0;
    // A value costs its length plus 2 for the separator, except the last one. Once the sum passes
    // the limit, values are taken back until it is at most limit - 19. With limit 30 and ten
    // values of 4 characters, the sum reaches 36 at the sixth; taking back 6 at a time gives 30,
    // 24, 18, 12 and 6, which is the first not above 11. One value is shown and 9 are hidden.
    for (size_t i = 0; i < total; ++i) {
      running += static_cast<unsigned>(texts[i].size()) + (i + 1 < total ? 2u : 0u);
      if (running <= limit) continue;
      shown = i + 1;
      do {
        --shown;
        running -= static_cast<unsigned>(texts[shown].size()) + (shown + 1 < total ? 2u : 0u);
      } while (shown > 0 && running > limit - 19u);
      break;
    }
  }
  const size_t hidden = total - shown;
  OStream_printf(out, "{");
  for (size_t i = 0; i < shown; ++i) {
    OStream_printf(out, "%s", texts[i].c_str());
    // The test uses the total, not the number shown, so a cut list still has a separator before
    // its note, as in "{v100, (other 9 values)}". An empty enumeration prints "{}".
    if (i + 1 < total) OStream_printf(out, ", ");
  }
  if (hidden > 0) OStream_printf(out, "(other %d values)", static_cast<int>(hidden));
  OStream_printf(out, "}\n");
}

// The line end is part of the output, so callers add none. Only enumerations use width; array
// types hand it down to their element type.
void Compile_print_type(KorvuEnv_ptr env, OStream_ptr out, node_ptr ntype, int width) {
  switch (node_get_type(ntype)) {
    case BOOLEAN:
      OStream_printf(out, "boolean\n");
      return;
    case CLOCK:
      OStream_printf(out, "clock\n");
      return;
    case INT:
      OStream_printf(out, "integer\n");
      return;
    case REAL:
      OStream_printf(out, "real\n");
      return;
    case UNSIGNED_WORD:
      OStream_printf(out, "unsigned word[%d]\n", NODE_TO_INT(car(ntype)));
      return;
    case SIGNED_WORD:
      OStream_printf(out, "signed word[%d]\n", NODE_TO_INT(car(ntype)));
      return;
    case WORDARRAY_TYPE:
      OStream_printf(out, "array word[%d] of ", NODE_TO_INT(car(ntype)));
      // The recursion finishes the line: an array with 4 address bits and boolean elements prints
      // "array word[4] of boolean" and one line end.
      Compile_print_type(env, out, cdr(ntype), width);
      return;
    case INTARRAY_TYPE:
      OStream_printf(out, "array integer of ");
      Compile_print_type(env, out, car(ntype), width);
      return;
    case SCALAR:
      inspect_print_enum(env, out, car(ntype), width);
      return;
    default:
      inspect_unsupported(env);
  }
}

void Compile_print_summary(KorvuEnv_ptr env, OStream_ptr out, SymbTable_ptr st, NodeList_ptr names,
                           const char* title, bool limited) {
  OStream_printf(out, "Number of %s: %d\n", title, static_cast<int>(NodeList_get_length(names)));
  // The table counts per type node but has no useful order, so a separate vector remembers the
  // types as they first appear and keeps the output stable.
  hash_ptr counts = new_assoc();
  std::vector<node_ptr> order;
  NODE_LIST_FOREACH(names, iter) {
    node_ptr t =
        Compile_get_var_type(env, SymbTable_get_var_type(st, NodeList_get_elem_at(names, iter)));
    // A type not seen before is missing from the table, which reads as null and so as 0. For
    // boolean, integer, boolean the counts go 1, 1, 2, and the order stays boolean, integer.
    const int n = PTR_TO_INT(find_assoc(counts, t));
    if (n == 0) order.push_back(t);
    insert_assoc(counts, t, PTR_FROM_INT(node_ptr, n + 1));
  }
  for (node_ptr t : order) {
    OStream_printf(out, " %4d: ", PTR_TO_INT(find_assoc(counts, t)));
    Compile_print_type(env, out, t, limited ? 71 : 0);
  }
  free_assoc(counts);
}

// There are three forms of output: defines with their types, one summary of the selected
// variables, or a listing that is framed by summaries and a bit count unless list_only is set. The
// total flag wins over defines, and the defines form returns before any variable is looked at.
void Compile_show_vars(KorvuEnv_ptr env, bool total, bool defines, bool list_only, bool state,
                       bool frozen, bool input, OStream_ptr out, bool verbose) {
  auto* st = compile_env_symb_table(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  const bool limited = !verbose;
  if (defines && !total) {
    OStream_set_indent_size(out, 1);
    TypeChecker_ptr tc = SymbTable_get_type_checker(st);
    SymbTableIter iter;
    for (SymbTable_gen_iter(st, &iter, STT_DEFINE); !SymbTable_iter_is_end(st, &iter);
         SymbTable_iter_next(st, &iter)) {
      node_ptr d = SymbTable_iter_get_symbol(st, &iter);
      OStream_nprintf(out, printer, "%N : ", d);
      // SymbType_print writes to the underlying C stream rather than through the OStream, so the
      // name, the type and the line end are issued in three steps.
      SymbType_print(TypeChecker_get_expression_type(tc, d, nullptr), printer,
                     OStream_get_stream(out));
      OStream_printf(out, "\n");
    }
    OStream_reset_indent_size(out);
    return;
  }
  NodeList_ptr selected = NodeList_create();
  NodeList_ptr inputs = NodeList_create();
  NodeList_ptr states = NodeList_create();
  NodeList_ptr frozens = NodeList_create();
  // The lists per kind are read only by the summaries and the bit count, so they are filled only
  // when those will be printed.
  const bool collect_all = !total && !list_only;
  array_t* layers = SymbTable_get_class_layer_names(st, nullptr);
  for (int i = 0; i < array_n(layers); ++i) {
    SymbLayer_ptr layer = SymbTable_get_layer(st, array_fetch(const char*, layers, i));
    if (layer == nullptr) continue;
    SymbLayerIter iter;
    for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
         SymbLayer_iter_next(layer, &iter)) {
      node_ptr v = SymbLayer_iter_get_symbol(layer, &iter);
      NodeList_ptr kind_list;
      bool chosen;
      // The tests form a chain, so a variable lands in exactly one kind. A symbol that fits none
      // of them ends the program with status 4.
      if (SymbTable_is_symbol_input_var(st, v)) {
        kind_list = inputs;
        chosen = input;
      } else if (SymbTable_is_symbol_frozen_var(st, v)) {
        kind_list = frozens;
        chosen = frozen;
      } else if (SymbTable_is_symbol_state_var(st, v)) {
        kind_list = states;
        chosen = state;
      } else {
        fprintf(stderr, "%s:%d:%s: reached invalid code\n", __FILE__, __LINE__, __func__);
        exit(4);
      }
      // The state, frozen and input flags filter only the selected list. The lists per kind take
      // variables regardless of the flags, so with input switched off the listing omits input
      // variables while their summary and bits are still reported.
      if (chosen) NodeList_append(selected, v);
      if (collect_all) NodeList_append(kind_list, v);
    }
  }
  if (total) {
    Compile_print_summary(env, out, st, selected, "all selected variables", limited);
  } else {
    if (!list_only) {
      Compile_print_summary(env, out, st, inputs, "Input Variables", limited);
      Compile_print_summary(env, out, st, states, "State Variables", limited);
      Compile_print_summary(env, out, st, frozens, "Frozen Variables", limited);
    }
    OStream_set_indent_size(out, 1);
    NODE_LIST_FOREACH(selected, iter) {
      node_ptr v = NodeList_get_elem_at(selected, iter);
      char* name = sprint_node(printer, v);
      OStream_printf(out, "%s : ", name);
      // The name takes part of the line, so the type gets what remains of 77: a name of 7
      // characters leaves 70. The length must be read before the name is freed on the next line.
      const int width = verbose ? 0 : 77 - static_cast<int>(strlen(name));
      MMfree(name);
      Compile_print_type(env, out, Compile_get_var_type(env, SymbTable_get_var_type(st, v)), width);
    }
    OStream_reset_indent_size(out);
    if (!list_only) {
      // The total is the sum of the three parts: 2 frozen, 3 input and 5 state bits are reported
      // as 10.
      const int nf = Compile_get_bits(st, frozens);
      const int ni = Compile_get_bits(st, inputs);
      const int ns = Compile_get_bits(st, states);
      OStream_printf(out, "Number of bits: %d (%d frozen, %d input, %d state)\n", nf + ni + ns, nf,
                     ni, ns);
    }
  }
  NodeList_destroy(frozens);
  NodeList_destroy(states);
  NodeList_destroy(inputs);
  NodeList_destroy(selected);
}

// The name serves only the log message; output goes to the given stream, which is flushed but left
// open for the caller. Returns 0 on success and 1 when an error was raised while writing.
int Compile_write_model_flat_bool(KorvuEnv_ptr env, const char* name, FILE* out) {
  OptsHandler_ptr opts = node_env_options(env);
  Logger_ptr logger = node_env_logger(env);
  StreamMgr_ptr streams = node_env_streams(env);
  if (opt_verbose_level_gt(opts, 0)) {
    Logger_log(logger, "Writing boolean model into file \"%s\"..",
               name == nullptr ? "stdout" : name);
  }
  // Created outside the protected block so that it can be destroyed on the failure path as well.
  NodeList_ptr layers = NodeList_create();
  // An error raised inside the block ends it and comes back as false, so the cleanup and the flush
  // below still run.
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    auto* benc = enc_env_bool_encoder(env);
    auto* enc = enc_env_bdd_encoder(env);
    SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(benc));
    array_t* names = SymbTable_get_class_layer_names(st, nullptr);
    for (int i = 0; i < array_n(names); ++i) {
      const char* lname = array_fetch(const char*, names, i);
      // Only layers the Boolean encoder has taken in are written. The list holds node pointers,
      // hence the cast of the layer.
      if (BaseEnc_layer_occurs(BASE_ENC(benc), lname)) {
        NodeList_append(layers, reinterpret_cast<node_ptr>(SymbTable_get_layer(st, lname)));
      }
      const char* bname = BoolEnc_scalar_layer_to_bool_layer(benc, lname);
      SymbLayer_ptr blayer = bname == nullptr ? nullptr : SymbTable_get_layer(st, bname);
      // The Boolean counterpart of a layer may itself be among the class's layer names and be met
      // twice, so membership is tested before it is appended. A layer without a counterpart gives
      // a null name and adds nothing here.
      if (blayer != nullptr && !NodeList_belongs_to(layers, reinterpret_cast<node_ptr>(blayer)) &&
          BaseEnc_layer_occurs(BASE_ENC(benc), bname)) {
        NodeList_append(layers, reinterpret_cast<node_ptr>(blayer));
      }
    }
    Compile_WriteBoolModel(env, out, enc, layers, "MODULE main", fsm_env_bool_fsm(env), true);
    const char* order_file = get_output_order_file(opts);
    // The variable order is dumped only if reordering has happened, an order file is set and the
    // model is not going to the standard output stream of the environment.
    if (BddEnc_get_reordering_count(enc) > 0 && order_file != nullptr &&
        out != StreamMgr_get_output_stream(streams)) {
      BddEnc_write_var_ordering(enc, order_file, opt_write_order_dumps_bits(opts) ? 1 : 0);
      StreamMgr_print_error(streams,
                            "%d reordering(s) occurred. Dumped variable ordering to '%s'\n",
                            BddEnc_get_reordering_count(enc), order_file);
      // The count starts again from zero, so a later call does not report and dump the same
      // reorderings again.
      BddEnc_reset_reordering_count(enc);
    }
  });
  NodeList_destroy(layers);
  fflush(out);
  if (!ok) return 1;
  if (opt_verbose_level_gt(opts, 0)) Logger_log(logger, ".. done.\n");
  return 0;
}
