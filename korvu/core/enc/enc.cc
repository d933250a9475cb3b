// The encodings package.

#include "korvu/core/enc/enc.h"

#include <cstring>
#include <memory>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/dd/dd_env.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/compile/pne/PredicateExtractor.h"
#include "korvu/core/dd/VarsHandler.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/utils/OrdGroups.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/ParserOrd.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/utils.h"
#include "korvu/core/node/node_env.h"

namespace {

// Creates the Boolean, BDD and BE encoders, stores each under its key in the environment and later
// removes and destroys them. The Boolean encoder has to be installed first, because the other two
// fetch it from the environment and are built on it. For the BDD encoder an initial variable order
// is gathered into OrdGroups, from an ordering file or from the basic heuristic, and passed to
// BddEnc_create. The remaining functions translate option values to and from their names. The
// table here is indexed by VarsOrdType, so its entries must stay in the order of the enum values.
const char* const kVarsOrdNames[] = {"inputs_before",    "inputs_after",    "topological",
                                     "inputs_before_bi", "inputs_after_bi", "topological_bi"};

// The iteration masks of the classes an ordering kind walks, in order.
std::vector<uint32_t> class_masks(int kind) {
  switch (kind) {
    case VARS_ORD_INPUTS_BEFORE:
    case VARS_ORD_INPUTS_BEFORE_BI:
      return {STT_INPUT_VAR, STT_SF_VAR};
    case VARS_ORD_INPUTS_AFTER:
    case VARS_ORD_INPUTS_AFTER_BI:
      return {STT_SF_VAR, STT_INPUT_VAR};
    case VARS_ORD_TOPOLOGICAL:
    case VARS_ORD_TOPOLOGICAL_BI:
      // A single pass over both classes leaves inputs and other variables mixed, in the order the
      // symbol table iterates them.
      return {STT_VAR};
    default:
      // VARS_ORD_UNKNOWN ends up here, so the kind has to be a valid one before the heuristic
      // runs.
      UTIL_REACHED_INVALID_CODE();
  }
}

// For the _bi kinds basic_heuristic merges the bits of a whole cluster by bit number; for the
// others it lists all bits of one variable before those of the next.
bool interleaving(int kind) {
  return kind == VARS_ORD_INPUTS_BEFORE_BI || kind == VARS_ORD_INPUTS_AFTER_BI ||
         kind == VARS_ORD_TOPOLOGICAL_BI;
}

// The "basic" static heuristic: variables that occur together in
// predicates go into consecutive groups.
void basic_heuristic(KorvuEnv_ptr env, FlatHierarchy_ptr fh, BoolEnc_ptr bool_enc,
                     OrdGroups_ptr groups) {
  SymbTable_ptr st = FlatHierarchy_get_symb_table(fh);
  // The extractor computes its predicates from the flat hierarchy up front; the cluster queries in
  // the loop below depend on that result.
  MasterCompilePredicateExtractor_ptr extractor = MasterCompilePredicateExtractor_create(st, true);
  MasterCompilePredicateExtractor_compute_preds_from_hierarchy(extractor, fh);
  const int kind = get_vars_order_type(node_env_options(env));
  NodeList_ptr vars = NodeList_create();
  for (uint32_t mask : class_masks(kind)) {
    SymbTableIter iter;
    for (SymbTable_gen_iter(st, &iter, mask); !SymbTable_iter_is_end(st, &iter);
         SymbTable_iter_next(st, &iter)) {
      node_ptr v = SymbTable_iter_get_symbol(st, &iter);
      // Bits are skipped because they come in later through BoolEnc_get_var_bits of the variable
      // they encode; keeping them would list them twice.
      if (node_get_type(v) != BIT) NodeList_append(vars, v);
    }
  }
  hash_ptr cache = new_assoc();
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // Each round starts from the first variable still waiting and moves the waiting members of its
  // cluster out of vars. Earlier variables therefore decide where a cluster lands, and a variable
  // already placed is not placed again with a later cluster.
  while (!NodeList_is_empty(vars)) {
    node_ptr first = NodeList_get_elem_at(vars, NodeList_get_first_iter(vars));
    Set_t cluster = MasterCompilePredicateExtractor_get_var_cluster(extractor, first);
    NodeList_ptr moved = NodeList_create();
    if (cluster != nullptr && !Set_IsEmpty(cluster)) {
      const int n = Set_GiveCardinality(cluster);
      ListIter_ptr iter = NodeList_get_first_iter(vars);
      // The scan stops early once as many variables as the cluster has members were moved. Members
      // placed in an earlier round are no longer in vars, and then the scan runs to the end of the
      // list.
      while (!ListIter_is_end(iter) && static_cast<int>(NodeList_get_length(moved)) < n) {
        // The successor is read before the possible removal, since the element at iter is then no
        // longer part of the list.
        ListIter_ptr next = ListIter_get_next(iter);
        node_ptr v = NodeList_get_elem_at(vars, iter);
        if (Set_IsMember(cluster, v)) {
          NodeList_remove_elem_at(vars, iter);
          NodeList_append(moved, v);
        }
        iter = next;
      }
    } else {
      // A variable without a cluster forms a group of candidates of its own, so it still gets a
      // place in the order.
      NodeList_remove_elem_at(vars, NodeList_get_first_iter(vars));
      NodeList_append(moved, first);
    }
    NodeList_ptr bools = NodeList_create();
    // The cache holds positions inside bools, so both start afresh for each cluster.
    node_ptr sorting_cache = nullptr;
    NODE_LIST_FOREACH(moved, iter) {
      node_ptr v = NodeList_get_elem_at(moved, iter);
      NodeList_ptr bits = nullptr;
      // A Boolean variable stands for itself, while another booleanizable variable is replaced by
      // its bits. For anything else bits stays null and the variable adds nothing to the order.
      if (SymbTable_is_symbol_bool_var(st, v)) {
        bits = NodeList_create_from_element(v);
      } else if (Compile_is_expr_booleanizable(st, v, false, cache)) {
        bits = BoolEnc_get_var_bits(bool_enc, v);
      }
      if (bits == nullptr) continue;
      NODE_LIST_FOREACH(bits, b) {
        node_ptr bit = NodeList_get_elem_at(bits, b);
        if (interleaving(kind)) {
          Enc_append_bit_to_sorted_list(st, bools, bit, &sorting_cache);
        } else {
          NodeList_append(bools, bit);
        }
      }
      NodeList_destroy(bits);
    }
    // Only the chain of cache cells is freed here; the bits themselves stay in bools and are still
    // needed below.
    free_list(nodes, sorting_cache);
    // Every bit gets a new group of its own, so the order in which groups are created is the order
    // of the bits in bools.
    NODE_LIST_FOREACH(bools, iter) {
      OrdGroups_add_variable(groups, NodeList_get_elem_at(bools, iter),
                             OrdGroups_create_group(groups));
    }
    NodeList_destroy(bools);
    NodeList_destroy(moved);
  }
  free_assoc(cache);
  NodeList_destroy(vars);
  MasterCompilePredicateExtractor_destroy(extractor);
}

// The names of a variable-ordering file, in file order, as a new list. A
// syntax error unwinds through the error manager; the reader goes with it.
NodeList_ptr read_order_file(KorvuEnv_ptr env, FILE* file) {
  std::unique_ptr<ParserOrd_TAG, void (*)(ParserOrd_ptr)> reader(ParserOrd_create(env),
                                                                 ParserOrd_destroy);
  ParserOrd_parse_from_file(reader.get(), file);
  // The names are copied because the reader is destroyed when this function returns.
  return NodeList_copy(ParserOrd_get_vars_list(reader.get()));
}

}  // namespace

