/*
 * Turns an LTL formula over theory predicates into a Boolean one, together with a constraint that
 * ties the new variables back to the theory. The translation walks the formula and passes theory
 * relations to a table that makes one Boolean variable per distinct predicate; the constraint is
 * then built from that table by enumerating models group by group. The table must therefore be
 * filled before the constraint is asked for. The variables live in the caller's layer, which is
 * out of the encodings during translation and committed again after it, because the enumeration
 * works over the same BDD encoder.
 */
#include "senvil/core/hreltl/BroxLtlSat.h"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/hreltl/hreltlKinds.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/models/quendleModels.h"

// The containers are filled together by BroxLtlSat_translator_get_var. pred_to_var can hold two
// keys for one predicate, its shared copy and its first occurrence, so its size is not the number
// of predicates. var_pred has one entry per variable and is the one to iterate, since its order
// does not depend on addresses.
struct BroxLtlSat_TAG {
  BroxEnc_ptr enc;
  SymbLayer_ptr layer;
  std::vector<std::pair<node_ptr, node_ptr>> var_pred;  // in creation order
  std::unordered_map<node_ptr, node_ptr> pred_to_var;
  std::unordered_map<node_ptr, node_ptr> var_to_pred;
};

namespace {

// The Boolean and BDD encodings under the encoder, then the encoder, in
// this order to commit; the reverse to remove.
std::vector<BaseEnc_ptr> encodings_of(BroxEnc_ptr enc) {
  BddEnc_ptr bdd = BroxEnc_get_bdd_enc(enc);
  return {BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd))), BASE_ENC(bdd), BASE_ENC(enc)};
}

// Encodings that already hold the layer are passed over, so a repeated call changes nothing.
void commit(BroxEnc_ptr enc, const char* layer) {
  for (BaseEnc_ptr e : encodings_of(enc)) {
    if (!BaseEnc_layer_occurs(e, layer)) BaseEnc_commit_layer(e, layer);
  }
}

void remove(BroxEnc_ptr enc, const char* layer) {
  std::vector<BaseEnc_ptr> encs = encodings_of(enc);
  for (auto it = encs.rbegin(); it != encs.rend(); ++it) {
    if (BaseEnc_layer_occurs(*it, layer)) BaseEnc_remove_layer(*it, layer);
  }
}

// A name is taken whole, so m.x is one entry; for x + y > 3 the set is {x, y}. The address order
// of the set does no harm, because get_groups only tests membership and forms unions.
void variables_of(node_ptr e, std::set<node_ptr>* vars) {
  if (e == nullptr) return;
  const int kind = node_get_type(e);
  // The walk must stop at names: the left child of an ATOM is a string cast to a node, not a
  // subtree.
  if (kind == ATOM || kind == DOT || kind == ARRAY || kind == BIT_SELECTION) {
    vars->insert(e);
    return;
  }
  if (hreltl_is_constant(kind)) return;
  variables_of(car(e), vars);
  variables_of(cdr(e), vars);
}

// The Boolean variables among the names of a predicate, appended to out in
// the order the predicate reads them, each once: an order by address
// would change the all-SAT models' order, and the engine's, from run to run.
void boolean_vars_of(SymbTable_ptr st, node_ptr e, std::vector<node_ptr>* out) {
  if (e == nullptr) return;
  const int kind = node_get_type(e);
  if (kind == ATOM || kind == DOT || kind == ARRAY || kind == BIT_SELECTION) {
    // Names that are not Boolean variables are skipped: n = (b ? 1 : 0) adds b but not n.
    if (SymbTable_is_symbol_var(st, e) && SymbType_is_boolean(SymbTable_get_var_type(st, e)) &&
        std::find(out->begin(), out->end(), e) == out->end())
      out->push_back(e);
    return;
  }
  if (hreltl_is_constant(kind)) return;
  boolean_vars_of(st, car(e), out);
  boolean_vars_of(st, cdr(e), out);
}

