/*
 * Runs quantifier elimination end to end: registers the package's walkers and options, reads a
 * problem, hands its formula to the chosen engine and can dump problems to numbered files. A run
 * passes through qe_go_with, which parses, declares variables, flattens and type-checks the
 * formula, sets up encodings if the environment has none, then calls the elimination it was given.
 * Two collectors find variables: visit_leaves reports bound ones too, while extract_free_variables
 * drops those bound by QE_EXISTS. Shared state lives in the environment, so Qe_init has to come
 * first and Qe_quit undoes it.
 */
#include "tabri/core/qe/qe.h"

#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/dd/dd_env.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "tabri/core/qe/ParserAprob.h"
#include "tabri/core/qe/qeKinds.h"
#include "tabri/core/qe/qeOpt.h"
#include "tabri/core/qe/qe_private.h"
#include "tabri/core/qe/utils/AprobWalkers.h"
#include "tabri/core/qe/utils/OwnedSet.h"
#include "tabri/core/utils/tabriLog.h"
#include "tabri/core/utils/tabriWalkers.h"

namespace {

const char kQeChecker[] = "APROB Checker";
const char kQePrinter[] = "APROB Printer";
const char kNormalizer[] = "APROB Normalizer";
const char kQeFlattener[] = "APROB Flattener";
const char kOutputIdx[] = "qe.output_idx";
const char kOutputDir[] = "qe.output_dir";

// ---- variable leaves

bool leaf_is_variable(KorvuEnv_ptr env, node_ptr leaf) {
  // The first group counts as variables by kind alone. A plain or dotted name may also be a
  // constant or a define, so the symbol table decides.
  switch (node_get_type(leaf)) {
    case ATTIME:
    case ARRAY:
    case NEXT:
    case BIT:
      return true;
    case FALSE:
    case TRUE:
      return false;
    case ATOM:
    case DOT:
      return SymbTable_is_symbol_var(compile_env_symb_table(env), leaf);
    default:
      if (qe_kind_is_number(node_get_type(leaf))) return false;
      // No return follows this call, here or in the other functions that end with it, so it must
      // not come back.
      qe_error_unsupported(env, "leaf_is_variable", node_get_type(leaf));
  }
}

// Kinds at which visit_leaves stops descending. Each one accepted here is then put to
// leaf_is_variable, so a new leaf kind needs an answer in both.
bool is_leaf(int kind) {
  switch (kind) {
    case ATTIME:
    case ARRAY:
    case NEXT:
    case SMALLINIT:
    case DOT:
    case BIT:
    case ATOM:
    case FALSE:
    case TRUE:
      return true;
    default:
      return qe_kind_is_number(kind);
  }
}

// Calls action on each variable leaf, left to right, once per occurrence; callers wanting
// uniqueness collect into a set. It recurses on the left child and loops on the right, so long
// right-nested lists do not deepen the stack. A null expression visits nothing.
template <typename Action>
void visit_leaves(KorvuEnv_ptr env, node_ptr e, Action&& action) {
  while (e != nullptr) {
    const int kind = node_get_type(e);
    if (is_leaf(kind)) {
      if (leaf_is_variable(env, e)) action(e);
      return;
    }
    switch (kind) {
      case CASE:
      case IFTHENELSE:
        visit_leaves(env, car(e), action);
        e = cdr(e);
        break;
      case FAILURE:
        return;
      // Only the right child is walked, so the left child of an application is never reported as a
      // variable.
      case NFUNCTION:
        e = cdr(e);
        break;
      // Also covers QE_EXISTS, whose left child is the list of bound variables: they are visited
      // along with the body.
      default:
        visit_leaves(env, car(e), action);
        e = cdr(e);
    }
  }
}

// ---- free variables

void term_leaves(KorvuEnv_ptr env, node_ptr e, Set_t* acc) {
  visit_leaves(env, e, [&](node_ptr leaf) { *acc = Set_AddMember(*acc, leaf); });
}

// Adds the free variables of a formula to acc, which may already hold members. It walks the
// Boolean structure itself and leaves the operands of theory atoms to term_leaves.
void extract_free_variables(KorvuEnv_ptr env, node_ptr e, Set_t* acc) {
  while (e != nullptr) {
    switch (node_get_type(e)) {
      case FALSE:
      case TRUE:
        return;
      case ATOM:
        if (SymbTable_is_symbol_var(compile_env_symb_table(env), e)) *acc = Set_AddMember(*acc, e);
        return;
      case ARRAY:
      case NEXT:
      case DOT:
      case BIT:
      case ATTIME:
        *acc = Set_AddMember(*acc, e);
        return;
      case IMPLIES:
      case IFF:
      case OR:
      case XOR:
      case XNOR:
      case AND:
        extract_free_variables(env, car(e), acc);
        e = cdr(e);
        break;
      case NOT:
        e = car(e);
        break;
      case EQDEF:
      case EQUAL:
      case NOTEQUAL:
        // Equality is either a connective between formulas or an atom between terms, and the left
        // operand decides which. For p = (x < y) with Boolean p both sides are walked as formulas;
        // for x = y + 1 the leaves of the whole node are taken.
        if (qe_is_formula(env, car(e))) {
          extract_free_variables(env, car(e), acc);
          e = cdr(e);
          break;
        }
        term_leaves(env, e, acc);
        return;
      case LT:
      case GT:
      case LE:
      case GE:
        term_leaves(env, e, acc);
        return;
      case SETIN:
      case CAST_BOOL:
        term_leaves(env, car(e), acc);
        return;
      case CASE:
      case IFTHENELSE:
        // A conditional node is (condition : value) on the left and the remaining cases on the
        // right. FAILURE in place of that pair closes the chain and has no variables.
        if (node_get_type(car(e)) == FAILURE) return;
        extract_free_variables(env, car(car(e)), acc);
        extract_free_variables(env, cdr(car(e)), acc);
        e = cdr(e);
        break;
      case FAILURE:
        return;
      case QE_EXISTS: {
        // The body is collected into its own set, so that subtracting the bound names cannot
        // remove a variable that is free elsewhere. For x & exists x. (x & y), acc holds {x}, the
        // body gives {x, y} less {x}, and the union is {x, y}; subtracting from acc itself would
        // lose the outer x.
        OwnedSet body(Set_MakeEmpty());
        extract_free_variables(env, cdr(e), &body.set);
        OwnedSet bound(Set_Make(car(e)));
        body.set = Set_Difference(body.set, bound.set);
        *acc = Set_Union(*acc, body.set);
        return;
      }
      default:
        qe_error_unsupported(env, "extract_free_variables", node_get_type(e));
    }
  }
}

// ---- problem files

// Declares every variable of the sections, last section first and in each
// the last declaration first, as the reader lists them.
void declare_problem_vars(KorvuEnv_ptr env, SymbLayer_ptr layer, node_ptr sections) {
  SymbTable_ptr st = compile_env_symb_table(env);
  for (node_ptr s = sections; s != nullptr; s = cdr(s)) {
    // Each section keeps its declarations on its left, and each declaration is a pair of name and
    // type expression. The type has to be instantiated in the layer before the variable can be
    // declared with it.
    for (node_ptr d = car(car(s)); d != nullptr; d = cdr(d)) {
      node_ptr name = car(car(d));
      SymbType_ptr type = Compile_InstantiateType(st, layer, name, cdr(car(d)), nullptr);
      Compile_DeclareVariable(st, layer, name, type, nullptr, Compile_State_Var);
    }
  }
}

// Returns the formula with defines expanded, normalised and type-checked, or null if flattening
// yields nothing or the type check fails. The check runs on the normalised form because that is
// what the engines receive.
node_ptr prepare_formula(KorvuEnv_ptr env, node_ptr formula) {
  SymbTable_ptr st = compile_env_symb_table(env);
  node_ptr flat = Compile_FlattenSexpExpandDefine(st, formula, nullptr);
  if (flat == nullptr) return nullptr;
  node_ptr norm = MasterNormalizer_normalize_node(node_env_normalizer(env), flat);
  if (!TypeChecker_is_expression_wellformed(SymbTable_get_type_checker(st), norm, nullptr)) {
    return nullptr;
  }
  return norm;
}

// True when the hybrid engine will do the work, either chosen directly or as the core of the
// structural engine.
bool needs_bdd_encodings(const QeOptions& opts) {
  return opts.engine == QE_ENGINE_HYBRID || (opts.engine == QE_ENGINE_STRUCTURAL &&
                                             opts.structural.core_engine == QE_STRUCTURAL_HYBRID);
}

}  // namespace

