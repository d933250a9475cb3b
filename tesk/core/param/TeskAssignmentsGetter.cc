/*
 * Enumerates the values that a component's parameters can take under a given expression, by asking
 * an SMT solver for one model after another. The parameters are first declared in a symbol layer
 * of their own and committed to the Boolean, BDD and SMT encoders. An evaluation then asserts the
 * expression, turns each model into assignments, excludes them and solves again until no model is
 * left or the bound is met. Parameters the solver left open are expanded afterwards, and the
 * outcome stays in the getter as a status and a set. Between expressions the assignments are
 * cleared, and between components the layer too, since solver assertions and declarations outlast
 * an evaluation.
 */
#include "tesk/core/param/TeskAssignmentsGetter.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/param/TeskAssignmentsGetter_private.h"
#include "tesk/core/param/TeskParamUtil.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskCompSymbIter.h"
#include "tesk/core/utils/TeskEnvUtils.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"

void tesk_assignments_getter_init(TeskAssignmentsGetter_ptr self, KorvuEnv_ptr env) {
  // Has to come first: the encoder pointers fetched below are read from the environment this call
  // fills.
  TeskEnvUtils_add_brox_and_encoders_to_env(env);
  self->env = env;
  self->brox_enc = Brox_get_brox_encoding(env);
  self->bdd_enc = enc_env_bdd_encoder(env);
  self->bool_enc = enc_env_bool_encoder(env);
  // Default limit, in force until TeskAssignmentsGetter_set_bound. It is compared with the
  // assignments read from models, before the parameters left open are expanded.
  self->bound = 256;
  self->symb_table = compile_env_symb_table(env);
  self->layer = nullptr;
  self->assignments = nullptr;
  self->declared_params = Set_MakeEmpty();
  self->status = TESK_ASSIGNMENTS_NOT_EVALUATED;
  self->expression = nullptr;
  self->cut = false;
  self->encoder_used = false;
}

void tesk_assignments_getter_deinit(TeskAssignmentsGetter_ptr self) {
  // The layer goes before the encoders, because clearing it calls into all three of them. Clearing
  // also leaves a fresh empty declared_params, which is released below.
  if (self->layer != nullptr) TeskAssignmentsGetter_clear_symb_layer(self);
  TeskEnvUtils_remove_brox_and_encoders_from_env(self->env);
  Set_ReleaseSet(self->declared_params);
  self->declared_params = nullptr;
}

TeskAssignmentsGetter_ptr TeskAssignmentsGetter_create(KorvuEnv_ptr env) {
  TeskAssignmentsGetter_ptr self = ALLOC(TeskAssignmentsGetter_TAG, 1);
  tesk_assignments_getter_init(self, env);
  return self;
}

void TeskAssignmentsGetter_destroy(TeskAssignmentsGetter_ptr self) {
  if (self == nullptr) return;
  tesk_assignments_getter_deinit(self);
  MMfree(self);
}

