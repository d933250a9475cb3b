#include "tabri/core/abstraction/hybrid/hybrid.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/dd/VarsHandler.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/BiMap.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "tabri/core/abstraction/utils/e2e.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/node/node_env.h"
#include "tabri/core/abstraction/abstractionUtils.h"
#include "tabri/core/abstraction/brox/brox.h"
#include "tabri/core/qe/qe.h"

namespace {

// The elimination's language: the model's layers and the predicates'
// variables, with their Boolean layers.
class QeLanguage {
 public:
  explicit QeLanguage(KorvuEnv_ptr env)
      : st_(compile_env_symb_table(env)),
        bits_(
            BoolEnc_scalar_layer_to_bool_layer(enc_env_bool_encoder(env), ABSTRACTION_BROX_LAYER)) {
    if (!SymbTable_layer_class_exists(st_, QE_LAYER_CLASS)) {
      SymbTable_create_layer_class(st_, QE_LAYER_CLASS);
    }
    abstraction_add_layers_of_class_to_class(st_, MODEL_LAYERS_CLASS, QE_LAYER_CLASS);
    abstraction_add_bool_layers_of_class_to_class(st_, MODEL_LAYERS_CLASS, QE_LAYER_CLASS);
    SymbTable_layer_add_to_class(st_, ABSTRACTION_BROX_LAYER, QE_LAYER_CLASS);
    SymbTable_layer_add_to_class(st_, bits_, QE_LAYER_CLASS);
  }
  ~QeLanguage() {
    SymbTable_layer_remove_from_class(st_, bits_, QE_LAYER_CLASS);
    SymbTable_layer_remove_from_class(st_, ABSTRACTION_BROX_LAYER, QE_LAYER_CLASS);
    abstraction_remove_bool_layers_of_class_from_class(st_, MODEL_LAYERS_CLASS, QE_LAYER_CLASS);
    abstraction_remove_layers_of_class_from_class(st_, MODEL_LAYERS_CLASS, QE_LAYER_CLASS);
  }

 private:
  SymbTable_ptr st_;
  const char* bits_;
};

}  // namespace

// Order files of the abstract BDD encoding: one entry a line, two letters,
// a blank and an expression. "AA" names a predicate, "BA" a theory atom and
// "MM" a Boolean variable or a bit ("var.index") of the concrete model.
namespace {

const char kInputOrderOption[] = "abstraction.hybrid.inputorderfile";
const char kOutputOrderOption[] = "abstraction.hybrid.outputorderfile";
const size_t kMaxOrderText = 1024;

// The file named by the option, or null when the option is not there.
const char* order_file_option(KorvuEnv_ptr env, const char* option) {
  OptsHandler_ptr opts = node_env_options(env);
  if (!OptsHandler_is_option_registered(opts, option)) return nullptr;
  const char* name = OptsHandler_get_string_option_value(opts, option);
  return name == nullptr ? "" : name;
}

[[noreturn]] void order_error(KorvuEnv_ptr env, const std::string& message) {
  StreamMgr_print_error(node_env_streams(env), "Error: %s\n", message.c_str());
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  UTIL_REACHED_INVALID_CODE();
}

class OrderReader {
 public:
  OrderReader(KorvuEnv_ptr concrete, KorvuEnv_ptr abstract, BiMap_ptr predicates)
      : concrete_(concrete),
        abstract_(abstract),
        predicates_(predicates),
        st_(compile_env_symb_table(concrete)),
        pn_(MasterCompilePredicateNormaliser_create(st_)) {}
  ~OrderReader() { MasterCompilePredicateNormaliser_destroy(pn_); }

  // The abstract variable the entry stands for, or null when it names
  // nothing this engine orders.
  node_ptr entry(const std::string& kind, const std::string& text) {
    node_ptr result = nullptr;
    ErrorMgr_protect(node_env_error_mgr(concrete_), [&] {
      node_ptr parsed = nullptr;
      if (Parser_ReadNextExprFromString(concrete_, text.c_str(), &parsed) != 0 ||
          parsed == nullptr || node_get_type(parsed) != NEXTWFF) {
        return;
      }
      node_ptr expr = car(parsed);
      node_ptr context = nullptr;
      if (node_get_type(expr) == CONTEXT) {
        context = car(expr);
        expr = cdr(expr);
      }
      if (kind == "MM") result = mirror(expr, context);
      if (kind == "AA") result = BiMap_get(predicates_, key(expr, context));
      // Theory atoms stay in the concrete environment with this engine, so
      // no abstract variable stands for one.
    });
    return result;
  }

 private:
  node_ptr key(node_ptr expr, node_ptr context) {
    node_ptr flat = MasterNormalizer_normalize_node(
        node_env_normalizer(concrete_), Compile_FlattenSexpExpandDefine(st_, expr, context));
    return MasterCompilePredicateNormaliser_normalise_expr(pn_, flat, true);
  }

  node_ptr mirror(node_ptr expr, node_ptr context) {
    if (node_get_type(expr) == DOT && cdr(expr) != nullptr && node_get_type(cdr(expr)) == NUMBER) {
      node_ptr scalar = key(car(expr), context);
      if (!SymbTable_is_symbol_var(st_, scalar)) return nullptr;
      expr = BoolEnc_make_var_bit(enc_env_bool_encoder(concrete_), scalar, node_get_int(cdr(expr)));
      context = nullptr;
    }
    node_ptr var = key(expr, context);
    if (!SymbTable_is_symbol_bool_var(st_, var)) return nullptr;
    return E2E_port_node(concrete_, abstract_, var);
  }