// ---- package life

namespace {

const Opts_EnumRec qe_engines[] = {
    {"brox", QE_ENGINE_BROX}, {"hybrid", QE_ENGINE_HYBRID}, {"structural", QE_ENGINE_STRUCTURAL}};
const Opts_EnumRec qe_brox_algorithms[] = {
    {"fm", QE_BROX_FM}, {"lw", QE_BROX_LW}, {"allsmt", QE_BROX_ALLSMT}};
const Opts_EnumRec qe_structural_cores[] = {{"hybrid", QE_STRUCTURAL_HYBRID},
                                            {"brox", QE_STRUCTURAL_BROX}};

// One table serves registration, removal and Qe_opt_rows, so the three cannot disagree about which
// options exist.
const OptRow qe_rows[] = OPT_TABLE_ROWS(QE_OPTIONS);

}  // namespace

// The rows are static storage: the caller reads them and must not free them.
const OptRow* Qe_opt_rows(int* count) {
  *count = OPT_COUNT_OF(qe_rows);
  return qe_rows;
}

void qe_init_opts(OptsHandler_ptr opts) {
  OptTable_register(opts, qe_rows, OPT_COUNT_OF(qe_rows), nullptr);
}

void qe_quit_opts(OptsHandler_ptr opts) {
  OptTable_unregister(opts, qe_rows, OPT_COUNT_OF(qe_rows));
}