void Enc_init_encodings(KorvuEnv_ptr) {
  // Registers the reader with the encoding utilities, whose enc_utils_parse_ordering_file is
  // called when the BDD encoder is built from an ordering file. The environment is not needed
  // here, as the reader receives one with each call.
  enc_utils_set_order_file_reader(read_order_file);
}

void Enc_init_bool_encoding(KorvuEnv_ptr env) {
  StreamMgr_ptr streams = node_env_streams(env);
  // An encoder already in place is kept: a repeated call prints the warning and changes nothing,
  // so pointers other encoders hold to it stay valid.
  if (KorvuEnv_has_value(env, ENV_BOOL_ENCODER)) {
    StreamMgr_print_output(streams,
                           "Warning: Boolean encoding already initialized for this environment\n");
    return;
  }
  const bool verbose = opt_verbose_level_gt(node_env_options(env), 1);
  if (verbose) Logger_log(node_env_logger(env), "\nInitializing global boolean encoding...\n");
  SymbTable_ptr st = compile_env_symb_table(env);
  KorvuEnv_set_value(env, ENV_BOOL_ENCODER, BoolEnc_create(st));
  if (verbose) Logger_log(node_env_logger(env), "Global boolean encoding initialized.\n");
}

// Requires the Boolean encoder to be installed. The order comes from the file named by the
// argument, else from the file named in the options, and only without either from the static
// heuristic. If that is off as well, the encoder is created with empty groups.
void Enc_init_bdd_encoding(KorvuEnv_ptr env, const char* input_order_file_name) {
  OptsHandler_ptr opts = node_env_options(env);
  const bool verbose = opt_verbose_level_gt(opts, 1);
  if (verbose) Logger_log(node_env_logger(env), "\nInitializing global BDD encoding...\n");
  BoolEnc_ptr bool_enc = enc_env_bool_encoder(env);
  const char* file = input_order_file_name;
  // A null and an empty name both mean that no file was given, for the argument as well as for the
  // option.
  if (file == nullptr || *file == '\0') file = get_input_order_file(opts);
  OrdGroups_ptr groups = nullptr;
  if (file != nullptr && *file != '\0') {
    if (opt_verbose_level_gt(opts, 0)) {
      Logger_log(node_env_logger(env), "\nParsing the ordering file '%s'...\n", file);
    }
    groups = enc_utils_parse_ordering_file(env, file, bool_enc);
  } else {
    groups = OrdGroups_create();
    if (get_bdd_static_order_heuristics(opts) == BDD_STATIC_ORDER_HEURISTICS_BASIC) {
      if (opt_verbose_level_gt(opts, 0)) {
        Logger_log(node_env_logger(env),
                   "\nHeuristics \"%s\" is going to be used to create varordering statically\n",
                   "basic");
      }
      FlatHierarchy_ptr fh = compile_env_flat_hierarchy(env);
      // A missing hierarchy is not fatal: the warning is printed, the groups stay empty and the
      // encoder is still created.
      if (fh == nullptr) {
        StreamMgr_print_error(
            node_env_streams(env),
            "Warning for addons writers: static BDD variables order heuristics is \n"
            "   set up but flatten hierarchy has not been constructed. Switch off\n"
            "   static order heuristics or provide the flatten hierarchy.\n"
            "   See docs on bdd_static_order_heuristics variable.\n");
      } else {
        basic_heuristic(env, fh, bool_enc, groups);
      }
    }
  }
  SymbTable_ptr st = compile_env_symb_table(env);
  VarsHandler_ptr handler = dd_env_vars_handler(env);
  KorvuEnv_set_value(env, ENV_BDD_ENCODER, BddEnc_create(st, bool_enc, handler, groups));
  if (verbose) Logger_log(node_env_logger(env), "Global BDD encoding initialized.\n");
  // The option is updated only for a name given by the argument, and only after the encoder
  // exists, so a syntax error that unwinds out of the parsing leaves the option as it was.
  if (input_order_file_name != nullptr && *input_order_file_name != '\0') {
    set_input_order_file(opts, input_order_file_name);
  }
}

