/*
 * Builds an abstract machine by copying the concrete formulas into the abstract environment and
 * projecting them on a set of important variables. A temporary layer holds the copied symbols; it
 * must be committed to the encoders before any formula is handled, and it is taken out again at
 * the end, on failure too. Each formula goes through flattening and porting, then through
 * booleanization, then through the elimination, one disjunct at a time. The helpers share one
 * context whose memo tables last for the whole request, so the mirrored scalars must be recorded
 * before the first formula is looked at.
 */
#include "tabri/core/abstraction/structural/structural.h"

#include <initializer_list>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/bdd/FairnessList.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/BiMap.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/abstraction/abstractionUtils.h"
#include "tabri/core/abstraction/utils/e2e.h"
#include "tabri/core/qe/qe.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"

namespace {

// A marker for "no scalar mirror" in the mirrored-scalars table, so that
// a computed false answer is remembered too.
node_ptr const kNoMirror = reinterpret_cast<node_ptr>(2);

// State of one request. The set, the two tables and the normaliser are created and released by the
// entry function; the environments are the caller's. The table "mirrored" serves two ends: it is
// seeded with the mirrored scalars and then remembers the answer for each expression asked about.
// The table "booleanized" is shared by both booleanizing functions.
struct StructuralCtx {
  KorvuEnv_ptr concrete;
  KorvuEnv_ptr abstract;
  SymbLayer_ptr layer;
  Set_t important;
  node_ptr definitions;
  hash_ptr booleanized;
  hash_ptr mirrored;
  MasterCompilePredicateNormaliser_ptr normaliser;
};

// Kinds at which a walk over subexpressions stops. A DOT is one whole name, and the right side of
// a BIT is an index, so following their children would treat parts of a name or a plain number as
// expressions.
bool is_leaf(int kind) {
  return node_kind_is_constant_leaf(kind) || kind == ARRAY || kind == ATOM || kind == DOT ||
         kind == BIT;
}

// Assignments as formulas: a set value is a membership, any other an
// equality; init(x) stands for x.
node_ptr expr_to_wff(NodeMgr_ptr nm, TypeChecker_ptr tc, hash_ptr memo, node_ptr e) {
  if (e == nullptr || is_leaf(node_get_type(e))) return e;
  node_ptr known = static_cast<node_ptr>(find_assoc(memo, e));
  if (known != nullptr) return known;
  node_ptr res = nullptr;
  const int kind = node_get_type(e);
  if (kind == SMALLINIT) {
    res = expr_to_wff(nm, tc, memo, car(e));
  } else {
    node_ptr l = expr_to_wff(nm, tc, memo, car(e));
    node_ptr r = expr_to_wff(nm, tc, memo, cdr(e));
    int k = kind;
    if (kind == EQDEF) {
      // The type is taken from the original right side, before rewriting. For example x := {1, 2}
      // has a set type and becomes a membership, while x := 1 becomes an equality.
      SymbType_ptr t = TypeChecker_get_expression_type(tc, cdr(e), nullptr);
      k = t != nullptr && SymbType_is_set(t) ? SETIN : EQUAL;
    }
    res = NodeMgr_find_node(nm, k, l, r);
  }
  // Expressions share subterms, so each result is kept and a shared subterm is rewritten once.
  insert_assoc(memo, e, res);
  return res;
}

bool has_scalar_mirrors(StructuralCtx* c, node_ptr e) {
  if (e == nullptr) return false;
  // This lookup must come before the leaf test: a mirrored scalar is itself a leaf, and its answer
  // is the entry that add_important put in the table.
  node_ptr known = static_cast<node_ptr>(find_assoc(c->mirrored, e));
  // A null entry means not computed yet, so false needs the marker kNoMirror. The pointers 1 and 2
  // are only flags and are never followed.
  if (known != nullptr) return known != kNoMirror;
  const int kind = node_get_type(e);
  bool res = false;
  if (is_leaf(kind)) {
    res = false;
  } else if (kind == CASE) {
    res = node_get_type(cdr(e)) != FAILURE && has_scalar_mirrors(c, cdr(e));
  } else {
    res = has_scalar_mirrors(c, car(e)) || has_scalar_mirrors(c, cdr(e));
  }
  insert_assoc(c->mirrored, e, res ? reinterpret_cast<node_ptr>(1) : kNoMirror);
  return res;
}

// Works on an atom in normal form, which may be a CASE tree with atoms at its ends. A part that
// mentions no mirrored scalar keeps its theory form.
node_ptr booleanize_normalized(StructuralCtx* c, node_ptr e) {
  const int kind = node_get_type(e);
  if (kind == FALSE || kind == TRUE) return e;
  node_ptr known = static_cast<node_ptr>(find_assoc(c->booleanized, e));
  if (known != nullptr) return known;
  node_ptr res = e;
  NodeMgr_ptr nm = node_env_node_mgr(c->abstract);
  if (kind == CASE) {
    node_ptr cond = car(car(e));
    node_ptr value = cdr(car(e));
    node_ptr rest = cdr(e);
    if (has_scalar_mirrors(c, cond)) cond = booleanize_normalized(c, cond);
    if (has_scalar_mirrors(c, value)) value = booleanize_normalized(c, value);
    // FAILURE marks the end of a CASE chain without a default; it is no formula and is carried
    // over unchanged.
    if (node_get_type(rest) != FAILURE && has_scalar_mirrors(c, rest)) {
      rest = booleanize_normalized(c, rest);
    }
    res = NodeMgr_find_node(nm, CASE, NodeMgr_find_node(nm, COLON, cond, value), rest);
  } else if (has_scalar_mirrors(c, e)) {
    // At this point the expression is no CASE and mentions a mirrored scalar, so the encoder
    // rewrites it over the bits the elimination tracks.
    res = Compile_detexpr2bexpr(enc_env_bdd_encoder(c->abstract), e);
  }
  insert_assoc(c->booleanized, e, res);
  return res;
}

bool is_boolean(StructuralCtx* c, node_ptr e) {
  SymbType_ptr t = TypeChecker_get_expression_type(
      SymbTable_get_type_checker(compile_env_symb_table(c->abstract)), e, nullptr);
  return t != nullptr && SymbType_is_boolean(t);
}

// Atoms over a mirrored scalar become formulas over its bits.
node_ptr booleanize(StructuralCtx* c, node_ptr e) {
  if (e == nullptr) return nullptr;
  const int kind = node_get_type(e);
  // Constants and names are returned as they are and need no memo entry.
  if (kind == ARRAY || kind == FALSE || kind == TRUE || kind == ATOM || kind == DOT ||
      kind == BIT) {
    return e;
  }
  node_ptr known = static_cast<node_ptr>(find_assoc(c->booleanized, e));
  if (known != nullptr) return known;
  NodeMgr_ptr nm = node_env_node_mgr(c->abstract);
  node_ptr res = nullptr;
  bool atom = false;
  switch (kind) {
    case CASE:
      res = NodeMgr_find_node(
          nm, CASE,
          NodeMgr_find_node(nm, COLON, booleanize(c, car(car(e))), booleanize(c, cdr(car(e)))),
          node_get_type(cdr(e)) == FAILURE ? cdr(e) : booleanize(c, cdr(e)));
      break;
    case EQUAL:
    case NOTEQUAL:
    case EQDEF:
      // Equality between Booleans is a connective, so both sides are visited and rebuilt. Equality
      // between other values is an atom and is handled as a whole.
      atom = !is_boolean(c, car(e));
      break;
    case LT:
    case GT:
    case LE:
    case GE:
    case SETIN:
    case CAST_BOOL:
      atom = true;
      break;
    default:
      break;
  }
  if (res == nullptr && atom) {
    // The normalised form is used only when the atom is to be booleanized; an atom over unmirrored
    // variables goes to the elimination exactly as it came.
    res = has_scalar_mirrors(c, e)
              ? booleanize_normalized(
                    c, MasterCompilePredicateNormaliser_normalise_expr(c->normaliser, e, true))
              : e;
  } else if (res == nullptr) {
    res = NodeMgr_find_node(nm, kind, booleanize(c, car(e)),
                            cdr(e) == nullptr ? nullptr : booleanize(c, cdr(e)));
  }
  insert_assoc(c->booleanized, e, res);
  return res;
}

// Returns the projection of f under the constraint, in a BDD that the caller must free. A formula
// that is no disjunction goes straight to the elimination.
bdd_ptr abstract_formula(StructuralCtx* c, const QeStructuralOptions& settings, node_ptr f,
                         node_ptr constraint) {
  ExprMgr_ptr em = wff_env_expr_mgr(c->abstract);
  BddEnc_ptr enc = enc_env_bdd_encoder(c->abstract);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  if (node_get_type(f) != OR) {
    return Qe_Structural_allsmt(c->abstract, c->important, ExprMgr_and(em, f, constraint),
                                settings);
  }
  bdd_ptr result = bdd_false(dd);
  for (;;) {
    // For OR(a, OR(b, c)) the passes take a, then b, then c, the last being recognised because it
    // is no OR. A disjunction on the left side is split by the recursive call.
    const bool last = node_get_type(f) != OR;
    bdd_ptr r = abstract_formula(c, settings, last ? f : car(f), constraint);
    // What r covers is already in the result, so the next disjunct need not yield it again. With
    // r1 from a, b is projected under the constraint and not r1, and the union is unchanged by
    // this.
    if (!last)
      constraint = ExprMgr_and(em, constraint, ExprMgr_not(em, BddEnc_bdd_to_expr(enc, r)));
    bdd_or_accumulate(dd, &result, r);
    bdd_free(dd, r);
    if (last) return result;
    f = cdr(f);
  }
}

void add_important(StructuralCtx* c, node_ptr v, bool with_next) {
  NodeMgr_ptr nm = node_env_node_mgr(c->abstract);
  c->important = Set_AddMember(c->important, v);
  // A variable that has a next value must be kept in both forms, or the projection of the
  // transition relation would lose its successor side.
  if (with_next)
    c->important = Set_AddMember(c->important, NodeMgr_find_node(nm, NEXT, v, nullptr));
  BoolEnc_ptr benc = enc_env_bool_encoder(c->abstract);
  // A mirror may be one bit of a scalar. Atoms mention the scalar and not the bit, so the scalar
  // is what has to be marked for has_scalar_mirrors.
  if (BoolEnc_is_var_bit(benc, v)) {
    insert_assoc(c->mirrored, BoolEnc_get_scalar_var_from_bit(benc, v),
                 reinterpret_cast<node_ptr>(1));
  }
}

// The model's formula flattened, simplified and copied into the abstract
// environment.
node_ptr copied(StructuralCtx* c, node_ptr e) {
  // A null section of the model puts no restriction on the states and is read as true.
  if (e == nullptr) return ExprMgr_true(wff_env_expr_mgr(c->abstract));
  KorvuEnv_ptr env = c->concrete;
  SymbTable_ptr st = compile_env_symb_table(env);
  hash_ptr memo = new_assoc();
  // Assignments are rewritten first, while the expression still belongs to the concrete
  // environment whose type checker is asked. Porting comes last, so that only the simplified
  // formula is copied.
  node_ptr w = expr_to_wff(node_env_node_mgr(env), SymbTable_get_type_checker(st), memo, e);
  free_assoc(memo);
  node_ptr flat = MasterNormalizer_normalize_node(node_env_normalizer(env),
                                                  Compile_FlattenSexpExpandDefine(st, w, nullptr));
  return E2E_port_node(env, c->abstract, ExprMgr_simplify(wff_env_expr_mgr(env), st, flat));
}

}  // namespace