// Rebuilds the formula from the leaves up, keeping its temporal and Boolean structure. With p and
// q for the two relations, (x < 1) U (b & y > 2) becomes p U (b & q), and p is declared before q.
struct Replacer {
  KorvuEnv_ptr env;
  BroxLtlSat_ptr self;
  TypeChecker_ptr tc;

  bool is_boolean(node_ptr e) const {
    return SymbType_is_boolean(TypeChecker_get_expression_type(tc, e, nullptr));
  }

  // The left child first: replacing declares variables in order.
  node_ptr both(int kind, node_ptr e) const {
    node_ptr l = replace(car(e));
    node_ptr r = replace(cdr(e));
    return NodeMgr_find_node(node_env_node_mgr(env), kind, l, r);
  }

  node_ptr replace(node_ptr e) const {
    if (e == nullptr) return nullptr;
    NodeMgr_ptr nmgr = node_env_node_mgr(env);
    const int kind = node_get_type(e);
    switch (kind) {
      case CONTEXT:
      case AND:
      case OR:
      case IMPLIES:
      case IFF:
      // The theory predicates under an exclusive or are abstracted too:
      // left in place they would reach the Boolean model.
      case XOR:
      case XNOR:
      case U:
      case S:
      case V:
      case T:
        return both(kind, e);
      case NOT:
      case X:
      case G:
      case F:
      case Y:
      case H:
      case O:
      case NEXT:
        // The operand is replaced under the operator, so next(x < 1) becomes next(p) with the same
        // p that stands for x < 1 elsewhere.
        return NodeMgr_find_node(nmgr, kind, replace(car(e)), nullptr);
      default:
        // Names and constants come back untouched, among them the name on the left of a CONTEXT.
        if (!hreltl_is_relation(kind)) return e;
        // A relation between Booleans, such as (x < 1) = b, already fits the Boolean model. Its
        // operands are still searched, as they may hold predicates: the result is p = b.
        if (is_boolean(car(e)) && is_boolean(cdr(e))) return both(kind, e);
        return BroxLtlSat_translator_get_var(env, self, e);
    }
  }
};

}  // namespace

BroxLtlSat_ptr BroxLtlSat_translator_create(BroxEnc_ptr enc, SymbLayer_ptr layer) {
  auto* self = new BroxLtlSat_TAG();
  self->enc = enc;
  self->layer = layer;
  commit(enc, SymbLayer_get_name(layer));
  return self;
}

// Leaves the layer committed and its variables declared; whoever wants them gone has to remove the
// layer as well.
void BroxLtlSat_translator_destroy(BroxLtlSat_ptr self) {
  delete self;
}

node_ptr BroxLtlSat_translator_get_var(KorvuEnv_ptr env, BroxLtlSat_ptr self, node_ptr predicate) {
  // Flattened formulas are not shared: every occurrence of a predicate is a
  // tree of its own, and keyed by it each would get a variable of its own.
  // The table is keyed by the shared copy; the variable stands for the
  // first occurrence.
  node_ptr key = MasterNormalizer_normalize_node(node_env_normalizer(env), predicate);
  auto found = self->pred_to_var.find(key);
  if (found != self->pred_to_var.end()) return found->second;
  char* printed = sprint_node(node_env_wff_printer(env), predicate);
  std::string name = "\"__";
  // A quote inside the text would end the quoted name early, so quotes are dropped, and line
  // breaks become spaces. The predicate x < 1 gives the name "__x < 1__", outer quotes included.
  for (const char* c = printed; c != nullptr && *c != '\0'; ++c) {
    if (*c == '"') continue;
    name += *c == '\n' ? ' ' : *c;
  }
  MMfree(printed);
  name += "__\"";
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  auto* strings = utils_env_string_mgr(env);
  node_ptr atom = NodeMgr_find_node(
      nmgr, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, name.c_str())),
      nullptr);
  node_ptr var = NodeMgr_find_node(nmgr, DOT, nullptr, atom);
  auto* st = compile_env_symb_table(env);
  // Distinct predicates can print alike, and the model may already use the name; a fresh one keeps
  // the variables apart.
  if (SymbTable_is_symbol_declared(st, var))
    var = SymbTable_get_fresh_symbol_name(st, name.c_str());
  SymbLayer_declare_state_var(self->layer, var, SymbTablePkg_boolean_type(env));
  self->pred_to_var[key] = var;
  // The unshared node is a key too: var_pred holds these nodes, and the all-SAT step looks them up
  // with at(), which throws on a missing key.
  self->pred_to_var[predicate] = var;
  self->var_to_pred[var] = predicate;
  self->var_pred.emplace_back(var, predicate);
  return var;
}

