/*
 * Shrinks a flat model by finding equations that fix a variable to an expression, substituting the
 * expression throughout and leaving the variable out of a new symbol table and flat hierarchy.
 * Preparation gathers facts from INIT, INVAR and TRANS into three inliners and the shared map of
 * learned equations; simplification then reads these to rebuild declarations, assignments,
 * sections and properties. So assumptions and switches must be set first, then prepare, then
 * simplify_model, and only then may the machine be built or the model written. The same learned
 * equations later give the removed variables their values back in a trace of the simplified model.
 */
#include "tabri/core/simp/ModelSimplifierExpr.h"

#include <initializer_list>
#include <vector>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/sexp/SexpInliner.h"
#include "korvu/core/trace/BaseEvaluator.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/wff/rewriters/MasterWffRewriter.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/simp/simp.h"

namespace {
constexpr const char* kModelLayer = "model";
constexpr const char* kTmpLayer = "simp_tmp_layer";
}  // namespace

// Holds the input model (fsm, fh, st), which is borrowed and must outlive the object, and the new
// one (sfh, sst), which is null until simplify_model runs. The inliners and hash tables are
// created and freed with the object.
struct ModelSimplifierExpr_TAG {
  bool prepared = false;
  KorvuEnv_ptr env = nullptr;
  SexpFsm_ptr fsm = nullptr;
  FlatHierarchy_ptr fh = nullptr;
  SymbTable_ptr st = nullptr;
  FlatHierarchy_ptr sfh = nullptr;
  SymbTable_ptr sst = nullptr;
  FsmBuilder_ptr builder = nullptr;
  SexpInliner_ptr main_inliner = nullptr;
  SexpInliner_ptr init_inliner = nullptr;
  SexpInliner_ptr trans_inliner = nullptr;
  hash_ptr learned = nullptr;  // removed variable -> its equation
  hash_ptr marks = nullptr;    // left sides of forced equivalences
  // Equivalences substituted in their own section only. Substitution makes them vanish from the
  // text, for instance x = 3 turns into 3 = 3, so they are kept here and conjoined back by
  // simplify_locally.
  std::vector<node_ptr> init_equivalences;
  std::vector<node_ptr> trans_equivalences;
  hash_ptr assign_memo = nullptr;
  // Names whose flattening information clean must drop: the DEFINEs of the input model and the
  // removed variables that were turned into DEFINEs.
  std::vector<node_ptr> defines;
  std::vector<Prop_ptr> properties;
  // When this is off no DEFINE is declared at all, the ones standing for removed variables
  // included, and inlining_on then has no effect.
  bool defines_on = true;
  bool inlining_on = true;
  bool rewriting_on = false;
};