// Declares in a new layer those interface symbols of the component whose name is in parameters;
// ports and other symbols are passed over. The layer pointer is overwritten, so an earlier layer
// must have been cleared with TeskAssignmentsGetter_clear_symb_layer, or it would stay in the
// symbol table and the encoders with nothing here referring to it.
void TeskAssignmentsGetter_set_layer_from_component(TeskAssignmentsGetter_ptr self,
                                                    TeskComponent_ptr component, Set_t parameters) {
  NodeMgr_ptr nodes = node_env_node_mgr(self->env);
  SymbTable_ptr own = TeskComponent_get_symb_table(component);
  SymbLayer_ptr layer = SymbTable_create_layer(self->symb_table, nullptr, SYMB_LAYER_POS_DEFAULT);
  self->layer = layer;
  TeskCompSymbIter_ptr it =
      TeskCompSymbIter_create(component, TESK_ITER_LAYER_INTERFACE, TESK_ITER_PORTS_AND_PARAMETERS);
  try {
    for (; !TeskCompSymbIter_is_end(it); TeskCompSymbIter_next(it)) {
      node_ptr symbol = TeskCompSymbIter_element(it);
      if (SymbTable_is_symbol_array_var_element(own, symbol)) continue;
      // The given set is searched by the bare name: a symbol DOT(c, p) is looked up as p, but
      // declared below under its whole name.
      node_ptr name = node_get_type(symbol) == DOT ? cdr(symbol) : symbol;
      if (!Set_IsMember(parameters, name)) continue;
      // The type comes from the component's own symbol table and is instantiated again in the
      // getter's table, where the variable will live.
      node_ptr type = SymbType_to_node(SymbTable_get_var_type(own, symbol), nodes);
      SymbType_ptr instantiated =
          Compile_InstantiateType(self->symb_table, layer, symbol, type, nullptr);
      Compile_DeclareVariable(self->symb_table, layer, symbol, instantiated, nullptr,
                              Compile_State_Var);
      // The resolved name is kept, as read_model compares the names it gets back from the solver
      // with this set.
      self->declared_params = Set_AddMember(
          self->declared_params, TeskSymbTable_resolve_symbol(self->symb_table, name, nullptr));
    }
  } catch (...) {
    // The iterator is released on the failing path as well, then the failure goes on to the
    // caller.
    TeskCompSymbIter_destroy(it);
    throw;
  }
  TeskCompSymbIter_destroy(it);
  const char* name = SymbLayer_get_name(layer);
  // The layer was created without a name, so the one the table gave it is read back; the encoders
  // know a layer by name only. The SMT encoder is built over the BDD encoder and therefore gets
  // the layer last.
  BaseEnc_commit_layer(BASE_ENC(self->bool_enc), name);
  BaseEnc_commit_layer(BASE_ENC(self->bdd_enc), name);
  // The SMT encoder keeps its terms, and the solver its declarations, of
  // the variables of a layer once removed: a parameter of an earlier
  // component with the same name and another type would be read as the
  // old term. Each layer gets an encoder, and a solver, of its own.
  if (self->encoder_used) {
    Brox_quit_encodings(self->env);
    KorvuEnv_set_value(self->env, ENV_BROX_ENCODER, BroxEnc_create(self->bdd_enc, true));
    // The pointer is fetched again because the old one refers to the encoder just quit.
    self->brox_enc = Brox_get_brox_encoding(self->env);
  }
  self->encoder_used = true;
  BaseEnc_commit_layer(BASE_ENC(self->brox_enc), name);
}

// Takes the layer out in the reverse of the order of commitment, and out of the symbol table last,
// while its name can still be read. Does nothing to the encoders when there is no layer.
void TeskAssignmentsGetter_clear_symb_layer(TeskAssignmentsGetter_ptr self) {
  if (self->layer != nullptr) {
    const char* name = SymbLayer_get_name(self->layer);
    BaseEnc_remove_layer(BASE_ENC(self->brox_enc), name);
    BaseEnc_remove_layer(BASE_ENC(self->bdd_enc), name);
    BaseEnc_remove_layer(BASE_ENC(self->bool_enc), name);
    SymbTable_remove_layer(self->symb_table, self->layer);
    self->layer = nullptr;
  }
  Set_ReleaseSet(self->declared_params);
  // An empty set rather than null, so that the next layer can add to it directly.
  self->declared_params = Set_MakeEmpty();
}

namespace {

// The working state of one evaluation: run drives the solver, read_model decodes a model, and
// complete fills in what the models left open. Results are written to the getter, while the bit
// values belong to this object and end with it.
struct Evaluation {
  TeskAssignmentsGetter_ptr self;
  NodeMgr_ptr nodes;
  ExprMgr_ptr exprs;
  // Declared enumeration parameters and their bit values, in declaration
  // order.
  std::vector<std::pair<node_ptr, BitValues_ptr>> bits;

  ~Evaluation() {
    for (auto& [parameter, values] : bits) BitValues_destroy(values);
  }

  node_ptr eqdef(node_ptr name, node_ptr value) {
    return NodeMgr_find_node(nodes, EQDEF, name, value);
  }
  node_ptr cons(node_ptr head, node_ptr tail) { return NodeMgr_find_node(nodes, CONS, head, tail); }

  BitValues_ptr bits_of(node_ptr parameter) {
    for (auto& [name, values] : bits) {
      if (name == parameter) return values;
    }
    return nullptr;
  }