// The reference is to the live table: later get_var calls can extend it and invalidate iterators
// into it, and it ends with the translator.
const std::vector<std::pair<node_ptr, node_ptr>>& BroxLtlSat_translator_get_var_pred(
    const BroxLtlSat_ptr self) {
  return self->var_pred;
}

// Matches by node address and gives null for a variable this translator did not make.
node_ptr BroxLtlSat_translator_get_pred(const BroxLtlSat_ptr self, node_ptr var) {
  auto found = self->var_to_pred.find(var);
  return found != self->var_to_pred.end() ? found->second : nullptr;
}

SymbLayer_ptr BroxLtlSat_translator_get_layer(const BroxLtlSat_ptr self) {
  return self->layer;
}

node_ptr BroxLtlSat_translator_smt_to_bool(KorvuEnv_ptr env, BroxLtlSat_ptr self, node_ptr formula,
                                           HrcNode_ptr module) {
  if (formula == nullptr) return nullptr;
  const char* layer = SymbLayer_get_name(self->layer);
  // The layer leaves the encodings while variables are declared in it and
  // comes back with them.
  remove(self->enc, layer);
  // This table only types the operands. New variables still go into the layer, and get_var checks
  // their names against the environment's table.
  SymbTable_ptr st = module != nullptr && HrcNode_get_symbol_table(module) != nullptr
                         ? HrcNode_get_symbol_table(module)
                         : compile_env_symb_table(env);
  const Replacer r{env, self, SymbTable_get_type_checker(st)};
  node_ptr result = r.replace(formula);
  commit(self->enc, layer);
  return result;
}

std::vector<std::vector<node_ptr>> BroxLtlSat_translator_get_groups(const BroxLtlSat_ptr self) {
  std::vector<std::vector<node_ptr>> groups;
  struct Cluster {
    std::set<node_ptr> vars;
    std::vector<node_ptr> preds;
  };
  std::vector<Cluster> clusters;
  for (const auto& [var, pred] : self->var_pred) {
    std::set<node_ptr> vars;
    variables_of(pred, &vars);
    // A predicate over constants alone, such as 1 < 2, can meet no cluster and forms a group at
    // once.
    if (vars.empty()) {
      groups.push_back({pred});
      continue;
    }
    Cluster merged;
    std::vector<Cluster> kept;
    // One predicate can join several clusters. x < 1 and y < 1 start apart; x < y meets both,
    // leaving one cluster over {x, y} with the three predicates in that order.
    for (Cluster& c : clusters) {
      const bool meets =
          std::any_of(c.vars.begin(), c.vars.end(), [&](node_ptr v) { return vars.count(v) != 0; });
      if (!meets) {
        kept.push_back(std::move(c));
        continue;
      }
      merged.vars.insert(c.vars.begin(), c.vars.end());
      merged.preds.insert(merged.preds.end(), c.preds.begin(), c.preds.end());
    }
    merged.vars.insert(vars.begin(), vars.end());
    merged.preds.push_back(pred);
    kept.push_back(std::move(merged));
    clusters = std::move(kept);
  }
  for (Cluster& c : clusters) groups.push_back(std::move(c.preds));
  return groups;
}