namespace {

// Handles looked up in the environment at each use. There is no destructor, so a local Services
// releases nothing.
struct Services {
  NodeMgr_ptr nodes;
  ExprMgr_ptr exprs;
  MasterNormalizer_ptr normalizer;
  MasterPrinter_ptr printer;
  Logger_ptr logger;
  OptsHandler_ptr opts;
  StreamMgr_ptr streams;
  explicit Services(KorvuEnv_ptr env)
      : nodes(node_env_node_mgr(env)),
        exprs(wff_env_expr_mgr(env)),
        normalizer(node_env_normalizer(env)),
        printer(node_env_wff_printer(env)),
        logger(node_env_logger(env)),
        opts(node_env_options(env)),
        streams(node_env_streams(env)) {}
};

// Prints when the verbosity is at least the given level: level 3 tests for greater than 2. The
// text is itself the format, with %N standing for the nodes passed after it.
void log_line(ModelSimplifierExpr_ptr self, int level, const char* fmt, node_ptr a = nullptr,
              node_ptr b = nullptr) {
  Services s(self->env);
  if (!opt_verbose_level_gt(s.opts, level - 1)) return;
  Logger_log(s.logger, "[ModelSimplifierExpr] ");
  Logger_nlog(s.logger, s.printer, fmt, a, b);
  Logger_log(s.logger, "\n");
}

// Null stands for an absent section and stays null, here and in the two helpers below, so the
// whole rewrite chain can be applied to a section the model does not have.
node_ptr normalise(ModelSimplifierExpr_ptr self, node_ptr e) {
  return e == nullptr ? nullptr
                      : MasterNormalizer_normalize_node(Services(self->env).normalizer, e);
}

// Substitutes only the facts forced into the inliner beforehand. Nothing is learned from the
// expression itself, so no constraint in it is silently absorbed.
node_ptr inline_with(SexpInliner_ptr inliner, node_ptr e) {
  if (e == nullptr) return nullptr;
  return SexpInliner_inline_no_learning(inliner, e, nullptr);
}

// The table is a parameter because expressions are resolved in the input table until
// simplify_locally, which works over the new one.
node_ptr simplify(ModelSimplifierExpr_ptr self, SymbTable_ptr st, node_ptr e) {
  if (e == nullptr) return nullptr;
  return ExprMgr_simplify(Services(self->env).exprs, st, e);
}

// normalise, inline, simplify over the input table.
node_ptr rewrite(ModelSimplifierExpr_ptr self, SexpInliner_ptr inliner, node_ptr e) {
  // Simplification comes last because substitution is what creates the constant parts: with x
  // replaced by 3, the test x = 3 becomes 3 = 3 and can then collapse.
  return simplify(self, self->st, inline_with(inliner, normalise(self, e)));
}

// Maps next(x) and init(x) to x and returns other nodes unchanged. The learned map is keyed by the
// bare variable, so a left side has to pass through here before it is looked up.
node_ptr strip_time(node_ptr v) {
  const int k = node_get_type(v);
  return (k == NEXT || k == SMALLINIT) ? car(v) : v;
}

// The map is asked for the exact node, so next(x) is not found even when x is removed.
bool is_removed(ModelSimplifierExpr_ptr self, node_ptr v) {
  return find_assoc(self->learned, v) != nullptr;
}

// True when the dependencies are a subset of vars. A constant has no dependencies and therefore
// passes with an empty set too.
bool depends_only_on(ModelSimplifierExpr_ptr self, node_ptr e, Set_t vars) {
  Set_t deps = Formula_GetDependencies(self->st, e, nullptr);
  const bool inside = Set_Contains(vars, deps);
  Set_ReleaseSet(deps);
  return inside;
}

// With restricted, only the facts over the variables of restrict_to (an
// empty set is null) are taken.
void force_invariants(ModelSimplifierExpr_ptr self, Set_t found, bool restricted, Set_t restrict_to,
                      const char* title) {
  Services s(self->env);
  log_line(self, 3, title);
  for (Set_Iterator_t it = Set_GetFirstIter(found); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr eq = Set_GetMember(found, it);
    // A fact is a node with the variable on the left and its value on the right: for x = y + 1,
    // car is x and cdr is y + 1.
    node_ptr var = car(eq);
    // The variable itself must be one of them too: an assignment's
    // dependencies are those of its right side.
    if (restricted &&
        (!Set_IsMember(restrict_to, var) || !depends_only_on(self, eq, restrict_to))) {
      continue;
    }
    // The first equation found for a variable wins. A second one must not replace it, since the
    // first may already have been used for substitution.
    if (is_removed(self, var)) continue;
    // The fact holds in every state, hence in the initial ones and on both ends of a transition,
    // so all three inliners get it and must be kept in step.
    SexpInliner_force_invariant(self->main_inliner, var, cdr(eq));
    SexpInliner_force_invariant(self->init_inliner, var, cdr(eq));
    SexpInliner_force_invariant(self->trans_inliner, var, cdr(eq));
    // From here on the variable counts as removed: build_new_language will not declare it and
    // add_assign turns its assignments into constraints.
    insert_assoc(self->learned, var, eq);
    log_line(self, 3, "-- %N", eq);
  }
}

// Invariants of an expression that holds in every state; with a set, only
// those over its variables.
void learn_invar_on_vars(ModelSimplifierExpr_ptr self, node_ptr expr, bool restricted, Set_t vars) {
  if (expr == nullptr) return;
  // A throwaway inliner does the learning. Its findings are then forced into the lasting inliners,
  // which lets force_invariants drop those that fail the restriction.
  SexpInliner_ptr fresh = SexpInliner_create(self->st, 0);
  InlineRes_ptr res = SexpInliner_inline(fresh, normalise(self, expr), nullptr);
  Set_t invariants = InlineRes_get_invariants(res);
  force_invariants(self, invariants, restricted, vars,
                   Set_IsEmpty(invariants) ? "Learned invariants: no learned invariants"
                                           : "Learned invariants: ");
  // Invariants go first, so when both sets hold a fact about the same variable the invariant is
  // kept and the equivalence is skipped as already removed.
  Set_t equivalences = InlineRes_get_equivalences(res);
  force_invariants(self, equivalences, restricted, vars,
                   Set_IsEmpty(equivalences) ? "Learned equivalences: no learned equivalences"
                                             : "Learned equivalences: ");
  // The two sets are read from the result and not released separately, so the result may go only
  // after both have been forced.
  InlineRes_destroy(res);
  SexpInliner_destroy(fresh);
}

// Equivalences of INIT (or TRANS): they hold in the initial states (or on
// every transition) only, so they are inlined in that section alone and
// conjoined back to it at the end.
void learn_from(ModelSimplifierExpr_ptr self, node_ptr section, bool is_trans) {
  if (section == nullptr) return;
  const char* kind = is_trans ? "TRANS" : "INIT";
  Services s(self->env);
  // Known invariants are substituted first. The equivalences found below then concern the
  // variables that remain, which is why prepare learns the invariants before it calls this.
  node_ptr e = inline_with(self->main_inliner, normalise(self, section));
  SexpInliner_ptr fresh = SexpInliner_create(self->st, 0);
  InlineRes_ptr res = SexpInliner_inline(fresh, e, nullptr);
  // Invariants reported for one section are only announced. They are not forced, because what INIT
  // or TRANS says need not hold in every state.
  if (!Set_IsEmpty(InlineRes_get_invariants(res))) {
    StreamMgr_print_error(s.streams, "Found invariants while inlining %s\n", kind);
  }
  Set_t equivalences = InlineRes_get_equivalences(res);
  if (!Set_IsEmpty(equivalences) && opt_verbose_level_gt(s.opts, 1)) {
    Logger_log(s.logger, "[ModelSimplifierExpr] Found equivalences while inlining %s\n", kind);
  }
  SexpInliner_ptr target = is_trans ? self->trans_inliner : self->init_inliner;
  for (Set_Iterator_t it = Set_GetFirstIter(equivalences); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    // Normalised because its left side becomes a key of the marks, and add_assign looks up the
    // normalised left side of an assignment.
    node_ptr q = normalise(self, Set_GetMember(equivalences, it));
    log_line(self, 5, "Learned equivalence: %N", q);
    node_ptr var = strip_time(car(q));
    // The variable's equation already replaces it everywhere, so a second rule for it in one
    // section is not wanted.
    if (is_removed(self, var)) continue;
    const bool accepted = SexpInliner_force_equivalence(target, car(q), cdr(q));
    // An EQDEF is an assignment. simplify_assigns takes assignments from the hierarchy and emits
    // them again, so conjoining this one back as well would state it twice.
    if (node_get_type(q) == EQDEF) continue;
    // The mark records that this left side is now replaced within its section. An assignment to it
    // can then no longer stay an assignment, and add_assign makes it a constraint.
    if (accepted) insert_assoc(self->marks, car(q), NODE_FROM_INT(1));
    // An input has a value only on a transition, so an equality in TRANS over its current value
    // holds wherever the input exists. It can be treated as an invariant and the input removed. An
    // equality over next(i) does not pass the last test.
    if (is_trans && SymbTable_is_symbol_input_var(self->st, var) && car(q) == var) {
      log_line(self, 3, "Found equivalence over inputs: %N", q);
      // Once accepted, the equation lives in the learned map and must not be conjoined to TRANS
      // too, hence the continue. If it is refused, it falls through and is kept as an ordinary
      // TRANS equivalence.
      if (SexpInliner_force_invariant(self->main_inliner, var, cdr(q))) {
        insert_assoc(self->learned, var, q);
        continue;
      }
    }
    (is_trans ? self->trans_equivalences : self->init_equivalences).push_back(q);
  }
  InlineRes_destroy(res);
  SexpInliner_destroy(fresh);
}

// ---------------------------------------------------------------------------
// The new language

void declare_enum_values(ModelSimplifierExpr_ptr self, SymbLayer_ptr layer, SymbType_ptr type) {
  // Types other than enumerations have no symbolic values to declare. Numbers are skipped because
  // they are literals, not symbols.
  if (!SymbType_is_enum(type)) return;
  for (node_ptr l = SymbType_get_enum_type_values(type); l != nullptr; l = cdr(l)) {
    node_ptr v = car(l);
    if (node_get_type(v) == NUMBER) continue;
    // Two enumerations may share a value: with {a, b} and {b, c}, b is already declared when the
    // second type is reached.
    if (SymbLayer_can_declare_constant(layer, v)) SymbLayer_declare_constant(layer, v);
  }
  (void)self;
}

// A flattened array body with every element rewritten by the main inliner;
// the list and array nodes keep their shape.
node_ptr rewrite_array_body(ModelSimplifierExpr_ptr self, node_ptr body) {
  // Recurses over both sides of list and array nodes and ends at null or at an element. An
  // unchanged body comes back as the same shared node, which the caller relies on when it compares
  // the result with the input to detect a change.
  if (body == nullptr) return nullptr;
  const int kind = node_get_type(body);
  if (kind != CONS && kind != ARRAY_DEF) return rewrite(self, self->main_inliner, body);
  return NodeMgr_find_node(node_env_node_mgr(self->env), kind, rewrite_array_body(self, car(body)),
                           rewrite_array_body(self, cdr(body)));
}

// Copies the model layer into a new table, leaving out removed variables. It must run after
// learning, which decides what is removed, and before the sections, because it creates the
// hierarchy they are stored in.
void build_new_language(ModelSimplifierExpr_ptr self) {
  log_line(self, 1, "Building new language");
  self->sst = simp_create_model_symb_table(self->env);
  SymbLayer_ptr layer = SymbTable_get_layer(self->sst, kModelLayer);

  SymbLayer_ptr source = SymbTable_get_layer(self->st, kModelLayer);
  SymbLayerIter iter;
  for (SymbLayer_gen_iter(source, &iter, STT_ALL); !SymbLayer_iter_is_end(source, &iter);
       SymbLayer_iter_next(source, &iter)) {
    node_ptr sym = SymbLayer_iter_get_symbol(source, &iter);
    if (SymbTable_is_symbol_var(self->st, sym)) {
      SymbType_ptr type = SymbTable_get_var_type(self->st, sym);
      // Done for removed variables too: their values can still occur in expressions, among them
      // the range constraint that simplify_model adds for a removed enumeration variable.
      declare_enum_values(self, layer, type);
      if (is_removed(self, sym)) {
        log_line(self, 3, "Removed variable \"%N\"", sym);
        continue;
      }
      // The new layer is given its own copy, so the two tables do not share a type object.
      SymbType_ptr copy = SymbType_copy(type);
      if (SymbTable_is_symbol_frozen_var(self->st, sym)) {
        SymbLayer_declare_frozen_var(layer, sym, copy);
      } else if (SymbTable_is_symbol_input_var(self->st, sym)) {
        SymbLayer_declare_input_var(layer, sym, copy);
      } else {
        SymbLayer_declare_state_var(layer, sym, copy);
      }
    } else if (SymbTable_is_symbol_constant(self->st, sym)) {
      if (SymbLayer_can_declare_constant(layer, sym)) SymbLayer_declare_constant(layer, sym);
    } else if (SymbTable_is_symbol_define(self->st, sym)) {
      node_ptr ctx = SymbTable_get_define_context(self->st, sym);
      node_ptr body = SymbTable_get_define_body(self->st, sym);
      if (self->defines_on) {
        // Flattening resolves the names in the DEFINE's context, which is why the result is
        // declared with a null context. With inlining off the body is still flattened, but a
        // removed variable keeps its name there and resolves to the DEFINE that replaces it.
        node_ptr flat = Compile_FlattenSexp(self->st, body, ctx);
        node_ptr result = self->inlining_on ? rewrite(self, self->main_inliner, flat) : flat;
        if (result != flat)
          log_line(self, 3, "Warning: a DEFINE has been altered by the model simplifier");
        SymbLayer_declare_define(layer, sym, nullptr, result);
      }
      // The environment serves both tables, so flattening information stored under this name must
      // not carry over to the symbol of the same name in the new table. This runs even when the
      // DEFINE is not declared.
      Flatten_remove_symbol_info(self->env, sym);
      self->defines.push_back(sym);
    } else if (SymbTable_is_symbol_array_define(self->st, sym)) {
      if (self->defines_on && self->inlining_on) {
        node_ptr flat = SymbTable_get_array_define_flatten_body(self->st, sym);
        node_ptr result = rewrite_array_body(self, flat);
        if (result != flat)
          log_line(self, 3, "Warning: an ARRAY DEFINE has been altered by the model simplifier");
        SymbLayer_declare_array_define(layer, sym, nullptr, result);
      } else if (self->defines_on) {
        // Without inlining the body is passed on unflattened, so here, unlike in the branch above,
        // its context has to go with it.
        SymbLayer_declare_array_define(layer, sym,
                                       SymbTable_get_array_define_context(self->st, sym),
                                       SymbTable_get_array_define_body(self->st, sym));
      }
      Flatten_remove_symbol_info(self->env, sym);
    } else if (SymbTable_is_symbol_variable_array(self->st, sym)) {
      SymbType_ptr type = SymbTable_get_variable_array_type(self->st, sym);
      if (!SymbType_is_array(type))
        SymbLayer_declare_variable_array(layer, sym, SymbType_copy(type));
    } else if (SymbTable_is_symbol_function(self->st, sym)) {
      SymbLayer_declare_function(
          layer, sym, SymbTable_get_function_context(self->st, sym),
          SymbType_create_nfunction(self->env, SymbTable_get_function(self->st, sym)));
    }
  }
  if (self->defines_on) {
    // Removed variables are defined by their equations.
    for (SymbLayer_gen_iter(source, &iter, STT_VAR); !SymbLayer_iter_is_end(source, &iter);
         SymbLayer_iter_next(source, &iter)) {
      // A second pass over the input layer lets other expressions go on using the name of a
      // removed variable. The name is free because the first pass skipped it.
      node_ptr v = SymbLayer_iter_get_symbol(source, &iter);
      node_ptr eq = static_cast<node_ptr>(find_assoc(self->learned, v));
      if (eq == nullptr) continue;
      // The equation may mention further removed variables. With x = y and y = 2 learned, x is
      // declared as a DEFINE for 2 and not for y.
      node_ptr body = rewrite(self, self->main_inliner, cdr(eq));
      log_line(self, 3, "Adding DEFINE \"%N\" := \"%N\", based on previously removed variable", v,
               body);
      SymbLayer_declare_define(layer, v, nullptr, body);
      self->defines.push_back(v);
    }
  }
  // The variable set is read from the finished layer. Removed variables now appear there as
  // DEFINEs if at all, so the STT_VAR walk does not bring them back.
  self->sfh = FlatHierarchy_create(self->sst);
  for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
       SymbLayer_iter_next(layer, &iter)) {
    FlatHierarchy_add_var(self->sfh, SymbLayer_iter_get_symbol(layer, &iter));
  }
}

