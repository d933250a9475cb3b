#include "tabri/core/abstraction/hybrid/hybrid.h"

#include <cstdio>
#include <fstream>
#include <initializer_list>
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
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/bdd/FairnessList.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/abstraction/abstractionUtils.h"
#include "tabri/core/qe/qe.h"
#include "tabri/core/qe/qeKinds.h"
#include "tabri/core/qe/utils/BddArray.h"
#include "tabri/core/qe/utils/qeTimers.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/TCCBroxEnc.h"

namespace {

const char kBooleanLayer[] = "abstraction_hybrid_ba_layer";
const char kAbstractCopies[] = "abstraction_hybrid_abstract_layers";

// The engine's working record; also the data of every callback of the
// elimination. Theory atoms are keyed in the form the SMT encoder
// normalises them to, so one atom met twice gets one variable.
struct Ctx {
  KorvuEnv_ptr concrete;
  KorvuEnv_ptr abstract;
  BiMap_ptr predicates;
  MasterCompilePredicateNormaliser_ptr pn;
  BroxEnc_ptr enc;
  hash_ptr cache;   // of the booleanisability test
  BiMap_ptr atoms;  // concrete theory atom -> abstract input variable
  Set_t important;  // the mirrors' and the predicates' abstract variables
  SymbLayer_ptr layer;
};

SymbTable_ptr concrete_st(const Ctx& c) {
  return compile_env_symb_table(c.concrete);
}
SymbTable_ptr abstract_st(const Ctx& c) {
  return compile_env_symb_table(c.abstract);
}
node_ptr to_abstract(const Ctx& c, node_ptr n) {
  return E2E_port_node(c.concrete, c.abstract, n);
}
node_ptr to_concrete(const Ctx& c, node_ptr n) {
  return E2E_port_node(c.abstract, c.concrete, n);
}
node_ptr strip_next(node_ptr v) {
  return node_get_type(v) == NEXT ? car(v) : v;
}

// The concrete symbol, when there is one, declared in the Boolean layer (a
// bit through its scalar variable); its abstract copy.
node_ptr declared_copy(Ctx* c, node_ptr symbol) {
  node_ptr declared = node_get_type(symbol) == BIT ? car(symbol) : symbol;
  if (SymbTable_is_symbol_declared(concrete_st(*c), declared)) {
    E2E_declare_from_symbol(concrete_st(*c), declared, abstract_st(*c), c->layer);
  }
  return to_abstract(*c, symbol);
}

// A finite-domain term or formula copied into the abstract environment,
// with the symbols it names declared there.
node_ptr mirror_term(Ctx* c, node_ptr e) {
  if (e == nullptr) return nullptr;
  const int kind = node_get_type(e);
  switch (kind) {
    case ARRAY:
    case ATOM:
    case DOT:
    case BIT:
    case TRUE:
    case FALSE:
    case FAILURE:
      return declared_copy(c, e);
    case NEXT:
      return NodeMgr_find_node(node_env_node_mgr(c->abstract), NEXT, declared_copy(c, car(e)),
                               nullptr);
    case SMALLINIT:
      return mirror_term(c, car(e));
    default:
      if (qe_kind_is_number(kind)) return declared_copy(c, e);
      return NodeMgr_find_node(node_env_node_mgr(c->abstract), kind, mirror_term(c, car(e)),
                               mirror_term(c, cdr(e)));
  }
}

// The abstract input variable standing for a theory atom, made when first
// met: "a_" and the number of atoms before it (a name the model uses is
// passed over).
node_ptr atom_variable(Ctx* c, node_ptr atom) {
  if (BiMap_domain_contains(c->atoms, atom)) return BiMap_get(c->atoms, atom);
  node_ptr var = nullptr;
  for (int index = BiMap_size(c->atoms);; ++index) {
    var = abstraction_make_fresh_indexed_symbol(abstract_st(*c), "a_", index);
    if (!SymbTable_is_symbol_declared(abstract_st(*c), var) &&
        !SymbTable_is_symbol_declared(concrete_st(*c), to_concrete(*c, var))) {
      break;
    }
  }
  SymbLayer_declare_input_var(c->layer, var,
                              SymbType_create(c->abstract, SYMB_TYPE_BOOLEAN, nullptr));
  BiMap_put(c->atoms, atom, var);
  return var;
}

// What stands for an atom of the concrete formula in its Boolean
// abstraction: a finite-domain atom is copied, a theory atom becomes its
// variable.
node_ptr predicate_to_bool(node_ptr e, void* data) {
  auto* c = static_cast<Ctx*>(data);
  const int kind = node_get_type(e);
  if (kind != TRUE && kind != FALSE &&
      Compile_is_expr_booleanizable(concrete_st(*c), e, false, c->cache)) {
    return mirror_term(c, e);
  }
  if (kind != TRUE && kind != FALSE) {
    node_ptr atom = BroxEnc_normalize_expr(c->enc, e);
    const int normal = node_get_type(atom);
    if (normal != TRUE && normal != FALSE) return atom_variable(c, atom);
    e = atom;
  }
  return declared_copy(c, e);
}

bool is_important(node_ptr var, void* data) {
  return Set_IsMember(static_cast<Ctx*>(data)->important, strip_next(var));
}

bool boolean_atom(node_ptr var, void* data) {
  return !BiMap_codomain_contains(static_cast<Ctx*>(data)->atoms, strip_next(var));
}

node_ptr var_to_constraint(node_ptr var, void* data) {
  return BiMap_inverse_get(static_cast<Ctx*>(data)->atoms, var);
}

node_ptr backjumping_bool_to_predicate(node_ptr var, void* data) {
  auto* c = static_cast<Ctx*>(data);
  node_ptr atom = BiMap_inverse_get(c->atoms, var);
  return atom != nullptr ? atom : to_concrete(*c, var);
}

node_ptr backjumping_var_to_constraint(node_ptr var, void* data) {
  auto* c = static_cast<Ctx*>(data);
  if (node_get_type(var) != NEXT) return backjumping_bool_to_predicate(var, data);
  return to_concrete(*c, var);
}

// Flattened with defines expanded, normalised and predicate-normalised.
node_ptr normal(const Ctx& c, node_ptr e) {
  node_ptr flat = MasterNormalizer_normalize_node(
      node_env_normalizer(c.concrete), Compile_FlattenSexpExpandDefine(concrete_st(c), e, nullptr));
  return MasterCompilePredicateNormaliser_normalise_expr(c.pn, flat, true);
}

node_ptr boolean_abstraction(Ctx* c, node_ptr e) {
  return Qe_Hybrid_boolean_abstraction(e, wff_env_expr_mgr(c->concrete), concrete_st(*c),
                                       wff_env_expr_mgr(c->abstract), abstract_st(*c),
                                       predicate_to_bool, c);
}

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
  explicit OrderReader(const Ctx& c) : c_(c) {}