BddFsm_ptr Abstraction_Structural_overapprox_bddfsm_from_sexpfsm(
    KorvuEnv_ptr concrete, KorvuEnv_ptr abstract, BiMap_ptr predicates, NodeList_ptr mirrors,
    SexpFsm_ptr fsm, QeStructuralOptions settings) {
  SymbTable_ptr ast = compile_env_symb_table(abstract);
  SymbTable_ptr cst = compile_env_symb_table(concrete);
  // The values follow the order of the fields: after layer, important and definitions come the two
  // tables, booleanized and then mirrored, and last the normaliser.
  StructuralCtx c{concrete, abstract,    nullptr,     Set_MakeEmpty(),
                  nullptr,  new_assoc(), new_assoc(), nullptr};
  c.layer = SymbTable_create_layer(ast, ABSTRACTION_STRUCTURAL_LAYER, SYMB_LAYER_POS_DEFAULT);
  E2E_declare_from_layer_class(cst, MODEL_LAYERS_CLASS, ast, c.layer);
  if (!SymbTable_layer_class_exists(ast, QE_LAYER_CLASS))
    SymbTable_create_layer_class(ast, QE_LAYER_CLASS);
  SymbTable_layer_add_to_class(ast, ABSTRACTION_STRUCTURAL_LAYER, QE_LAYER_CLASS);
  abstraction_add_layers_of_class_to_class(ast, MODEL_LAYERS_CLASS, QE_LAYER_CLASS);
  abstraction_add_bool_layers_of_class_to_class(ast, MODEL_LAYERS_CLASS, QE_LAYER_CLASS);
  // Formulas over the copied symbols can be encoded only once each encoder knows the layer. The
  // Boolean encoder goes first, as the BDD encoder works on the bits it provides; removal below
  // runs in the opposite order.
  for (BaseEnc_ptr e :
       {BASE_ENC(enc_env_bool_encoder(abstract)), BASE_ENC(enc_env_bdd_encoder(abstract)),
        BASE_ENC(Brox_get_brox_encoding(abstract))}) {
    BaseEnc_commit_layer(e, ABSTRACTION_STRUCTURAL_LAYER);
  }
  // The bits of the copied scalars are variables of the elimination too.
  const char* copy_bits = BoolEnc_scalar_layer_to_bool_layer(enc_env_bool_encoder(abstract),
                                                             ABSTRACTION_STRUCTURAL_LAYER);
  SymbTable_layer_add_to_class(ast, copy_bits, QE_LAYER_CLASS);

  ExprMgr_ptr em = wff_env_expr_mgr(abstract);
  NodeList_ptr preds = BiMap_domain(predicates);
  NODE_LIST_FOREACH(preds, it) {
    add_important(&c, BiMap_get(predicates, NodeList_get_elem_at(preds, it)), true);
  }
  NODE_LIST_FOREACH(mirrors, it) {
    node_ptr m = NodeList_get_elem_at(mirrors, it);
    // Whether a variable has a next value is a property of the declared variable, so for a bit the
    // question is put to its scalar. An input mirror gets no next form.
    node_ptr scalar = node_get_type(m) == BIT
                          ? BoolEnc_get_scalar_var_from_bit(enc_env_bool_encoder(concrete), m)
                          : m;
    add_important(&c, E2E_port_node(concrete, abstract, m),
                  SymbTable_is_symbol_state_frozen_var(cst, scalar));
  }
  c.normaliser = MasterCompilePredicateNormaliser_create(ast);
  c.definitions = ExprMgr_true(em);
  NODE_LIST_FOREACH(preds, it) {
    node_ptr p = NodeList_get_elem_at(preds, it);
    // Ties each abstract variable to its predicate. With P standing for x > 3, the conjunct P <->
    // x > 3 lets the projection keep P while x is eliminated. With no predicates the conjunction
    // stays true.
    c.definitions = ExprMgr_and(
        em, c.definitions,
        ExprMgr_iff(em, BiMap_get(predicates, p), E2E_port_node(concrete, abstract, p)));
  }
  Qe_init(abstract);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc_env_bdd_encoder(abstract));
  bdd_ptr init = nullptr;
  bdd_ptr trans = nullptr;
  // An error in here ends the block early and not the function, so the cleanup below still runs.
  // The two BDDs are null until computed, which shows what has to be freed.
  const bool ok = ErrorMgr_protect(node_env_error_mgr(concrete), [&] {
    node_ptr i = copied(&c, SexpFsm_get_init(fsm));
    node_ptr v = copied(&c, SexpFsm_get_invar(fsm));
    node_ptr t = copied(&c, SexpFsm_get_trans(fsm));
    // The initial states need the definitions and the invariant for the current state only.
    init = abstract_formula(&c, settings, booleanize(&c, i),
                            booleanize(&c, ExprMgr_and(em, c.definitions, v)));
    node_ptr o = ExprMgr_and(em, c.definitions, v);
    // A transition has two ends, so definitions and invariant are required of the current state
    // and, shifted by abstraction_make_next, of the next one. Without the second copy the next
    // forms of the abstract variables would be unconstrained.
    trans =
        abstract_formula(&c, settings, booleanize(&c, t),
                         booleanize(&c, ExprMgr_and(em, o, abstraction_make_next(abstract, o))));
  });
  BddFsm_ptr result = nullptr;
  if (ok) {
    result = abstraction_bddfsm_from_bdd(abstract, init, trans, JusticeList_create(dd),
                                         CompassionList_create(dd));
  }
  // These references belong to this function and are given up after the machine has been built
  // from them. If only the second projection failed, init is freed and trans is still null.
  for (bdd_ptr b : {init, trans}) {
    if (b != nullptr) bdd_free(dd, b);
  }
  Qe_quit(abstract);
  MasterCompilePredicateNormaliser_destroy(c.normaliser);
  free_assoc(c.mirrored);
  free_assoc(c.booleanized);
  Set_ReleaseSet(c.important);
  // The layer has to leave the encoders before it can be removed from the symbol table further
  // down.
  for (BaseEnc_ptr e :
       {BASE_ENC(Brox_get_brox_encoding(abstract)), BASE_ENC(enc_env_bdd_encoder(abstract)),
        BASE_ENC(enc_env_bool_encoder(abstract))}) {
    BaseEnc_remove_layer(e, ABSTRACTION_STRUCTURAL_LAYER);
  }
  abstraction_remove_layers_of_class_from_class(ast, MODEL_LAYERS_CLASS, QE_LAYER_CLASS);
  abstraction_remove_bool_layers_of_class_from_class(ast, MODEL_LAYERS_CLASS, QE_LAYER_CLASS);
  SymbTable_layer_remove_from_class(ast, copy_bits, QE_LAYER_CLASS);
  SymbTable_layer_remove_from_class(ast, ABSTRACTION_STRUCTURAL_LAYER, QE_LAYER_CLASS);
  SymbTable_remove_layer(ast, c.layer);
  // The error is raised again only after the cleanup, because this call does not come back to
  // finish it.
  if (!ok) ErrorMgr_korvu_exit(node_env_error_mgr(concrete), 1);
  return result;
}

QeStructuralOptions* Abstraction_Structural_get_default(QeStructuralOptions* out,
                                                        KorvuEnv_ptr env) {
  return Qe_Structural_get_default(out, node_env_options(env));
}

QeStructuralOptions* Abstraction_Structural_get_opts(QeStructuralOptions* out,
                                                     OptsHandler_ptr opts) {
  return Qe_Structural_get_opts(out, opts);
}

void abstraction_structural_init_opts(OptsHandler_ptr) {}

void abstraction_structural_quit_opts(OptsHandler_ptr) {}