// ---------------------------------------------------------------------------
// Sections

bool is_deterministic(node_ptr e) {
  // Tells whether an expression is sure to have a single value. A false answer for a single-valued
  // one costs nothing in meaning, since the caller then writes l in e, which equals l = e for one
  // value.
  if (e == nullptr) return true;
  const int k = node_get_type(e);
  if (k == UNION || k == TWODOTS) return false;
  // A branch is a pair of condition and value, followed by the rest. Only values are examined, so
  // case b : {1, 2}; TRUE : 3; esac is found to be nondeterministic through its first value.
  if (k == CASE || k == IFTHENELSE)
    return is_deterministic(cdr(car(e))) && is_deterministic(cdr(e));
  // Names are taken whole. Their inner nodes are part of the name and not operands.
  if (node_is_leaf(e) || k == ATOM || k == DOT || k == ARRAY || k == BIT) return true;
  return is_deterministic(car(e)) && is_deterministic(cdr(e));
}

// l = e, or l in e when e may take several values and the variable v that l
// stands for is not a word.
node_ptr assign_to_constraint(ModelSimplifierExpr_ptr self, node_ptr v, node_ptr l, node_ptr e) {
  Services s(self->env);
  // The type is taken from v because l may be next(v) or the expression that replaced v, neither
  // of which is a declared variable.
  SymbType_ptr t = SymbTable_get_var_type(self->st, v);
  const bool word = t != nullptr && SymbType_is_word(t);
  node_ptr c = (word || is_deterministic(e)) ? ExprMgr_equal(s.exprs, l, e, self->st)
                                             : ExprMgr_setin(s.exprs, l, e, self->st);
  return simplify(self, self->st, c);
}