void Qe_init(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Initializing the QE package...\n");
  tabri_register(tabri_type_checker(env), NODE_WALKER(CheckerAprob_create(env, kQeChecker)));
  tabri_register(tabri_master(env, ENV_WFF_PRINTER),
                 NODE_WALKER(PrinterAprob_create(env, dd_env_dd_mgr(env), kQePrinter)));
  tabri_register(tabri_master(env, ENV_NORMALIZER),
                 NODE_WALKER(NormalizerAprob_create(env, kNormalizer)));
  tabri_register(tabri_master(env, ENV_FLATTENER),
                 NODE_WALKER(FlattenerAprob_create(env, kQeFlattener)));
  qe_brox_init_benchmark(env);
  qe_init_opts(node_env_options(env));
  // The number of the next dump file, stored as an integer packed in a node pointer.
  // qe_output_qformula reads and advances it.
  KorvuEnv_set_value(env, kOutputIdx, NODE_FROM_INT(1));
}

// Undoes Qe_init in reverse order. Walkers are found again by the name they were created with,
// hence the shared name constants.
void Qe_quit(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Quitting the QE package...\n");
  KorvuEnv_remove_value(env, kOutputIdx);
  qe_quit_opts(node_env_options(env));
  qe_brox_quit_benchmark(env);
  tabri_unregister(tabri_master(env, ENV_FLATTENER), kQeFlattener);
  tabri_unregister(tabri_master(env, ENV_NORMALIZER), kNormalizer);
  tabri_unregister(tabri_master(env, ENV_WFF_PRINTER), kQePrinter);
  tabri_unregister(tabri_type_checker(env), kQeChecker);
}

// Fills the caller's record and returns the same pointer. The engine and the hybrid part are fixed
// values; the other two parts are given the options handler.
QeOptions* Qe_get_default(QeOptions* out, OptsHandler_ptr opts) {
  out->engine = QE_ENGINE_HYBRID;
  out->brox = Qe_Brox_get_default(opts);
  out->hybrid = Qe_Hybrid_get_default();
  Qe_Structural_get_default(&out->structural, opts);
  return out;
}

QeOptions* Qe_get_opts(QeOptions* out, OptsHandler_ptr opts) {
  out->engine = OptsHandler_get_enum_option_value(opts, QE_OPT_ENGINE);
  out->brox = Qe_Brox_get_opts(opts);
  out->hybrid = Qe_Hybrid_get_opts(opts);
  Qe_Structural_get_opts(&out->structural, opts);
  return out;
}

// ---- elimination

node_ptr Qe_quantifier_elimination(KorvuEnv_ptr env, node_ptr formula, QeOptions opts) {
  // The hybrid and solver engines take one quantifier at the top; a formula
  // without one is the same problem with nothing quantified.
  if (opts.engine != QE_ENGINE_STRUCTURAL && node_get_type(formula) != QE_EXISTS) {
    formula = NodeMgr_find_node(node_env_node_mgr(env), QE_EXISTS, nullptr, formula);
  }
  switch (opts.engine) {
    case QE_ENGINE_HYBRID: {
      // What is kept is whatever is free in the whole formula, while the engine receives just the
      // body. For exists x. (x < y & p), the kept set is {y, p}. With the empty quantifier added
      // above, every free variable is kept and nothing is eliminated.
      OwnedSet free(qe_get_free_variables(env, formula));
      bdd_ptr b = Qe_Hybrid_allsmt(opts.hybrid, env, free.set, cdr(formula));
      BddEnc_ptr enc = enc_env_bdd_encoder(env);
      node_ptr result = BddEnc_bdd_to_expr(enc, b);
      // The expression has to be built before the reference is dropped, since the BDD belongs to
      // this function.
      bdd_free(BddEnc_get_dd_manager(enc), b);
      return result;
    }
    case QE_ENGINE_BROX:
      return Qe_Brox_quantifier_elimination(opts.brox, env, formula);
    case QE_ENGINE_STRUCTURAL:
      return Qe_Structural_quantifier_elimination(env, formula, opts.structural);
    default:
      qe_error_unsupported(env, "Qe_quantifier_elimination", opts.engine);
  }
}