  // The abstract variable the entry stands for, or null when it names
  // nothing this engine orders.
  node_ptr entry(const std::string& kind, const std::string& text) {
    node_ptr result = nullptr;
    ErrorMgr_protect(node_env_error_mgr(c_.concrete), [&] {
      node_ptr parsed = nullptr;
      if (Parser_ReadNextExprFromString(c_.concrete, text.c_str(), &parsed) != 0 ||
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
      if (kind == "AA") result = BiMap_get(c_.predicates, key(expr, context));
      if (kind == "BA") result = atom(key(expr, context));
    });
    return result;
  }

 private:
  node_ptr key(node_ptr expr, node_ptr context) {
    node_ptr flat = MasterNormalizer_normalize_node(
        node_env_normalizer(c_.concrete), Compile_FlattenSexpExpandDefine(st(), expr, context));
    return MasterCompilePredicateNormaliser_normalise_expr(c_.pn, flat, true);
  }

  // Atoms are keyed as the SMT encoder normalises them.
  node_ptr atom(node_ptr expr) {
    if (BiMap_domain_contains(c_.atoms, expr)) return BiMap_get(c_.atoms, expr);
    node_ptr normal = BroxEnc_normalize_expr(c_.enc, expr);
    return BiMap_domain_contains(c_.atoms, normal) ? BiMap_get(c_.atoms, normal) : nullptr;
  }

  node_ptr mirror(node_ptr expr, node_ptr context) {
    if (node_get_type(expr) == DOT && cdr(expr) != nullptr && node_get_type(cdr(expr)) == NUMBER) {
      node_ptr scalar = key(car(expr), context);
      if (!SymbTable_is_symbol_var(st(), scalar)) return nullptr;
      expr =
          BoolEnc_make_var_bit(enc_env_bool_encoder(c_.concrete), scalar, node_get_int(cdr(expr)));
      context = nullptr;
    }
    node_ptr var = key(expr, context);
    if (!SymbTable_is_symbol_bool_var(st(), var)) return nullptr;
    return to_abstract(c_, var);
  }

  SymbTable_ptr st() const { return concrete_st(c_); }

  const Ctx& c_;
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
void read_order_file(const Ctx& c, const char* file) {
  KorvuEnv_ptr concrete = c.concrete;
  // A directory opens as a stream that reads nothing: an empty order.
  ErrorMgr_refuse_directory(node_env_error_mgr(concrete), file);
  std::ifstream in(file);
  if (file[0] == '\0' || !in)
    order_error(concrete, "cannot open order file \"" + std::string(file) + "\"");
  OrderReader reader(c);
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
  BddEnc_ptr enc = enc_env_bdd_encoder(c.abstract);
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

// The abstract BDD order from level 1 on: predicates and theory atoms as
// their concrete expressions, every other current-state or input variable
// as itself.
void write_order_file(const Ctx& c, const char* file) {
  KorvuEnv_ptr concrete = c.concrete;
  KorvuEnv_ptr abstract = c.abstract;
  FILE* out = file[0] == '\0' ? nullptr : std::fopen(file, "w");
  if (out == nullptr)
    order_error(concrete, "cannot create order file \"" + std::string(file) + "\"");
  BddEnc_ptr enc = enc_env_bdd_encoder(abstract);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  for (int level = 1; level < dd_get_size(dd); ++level) {
    node_ptr var = BddEnc_get_var_name_from_index(enc, dd_get_index_at_level(dd, level));
    if (var == nullptr || node_get_type(var) == NEXT) continue;
    node_ptr predicate = BiMap_inverse_get(c.predicates, var);
    node_ptr atom = BiMap_inverse_get(c.atoms, var);
    std::fputs(predicate != nullptr ? "AA " : atom != nullptr ? "BA " : "MM ", out);
    if (predicate != nullptr || atom != nullptr) {
      print_node(node_env_wff_printer(concrete), out, predicate != nullptr ? predicate : atom);
    } else {
      print_node(node_env_wff_printer(abstract), out, var);
    }
    std::fputc('\n', out);
  }
  std::fclose(out);
}

}  // namespace

namespace {

ExprMgr_ptr exprs(KorvuEnv_ptr env) {
  return wff_env_expr_mgr(env);
}

node_ptr conjoin(ExprMgr_ptr em, std::initializer_list<node_ptr> parts) {
  node_ptr f = nullptr;
  for (node_ptr p : parts) {
    if (p != nullptr) f = f == nullptr ? p : ExprMgr_and(em, f, p);
  }
  return f == nullptr ? ExprMgr_true(em) : f;
}

// The Boolean abstraction of a machine and its precision as formulas of the
// abstract environment.
struct Abstraction {
  node_ptr init;
  node_ptr trans;
};

Abstraction abstract_machine(Ctx* c, SexpFsm_ptr fsm) {
  KorvuEnv_ptr concrete = c->concrete;
  ExprMgr_ptr cem = exprs(concrete);
  ExprMgr_ptr aem = exprs(c->abstract);
  NodeMgr_ptr anodes = node_env_node_mgr(c->abstract);
  node_ptr defs = nullptr;
  node_ptr next_defs = nullptr;
  NodeList_ptr preds = BiMap_domain(c->predicates);
  NODE_LIST_FOREACH(preds, it) {
    node_ptr p = NodeList_get_elem_at(preds, it);
    node_ptr a = BiMap_get(c->predicates, p);
    node_ptr now = boolean_abstraction(c, normal(*c, p));
    node_ptr later = boolean_abstraction(c, normal(*c, abstraction_make_next(concrete, p)));
    defs = conjoin(aem, {defs, ExprMgr_iff(aem, a, now)});
    next_defs = conjoin(
        aem, {next_defs, ExprMgr_iff(aem, NodeMgr_find_node(anodes, NEXT, a, nullptr), later)});
  }
  auto flat = [&](node_ptr e) {
    return e == nullptr ? nullptr
                        : MasterNormalizer_normalize_node(
                              node_env_normalizer(concrete),
                              Compile_FlattenSexpExpandDefine(concrete_st(*c), e, nullptr));
  };
  node_ptr invar = flat(SexpFsm_get_invar(fsm));
  node_ptr next_invar = invar == nullptr ? nullptr : abstraction_make_next(concrete, invar);
  node_ptr init = conjoin(cem, {SexpFsm_get_init(fsm), invar});
  node_ptr trans =
      conjoin(cem, {SexpFsm_get_trans(fsm), invar, SexpFsm_get_input(fsm), next_invar});
  node_ptr a_init = boolean_abstraction(c, normal(*c, init));
  node_ptr a_trans = boolean_abstraction(c, normal(*c, trans));
  return {conjoin(aem, {a_init, defs}), conjoin(aem, {a_trans, defs, next_defs})};
}

// A formula's BDDs: one, or with partitioning one a conjunct, merged up to
// the threshold when it is enabled.
struct Bdds {
  bdd_ptr single = nullptr;
  BddArray_ptr parts = nullptr;
};

Bdds to_bdds(const Ctx& c, const QeHybridOptions& settings, node_ptr formula) {
  BddEnc_ptr enc = enc_env_bdd_encoder(c.abstract);
  Bdds b;
  if (!settings.partitioning) {
    b.single = BddEnc_expr_to_bdd(enc, formula, nullptr);
    return b;
  }
  b.parts = BddArray_create_from_expr(enc, formula);
  if (settings.threshold_enabled) {
    BddArray_ptr merged = BddArray_apply_threshold(b.parts, settings.threshold_value);
    BddArray_destroy(b.parts);
    b.parts = merged;
  }
  return b;
}

void release(const Ctx& c, Bdds& b) {
  if (b.single != nullptr)
    bdd_free(BddEnc_get_dd_manager(enc_env_bdd_encoder(c.abstract)), b.single);
  if (b.parts != nullptr) BddArray_destroy(b.parts);
  b = Bdds{};
}

// The projection of a formula's BDDs on the important variables: the walk
// over the abstract BDDs drops every path whose theory atoms the solver of
// the concrete environment finds inconsistent. With backjumping the
// formula, mapped back to the concrete environment, is asserted first, so
// the walk leaves inconsistent subtrees early.
bdd_ptr eliminate(Ctx* c, const QeHybridOptions& settings, const Bdds& b, node_ptr formula) {
  KorvuEnv_ptr concrete = c->concrete;
  BddEnc_ptr abs_enc = enc_env_bdd_encoder(c->abstract);
  SymbTable_ptr st = concrete_st(*c);
  TCCBroxEnc_ptr tcc = TCCBroxEnc_create(enc_env_bdd_encoder(concrete), settings.backjumping);
  abstraction_commit_layer_class(st, MODEL_LAYERS_CLASS, BASE_ENC(tcc));
  bdd_ptr result = nullptr;
  const bool ok = ErrorMgr_protect(node_env_error_mgr(concrete), [&] {
    brox_tcc_env env = TCCBroxEnc_get_tcc_environment(tcc);
    if (settings.backjumping) {
      BaseEnc_commit_layer(BASE_ENC(tcc), kAbstractCopies);
      node_ptr back = Qe_Hybrid_refinement(formula, exprs(c->abstract), abstract_st(*c),
                                           exprs(concrete), st, backjumping_bool_to_predicate, c);
      brox_tcc_assert_formula(env, TCCBroxEnc_expr_to_term(tcc, back));
      if (b.parts != nullptr) {
        Set_t kept = Set_MakeEmpty();
        for (Set_Iterator_t it = Set_GetFirstIter(c->important); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
          kept = Set_AddMember(
              kept, to_concrete(*c, static_cast<node_ptr>(Set_GetMember(c->important, it))));
        }
        qe_output_allsmt(concrete, kept, back);
        Set_ReleaseSet(kept);
        result = Qe_Hybrid_BddListThAbstract_backjumping(
            b.parts, abs_enc, tcc, is_important, boolean_atom, backjumping_var_to_constraint,
            settings.dagostino, c);
      } else {
        result = Qe_Hybrid_BddThAbstract_backjumping(b.single, abs_enc, tcc, is_important,
                                                     boolean_atom, backjumping_var_to_constraint,
                                                     settings.dagostino, c);
      }
      return;
    }
    BiMapIter it;
    for (BiMap_gen_iter(c->atoms, &it); !BiMap_iter_is_end(c->atoms, &it);
         BiMap_iter_next(c->atoms, &it)) {
      brox_tcc_add_constraint(
          env, TCCBroxEnc_expr_to_term(tcc, BiMap_iter_get_domain_element(c->atoms, &it)));
    }
    result = b.parts != nullptr
                 ? Qe_Hybrid_BddListThAbstract(b.parts, abs_enc, tcc, is_important, boolean_atom,
                                               var_to_constraint, settings.dagostino, c)
                 : Qe_Hybrid_BddThAbstract(b.single, abs_enc, tcc, is_important, boolean_atom,
                                           var_to_constraint, c);
  });
  TCCBroxEnc_destroy(tcc);
  if (!ok) ErrorMgr_korvu_exit(node_env_error_mgr(concrete), 1);
  return result;
}

void init(Ctx* c, KorvuEnv_ptr concrete, KorvuEnv_ptr abstract, BiMap_ptr predicates,
          NodeList_ptr mirrors) {
  SymbTable_ptr st = compile_env_symb_table(concrete);
  *c = Ctx{concrete,
           abstract,
           predicates,
           MasterCompilePredicateNormaliser_create(st),
           BroxEnc_create(enc_env_bdd_encoder(concrete), true),
           new_assoc(),
           BiMap_create(),
           Set_MakeEmpty(),
           SymbTable_create_layer(compile_env_symb_table(abstract), kBooleanLayer,
                                  SYMB_LAYER_POS_DEFAULT)};
  abstraction_commit_layer_class(st, MODEL_LAYERS_CLASS, BASE_ENC(c->enc));
  NODE_LIST_FOREACH(mirrors, it) {
    c->important = Set_AddMember(c->important, to_abstract(*c, NodeList_get_elem_at(mirrors, it)));
  }
  NodeList_ptr vars = BiMap_codomain(predicates);
  NODE_LIST_FOREACH(vars, it) {
    c->important = Set_AddMember(c->important, NodeList_get_elem_at(vars, it));
  }
}

void quit(Ctx* c) {
  for (BaseEnc_ptr e :
       {BASE_ENC(enc_env_bdd_encoder(c->abstract)), BASE_ENC(enc_env_bool_encoder(c->abstract))}) {
    if (BaseEnc_layer_occurs(e, kBooleanLayer)) BaseEnc_remove_layer(e, kBooleanLayer);
  }
  Set_ReleaseSet(c->important);
  free_assoc(c->cache);
  BiMap_destroy(c->atoms);
  SymbTable_remove_layer(abstract_st(*c), c->layer);
  BroxEnc_destroy(c->enc);
  MasterCompilePredicateNormaliser_destroy(c->pn);
}

// Copies of the abstract variables in the concrete environment, for the
// backjumping walk, which names them to the solver.
void add_abstract_copies(const Ctx& c) {
  SymbTable_ptr st = concrete_st(c);
  SymbLayer_ptr layer = SymbTable_create_layer(st, kAbstractCopies, SYMB_LAYER_POS_TOP);
  E2E_declare_from_layer_class(abstract_st(c), MODEL_LAYERS_CLASS, st, layer);
  BaseEnc_commit_layer(BASE_ENC(enc_env_bool_encoder(c.concrete)), kAbstractCopies);
  BaseEnc_commit_layer(BASE_ENC(enc_env_bdd_encoder(c.concrete)), kAbstractCopies);
}

void remove_abstract_copies(const Ctx& c) {
  SymbTable_ptr st = concrete_st(c);
  if (!SymbTable_has_layer(st, kAbstractCopies)) return;
  for (BaseEnc_ptr e :
       {BASE_ENC(enc_env_bdd_encoder(c.concrete)), BASE_ENC(enc_env_bool_encoder(c.concrete))}) {
    if (BaseEnc_layer_occurs(e, kAbstractCopies)) BaseEnc_remove_layer(e, kAbstractCopies);
  }
  SymbTable_remove_layer(st, SymbTable_get_layer(st, kAbstractCopies));
}

// One interval of a benchmark timer, closed however the scope is left.
class TimedSpan {
 public:
  TimedSpan(KorvuEnv_ptr env, const char* timer) : env_(env), timer_(timer) {
    Qe_utils_start_timer(env_, timer_);
  }
  ~TimedSpan() { Qe_utils_stop_timer(env_, timer_); }
  TimedSpan(const TimedSpan&) = delete;
  TimedSpan& operator=(const TimedSpan&) = delete;

 private:
  KorvuEnv_ptr env_;
  const char* timer_;
};

}  // namespace

BddFsm_ptr Abstraction_Hybrid_overapprox_bddfsm_from_sexpfsm(
    QeHybridOptions settings, KorvuEnv_ptr concrete, KorvuEnv_ptr abstract, BiMap_ptr predicates,
    NodeList_ptr mirrors, SexpFsm_ptr fsm) {
  Ctx c;
  init(&c, concrete, abstract, predicates, mirrors);
  DDMgr_ptr abs_dd = BddEnc_get_dd_manager(enc_env_bdd_encoder(abstract));
  Bdds init_bdds;
  Bdds trans_bdds;
  bdd_ptr init_result = nullptr;
  bdd_ptr trans_result = nullptr;
  const bool ok = ErrorMgr_protect(node_env_error_mgr(concrete), [&] {
    const Abstraction a = abstract_machine(&c, fsm);
    BaseEnc_commit_layer(BASE_ENC(enc_env_bool_encoder(abstract)), kBooleanLayer);
    BaseEnc_commit_layer(BASE_ENC(enc_env_bdd_encoder(abstract)), kBooleanLayer);
    if (const char* file = order_file_option(concrete, kInputOrderOption)) {
      read_order_file(c, file);
    }
    {
      TimedSpan span(concrete, ABSTRACTION_HYBRID_TIMER_BA2BDD);
      trans_bdds = to_bdds(c, settings, a.trans);
      init_bdds = to_bdds(c, settings, a.init);
    }
    if (const char* file = order_file_option(concrete, kOutputOrderOption)) {
      write_order_file(c, file);
    }
    if (settings.backjumping) add_abstract_copies(c);
    TimedSpan span(concrete, ABSTRACTION_HYBRID_TIMER_QE);
    trans_result = eliminate(&c, settings, trans_bdds, a.trans);
    init_result = eliminate(&c, settings, init_bdds, a.init);
  });
  BddFsm_ptr result = nullptr;
  if (ok) {
    result = abstraction_bddfsm_from_bdd(abstract, init_result, trans_result,
                                         JusticeList_create(abs_dd), CompassionList_create(abs_dd));
  }
  for (bdd_ptr b : {init_result, trans_result}) {
    if (b != nullptr) bdd_free(abs_dd, b);
  }
  release(c, trans_bdds);
  release(c, init_bdds);
  remove_abstract_copies(c);
  quit(&c);
  if (!ok) ErrorMgr_korvu_exit(node_env_error_mgr(concrete), 1);
  return result;
}

void abstraction_hybrid_init_benchmark(KorvuEnv_ptr env) {
  Qe_utils_init_timer(env, ABSTRACTION_HYBRID_TIMER_BA2BDD);
  Qe_utils_init_timer(env, ABSTRACTION_HYBRID_TIMER_QE);
}

void abstraction_hybrid_quit_benchmark(KorvuEnv_ptr env) {
  Qe_utils_quit_timer(env, ABSTRACTION_HYBRID_TIMER_QE);
  Qe_utils_quit_timer(env, ABSTRACTION_HYBRID_TIMER_BA2BDD);
}

void Abstraction_Hybrid_print_benchmark(KorvuEnv_ptr env, FILE* file) {
  Qe_utils_print_timer(env, ABSTRACTION_HYBRID_TIMER_BA2BDD, file);
  Qe_utils_print_timer(env, ABSTRACTION_HYBRID_TIMER_QE, file);
}

void abstraction_hybrid_init_opts(OptsHandler_ptr) {}

void abstraction_hybrid_quit_opts(OptsHandler_ptr) {}

QeHybridOptions Abstraction_Hybrid_get_default(KorvuEnv_ptr) {
  return Qe_Hybrid_get_default();
}

QeHybridOptions Abstraction_Hybrid_get_opts(OptsHandler_ptr opts) {
  return Qe_Hybrid_get_opts(opts);
}

bdd_ptr Abstraction_Hybrid_bdd_from_expr(KorvuEnv_ptr, KorvuEnv_ptr, BiMap_ptr, NodeList_ptr,
                                         node_ptr) {
  return nullptr;
}