SexpInliner_ptr inliner_of(ModelSimplifierExpr_ptr self, node_ptr lhs) {
  // Chooses the inliner by the section in which the assignment acts, so an equivalence valid only
  // initially is not used in next(x) := e or in x := e.
  switch (node_get_type(lhs)) {
    case NEXT:
      return self->trans_inliner;
    case SMALLINIT:
      return self->init_inliner;
    default:
      return self->main_inliner;
  }
}

// Collects constraints by section while assignments and properties are processed. Null means
// nothing collected yet, which is why they are joined with ExprMgr_and_nil.
struct Constraints {
  node_ptr init = nullptr;
  node_ptr trans = nullptr;
  node_ptr invar = nullptr;
};

// One simplified assignment goes into the new hierarchy, or becomes a
// constraint when its variable is removed or its left side is marked.
void add_assign(ModelSimplifierExpr_ptr self, node_ptr lhs, node_ptr e, Constraints* out) {
  Services s(self->env);
  node_ptr v = strip_time(lhs);
  node_ptr eq = static_cast<node_ptr>(find_assoc(self->learned, v));
  const int k = node_get_type(lhs);
  if (eq != nullptr) {
    // The variable is now its equation's right side.
    node_ptr value = cdr(eq);
    // With x removed through x = y + 1, init(x) := 3 becomes the INIT constraint y + 1 = 3, and
    // next(x) := 3 becomes next(y + 1) = 3. Dropping these assignments instead would lose what
    // they say about y.
    if (k == NEXT) {
      out->trans =
          ExprMgr_and_nil(s.exprs, out->trans,
                          assign_to_constraint(self, v, ExprMgr_next(s.exprs, value, self->st), e));
    } else if (k == SMALLINIT) {
      out->init = ExprMgr_and_nil(s.exprs, out->init, assign_to_constraint(self, v, value, e));
    } else {
      out->invar = ExprMgr_and_nil(s.exprs, out->invar, assign_to_constraint(self, v, value, e));
    }
    return;
  }
  // An unmarked left side is not replaced by an equivalence of its section, so the assignment can
  // keep its form.
  if (find_assoc(self->marks, normalise(self, lhs)) == nullptr) {
    FlatHierarchy_insert_assign(self->sfh, lhs, e);
    return;
  }
  // INIT already speaks of the initial state, so init(x) is written as plain x. If INIT also gave
  // x = y, then init(x) := 3 becomes x = 3 and is inlined to y = 3, while x = y itself returns
  // through simplify_locally.
  if (k == SMALLINIT) {
    out->init = ExprMgr_and_nil(
        s.exprs, out->init,
        simplify(self, self->st,
                 inline_with(self->init_inliner, assign_to_constraint(self, v, v, e))));
  } else if (k == NEXT) {
    // The left side keeps its next here, because TRANS relates two states. Inlining again lets the
    // equivalence behind the mark act on the constraint.
    out->trans = ExprMgr_and_nil(
        s.exprs, out->trans,
        simplify(self, self->st,
                 inline_with(self->trans_inliner, assign_to_constraint(self, v, lhs, e))));
  } else {
    out->invar = ExprMgr_and_nil(s.exprs, out->invar, assign_to_constraint(self, v, lhs, e));
  }
}

void simplify_assigns(ModelSimplifierExpr_ptr self, Constraints* out) {
  log_line(self, 2, "Simplifying ASSIGN");
  Set_t vars = FlatHierarchy_get_vars(self->fh);
  NodeMgr_ptr nodes = Services(self->env).nodes;
  // Walks the variables of the input hierarchy, removed ones included, since their assignments
  // must still reach add_assign.
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr v = Set_GetMember(vars, it);
    // A variable may have an initial, a current and a next assignment. The lookup gives null for
    // the forms it lacks.
    for (node_ptr lhs : {NodeMgr_find_node(nodes, SMALLINIT, v, nullptr), v,
                         NodeMgr_find_node(nodes, NEXT, v, nullptr)}) {
      node_ptr e = FlatHierarchy_lookup_assign(self->fh, lhs);
      if (e == nullptr) continue;
      add_assign(self, lhs, rewrite(self, inliner_of(self, lhs), e), out);
    }
  }
}

node_ptr conjoin_all(ModelSimplifierExpr_ptr self, SymbTable_ptr st,
                     const std::vector<node_ptr>& l) {
  Services s(self->env);
  // Starting from TRUE makes an empty list neutral in the conjunction of the caller.
  node_ptr r = ExprMgr_true(s.exprs);
  for (node_ptr e : l) r = ExprMgr_and(s.exprs, simplify(self, st, e), r);
  return r;
}

// The inlining of a section over the simplified table, with every fact it
// learned conjoined back.
node_ptr simplify_locally(ModelSimplifierExpr_ptr self, node_ptr section,
                          const std::vector<node_ptr>& equivalences) {
  // A fresh inliner learns from the section alone and takes what it learns out of the inlined
  // text. The learned invariants and equivalences, and those set aside by learn_from, are
  // therefore joined back, or the section would be weaker than its input.
  Services s(self->env);
  SexpInliner_ptr fresh = SexpInliner_create(self->sst, 0);
  InlineRes_ptr res = SexpInliner_inline(fresh, section, nullptr);
  node_ptr r = ExprMgr_and(s.exprs, ExprMgr_true(s.exprs), InlineRes_get_invariant_expr(res));
  r = ExprMgr_and(s.exprs, r, InlineRes_get_equivalences_expr(res));
  r = ExprMgr_and(s.exprs, r, conjoin_all(self, self->sst, equivalences));
  r = ExprMgr_and(s.exprs, r, InlineRes_get_inlined_expr(res));
  // The pieces taken from the result are nodes kept by the node manager, so they remain valid
  // after it is destroyed, but they must be read before.
  InlineRes_destroy(res);
  SexpInliner_destroy(fresh);
  return r;
}

// A property list rebuilt over the learned facts, in reverse order: each
// formula flattened in its context, passed through the rewrite, normalised
// and inlined.
template <typename Rewrite>
node_ptr map_specs(ModelSimplifierExpr_ptr self, node_ptr list, bool expand_defines,
                   Rewrite&& rewrite) {
  NodeMgr_ptr nodes = Services(self->env).nodes;
  node_ptr result = nullptr;
  for (node_ptr l = list; l != nullptr; l = cdr(l)) {
    node_ptr spec = car(l);
    node_ptr body = car(spec);
    node_ptr ctx = nullptr;
    // The context is split off and used once for flattening. The rebuilt property gets a null
    // context, since its names are then complete.
    if (node_get_type(body) == CONTEXT) {
      ctx = car(body);
      body = cdr(body);
    }
    node_ptr flat = expand_defines ? Compile_FlattenSexpExpandDefine(self->st, body, ctx)
                                   : Compile_FlattenSexp(self->st, body, ctx);
    // Here rewrite is the callable parameter, not the function of that name above. It sees the
    // flattened formula before inlining, so it may still meet removed variables, and what it
    // returns is inlined afterwards.
    node_ptr f = inline_with(self->main_inliner, normalise(self, rewrite(flat)));
    node_ptr wrapped = NodeMgr_find_node(nodes, CONTEXT, nullptr, f);
    // Consing at the head is what reverses the list. The node type and the right side of the
    // property are carried over unchanged.
    result = NodeMgr_cons(nodes, NodeMgr_new_node(nodes, node_get_type(spec), wrapped, cdr(spec)),
                          result);
  }
  return result;
}