// Projects formula onto the given variables. The result is a BDD, not an expression, and the
// quantifier is implicit: variables outside the projection are the ones eliminated.
bdd_ptr Qe_allsmt(KorvuEnv_ptr env, Set_t projection, node_ptr formula, QeOptions opts) {
  switch (opts.engine) {
    case QE_ENGINE_HYBRID:
      return Qe_Hybrid_allsmt(opts.hybrid, env, projection, formula);
    case QE_ENGINE_BROX:
      return Qe_Brox_allsmt(opts.brox, env, projection, formula);
    case QE_ENGINE_STRUCTURAL:
      return Qe_Structural_allsmt(env, projection, formula, opts.structural);
    default:
      qe_error_unsupported(env, "Qe_allsmt", opts.engine);
  }
}

node_ptr Qe_go(KorvuEnv_ptr env, FILE* in, QeOptions opts) {
  return qe_go_with(env, in, opts, [&](node_ptr formula) {
    return Qe_quantifier_elimination(env, formula, opts);
  });
}

// The elimination is passed in, so other callers can reuse the reading and set-up with their own
// step. Returns null after printing a message when the file cannot be parsed, declares predicates
// or mirrors, or holds an invalid formula.
node_ptr qe_go_with(KorvuEnv_ptr env, FILE* in, const QeOptions& opts,
                    const std::function<node_ptr(node_ptr)>& eliminate) {
  StreamMgr_ptr streams = node_env_streams(env);
  node_ptr problem = nullptr;
  if (ParserAprob_parse_from_file(env, &problem, in) != 0 || problem == nullptr) {
    StreamMgr_print_error(streams, "Cannot parse file.\n");
    return nullptr;
  }
  SymbTable_ptr st = compile_env_symb_table(env);
  SymbLayer_ptr layer = SymbTable_create_layer(st, QE_PROBLEM_LAYER, SYMB_LAYER_POS_DEFAULT);
  // Joining the class is what makes qe_get_layer_names, and through it qe_commit_language, see the
  // problem's variables.
  SymbTable_layer_add_to_class(st, QE_PROBLEM_LAYER, QE_LAYER_CLASS);
  // Variables come before prepare_formula, because flattening and type checking look the names up
  // in the symbol table.
  declare_problem_vars(env, layer, aprob_get_vars(problem));
  if (aprob_get_preds(problem) != nullptr) {
    StreamMgr_print_error(streams, "Cannot declare predicates.\n");
    return nullptr;
  }
  if (aprob_get_mirrors(problem) != nullptr) {
    StreamMgr_print_error(streams, "Cannot declare mirrors.\n");
    return nullptr;
  }
  node_ptr formula = prepare_formula(env, aprob_get_problem(problem));
  if (formula == nullptr) {
    StreamMgr_print_error(streams, "Invalid formula.\n");
    return nullptr;
  }
  // Every engine reaches the variables through the global BDD encoding (the
  // solver's encoder is built on it), so it is set up whatever the engine,
  // unless the caller already has one.
  const bool own_encodings = KorvuEnv_get_value(env, ENV_BDD_ENCODER) == nullptr;
  if (own_encodings) {
    // The heuristics are set before the encodings are created, and only for runs in which the
    // hybrid engine takes part.
    if (needs_bdd_encodings(opts)) set_bdd_static_order_heuristics(node_env_options(env), 0);
    Enc_init_bool_encoding(env);
    Enc_init_bdd_encoding(env, get_input_order_file(node_env_options(env)));
    // The new encoders know nothing of the problem's variables until its layer is committed to
    // both of them. The Boolean encoding goes first, as the BDD encoding is built over it.
    BaseEnc_commit_layer(BASE_ENC(KorvuEnv_get_value(env, ENV_BOOL_ENCODER)), QE_PROBLEM_LAYER);
    BaseEnc_commit_layer(BASE_ENC(enc_env_bdd_encoder(env)), QE_PROBLEM_LAYER);
  }
  node_ptr result = nullptr;
  // An error raised inside the elimination is caught here, so that the encodings made above are
  // torn down before the process exits with status 1. Encodings that the caller set up are left in
  // place.
  const bool completed =
      ErrorMgr_protect(node_env_error_mgr(env), [&] { result = eliminate(formula); });
  if (own_encodings) Enc_quit_encodings(env);
  if (!completed) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  return result;
}