  // Every value of the parameter under its recorded bits, each as the
  // one-element assignment [EQDEF(parameter, value)], else branch first.
  void values_under(node_ptr parameter, BitValues_ptr values, node_ptr encoding, Set_t* out) {
    // Walks the decision tree of the encoding down to its leaves, following the recorded bits. For
    // the tree b0 ? x : (b1 ? y : z) with b0 false and b1 not fixed, it goes to the else branch of
    // b0, then takes both branches of b1 and adds z, then y.
    switch (node_get_type(encoding)) {
      case FALSE:
      case TRUE:
      case ATOM:
      case NUMBER:
      case DOT:
        *out = Set_AddMember(*out, cons(eqdef(parameter, encoding), nullptr));
        return;
      case IFTHENELSE:
      case CASE: {
        node_ptr bit = car(car(encoding));
        node_ptr then_branch = cdr(car(encoding));
        node_ptr else_branch = cdr(encoding);
        // Bit values are stored by position within the parameter's encoding, so the bit's name is
        // first turned into that index.
        const int index = BoolEnc_get_index_from_bit(self->bool_enc, bit);
        switch (BitValues_get(values, static_cast<unsigned>(index))) {
          case BIT_VALUE_FALSE:
            values_under(parameter, values, else_branch, out);
            return;
          case BIT_VALUE_TRUE:
            values_under(parameter, values, then_branch, out);
            return;
          case BIT_VALUE_DONTCARE:
            values_under(parameter, values, else_branch, out);
            values_under(parameter, values, then_branch, out);
            return;
        }
        break;
      }
      default:
        break;
    }
    UTIL_REACHED_INVALID_CODE();
  }