// Like the BDD encoder, this one is built on the Boolean encoder, which must be installed
// beforehand. It takes no variable order.
void Enc_init_be_encoding(KorvuEnv_ptr env) {
  const bool verbose = opt_verbose_level_gt(node_env_options(env), 1);
  if (verbose) Logger_log(node_env_logger(env), "\nInitializing global BE encoding...\n");
  SymbTable_ptr st = compile_env_symb_table(env);
  BoolEnc_ptr bool_enc = enc_env_bool_encoder(env);
  KorvuEnv_set_value(env, ENV_BE_ENCODER, BeEnc_create(st, bool_enc));
  if (verbose) Logger_log(node_env_logger(env), "Global BE encoding initialized.\n");
}

// The BDD and BE encoders were created with a pointer to the Boolean encoder, so they are
// destroyed before it. Each key is tested first, which lets this run when only some of the
// encoders were initialized.
void Enc_quit_encodings(KorvuEnv_ptr env) {
  if (KorvuEnv_has_value(env, ENV_BDD_ENCODER)) {
    BddEnc_destroy(BDD_ENC(KorvuEnv_remove_value(env, ENV_BDD_ENCODER)));
  }
  if (KorvuEnv_has_value(env, ENV_BE_ENCODER)) {
    BeEnc_destroy(BE_ENC(KorvuEnv_remove_value(env, ENV_BE_ENCODER)));
  }
  if (KorvuEnv_has_value(env, ENV_BOOL_ENCODER)) {
    BoolEnc_destroy(BOOL_ENC(KorvuEnv_remove_value(env, ENV_BOOL_ENCODER)));
  }
}

const char* Enc_vars_ord_to_string(VarsOrdType vot) {
  // VARS_ORD_UNKNOWN is 6 and the table has entries 0 to 5, so it is rejected along with other
  // values outside the table.
  if (vot < 0 || vot > VARS_ORD_TOPOLOGICAL_BI) UTIL_REACHED_INVALID_CODE();
  return kVarsOrdNames[vot];
}