// With p for x < 1 and q for x < 2, the models are p & q, !p & q and !p & !q, so p & !q is
// excluded. Working by group keeps the enumeration small: three unrelated predicates that can each
// be true or false need 2 + 2 + 2 = 6 models instead of 2 * 2 * 2 = 8.
node_ptr BroxLtlSat_translator_get_allsat_expression(KorvuEnv_ptr env, BroxLtlSat_ptr self,
                                                     node_ptr assumption) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  if (self->var_pred.empty()) return ExprMgr_true(exprs);
  // A separate encoder, so that the assertions and resets below stay out of the caller's.
  BroxEnc_ptr enc = brox_bmc_new_encoder(BroxEnc_get_bdd_enc(self->enc));
  SymbTable_ptr st = compile_env_symb_table(env);
  node_ptr result = ExprMgr_true(exprs);
  try {
    for (const std::vector<node_ptr>& group : BroxLtlSat_translator_get_groups(self)) {
      node_ptr constraint = ExprMgr_true(exprs);
      NodeList_ptr vars = NodeList_create();
      std::vector<node_ptr> booleans;
      for (node_ptr pred : group) {
        node_ptr var = self->pred_to_var.at(pred);
        constraint = ExprMgr_and(exprs, constraint, ExprMgr_iff(exprs, var, pred));
        NodeList_append(vars, var);
        boolean_vars_of(st, pred, &booleans);
      }
      // A Boolean variable read inside a predicate (the condition of an
      // integer-valued ite, n = (b ? 1 : 0)) is a variable of the Boolean
      // model too: projected away, the models would let the predicate hold
      // whatever b is, and the engine would find counterexamples no trace
      // has.
      for (node_ptr b : booleans) NodeList_append(vars, b);
      node_ptr models = nullptr;
      try {
        // One encoder serves the groups in turn; without the reset, the constraints of earlier
        // groups would stay asserted.
        BroxEnc_reset_assertions(enc);
        if (assumption != nullptr)
          BroxEnc_assert_expr(enc, BroxEnc_expr_to_timed_expr(enc, assumption, 0));
        // Step 0 stands for any step: the models are made untimed again below and put under G.
        BroxEnc_assert_expr(enc, BroxEnc_expr_to_timed_expr(enc, constraint, 0));
        models = Brox_get_all_models_as_expr(enc, vars, 0);
      } catch (...) {
        NodeList_destroy(vars);
        throw;
      }
      NodeList_destroy(vars);
      result = ExprMgr_and(exprs, BroxEnc_expr_to_untimed_expr(enc, models), result);
    }
  } catch (...) {
    BroxEnc_destroy(enc);
    throw;
  }
  BroxEnc_destroy(enc);
  return NodeMgr_find_node(node_env_node_mgr(env), G, result, nullptr);
}

node_ptr BroxLtlSat_get_ltl_no_smt(KorvuEnv_ptr env, BroxEnc_ptr enc, node_ptr formula,
                                   SymbLayer_ptr layer) {
  BroxLtlSat_ptr t = BroxLtlSat_translator_create(enc, layer);
  node_ptr result = nullptr;
  try {
    node_ptr boolean = BroxLtlSat_translator_smt_to_bool(env, t, formula, nullptr);
    result = ExprMgr_and(wff_env_expr_mgr(env), boolean,
                         BroxLtlSat_translator_get_allsat_expression(env, t, nullptr));
  } catch (...) {
    BroxLtlSat_translator_destroy(t);
    throw;
  }
  // The layer leaves the encodings before the symbol table, so that none of them still holds a
  // layer the table has dropped.
  remove(enc, SymbLayer_get_name(layer));
  SymbTable_remove_layer(compile_env_symb_table(env), layer);
  BroxLtlSat_translator_destroy(t);
  return result;
}