  // The value of an integer parameter as a number. The solver's values
  // are decoded as trace values are, and those keep to the numbers from
  // -2147483647 to 2147483646, reading any other one as a real "v.0": the
  // parameter would then be instantiated as a real, and a value given
  // with -p as the number it is. A value past the 32-bit integers, which
  // no check can hold, is refused.
  node_ptr as_integer(node_ptr parameter, node_ptr v) {
    if (node_get_type(v) != NUMBER_REAL) return v;
    if (!SymbType_is_integer(SymbTable_get_var_type(self->symb_table, parameter))) return v;
    const std::string text = UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(v)));
    errno = 0;
    char* end = nullptr;
    const long long value = strtoll(text.c_str(), &end, 10);
    // The text must be digits followed by exactly ".0". "2147483647.0" passes and becomes the
    // number 2147483647; "2147483648.0" is over the limit, and "7/2" stops at "/2", so both are
    // refused. errno catches numbers too long even for long long.
    if (errno != 0 || end == text.c_str() || std::string(end) != ".0" || value < INT32_MIN ||
        value > INT32_MAX) {
      Tesk_warning_or_error_message(
          self->env, 0,
          "Error: the parameter assumptions admit the value %s of parameter '%N', past the "
          "32-bit integers.\nPlease add proper bounds for infinite precision architectural "
          "parameters.\n",
          text.substr(0, text.size() - (text.ends_with(".0") ? 2 : 0)).c_str(), parameter);
    }
    return ExprMgr_number(exprs, static_cast<int>(value));
  }

  // The conjunction of name = value over the assignment.
  node_ptr as_formula(node_ptr assignment) {
    // Starting from true makes the empty assignment (null) a formula that holds everywhere.
    node_ptr formula = ExprMgr_true(exprs);
    for (node_ptr l = assignment; l != nullptr; l = cdr(l)) {
      formula = ExprMgr_and(exprs, formula,
                            ExprMgr_equal(exprs, car(car(l)), cdr(car(l)), self->symb_table));
    }
    return formula;
  }

  // The assignments of one model, the empty one (null) included when the
  // model valued no parameter; *blocking becomes the formula that excludes
  // them (null when there is nothing to exclude).
  std::vector<node_ptr> read_model(node_ptr* blocking) {
    BroxEnc_ptr enc = self->brox_enc;
    node_ptr assignment = nullptr;
    node_ptr formula = nullptr;
    brox_model_iterator it = brox_create_model_iterator(BroxEnc_get_environment(enc));
    // A refused value leaves through the error manager.
    struct IteratorGuard {
      brox_model_iterator it;
      ~IteratorGuard() { brox_destroy_model_iterator(it); }
    } guard{it};
    while (brox_model_iterator_has_next(it) != 0) {
      brox_term term;
      brox_term value;
      if (brox_model_iterator_next(it, &term, &value) != 0) break;
      node_ptr name = BroxEnc_term_to_untimed_expr(enc, term);
      node_ptr v = BroxEnc_term_to_untimed_expr(enc, value);
      // The solver sees an enumeration parameter as separate Boolean bits. They are only recorded
      // here and decoded after the loop, since a value needs all the bits the model gives.
      if (BoolEnc_is_var_bit(self->bool_enc, name)) {
        // Resolved to the same form as the names in declared_params, because bits_of compares node
        // pointers.
        node_ptr scalar = TeskSymbTable_resolve_symbol(
            self->symb_table, BoolEnc_get_scalar_var_from_bit(self->bool_enc, name), nullptr);
        // A bit of no declared enumeration parameter is not ours to read.
        BitValues_ptr values = bits_of(scalar);
        if (values != nullptr) {
          BitValues_set_from_expr(
              values, static_cast<unsigned>(BoolEnc_get_index_from_bit(self->bool_enc, name)), v);
        }
        continue;
      }
      // Only the declared parameters make an assignment: the solver's
      // model may name terms of its own.
      if (!Set_IsMember(self->declared_params, name)) continue;
      v = as_integer(name, v);
      assignment = cons(eqdef(name, v), assignment);
      node_ptr equality = ExprMgr_equal(exprs, name, v, self->symb_table);
      formula = formula == nullptr ? equality : ExprMgr_and(exprs, formula, equality);
    }

    *blocking = formula;
    // Without enumeration parameters the model is a single assignment, and the conjunction built
    // in the loop excludes exactly that one.
    if (bits.empty()) return {assignment};
    // Every combination of the enumeration parameters' values with the
    // other parameters' assignment.
    std::vector<node_ptr> found{assignment};
    // Each round multiplies the list by the choices of one parameter: with two choices for the
    // first and three for the second, found grows from 1 to 2 to 6 entries.
    for (auto& [parameter, values] : bits) {
      Set_t choices = Set_MakeEmpty();
      values_under(parameter, values, BoolEnc_get_var_encoding(self->bool_enc, parameter),
                   &choices);
      std::vector<node_ptr> next;
      for (node_ptr c : tesk_set_members(choices)) {
        // A null entry is the empty assignment, so the choice itself becomes the new assignment
        // instead of being merged.
        for (node_ptr a : found)
          next.push_back(a == nullptr ? c : TeskNode_merge_cons(nodes, a, c));
      }
      Set_ReleaseSet(choices);
      found.swap(next);
    }
    *blocking = nullptr;
    // The conjunction from the loop fixes only the other parameters. With n = 1 and a colour read
    // as red, excluding n = 1 alone would also lose n = 1 with blue, so the formula is rebuilt as
    // a disjunction of the full combinations.
    for (node_ptr a : found) {
      *blocking =
          *blocking == nullptr ? as_formula(a) : ExprMgr_or(exprs, *blocking, as_formula(a));
    }
    return found;
  }

  // The assignments found, in the order found, each once; the empty
  // assignment (null) included.
  struct Found {
    std::vector<node_ptr> order;
    std::unordered_set<node_ptr> seen;
    void add(node_ptr a) {
      // Duplicates are recognised by node pointer; the vector keeps the order of discovery, which
      // the set alone would not.
      if (seen.insert(a).second) order.push_back(a);
    }
  };

  // Every assignment extended by every value of the layer's parameters it
  // leaves without one.
  std::vector<node_ptr> complete(const std::vector<node_ptr>& found) {
    SymbLayerIter iter;
    SymbLayer_gen_iter(self->layer, &iter, STT_ALL);
    Set_t layer_set = SymbLayer_iter_to_set(self->layer, iter);
    // Copied to a vector so that the set can be released before the loop, which may be left
    // through the error for infinite types.
    const std::vector<node_ptr> layer_symbols = tesk_set_members(layer_set);
    Set_ReleaseSet(layer_set);
    Found result;
    for (node_ptr a : found) {
      std::vector<node_ptr> unvalued;
      for (node_ptr u : layer_symbols) {
        bool valued = false;
        for (node_ptr l = a; l != nullptr && !valued; l = cdr(l)) valued = car(car(l)) == u;
        if (!valued && !node_is_leaf(u)) unvalued.push_back(u);
      }
      std::vector<node_ptr> completions{a};
      // Each open parameter multiplies the completions: an assignment lacking two Boolean
      // parameters goes from 1 to 2 to 4 entries.
      for (node_ptr u : unvalued) {
        SymbType_ptr type = SymbTable_get_var_type(self->symb_table, u);
        // A parameter of such a type that no model valued is unconstrained, so its values cannot
        // be listed and the evaluation fails.
        if (SymbType_is_infinite_precision(type)) {
          Tesk_warning_or_error_message(
              self->env, 0,
              "Error: trying to get finite numbers of assignments from expression: '%N', but "
              "'%N' has infinite assignments.\nPlease add proper bounds for infinite precision "
              "architectural parameters.\n",
              self->expression, u);
        }
        std::vector<node_ptr> choices;
        if (SymbType_is_enum(type)) {
          for (node_ptr l = SymbType_get_enum_type_values(type); l != nullptr; l = cdr(l)) {
            choices.push_back(car(l));
          }
        } else {
          choices = {ExprMgr_false(exprs), ExprMgr_true(exprs)};
        }
        std::vector<node_ptr> next;
        for (node_ptr x : choices) {
          node_ptr element = cons(eqdef(u, x), nullptr);
          for (node_ptr b : completions) {
            next.push_back(b == nullptr ? element : TeskNode_merge_cons(nodes, b, element));
          }
        }
        completions.swap(next);
      }
      for (node_ptr c : completions) result.add(c);
    }
    return result.order;
  }

  // Takes p with the assumption 1 <= p <= 2 as an example. Each model is read and excluded, so p =
  // 1 and p = 2 are found and the third solve fails, ending the loop. With a bound of 2 nothing is
  // cut, as that third solve finds no model; with a bound of 1 the second solve still finds one,
  // and cut is set.
  void run(node_ptr expr) {
    for (node_ptr parameter : tesk_set_members(self->declared_params)) {
      if (SymbType_is_enum(SymbTable_get_var_type(self->symb_table, parameter))) {
        bits.emplace_back(parameter, BitValues_create(self->bool_enc, parameter));
      }
    }
    // This formula and the excluding ones below stay in the solver after the evaluation.
    // TeskAssignmentsGetter_clear_assignments must run before another expression is evaluated on
    // the same layer, or the leftovers would restrict it.
    BroxEnc_assert_expr(self->brox_enc, expr);
    self->status = TESK_ASSIGNMENTS_UNSAT;
    self->cut = false;
    Found found;
    while (BroxEnc_solve(self->brox_enc) == 1) {
      // Compared before the model is read. One model can yield several enumeration combinations,
      // so the count may end above the bound.
      if (static_cast<int>(found.order.size()) >= self->bound) {
        self->cut = true;
        break;
      }
      self->status = TESK_ASSIGNMENTS_SAT;
      node_ptr blocking = nullptr;
      for (node_ptr a : read_model(&blocking)) found.add(a);
      // The model valued no declared parameter, so there is nothing to exclude and solving again
      // would not make progress.
      if (blocking == nullptr) break;
      BroxEnc_assert_expr(self->brox_enc, ExprMgr_not(exprs, blocking));
      // A bit that the next model does not mention would otherwise keep the value of this one.
      for (auto& [parameter, values] : bits) BitValues_reset(values);
    }
    // Only a model met past the bound says that values were left out: the
    // bound itself may be exactly the number there are.
    const int count = static_cast<int>(found.order.size());
    if (self->cut) {
      Tesk_warning_or_error_message(self->env, 1,
                                    "Warning: assignments bound for component type reached.\n%d "
                                    "assignments have been considered.\n",
                                    count);
    }
    // With no model the assignments stay null, which keeps this case apart from the empty set
    // below.
    if (self->status != TESK_ASSIGNMENTS_SAT) return;
    if (found.order.empty()) found.add(nullptr);
    Set_t result = Set_MakeEmpty();
    for (node_ptr a : complete(found.order)) {
      // The empty assignment is not stored: a satisfiable expression with nothing to choose gives
      // an empty set.
      if (a != nullptr) result = Set_AddMember(result, a);
    }
    self->assignments = result;
  }
};

}  // namespace