  KorvuEnv_ptr concrete_;
  KorvuEnv_ptr abstract_;
  BiMap_ptr predicates_;
  SymbTable_ptr st_;
  MasterCompilePredicateNormaliser_ptr pn_;
};

// Whether the variables of order sit at increasing levels.
bool follows(BddEnc_ptr enc, NodeList_ptr order) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  int previous = -1;
  NODE_LIST_FOREACH(order, it) {
    const int index = BddEnc_get_var_index_from_name(enc, NodeList_get_elem_at(order, it));
    const int level = dd_get_level_at_index(dd, index);
    if (level <= previous) return false;
    previous = level;
  }
  return true;
}

// Forces the abstract BDD order to the file's entries; a file that cannot
// be read or a line that does not parse or names nothing is an error
// naming the file and line.
void read_order_file(KorvuEnv_ptr concrete, KorvuEnv_ptr abstract, BiMap_ptr predicates,
                     const char* file) {
  std::ifstream in(file);
  if (file[0] == '\0' || !in)
    order_error(concrete, "cannot open order file \"" + std::string(file) + "\"");
  OrderReader reader(concrete, abstract, predicates);
  NodeList_ptr order = NodeList_create();
  std::string line;
  int number = 0;
  bool failed = false;
  while (!failed && std::getline(in, line)) {
    ++number;
    node_ptr var = nullptr;
    if (!in.eof() && line.size() > 3 && line[2] == ' ' && line.size() - 3 <= kMaxOrderText) {
      var = reader.entry(line.substr(0, 2), line.substr(3));
    }
    if (var == nullptr) {
      failed = true;
    } else if (!NodeList_belongs_to(order, var)) {
      NodeList_append(order, var);
    }
  }
  if (failed) {
    NodeList_destroy(order);
    order_error(concrete, "order file \"" + std::string(file) + "\", line " +
                              std::to_string(number) + ": not an entry of the abstraction");
  }
  BddEnc_ptr enc = enc_env_bdd_encoder(abstract);
  bdd_enc_shuffle_variables_order(enc, order);
  // The DD package keeps the bits of a variable (and a state variable with
  // its next) together; an order splitting them is refused there, so the
  // groups give way to the order the user asked for.
  if (!follows(enc, order)) {
    bdd_enc_dissolve_committed_groups(enc);
    bdd_enc_shuffle_variables_order(enc, order);
  }
  VarsHandler_update_levels(BddEnc_get_dd_vars_handler(enc));
  NodeList_destroy(order);
}

// The abstract BDD order from level 1 on: predicates with their concrete
// expression, every other current-state or input variable as itself.
void write_order_file(KorvuEnv_ptr concrete, KorvuEnv_ptr abstract, BiMap_ptr predicates,
                      const char* file) {
  FILE* out = file[0] == '\0' ? nullptr : std::fopen(file, "w");
  if (out == nullptr)
    order_error(concrete, "cannot create order file \"" + std::string(file) + "\"");
  BddEnc_ptr enc = enc_env_bdd_encoder(abstract);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  for (int level = 1; level < dd_get_size(dd); ++level) {
    node_ptr var = BddEnc_get_var_name_from_index(enc, dd_get_index_at_level(dd, level));
    if (var == nullptr || node_get_type(var) == NEXT) continue;
    node_ptr predicate = BiMap_inverse_get(predicates, var);
    std::fputs(predicate != nullptr ? "AA " : "MM ", out);
    if (predicate != nullptr) {
      print_node(node_env_wff_printer(concrete), out, predicate);
    } else {
      print_node(node_env_wff_printer(abstract), out, var);
    }
    std::fputc('\n', out);
  }
  std::fclose(out);
}

}  // namespace

BddFsm_ptr Abstraction_Hybrid_overapprox_bddfsm_from_sexpfsm(
    QeHybridOptions settings, KorvuEnv_ptr concrete, KorvuEnv_ptr abstract, BiMap_ptr predicates,
    NodeList_ptr mirrors, SexpFsm_ptr fsm) {
  if (const char* file = order_file_option(concrete, kInputOrderOption)) {
    read_order_file(concrete, abstract, predicates, file);
  }
  BddFsm_ptr result = abstraction_bddfsm_by_projection(
      concrete, abstract, predicates, mirrors, fsm, [&](node_ptr formula, Set_t kept) {
        bdd_ptr result = nullptr;
        bool ok = false;
        {
          QeLanguage language(concrete);
          ok = ErrorMgr_protect(node_env_error_mgr(concrete), [&] {
            result = Qe_Hybrid_allsmt(settings, concrete, kept, formula);
          });
        }
        if (!ok) ErrorMgr_korvu_exit(node_env_error_mgr(concrete), 1);
        return result;
      });
  if (const char* file = order_file_option(concrete, kOutputOrderOption)) {
    const bool written = ErrorMgr_protect(node_env_error_mgr(concrete), [&] {
      write_order_file(concrete, abstract, predicates, file);
    });
    if (!written) {
      BddFsm_destroy(result);
      ErrorMgr_korvu_exit(node_env_error_mgr(concrete), 1);
    }
  }
  return result;
}