// The match is exact and case-sensitive, and str must not be null. An unmatched name yields
// VARS_ORD_UNKNOWN, leaving the reaction to the caller.
VarsOrdType Enc_string_to_vars_ord(const char* str, StreamMgr_ptr streams) {
  for (int k = 0; k <= VARS_ORD_TOPOLOGICAL_BI; ++k) {
    if (strcmp(str, kVarsOrdNames[k]) == 0) return static_cast<VarsOrdType>(k);
  }
  // The old name is still accepted as an alias of "topological"; passing null streams suppresses
  // the warning.
  if (strcmp(str, "lexicographic") == 0) {
    if (streams != nullptr) {
      StreamMgr_print_error(streams,
                            "Warning: value \"lexicographic\" is a deprecated feature. Use "
                            "\"topological\" instead.\n");
    }
    return VARS_ORD_TOPOLOGICAL;
  }
  return VARS_ORD_UNKNOWN;
}

// This text repeats kVarsOrdNames by hand, so a new kind has to be added in both places. The
// deprecated alias is not listed.
const char* Enc_get_valid_vars_ord_types() {
  return "inputs_before, inputs_after, topological, inputs_before_bi, inputs_after_bi, "
         "topological_bi";
}

const char* Enc_bdd_static_order_heuristics_to_string(BddSohEnum h) {
  if (h == BDD_STATIC_ORDER_HEURISTICS_NONE) return "none";
  if (h == BDD_STATIC_ORDER_HEURISTICS_BASIC) return "basic";
  // BDD_STATIC_ORDER_HEURISTICS_ERROR has no name and must not be passed in.
  UTIL_REACHED_INVALID_CODE();
}

BddSohEnum Enc_string_to_bdd_static_order_heuristics(const char* str) {
  if (strcmp(str, "none") == 0) return BDD_STATIC_ORDER_HEURISTICS_NONE;
  if (strcmp(str, "basic") == 0) return BDD_STATIC_ORDER_HEURISTICS_BASIC;
  return BDD_STATIC_ORDER_HEURISTICS_ERROR;
}

const char* Enc_get_valid_bdd_static_order_heuristics() {
  return "none, basic";
}

int Enc_clean_evaluation_cache(KorvuEnv_ptr, BddEnc_ptr enc) {
  BddEnc_clean_evaluation_cache(enc);
  return 0;
}

// Cache cells: CONS(position, next) with the key in the line number.
void Enc_append_bit_to_sorted_list(SymbTable_ptr symb_table, NodeList_ptr list, node_ptr var,
                                   node_ptr* sorting_cache) {
  // The chain has one cell per distinct key, in descending order, and each cell points at the last
  // list element with that key. Adding x.0, x.1, y.0, y.1 gives x.1, y.1, x.0, y.0: bits of equal
  // number stay together in order of arrival.
  NodeMgr_ptr nodes = node_env_node_mgr(EnvObject_get_environment(ENV_OBJECT(symb_table)));
  // A BIT node carries its index as a plain integer in its cdr. Other variables get 32767, which
  // puts them ahead of bits with smaller numbers.
  const int key =
      node_get_type(var) == BIT ? static_cast<int>(reinterpret_cast<intptr_t>(cdr(var))) : 32767;
  node_ptr cache = *sorting_cache;
  // A key above all earlier ones goes to the front of the list, and its cell becomes the new head
  // of the chain.
  if (cache == nullptr || node_get_lineno(cache) < key) {
    NodeList_prepend(list, var);
    // Cells are made with NodeMgr_new_node rather than looked up as shared nodes, because they are
    // modified in place and later freed.
    node_ptr cell = NodeMgr_new_node(
        nodes, CONS, reinterpret_cast<node_ptr>(NodeList_get_first_iter(list)), cache);
    node_set_lineno(cell, key);
    *sorting_cache = cell;
    return;
  }
  node_ptr cell = cache;
  while (cdr(cell) != nullptr && node_get_lineno(cdr(cell)) >= key) cell = cdr(cell);
  // The walk ended at the last cell whose key is not below the new one, so the variable belongs
  // right after that cell's position.
  ListIter_ptr at = reinterpret_cast<ListIter_ptr>(car(cell));
  NodeList_insert_after(list, at, var);
  node_ptr position = reinterpret_cast<node_ptr>(ListIter_get_next(at));
  // For a known key the cell moves on to the new element, so the next equal key lands behind it.
  // Otherwise a cell is linked in: with keys 3 and 1 present, key 2 stops at 3 and its cell goes
  // between the two.
  if (node_get_lineno(cell) == key) {
    setcar(cell, position);
  } else {
    node_ptr fresh = NodeMgr_new_node(nodes, CONS, position, cdr(cell));
    node_set_lineno(fresh, key);
    setcdr(cell, fresh);
  }
}