node_ptr simplify_specs(ModelSimplifierExpr_ptr self, node_ptr list, bool expand_defines) {
  return map_specs(self, list, expand_defines, [](node_ptr f) { return f; });
}

// Invariant properties over inputs or next values become checks of a
// monitor: TRUE initially, then the formula's value on the transition that
// enters the state.
node_ptr monitor_invarspecs(ModelSimplifierExpr_ptr self, node_ptr list, SymbLayer_ptr tmp,
                            node_ptr* init, node_ptr* trans) {
  Services s(self->env);
  return map_specs(self, list, true, [&](node_ptr f) {
    // Looks for dependencies on inputs or on next values. A formula over current states alone has
    // none and is returned untouched.
    Set_t late = Formula_GetDependenciesByType(
        self->st, f, nullptr, DEPENDENCY_FILTER_NEXT | DEPENDENCY_FILTER_INPUT, true);
    const bool monitored = !Set_IsEmpty(late);
    Set_ReleaseSet(late);
    if (!monitored) return f;
    // The name is declared at once in a layer of the same table, so the next call for a fresh name
    // cannot return it again.
    node_ptr monitor = SymbTable_get_fresh_symbol_name(self->st, "invar_monitor_var");
    SymbLayer_declare_state_var(tmp, monitor,
                                SymbType_create(self->env, SYMB_TYPE_BOOLEAN, nullptr));
    node_ptr start = ExprMgr_equal(s.exprs, monitor, ExprMgr_true(s.exprs), self->st);
    // For the invariant i > 0 over an input i, the monitor starts TRUE and next(monitor) = (i >
    // 0). A transition with i = 0 thus leads to a state where the monitor is FALSE, which violates
    // the new invariant.
    node_ptr step = ExprMgr_equal(s.exprs, ExprMgr_next(s.exprs, monitor, self->st), f, self->st);
    *init = ExprMgr_and(s.exprs, *init, inline_with(self->main_inliner, normalise(self, start)));
    *trans = ExprMgr_and(s.exprs, *trans, inline_with(self->main_inliner, normalise(self, step)));
    return monitor;
  });
}

// LTL properties over inputs or next values rewritten into ones over
// monitors (declared in the temporary layer) whose constraints join the
// simplified sections.
node_ptr rewrite_ltlspecs(ModelSimplifierExpr_ptr self, node_ptr list, SymbLayer_ptr tmp,
                          Constraints* out) {
  Services s(self->env);
  // All formulas share one scratch hierarchy, in which the rewriter leaves its constraints. They
  // are collected once, after the last formula.
  FlatHierarchy_ptr scratch = FlatHierarchy_create(self->st);
  MasterWffRewriter_ptr rw = MasterWffRewriter_create(self->env);
  node_ptr result = map_specs(self, list, true, [&](node_ptr f) {
    Pair_ptr rewritten = MasterWffRewriter_rewrite_formula(
        rw, self->st, WFF_REWRITE_METHOD_STANDARD, WFF_REWRITER_REWRITE_INPUT_NEXT, tmp, scratch, f,
        LTLSPEC, true, false);
    // The pair is only the carrier: the formula is taken out before the pair is destroyed.
    node_ptr r = static_cast<node_ptr>(Pair_get_first(rewritten));
    Pair_destroy(rewritten);
    return r;
  });
  MasterWffRewriter_destroy(rw);
  auto constraint = [&](node_ptr e) {
    return e == nullptr ? nullptr : inline_with(self->main_inliner, normalise(self, e));
  };
  // The rewriter works on formulas that may still name removed variables, so its constraints are
  // inlined like any others before they join the model. A section it left empty stays null.
  out->init = ExprMgr_and_nil(s.exprs, out->init, constraint(FlatHierarchy_get_init(scratch)));
  out->trans = ExprMgr_and_nil(s.exprs, out->trans, constraint(FlatHierarchy_get_trans(scratch)));
  out->invar = ExprMgr_and_nil(s.exprs, out->invar, constraint(FlatHierarchy_get_invar(scratch)));
  FlatHierarchy_destroy(scratch);
  return result;
}

// The list of the simplified hierarchy that holds properties of the type.
void add_simplified_spec(ModelSimplifierExpr_ptr self, Prop_ptr prop) {
  NodeMgr_ptr nodes = Services(self->env).nodes;
  node_ptr expr = Prop_get_expr(prop);
  node_ptr ctx = node_get_type(expr) == CONTEXT ? car(expr) : nullptr;
  // The core is flattened and inlined over every-state facts only, so the property keeps its
  // meaning in any state where it is evaluated.
  node_ptr core = ModelSimplifierExpr_simplify_expression(self, Prop_get_expr_core(prop), nullptr);
  node_ptr wrapped = NodeMgr_find_node(nodes, CONTEXT, ctx, core);
  struct Kind {
    Prop_Type type;
    int kind;
    node_ptr (*get)(FlatHierarchy_ptr);
    void (*set)(FlatHierarchy_ptr, node_ptr);
  };
  // Ties each property type to its node kind and its list in the hierarchy. A property whose type
  // is not in the table is not added.
  static const Kind kinds[] = {
      {Prop_Ctl, SPEC, FlatHierarchy_get_spec, FlatHierarchy_set_spec},
      {Prop_Ltl, LTLSPEC, FlatHierarchy_get_ltlspec, FlatHierarchy_set_ltlspec},
      {Prop_Psl, PSLSPEC, FlatHierarchy_get_pslspec, FlatHierarchy_set_pslspec},
      {Prop_Invar, INVARSPEC, FlatHierarchy_get_invarspec, FlatHierarchy_set_invarspec},
      {Prop_Compute, COMPUTE, FlatHierarchy_get_compute, FlatHierarchy_set_compute},
  };
  for (const Kind& k : kinds) {
    if (k.type != Prop_get_type(prop)) continue;
    node_ptr spec = NodeMgr_new_node(nodes, k.kind, wrapped, Prop_get_name(prop));
    // Puts the property in front of the current list. The lists must therefore be set before this
    // runs, or the later setter would discard it.
    k.set(self->sfh, NodeMgr_cons(nodes, spec, k.get(self->sfh)));
  }
}