// ---- services

Set_t qe_get_free_variables(KorvuEnv_ptr env, node_ptr formula) {
  Set_t acc = Set_MakeEmpty();
  extract_free_variables(env, formula, &acc);
  return acc;
}

Set_t qe_get_variables(KorvuEnv_ptr env, node_ptr expr) {
  Set_t acc = Set_MakeEmpty();
  term_leaves(env, expr, &acc);
  return acc;
}

void qe_visit_variables(KorvuEnv_ptr env, node_ptr expr, void (*action)(void* data, node_ptr leaf),
                        void* data) {
  visit_leaves(env, expr, [&](node_ptr leaf) { action(data, leaf); });
}

// Tells whether an expression is Boolean by looking at its root, not by a full type check.
// Wrappers such as NEXT are peeled off until a kind settles the answer; null and unlisted kinds,
// such as arithmetic, give false.
bool qe_is_formula(KorvuEnv_ptr env, node_ptr e) {
  SymbTable_ptr st = compile_env_symb_table(env);
  while (e != nullptr) {
    switch (node_get_type(e)) {
      case EQDEF:
      case FALSE:
      case TRUE:
      case IMPLIES:
      case IFF:
      case OR:
      case XOR:
      case XNOR:
      case AND:
      case NOT:
      case EQUAL:
      case NOTEQUAL:
      case LT:
      case GT:
      case LE:
      case GE:
      case SETIN:
      case CAST_BOOL:
      case QE_EXISTS:
        return true;
      case ATTIME:
      case NEXT:
      case SMALLINIT:
        e = car(e);
        break;
      case CASE:
      case IFTHENELSE:
        if (node_get_type(car(e)) == FAILURE) return true;
        // The value of the first case stands for the whole conditional: in case c : x < y; ... the
        // test moves on to x < y. The condition is skipped, being Boolean whatever the result
        // type.
        e = cdr(car(e));
        break;
      case ATOM:
      case ARRAY:
      case DOT:
      case BIT:
        // Variables answer by their declared type. A define is replaced by its flattened body and
        // the loop continues on that; other names, such as constants, are not formulas.
        if (SymbTable_is_symbol_var(st, e)) return SymbTable_is_symbol_bool_var(st, e);
        if (SymbTable_is_symbol_define(st, e)) {
          e = SymbTable_get_define_flatten_body(st, e);
          break;
        }
        return false;
      default:
        return false;
    }
  }
  return false;
}

// Recurses on left operands and loops on the right one, stopping at the first QE_EXISTS.
// Comparisons and other atoms count as quantifier-free without a look at their operands.
bool qe_is_quantifier_free_formula(KorvuEnv_ptr env, node_ptr e) {
  while (e != nullptr) {
    switch (node_get_type(e)) {
      case NOT:
      case ATTIME:
      case NEXT:
      case SMALLINIT:
        e = car(e);
        break;
      case ARRAY:
      case FALSE:
      case TRUE:
      case ATOM:
      case DOT:
      case BIT:
      case LT:
      case GT:
      case LE:
      case GE:
      case SETIN:
      case CAST_BOOL:
        return true;
      case EQDEF:
      case EQUAL:
      case NOTEQUAL:
        // Equality between terms is an atom and ends the search. Between formulas it acts as a
        // connective, so (exists y. p) = q falls through and is rejected on its left side.
        if (!qe_is_formula(env, car(e))) return true;
        [[fallthrough]];
      case IMPLIES:
      case IFF:
      case OR:
      case XOR:
      case XNOR:
      case AND:
        if (!qe_is_quantifier_free_formula(env, car(e))) return false;
        e = cdr(e);
        break;
      case CASE:
      case IFTHENELSE:
        if (node_get_type(car(e)) == FAILURE) return true;
        if (!qe_is_quantifier_free_formula(env, car(car(e))) ||
            !qe_is_quantifier_free_formula(env, cdr(car(e)))) {
          return false;
        }
        e = cdr(e);
        break;
      case FAILURE:
        return true;
      case QE_EXISTS:
        return false;
      default:
        qe_error_unsupported(env, "qe_is_quantifier_free_formula", node_get_type(e));
    }
  }
  return true;
}