// Evaluates expr over the parameters of the current layer, which must have been set before. The
// expression is kept for the error message of complete and for
// TeskAssignmentsGetter_get_evaluated_expr.
void TeskAssignmentsGetter_evaluate_expr(TeskAssignmentsGetter_ptr self, node_ptr expr) {
  self->expression = expr;
  self->assignments = nullptr;
  Evaluation evaluation{self, node_env_node_mgr(self->env), wff_env_expr_mgr(self->env), {}};
  // An error may come after the status has already become satisfiable, for instance from a refused
  // integer or an infinite type, so status and assignments are both overwritten. The evaluation
  // object lives outside the protected call and releases its bit values in either case.
  if (!ErrorMgr_protect(node_env_error_mgr(self->env), [&] { evaluation.run(expr); })) {
    self->status = TESK_ASSIGNMENTS_ERROR;
    self->assignments = nullptr;
  }
}

Set_t TeskAssignmentsGetter_get_assignments(const TeskAssignmentsGetter_ptr self) {
  // Null covers unsatisfiable, failed and not evaluated; the status queries below tell them apart.
  // The set is the getter's own pointer, not a copy.
  return self->status == TESK_ASSIGNMENTS_SAT ? self->assignments : nullptr;
}

void TeskAssignmentsGetter_clear_assignments(TeskAssignmentsGetter_ptr self) {
  // The layer and its declared parameters stay, so another expression over the same parameters can
  // follow.
  self->assignments = nullptr;
  self->status = TESK_ASSIGNMENTS_NOT_EVALUATED;
  BroxEnc_reset_assertions(self->brox_enc);
}