// The expression with next(f) replaced by f for every frozen f.
node_ptr frozen_now(ModelSimplifierExpr_ptr self, node_ptr e, hash_ptr memo) {
  if (e == nullptr) return nullptr;
  const int k = node_get_type(e);
  if (node_is_leaf(e) || k == ATOM || k == DOT || k == ARRAY || k == BIT) return e;
  // Replaces next(f) only where next stands directly on the name of a frozen variable; other next
  // nodes are descended into.
  if (k == NEXT && SymbTable_is_symbol_frozen_var(self->st, car(e))) return car(e);
  // Nodes are shared, so one sub-expression can be reached along many paths. The memo rebuilds it
  // once, and may be reused for several expressions because the result depends on the node alone.
  node_ptr done = static_cast<node_ptr>(find_assoc(memo, e));
  if (done != nullptr) return done;
  node_ptr r = NodeMgr_find_node(Services(self->env).nodes, k, frozen_now(self, car(e), memo),
                                 frozen_now(self, cdr(e), memo));
  insert_assoc(memo, e, r);
  return r;
}

}  // namespace

// Takes the hierarchy, the table and, through the table, the environment from the machine. Nothing
// is learned yet, so the three inliners start empty.
ModelSimplifierExpr_ptr ModelSimplifierExpr_create(SexpFsm_ptr fsm) {
  auto* self = new ModelSimplifierExpr_TAG;
  self->fsm = fsm;
  self->fh = SexpFsm_get_hierarchy(fsm);
  self->st = SexpFsm_get_symb_table(fsm);
  self->env = node_env_of(self->st);
  self->builder = fsm_env_builder(self->env);
  self->main_inliner = SexpInliner_create(self->st, 0);
  self->init_inliner = SexpInliner_create(self->st, 0);
  self->trans_inliner = SexpInliner_create(self->st, 0);
  self->learned = new_assoc();
  self->marks = new_assoc();
  self->assign_memo = new_assoc();
  return self;
}

void ModelSimplifierExpr_destroy(ModelSimplifierExpr_ptr self) {
  // The hierarchy exists only if simplify_model has run. It dies here, so a pointer obtained from
  // the getter must not be used afterwards. The new symbol table is not released here.
  if (self->sfh != nullptr) FlatHierarchy_destroy(self->sfh);
  SexpInliner_destroy(self->main_inliner);
  SexpInliner_destroy(self->init_inliner);
  SexpInliner_destroy(self->trans_inliner);
  free_assoc(self->learned);
  free_assoc(self->marks);
  free_assoc(self->assign_memo);
  delete self;
}

void ModelSimplifierExpr_prepare(ModelSimplifierExpr_ptr self) {
  // An INIT constraint over frozen variables only holds forever.
  SymbLayer_ptr layer = SymbTable_get_layer(self->st, kModelLayer);
  SymbLayerIter iter;
  SymbLayer_gen_iter(layer, &iter, STT_FROZEN_VAR);
  Set_t frozen = SymbLayer_iter_to_set(layer, iter);
  // With f frozen, f = 3 in INIT is taken as an invariant. An equation for a state variable, such
  // as x = f, is left out although it depends on f alone, because x may change later.
  learn_invar_on_vars(self, FlatHierarchy_get_init(self->fh), true, frozen);
  Set_ReleaseSet(frozen);
  // INVAR holds in every state, so no restriction applies. It comes before the two calls below,
  // which inline with the invariants learned so far.
  learn_invar_on_vars(self, FlatHierarchy_get_invar(self->fh), false, nullptr);
  learn_from(self, FlatHierarchy_get_init(self->fh), false);
  learn_from(self, FlatHierarchy_get_trans(self->fh), true);
  self->prepared = true;
}

void ModelSimplifierExpr_prepare_with_invarspec(ModelSimplifierExpr_ptr self) {
  auto* db = prob_env_prop_db(self->env);
  NodeList_ptr invariants = PropDbAccessor_get_props_of_type(db, Prop_Invar);
  NODE_LIST_FOREACH(invariants, it) {
    auto* p = reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(invariants, it));
    // Only properties already proved may serve as facts. One that is unchecked or false could
    // remove a variable on a wrong equation.
    if (Prop_get_status(p) == Prop_True) {
      ModelSimplifierExpr_add_assumption(self, Prop_get_expr_core(p));
    }
  }
  NodeList_destroy(invariants);
  // Comes last so that the proved invariants are already in the main inliner when INIT and TRANS
  // are searched.
  ModelSimplifierExpr_prepare(self);
}

// The expression must hold in every state of the model; it is used without being checked. It is
// flattened without a context, and has to be added before simplify_model, which fixes the set of
// declared variables.
void ModelSimplifierExpr_add_assumption(ModelSimplifierExpr_ptr self, node_ptr expr) {
  learn_invar_on_vars(self, Compile_FlattenSexp(self->st, expr, nullptr), false, nullptr);
}

void ModelSimplifierExpr_disable_property_rewriting(ModelSimplifierExpr_ptr self) {
  self->rewriting_on = false;
}
void ModelSimplifierExpr_enable_property_rewriting(ModelSimplifierExpr_ptr self) {
  self->rewriting_on = true;
}
// Only the pointer is stored. The property must stay alive until simplify_model has read it.
void ModelSimplifierExpr_add_property(ModelSimplifierExpr_ptr self, Prop_ptr prop) {
  self->properties.push_back(prop);
}

void ModelSimplifierExpr_disable_defines(ModelSimplifierExpr_ptr self) {
  self->defines_on = false;
}
void ModelSimplifierExpr_enable_defines(ModelSimplifierExpr_ptr self) {
  self->defines_on = true;
}
// DEFINE bodies are then flattened but keep the names in them, and array DEFINEs are copied with
// their original body and context.
void ModelSimplifierExpr_disable_defines_inlining(ModelSimplifierExpr_ptr self) {
  self->inlining_on = false;
}
void ModelSimplifierExpr_enable_defines_inlining(ModelSimplifierExpr_ptr self) {
  self->inlining_on = true;
}