void qe_commit_language(KorvuEnv_ptr env, BaseEnc_ptr enc) {
  array_t* names = qe_get_layer_names(env);
  for (int i = 0; i < array_n(names); ++i) {
    const char* name = array_fetch(const char*, names, i);
    // Layers already in the encoder are skipped, so the call can be repeated after new layers join
    // the class without committing one twice.
    if (!BaseEnc_layer_occurs(enc, name)) BaseEnc_commit_layer(enc, name);
  }
}

array_t* qe_get_layer_names(KorvuEnv_ptr env) {
  return SymbTable_get_class_layer_names(compile_env_symb_table(env), QE_LAYER_CLASS);
}

// ---- dumps

node_ptr set2node(NodeMgr_ptr nodes, Set_t set) {
  node_ptr list = Set_Set2Node(set, nodes);
  KorvuEnv_ptr env = node_env_of(nodes);
  return MasterNormalizer_normalize_node(node_env_normalizer(env), list);
}

// States a projection as a quantified formula: every variable outside the projection becomes
// bound. With projection {a} and a formula over a, b and x, the bound list holds b and x. The
// projection set is left to the caller.
node_ptr qe_allsmt_to_qformula(KorvuEnv_ptr env, Set_t projection, node_ptr formula) {
  Set_t vars = qe_get_variables(env, formula);
  vars = Set_Difference(vars, projection);
  node_ptr list = set2node(node_env_node_mgr(env), vars);
  Set_ReleaseSet(vars);
  return NodeMgr_find_node(node_env_node_mgr(env), QE_EXISTS, list, formula);
}

void qe_output_allsmt(KorvuEnv_ptr env, Set_t projection, node_ptr formula) {
  qe_output_qformula(env, qe_allsmt_to_qformula(env, projection, formula));
}

void qe_output_qformula(KorvuEnv_ptr env, node_ptr formula) {
  OptsHandler_ptr opts = node_env_options(env);
  // Dumping is optional: with no output directory option registered, the call does nothing.
  if (!OptsHandler_is_option_registered(opts, kOutputDir)) return;
  const int idx = static_cast<int>(NODE_TO_INT(KorvuEnv_get_value(env, kOutputIdx)));
  const std::string dir = OptsHandler_get_string_option_value(opts, kOutputDir);
  // The first call only measures the path. For directory out and index 7 it is out/qe007.aprob, 15
  // characters; the second call writes it, with one more byte for the terminator. Three digits is
  // a minimum width, so index 1000 still fits.
  const int n = snprintf(nullptr, 0, "%s/qe%03d.aprob", dir.c_str(), idx);
  std::string path(static_cast<size_t>(n), '\0');
  snprintf(path.data(), path.size() + 1, "%s/qe%03d.aprob", dir.c_str(), idx);
  FILE* out = fopen(path.c_str(), "w");
  if (out == nullptr) return;
  qe_write_aprob_file(env, formula, out);
  fclose(out);
  // Advanced only once a file has been written; if it cannot be opened, the number is kept for the
  // next dump.
  KorvuEnv_set_value(env, kOutputIdx, NODE_FROM_INT(idx + 1));
}

// Writes one VAR line per variable, then the formula after ABSTRACT. Bound variables are declared
// too, since qe_get_variables also walks the quantifier's list. The stream stays open for the
// caller to close.
void qe_write_aprob_file(KorvuEnv_ptr env, node_ptr formula, FILE* out) {
  SymbTable_ptr st = compile_env_symb_table(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  Set_t vars = qe_get_variables(env, formula);
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr v = static_cast<node_ptr>(Set_GetMember(vars, it));
    // A NEXT leaf is a reference to a variable's next value, not a name that can be declared.
    if (node_get_type(v) == NEXT) continue;
    fputs("VAR ", out);
    print_node(printer, out, v);
    fputs(" : ", out);
    SymbType_print(SymbTable_get_var_type(st, v), printer, out);
    fputs(";\n", out);
  }
  Set_ReleaseSet(vars);
  fputs("\nABSTRACT\n", out);
  print_node(printer, out, formula);
  fputs(";", out);
}