bool TeskAssignmentsGetter_is_expression_sat(const TeskAssignmentsGetter_ptr self) {
  return self->status == TESK_ASSIGNMENTS_SAT;
}
bool TeskAssignmentsGetter_is_expression_unsat(const TeskAssignmentsGetter_ptr self) {
  return self->status == TESK_ASSIGNMENTS_UNSAT;
}
bool TeskAssignmentsGetter_is_expression_error(const TeskAssignmentsGetter_ptr self) {
  return self->status == TESK_ASSIGNMENTS_ERROR;
}
bool TeskAssignmentsGetter_is_expression_calculated(const TeskAssignmentsGetter_ptr self) {
  // Also true after an evaluation that failed.
  return self->status != TESK_ASSIGNMENTS_NOT_EVALUATED;
}
bool TeskAssignmentsGetter_was_cut(const TeskAssignmentsGetter_ptr self) {
  // Describes the last evaluation that reached the solving loop; clearing the assignments does not
  // reset it.
  return self->cut;
}

int TeskAssignmentsGetter_get_bound(const TeskAssignmentsGetter_ptr self) {
  return self->bound;
}
void TeskAssignmentsGetter_set_bound(TeskAssignmentsGetter_ptr self, int bound) {
  // Read at each round of the solving loop, so it has to be set before the evaluation it should
  // limit.
  self->bound = bound;
}
node_ptr TeskAssignmentsGetter_get_evaluated_expr(const TeskAssignmentsGetter_ptr self) {
  return self->expression;
}
SymbLayer_ptr TeskAssignmentsGetter_get_actual_symb_layer(const TeskAssignmentsGetter_ptr self) {
  // Null before a layer is set and after it has been cleared.
  return self->layer;
}
SymbTable_ptr TeskAssignmentsGetter_get_symb_table(const TeskAssignmentsGetter_ptr self) {
  return self->symb_table;
}
KorvuEnv_ptr tesk_assignments_getter_get_env(const TeskAssignmentsGetter_ptr self) {
  return self->env;
}