// Rebuilds the whole model over the new table. The switches and added properties are read here, so
// changing them later has no effect on the result.
void ModelSimplifierExpr_simplify_model(ModelSimplifierExpr_ptr self) {
  Services s(self->env);
  build_new_language(self);
  log_line(self, 1, "Simplifying the FSM");
  Constraints made;
  // Must follow build_new_language, since assignments that keep their form go straight into the
  // new hierarchy.
  simplify_assigns(self, &made);

  log_line(self, 2, "Simplifying INIT");
  // The assignments have just been handled one by one, so they are taken out of the section to
  // avoid stating them twice. Those that became constraints are joined before the rewrite and are
  // inlined with the rest.
  node_ptr init = ExprMgr_and_nil(
      s.exprs, made.init, simp_remove_assignments(self->env, FlatHierarchy_get_init(self->fh)));
  init = rewrite(self, self->init_inliner, init);
  log_line(self, 2, "Simplifying TRANS");
  node_ptr trans = ExprMgr_and_nil(
      s.exprs, made.trans, simp_remove_assignments(self->env, FlatHierarchy_get_trans(self->fh)));
  trans = rewrite(self, self->trans_inliner, trans);
  log_line(self, 2, "Simplifying INPUT");
  node_ptr input = rewrite(self, self->main_inliner, FlatHierarchy_get_input(self->fh));
  log_line(self, 2, "Simplifying INVAR");
  node_ptr invar = ExprMgr_and_nil(
      s.exprs, made.invar, simp_remove_assignments(self->env, FlatHierarchy_get_invar(self->fh)));
  invar = rewrite(self, self->main_inliner, invar);
  // The facts learned from INVAR hold in every state: they stay as
  // constraints, since a removed variable's own type bounded its value.
  node_ptr bounds = ExprMgr_true(s.exprs);
  NodeList_ptr source_vars = SexpFsm_get_vars_list(self->fsm);
  NODE_LIST_FOREACH(source_vars, it) {
    node_ptr v = NodeList_get_elem_at(source_vars, it);
    node_ptr eq = static_cast<node_ptr>(find_assoc(self->learned, v));
    if (eq == nullptr) continue;
    SymbType_ptr t = SymbTable_get_var_type(self->st, v);
    // A removed variable takes its declared range with it. For x : {1, 2, 3} removed through x = y
    // + 1, the constraint y + 1 in {1, 2, 3} is added, or y could take values the input model
    // forbids.
    if (!SymbType_is_enum(t)) continue;
    node_ptr values = nullptr;
    for (node_ptr l = SymbType_get_enum_type_values(t); l != nullptr; l = cdr(l)) {
      values = values == nullptr ? car(l) : ExprMgr_union(s.exprs, car(l), values);
    }
    // Rewritten because the right side of one equation may name another removed variable.
    bounds = ExprMgr_and(
        s.exprs, bounds,
        rewrite(self, self->main_inliner, ExprMgr_setin(s.exprs, cdr(eq), values, self->st)));
  }
  invar = ExprMgr_and(s.exprs, invar, bounds);
  log_line(self, 2, "Simplifying JUSTICE");
  FlatHierarchy_set_justice(
      self->sfh, FlatHierarchy_get_justice(self->fh) == nullptr
                     ? nullptr
                     : rewrite(self, self->main_inliner, FlatHierarchy_get_justice(self->fh)));
  log_line(self, 2, "Simplifying COMPASSION");
  FlatHierarchy_set_compassion(
      self->sfh, FlatHierarchy_get_compassion(self->fh) == nullptr
                     ? nullptr
                     : rewrite(self, self->main_inliner, FlatHierarchy_get_compassion(self->fh)));

  // Monitors are declared in a temporary layer of the input table, since formulas are still
  // resolved there at this point.
  SymbLayer_ptr tmp = SymbTable_create_layer(self->st, kTmpLayer, SYMB_LAYER_POS_DEFAULT);
  if (self->rewriting_on) {
    Constraints monitors;
    FlatHierarchy_set_ltlspec(
        self->sfh, rewrite_ltlspecs(self, FlatHierarchy_get_ltlspec(self->fh), tmp, &monitors));
    // These constraints were inlined when they were collected, so they are joined after the
    // rewrite of the sections.
    init = ExprMgr_and_nil(s.exprs, init, monitors.init);
    trans = ExprMgr_and_nil(s.exprs, trans, monitors.trans);
    invar = ExprMgr_and_nil(s.exprs, invar, monitors.invar);
  } else {
    FlatHierarchy_set_ltlspec(self->sfh,
                              simplify_specs(self, FlatHierarchy_get_ltlspec(self->fh), true));
  }
  // With rewriting on, this also extends init and trans through the pointers, so both sections
  // must stay open until it has run.
  FlatHierarchy_set_invarspec(
      self->sfh,
      self->rewriting_on
          ? monitor_invarspecs(self, FlatHierarchy_get_invarspec(self->fh), tmp, &init, &trans)
          : simplify_specs(self, FlatHierarchy_get_invarspec(self->fh), true));
  SymbLayer_ptr layer = SymbTable_get_layer(self->sst, kModelLayer);
  SymbLayerIter iter;
  for (SymbLayer_gen_iter(tmp, &iter, STT_VAR); !SymbLayer_iter_is_end(tmp, &iter);
       SymbLayer_iter_next(tmp, &iter)) {
    node_ptr v = SymbLayer_iter_get_symbol(tmp, &iter);
    // Monitors move to the new table as state variables with copied types, because the temporary
    // layer is removed at the end. This has to precede simplify_locally, which resolves names in
    // the new table.
    SymbLayer_declare_state_var(layer, v, SymbType_copy(SymbTable_get_var_type(self->st, v)));
    FlatHierarchy_add_var(self->sfh, v);
  }
  FlatHierarchy_set_spec(self->sfh, simplify_specs(self, FlatHierarchy_get_spec(self->fh), false));
  FlatHierarchy_set_compute(self->sfh,
                            simplify_specs(self, FlatHierarchy_get_compute(self->fh), false));
  if (FlatHierarchy_get_pslspec(self->fh) != nullptr) {
    StreamMgr_print_error(s.streams,
                          "WARNING: PSLSPECs are not supported by the ModelSimplifier\n");
    StreamMgr_print_error(s.streams,
                          "WARNING: PSLSPECs will not be available in the simplified model\n");
  }

  // A frozen variable keeps its value: next(f) is f. (The inliner takes no
  // equivalence of a variable's next value with itself, so it is replaced
  // here.)
  log_line(self, 1, "Simplifying frozen variables");
  hash_ptr memo = new_assoc();
  // The constraint next(f) = f thus becomes f = f, which simplification can reduce to TRUE.
  trans = simplify(self, self->st, frozen_now(self, normalise(self, trans), memo));
  // The equivalences set aside are conjoined back to TRANS below, so they need the same
  // replacement.
  for (node_ptr& q : self->trans_equivalences) q = frozen_now(self, q, memo);
  free_assoc(memo);

  FlatHierarchy_set_init(self->sfh, simplify_locally(self, init, self->init_equivalences));
  FlatHierarchy_set_trans(self->sfh, simplify_locally(self, trans, self->trans_equivalences));
  FlatHierarchy_set_invar(self->sfh, invar);
  FlatHierarchy_set_input(self->sfh, input);
  // Comes after the property lists have been set, because each added property is put in front of
  // them.
  for (Prop_ptr p : self->properties) add_simplified_spec(self, p);
  SymbTable_remove_layer(self->st, tmp);
}

node_ptr ModelSimplifierExpr_simplify_expression(ModelSimplifierExpr_ptr self, node_ptr expr,
                                                 bool* changed) {
  // Needs a non-null expression, with or without a context. It uses the main inliner alone, so the
  // result is valid in every state, and changed is left to the inliner, which compares with the
  // flattened form.
  node_ptr ctx = nullptr;
  node_ptr body = expr;
  if (node_get_type(expr) == CONTEXT) {
    ctx = car(expr);
    body = cdr(expr);
  }
  node_ptr flat = normalise(self, Compile_FlattenSexp(self->st, body, ctx));
  return SexpInliner_inline_no_learning(self->main_inliner, flat, changed);
}

// Needs the hierarchy made by simplify_model, and builds a scalar machine over exactly the
// variables recorded in it.
SexpFsm_ptr ModelSimplifierExpr_build_simplified_fsm(ModelSimplifierExpr_ptr self) {
  return FsmBuilder_create_scalar_sexp_fsm(self->builder, self->sfh,
                                           FlatHierarchy_get_vars(self->sfh));
}

void ModelSimplifierExpr_clean(ModelSimplifierExpr_ptr self) {
  // The list is not emptied, so this may be called more than once, as happens when the model is
  // written and then cleaned.
  for (node_ptr d : self->defines) Flatten_remove_symbol_info(self->env, d);
}

int ModelSimplifierExpr_write_simplified_model(ModelSimplifierExpr_ptr self, FILE* out) {
  // Cleaning first keeps flattening information stored during simplification from being used for
  // the same names while the new table is written.
  ModelSimplifierExpr_clean(self);
  simp_write_model(self->env, out, self->sst, self->sfh);
  return 0;
}

// Null before simplify_model. The hierarchy still belongs to the simplifier.
FlatHierarchy_ptr ModelSimplifierExpr_get_simplified_hierarchy(ModelSimplifierExpr_ptr self) {
  return self->sfh;
}
SymbTable_ptr ModelSimplifierExpr_get_simplified_symbol_table(ModelSimplifierExpr_ptr self) {
  return self->sst;
}
// Returns the live map from removed variables to equations, not a copy. Changing it would alter
// later simplification and trace mapping.
hash_ptr ModelSimplifierExpr_get_invariants(ModelSimplifierExpr_ptr self) {
  return self->learned;
}

namespace {

// The values a step sees: current values, next(v) from the step after, and
// the inputs of the transition that leaves the step.
TraceEvalEnv step_values(ModelSimplifierExpr_ptr self, Trace_ptr trace, TraceIter step) {
  NodeMgr_ptr nodes = Services(self->env).nodes;
  TraceIter next = TraceIter_get_next(step);
  TraceEvalEnv values;
  // Gives null for a step past the end or a value not yet known, so the evaluator meets a missing
  // value and not a wrong one.
  auto value_at = [&](TraceIter at, node_ptr v) {
    return at != nullptr && Trace_symbol_is_assigned(trace, at, v)
               ? Trace_step_get_value(trace, at, v)
               : nullptr;
  };
  NodeList_ptr vars = SexpFsm_get_vars_list(self->fsm);
  NODE_LIST_FOREACH(vars, it) {
    node_ptr v = NodeList_get_elem_at(vars, it);
    node_ptr next_v = NodeMgr_find_node(nodes, NEXT, v, nullptr);
    if (SymbTable_is_symbol_input_var(self->st, v)) {
      // A trace stores the inputs of a transition at the step it enters. Seen from step 2, the
      // input value is the one stored at step 3, and the last step has none.
      values[v] = value_at(next, v);
    } else if (SymbTable_is_symbol_frozen_var(self->st, v)) {
      // A frozen variable does not change, so its next value is known even at the last step, where
      // there is no following one.
      values[v] = values[next_v] = value_at(step, v);
    } else {
      values[v] = value_at(step, v);
      values[next_v] = value_at(next, v);
    }
  }
  return values;
}

// Values one removed variable more in some step; false when none could be
// computed.
bool fill_removed(ModelSimplifierExpr_ptr self, Trace_ptr trace, BaseEvaluator_ptr evaluator) {
  bool progress = false;
  for (TraceIter step = Trace_first_iter(trace); step != nullptr; step = TraceIter_get_next(step)) {
    // The values are a snapshot taken before this step is filled. An equation that needs a
    // variable computed in the same step therefore has to wait for another pass.
    TraceEvalEnv values = step_values(self, trace, step);
    BaseEvaluator_set_context(evaluator, self->st, &values);
    NodeList_ptr vars = SexpFsm_get_vars_list(self->fsm);
    NODE_LIST_FOREACH(vars, it) {
      node_ptr var = NodeList_get_elem_at(vars, it);
      auto* eq = static_cast<node_ptr>(find_assoc(self->learned, var));
      if (eq == nullptr) continue;
      const bool input = SymbTable_is_symbol_input_var(self->st, var);
      TraceIter at = input ? TraceIter_get_next(step) : step;
      // An input belongs to the step after, so nothing is computed for it at the last step.
      // Skipping assigned variables means each success fills an empty place, and that bounds the
      // repetition in the caller.
      if (at == nullptr || Trace_symbol_is_assigned(trace, at, var)) continue;
      node_ptr body = Compile_FlattenSexpExpandDefine(self->st, cdr(eq), nullptr);
      node_ptr value = BaseEvaluator_evaluate(evaluator, body);
      // A failure mostly means an operand has no value yet. The variable is left open and tried
      // again in the next pass.
      if (value == nullptr || node_get_type(value) == FAILURE) continue;
      Trace_step_put_value(trace, at, var, value);
      progress = true;
    }
    // The evaluator holds a pointer to the local values, so it must be detached before they go out
    // of scope.
    BaseEvaluator_set_context(evaluator, self->st, nullptr);
  }
  return progress;
}

}  // namespace

// Builds a new trace over the variables of the input model and leaves the given one unchanged.
// Monitors are not among those variables and so are not copied.
Trace_ptr ModelSimplifierExpr_map_trace_back(ModelSimplifierExpr_ptr self, Trace_ptr trace) {
  NodeList_ptr vars = SexpFsm_get_vars_list(self->fsm);
  Trace_ptr result =
      Trace_create(self->st, Trace_get_desc(trace), Trace_get_type(trace), vars, false);
  TraceIter to = Trace_first_iter(result);
  for (TraceIter from = Trace_first_iter(trace); from != nullptr; from = TraceIter_get_next(from)) {
    // The new trace already has its first step, so steps are appended from the second one on.
    if (from != Trace_first_iter(trace)) to = Trace_append_step(result);
    NODE_LIST_FOREACH(vars, it) {
      node_ptr v = NodeList_get_elem_at(vars, it);
      // Removed variables are normally missing here; their places stay empty for fill_removed.
      if (!Trace_symbol_in_language(trace, v) || !Trace_symbol_is_assigned(trace, from, v)) {
        continue;
      }
      Trace_step_put_value(result, to, v, Trace_step_get_value(trace, from, v));
    }
    if (Trace_step_is_loopback(trace, from)) Trace_step_force_loopback(result, to);
  }
  // An equation may name other removed variables, or their next values:
  // repeat until nothing more can be computed.
  auto* traces = trace_env_trace_mgr(self->env);
  BaseEvaluator_ptr evaluator = TraceMgr_get_evaluator(traces);
  // With x = y and y = z removed, the first pass can give y and the second x. The loop ends with
  // the first pass that adds nothing, which may leave a variable unassigned when its equation
  // cannot be evaluated.
  while (fill_removed(self, result, evaluator)) {
  }
  return result;
}

// Runs the whole sequence with the default switches: DEFINEs kept and inlined, properties over
// inputs or next values not turned into monitors.
SexpFsm_ptr ModelSimplifierExpr_SimplifyModel(SexpFsm_ptr fsm) {
  ModelSimplifierExpr_ptr self = ModelSimplifierExpr_create(fsm);
  ModelSimplifierExpr_prepare(self);
  ModelSimplifierExpr_simplify_model(self);
  SexpFsm_ptr result = ModelSimplifierExpr_build_simplified_fsm(self);
  // Must come before the destruction, since the list of names to clean is part of the object.
  ModelSimplifierExpr_clean(self);
  ModelSimplifierExpr_destroy(self);
  return result;
}
