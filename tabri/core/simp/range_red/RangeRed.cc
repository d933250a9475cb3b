/*
 * Builds a model in which variables with a known value range take fewer values.
 * RangeRed_build_language obtains the ranges, tightens them with proved counter bounds if asked,
 * and fills a new symbol table, where a narrowed integer or word variable can become a DEFINE over
 * a smaller support variable. RangeRed_build_hierarchy then rewrites assignments and constraints
 * to match, using the recoded set and support bounds left in the object, so it must run second,
 * and settings must come before both. Because a recoded variable keeps its name, defines and
 * properties carry over unchanged. The counter functions guess upper bounds from predicates and
 * keep those a check proves.
 */
#include "tabri/core/simp/range_red/RangeRed.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/simp/range_red/VarDomain_walk.h"
#include "tabri/core/simp/range_red/range.h"
#include "tabri/core/simp/simp.h"
#include "tabri/core/simp/simpAbs.h"
#include "korvu/core/bmc/bmcCheck.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/prob/prop/Prop.h"

namespace {
constexpr const char* kRangeRedModelLayer = "model";
constexpr int kDefaultFixpoint = 20;
// Word intervals up to this many values are recoded value by value.
constexpr uint64_t kEnumeratedInterval = 32;
// A word of fewer than 6 bits has at most 32 values, so none of its intervals can exceed
// kEnumeratedInterval and reduce_word may skip counting them.
constexpr int kNarrowWord = 6;
}  // namespace

struct RangeRed_TAG {
  // The environment, machine, hierarchy, symbol table and builder are borrowed; RangeRed_destroy
  // leaves them alone.
  KorvuEnv_ptr env;
  SexpFsm_ptr fsm;
  FlatHierarchy_ptr fh;
  SymbTable_ptr st;
  FsmBuilder_ptr builder;
  // RangeRed_destroy frees this hierarchy but not the new symbol table, which is left to whoever
  // uses the reduced model.
  FlatHierarchy_ptr rfh = nullptr;
  SymbTable_ptr rst = nullptr;
  hash_ptr ranges = nullptr;
  // Variables that became DEFINEs. An assignment to one of them cannot stay an assignment, so
  // RangeRed_build_hierarchy looks each variable up here.
  Set_t recoded = Set_MakeEmpty();
  // Support variable -> the condition its values must meet.
  std::vector<node_ptr> support_bounds;
  int fixpoint = kDefaultFixpoint;
  bool detect_normal_ranges = true;
  bool detect_counters = false;
};

namespace {

struct Env {
  KorvuEnv_ptr env;
  NodeMgr_ptr nodes;
  ExprMgr_ptr exprs;
  WordNumberMgr_ptr words;
  explicit Env(KorvuEnv_ptr e)
      : env(e),
        nodes(node_env_node_mgr(e)),
        exprs(wff_env_expr_mgr(e)),
        words(utils_env_word_number_mgr(e)) {}
  node_ptr number(int v) const {
    return NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(v), nullptr);
  }
  node_ptr word(int kind, uint64_t v, int width) const {
    return NodeMgr_find_node(
        nodes, kind,
        reinterpret_cast<node_ptr>(WordNumberMgr_integer_to_word_number(words, v, width)), nullptr);
  }
  // Closes a CASE chain. The chains built here give their last piece the condition TRUE, so
  // evaluation does not get this far.
  node_ptr failure() const {
    return ErrorMgr_failure_make(node_env_error_mgr(env), "Error in case",
                                 FAILURE_CASE_NOT_EXHAUSTIVE, 0);
  }
  node_ptr case_node(node_ptr cond, node_ptr value, node_ptr rest) const {
    return NodeMgr_find_node(nodes, CASE, NodeMgr_find_node(nodes, COLON, cond, value), rest);
  }
};

// The quoted name "_v" of a variable's support.
node_ptr support_of(RangeRed_ptr self, node_ptr v) {
  auto* printer = node_env_wff_printer(self->env);
  char* text = sprint_node(printer, v);
  std::string name = "\"_";
  for (const char* p = text; *p != '\0'; ++p) {
    // Inner quotes are dropped because the whole name is quoted again: x.y becomes "_x.y", a
    // single atom with its dot inside rather than a path.
    if (*p != '"') name += *p;
  }
  name += '"';
  MMfree(text);
  auto* strings = utils_env_string_mgr(self->env);
  NodeMgr_ptr nodes = node_env_node_mgr(self->env);
  node_ptr atom = NodeMgr_find_node(
      nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, name.c_str())),
      nullptr);
  return NodeMgr_find_node(nodes, DOT, nullptr, atom);
}

void declare_enum_literals(SymbLayer_ptr layer, SymbType_ptr type) {
  if (!SymbType_is_enum(type)) return;
  for (node_ptr l = SymbType_get_enum_type_values(type); l != nullptr; l = cdr(l)) {
    node_ptr v = car(l);
    // Integers need no declaration, and a literal shared by two enumerations is already declared
    // when the second one arrives, hence the test.
    if (node_get_type(v) != NUMBER && SymbLayer_can_declare_constant(layer, v)) {
      SymbLayer_declare_constant(layer, v);
    }
  }
}

// Declared with the kind it has in the source model.
void declare_like(RangeRed_ptr self, SymbLayer_ptr layer, node_ptr source, node_ptr name,
                  SymbType_ptr type) {
  // The kind is asked of the source variable, because a support name is not a symbol of the source
  // table. A frozen variable needs a frozen support, or its DEFINE could change over time.
  if (SymbTable_is_symbol_frozen_var(self->st, source)) {
    SymbLayer_declare_frozen_var(layer, name, type);
  } else if (SymbTable_is_symbol_input_var(self->st, source)) {
    SymbLayer_declare_input_var(layer, name, type);
  } else {
    SymbLayer_declare_state_var(layer, name, type);
  }
}

void recode(RangeRed_ptr self, SymbLayer_ptr layer, node_ptr v, node_ptr body) {
  // The context is null because the bodies built here use flat names.
  SymbLayer_declare_define(layer, v, nullptr, body);
  self->recoded = Set_AddMember(self->recoded, v);
}

// Numbers the allowed values from 0 in interval order and makes the variable its support plus an
// offset chosen by interval. For 2..4, 10 and 20..21 the support ranges over 0..5, and the pieces
// are s <= 2 with offset 2, s = 3 with offset 7 and the rest with offset 16, so s = 4 stands for
// 20.
void reduce_int_enum(RangeRed_ptr self, SymbLayer_ptr layer, node_ptr v, VarDomain_ptr d) {
  Env e(self->env);
  if (VarDomain_is_empty(d)) {
    recode(self, layer, v, e.number(0));
    return;
  }
  node_ptr s = support_of(self, v);
  struct Piece {
    node_ptr cond;
    int offset;
  };
  std::vector<Piece> pieces;
  int n = 0;
  for (RRInterval_ptr p : var_domain_intervals(d)) {
    const int l = node_get_int(RRInterval_get_low_bound(p));
    const int h = node_get_int(RRInterval_get_high_bound(p));
    // n is the number of values in earlier intervals, so this one takes the codes n to n + h - l,
    // and the offset l - n fits them all. The test needs no lower limit as long as the pieces keep
    // their order, because smaller codes match an earlier case.
    node_ptr top = e.number(n + h - l);
    pieces.push_back(
        {l == h ? ExprMgr_equal(e.exprs, s, top, self->st) : ExprMgr_le(e.exprs, s, top, self->st),
         l - n});
    n += h - l + 1;
  }
  node_ptr values = nullptr;
  // Consing from the highest code down leaves the list in ascending order.
  for (int k = n - 1; k >= 0; --k) values = NodeMgr_cons(e.nodes, e.number(k), values);
  declare_like(self, layer, v, s, SymbType_create(self->env, SYMB_TYPE_ENUM, values));
  node_ptr offsets = e.failure();
  for (size_t i = pieces.size(); i-- > 0;) {
    // The last piece takes whatever is left, which the support's type limits to that piece's own
    // codes.
    node_ptr cond = i + 1 == pieces.size() ? ExprMgr_true(e.exprs) : pieces[i].cond;
    offsets = e.case_node(cond, e.number(pieces[i].offset), offsets);
  }
  recode(self, layer, v, NodeMgr_find_node(e.nodes, PLUS, s, offsets));
}

void reduce_word(RangeRed_ptr self, SymbLayer_ptr layer, node_ptr v, SymbType_ptr type,
                 VarDomain_ptr d) {
  Env e(self->env);
  const int W = SymbType_get_word_width(type);
  const int w = VarDomain_compute_width(d);
  // Without at least one saved bit the variable keeps its name and type. Later steps count on w <
  // W: the concatenation at the end needs a zero part of at least one bit.
  if (w < 0 || w >= W) {
    declare_like(self, layer, v, v, SymbType_copy(type));
    return;
  }
  const bool is_signed = SymbType_is_signed_word(type);
  // Constants that stand for the variable's values carry its signedness, while the support and its
  // codes are unsigned in either case.
  const int kind = is_signed ? NUMBER_SIGNED_WORD : NUMBER_UNSIGNED_WORD;
  if (opt_verbose_level_gt(node_env_options(self->env), 1)) {
    auto* printer = node_env_wff_printer(self->env);
    Logger_ptr logger = node_env_logger(self->env);
    Logger_nlog(logger, printer, "Variable: %N of type ", v);
    SymbType_print(type, printer, Logger_get_stream(logger));
    Logger_log(logger, "\nRecoded as: ");
    VarDomain_print(d, Logger_get_stream(logger));
    Logger_log(logger, "\n");
  }
  if (VarDomain_is_empty(d)) {
    recode(self, layer, v, e.word(kind, 0, W));
    return;
  }
  if (VarDomain_is_singleton(d)) {
    recode(self, layer, v, var_domain_values(d)[0]);
    return;
  }
  node_ptr s = support_of(self, v);
  declare_like(self, layer, v, s, SymbType_create(self->env, SYMB_TYPE_UNSIGNED_WORD, e.number(w)));
  std::vector<RRInterval_ptr> intervals = var_domain_intervals(d);
  // Chooses between one case per value and one per interval. A single interval of more than 32
  // values is enough to choose the latter; many short intervals still go value by value.
  bool by_value = W < kNarrowWord;
  if (!by_value) {
    by_value = true;
    for (RRInterval_ptr p : intervals) {
      if (RRInterval_get_count(p) > kEnumeratedInterval) by_value = false;
    }
  }
  if (by_value) {
    std::vector<node_ptr> values = var_domain_values(d);
    node_ptr body = e.failure();
    // Code k stands for the value at index k. The last case is TRUE, so spare codes also mean the
    // last value and need no bound: with values 3, 9 and 12 on a 2-bit support, 0 gives 3, 1 gives
    // 9, and both 2 and 3 give 12.
    for (size_t k = values.size(); k-- > 0;) {
      node_ptr cond = k + 1 == values.size()
                          ? ExprMgr_true(e.exprs)
                          : ExprMgr_equal(e.exprs, s, e.word(NUMBER_UNSIGNED_WORD, k, w), self->st);
      body = e.case_node(cond, values[k], body);
    }
    recode(self, layer, v, body);
    return;
  }
  struct Piece {
    node_ptr cond;
    node_ptr offset;
  };
  std::vector<Piece> pieces;
  uint64_t P = 0;
  for (RRInterval_ptr p : intervals) {
    // P counts the values up to and including this interval, so P - 1 is its last code, and the
    // offset high - (P - 1) maps that code to the high bound. For unsigned 8-bit 10..59 and
    // 200..219, the pieces end at code 49 with offset 10 and at code 69 with offset 150, so s = 50
    // gives 200.
    P += RRInterval_get_count(p);
    node_ptr code = e.word(NUMBER_UNSIGNED_WORD, (P - 1) & ((uint64_t{1} << w) - 1), w);
    node_ptr cond = RRInterval_is_point(p) ? ExprMgr_equal(e.exprs, s, code, self->st)
                                           : ExprMgr_le(e.exprs, s, code, self->st);
    WordNumber_ptr high = WORD_NUMBER(car(RRInterval_get_high_bound(p)));
    // The subtraction runs at W bits, the width of the final sum, and suits signed bounds too: for
    // -100..-51 the offset is -51 - 49 = -100.
    WordNumber_ptr used = WordNumberMgr_integer_to_word_number(e.words, P - 1, W);
    pieces.push_back(
        {cond, NodeMgr_find_node(
                   e.nodes, kind,
                   reinterpret_cast<node_ptr>(WordNumberMgr_minus(e.words, high, used)), nullptr)});
  }
  // Support values past the last code stand for no value of the variable.
  self->support_bounds.push_back(ExprMgr_le(
      e.exprs, s, e.word(NUMBER_UNSIGNED_WORD, (P - 1) & ((uint64_t{1} << w) - 1), w), self->st));
  node_ptr offsets = e.failure();
  for (size_t i = pieces.size(); i-- > 0;) {
    node_ptr cond = i + 1 == pieces.size() ? ExprMgr_true(e.exprs) : pieces[i].cond;
    offsets = e.case_node(cond, pieces[i].offset, offsets);
  }
  // Zero-extends the support to W bits so that both operands of the sum have the same width. The
  // concatenation is unsigned, so a signed variable needs the cast; the leading zeros keep the
  // value non-negative.
  node_ptr wide =
      NodeMgr_find_node(e.nodes, CONCATENATION, e.word(NUMBER_UNSIGNED_WORD, 0, W - w), s);
  if (is_signed) wide = NodeMgr_find_node(e.nodes, CAST_SIGNED, wide, nullptr);
  recode(self, layer, v, NodeMgr_find_node(e.nodes, PLUS, wide, offsets));
}

void reduce_enum(RangeRed_ptr self, SymbLayer_ptr layer, node_ptr v, SymbType_ptr type,
                 VarDomain_ptr d) {
  Env e(self->env);
  // The literals of the full old type are declared, including those the range drops, because
  // constraints and properties may still mention them.
  declare_enum_literals(layer, type);
  if (VarDomain_is_empty(d)) {
    recode(self, layer, v, car(SymbType_get_enum_type_values(type)));
    return;
  }
  std::vector<node_ptr> values = var_domain_values(d);
  if (values.size() == 1) {
    recode(self, layer, v, values[0]);
    return;
  }
  node_ptr list = nullptr;
  for (size_t k = values.size(); k-- > 0;) list = NodeMgr_cons(e.nodes, values[k], list);
  // A shortened enumeration keeps the variable's own name, so it is not added to the recoded set
  // and its assignments stay assignments.
  declare_like(self, layer, v, v, SymbType_create(self->env, SYMB_TYPE_ENUM, list));
}

void declare_variable(RangeRed_ptr self, SymbLayer_ptr layer, node_ptr v) {
  SymbType_ptr type = SymbTable_get_var_type(self->st, v);
  VarDomain_ptr d = Simp_RangeRed_get_var_range(self->ranges, v);
  // A variable with no usable range passes through unchanged, as does a Boolean, whatever its
  // range says.
  if (d == nullptr || VarDomain_is_undef(d) || SymbType_is_boolean(type)) {
    declare_enum_literals(layer, type);
    declare_like(self, layer, v, v, SymbType_copy(type));
  } else if (SymbType_is_word(type)) {
    reduce_word(self, layer, v, type, d);
  } else if (SymbType_is_pure_int_enum(type)) {
    // This case comes before the general enumeration, which keeps its literals; the
    // support-plus-offset form works for integers only.
    reduce_int_enum(self, layer, v, d);
  } else if (SymbType_is_enum(type)) {
    reduce_enum(self, layer, v, type, d);
  } else {
    // Integers and reals keep their type: their ranges are not recoded.
    StreamMgr_nprint_error(node_env_streams(self->env), node_env_wff_printer(self->env),
                           "Unsupported variable type? \"%N\" is kept unchanged\n", v);
    declare_like(self, layer, v, v, SymbType_copy(type));
  }
}

node_ptr constraint_of(RangeRed_ptr self, node_ptr lhs, node_ptr e) {
  Env env(self->env);
  node_ptr v = node_get_type(lhs) == NEXT || node_get_type(lhs) == SMALLINIT ? car(lhs) : lhs;
  // init(v) becomes plain v, since the constraint goes into INIT, which already speaks of the
  // first state; next(v) stays as it is for TRANS.
  node_ptr l = node_get_type(lhs) == SMALLINIT ? v : lhs;
  // The type comes from the source table, where v is still a variable; in the new table it is a
  // DEFINE.
  const bool word = SymbType_is_word(SymbTable_get_var_type(self->st, v));
  // Words use equality. Other types use membership, because the right side of an assignment may be
  // a set of values, as in v := {1, 3}.
  return ExprMgr_resolve(env.exprs, self->rst, word ? EQUAL : SETIN, l, e);
}

}  // namespace

RangeRed_ptr RangeRed_create(SexpFsm_ptr fsm) {
  auto* self = new RangeRed_TAG;
  self->fsm = fsm;
  self->fh = SexpFsm_get_hierarchy(fsm);
  self->st = SexpFsm_get_symb_table(fsm);
  self->env = node_env_of(self->st);
  self->builder = fsm_env_builder(self->env);
  return self;
}

void RangeRed_destroy(RangeRed_ptr self) {
  Set_ReleaseSet(self->recoded);
  if (self->rfh != nullptr) FlatHierarchy_destroy(self->rfh);
  Simp_RangeRed_free_var_ranges(self->ranges);
  delete self;
}

int RangeRed_get_fixpoint(const RangeRed_ptr self) {
  return self->fixpoint;
}
// Takes effect only before RangeRed_build_language, which reads the limit; the same holds for the
// detection switches below.
void RangeRed_set_fixpoint(RangeRed_ptr self, int limit) {
  self->fixpoint = limit;
}
void RangeRed_enable_detect_normal_ranges(RangeRed_ptr self) {
  self->detect_normal_ranges = true;
}
void RangeRed_disable_detect_normal_ranges(RangeRed_ptr self) {
  self->detect_normal_ranges = false;
}
void RangeRed_enable_detect_counters(RangeRed_ptr self) {
  self->detect_counters = true;
}
void RangeRed_disable_detect_counters(RangeRed_ptr self) {
  self->detect_counters = false;
}
bool RangeRed_detect_counters_enabled(const RangeRed_ptr self) {
  return self->detect_counters;
}

void RangeRed_build_language(RangeRed_ptr self) {
  // Without range detection the table starts empty, and then only proved counter bounds can reduce
  // a variable.
  self->ranges = self->detect_normal_ranges
                     ? Simp_RangeRed_extract_var_ranges(self->env, self->fsm, self->fixpoint)
                     : new_assoc();
  if (self->detect_counters) {
    // Only the proved guesses bound a variable.
    Set_t guesses = Simp_RangeRed_detect_and_check_counter_invariants(
        self->env, self->fh, Simp_RangeRed_detect_cnt_check_invar);
    hash_ptr bounds = Simp_RangeRed_extract_var_ranges_from_preds(self->env, self->st, guesses);
    for (Set_Iterator_t it = Set_GetFirstIter(guesses); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      // Each guess has the form x <= constant, so its left child is the variable.
      node_ptr x = car(Set_GetMember(guesses, it));
      VarDomain_ptr d = Simp_RangeRed_get_var_range(self->ranges, x);
      VarDomain_ptr b = Simp_RangeRed_get_var_range(bounds, x);
      if (d != nullptr) {
        // A range already known is narrowed in place: 0..200 together with a proved x <= 10 leaves
        // 0..10.
        VarDomain_intersection(d, b);
      } else {
        // Copied because bounds is freed right after the loop.
        Simp_range_set_var_range(self->ranges, x, VarDomain_copy(b));
      }
    }
    Simp_RangeRed_free_var_ranges(bounds);
    Set_ReleaseSet(guesses);
  }
  self->rst = simp_create_model_symb_table(self->env);
  SymbLayer_ptr layer = SymbTable_get_layer(self->rst, kRangeRedModelLayer);
  SymbLayer_ptr source = SymbTable_get_layer(self->st, kRangeRedModelLayer);
  SymbLayerIter iter;
  for (SymbLayer_gen_iter(source, &iter, STT_ALL); !SymbLayer_iter_is_end(source, &iter);
       SymbLayer_iter_next(source, &iter)) {
    node_ptr sym = SymbLayer_iter_get_symbol(source, &iter);
    if (SymbTable_is_symbol_var(self->st, sym)) {
      declare_variable(self, layer, sym);
    } else if (SymbTable_is_symbol_constant(self->st, sym)) {
      // declare_enum_literals may have declared the constant already, depending on the order of
      // the symbols.
      if (SymbLayer_can_declare_constant(layer, sym)) SymbLayer_declare_constant(layer, sym);
    } else if (SymbTable_is_symbol_define(self->st, sym)) {
      // The body is copied as it is: a recoded variable it mentions resolves to the new DEFINE of
      // the same name.
      SymbLayer_declare_define(layer, sym, SymbTable_get_define_context(self->st, sym),
                               SymbTable_get_define_body(self->st, sym));
    } else if (SymbTable_is_symbol_array_define(self->st, sym)) {
      SymbLayer_declare_array_define(layer, sym, SymbTable_get_array_define_context(self->st, sym),
                                     SymbTable_get_array_define_body(self->st, sym));
    } else if (SymbTable_is_symbol_variable_array(self->st, sym)) {
      SymbLayer_declare_variable_array(
          layer, sym, SymbType_copy(SymbTable_get_variable_array_type(self->st, sym)));
    } else if (SymbTable_is_symbol_parameter(self->st, sym)) {
      SymbLayer_declare_parameter(layer, sym, SymbTable_get_actual_parameter_context(self->st, sym),
                                  SymbTable_get_actual_parameter(self->st, sym));
    } else if (SymbTable_is_symbol_function(self->st, sym)) {
      SymbLayer_declare_function(
          layer, sym, SymbTable_get_function_context(self->st, sym),
          SymbType_create_nfunction(self->env, SymbTable_get_function(self->st, sym)));
    }
  }
}

void RangeRed_build_hierarchy(RangeRed_ptr self) {
  Env e(self->env);
  self->rfh = FlatHierarchy_create(self->rst);
  SymbLayer_ptr layer = SymbTable_get_layer(self->rst, kRangeRedModelLayer);
  SymbLayerIter iter;
  // Reads the variables from the new layer, so supports are included and recoded variables, now
  // DEFINEs, are not.
  for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
       SymbLayer_iter_next(layer, &iter)) {
    FlatHierarchy_add_var(self->rfh, SymbLayer_iter_get_symbol(layer, &iter));
  }
  // The three constraints are taken without their assignments, because the loop below brings these
  // back from the assignment table in the form each variable now needs.
  node_ptr init = simp_remove_assignments(self->env, FlatHierarchy_get_init(self->fh));
  node_ptr trans = simp_remove_assignments(self->env, FlatHierarchy_get_trans(self->fh));
  node_ptr invar = simp_remove_assignments(self->env, FlatHierarchy_get_invar(self->fh));
  // An assignment to a recoded variable becomes a constraint on its DEFINE.
  Set_t vars = FlatHierarchy_get_vars(self->fh);
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr v = Set_GetMember(vars, it);
    const bool recoded = Set_IsMember(self->recoded, v);
    // Tries the three forms an assignment can have. For a recoded variable, init(v) ends up in
    // INIT, plain v in INVAR and next(v) in TRANS.
    for (node_ptr lhs : {NodeMgr_find_node(e.nodes, SMALLINIT, v, nullptr), v,
                         NodeMgr_find_node(e.nodes, NEXT, v, nullptr)}) {
      node_ptr rhs = FlatHierarchy_lookup_assign(self->fh, lhs);
      if (rhs == nullptr) continue;
      if (!recoded) {
        FlatHierarchy_insert_assign(self->rfh, lhs, rhs);
        continue;
      }
      node_ptr c = constraint_of(self, lhs, rhs);
      if (node_get_type(lhs) == SMALLINIT) {
        init = ExprMgr_and_nil(e.exprs, c, init);
      } else if (node_get_type(lhs) == NEXT) {
        trans = ExprMgr_and_nil(e.exprs, c, trans);
      } else {
        invar = ExprMgr_and_nil(e.exprs, c, invar);
      }
    }
  }
  for (node_ptr b : self->support_bounds) invar = ExprMgr_and_nil(e.exprs, b, invar);
  auto simplified = [&](node_ptr x) {
    // A null constraint restricts nothing, so it is written as TRUE.
    return x == nullptr ? ExprMgr_true(e.exprs) : ExprMgr_simplify(e.exprs, self->rst, x);
  };
  FlatHierarchy_set_init(self->rfh, simplified(init));
  FlatHierarchy_set_trans(self->rfh, simplified(trans));
  FlatHierarchy_set_invar(self->rfh, simplified(invar));
  // Inputs, fairness conditions and properties need no rewriting, because the old variable names
  // still have a meaning in the new table.
  FlatHierarchy_set_input(self->rfh, FlatHierarchy_get_input(self->fh));
  FlatHierarchy_set_justice(self->rfh, FlatHierarchy_get_justice(self->fh));
  FlatHierarchy_set_compassion(self->rfh, FlatHierarchy_get_compassion(self->fh));
  FlatHierarchy_set_spec(self->rfh, FlatHierarchy_get_spec(self->fh));
  FlatHierarchy_set_ltlspec(self->rfh, FlatHierarchy_get_ltlspec(self->fh));
  FlatHierarchy_set_invarspec(self->rfh, FlatHierarchy_get_invarspec(self->fh));
  FlatHierarchy_set_pslspec(self->rfh, FlatHierarchy_get_pslspec(self->fh));
  FlatHierarchy_set_compute(self->rfh, FlatHierarchy_get_compute(self->fh));
}

SexpFsm_ptr RangeRed_build_reduced_fsm(RangeRed_ptr self) {
  return FsmBuilder_create_scalar_sexp_fsm(self->builder, self->rfh,
                                           FlatHierarchy_get_vars(self->rfh));
}

int RangeRed_write_reduced_model(RangeRed_ptr self, FILE* out) {
  simp_write_model(self->env, out, self->rst, self->rfh);
  return 0;
}

FlatHierarchy_ptr RangeRed_get_reduced_hierarchy(RangeRed_ptr self) {
  return self->rfh;
}
SymbTable_ptr RangeRed_get_reduced_symb_table(RangeRed_ptr self) {
  return self->rst;
}
// The set stays with the object and is released by RangeRed_destroy, so a caller must not release
// it or use it after that.
Set_t RangeRed_get_recoded_vars(RangeRed_ptr self) {
  return self->recoded;
}

SexpFsm_ptr Simp_RangeRed_reduce_ranges(SexpFsm_ptr fsm) {
  RangeRed_ptr self = RangeRed_create(fsm);
  RangeRed_build_language(self);
  RangeRed_build_hierarchy(self);
  SexpFsm_ptr reduced = RangeRed_build_reduced_fsm(self);
  // The working object and its hierarchy go here, while the reduced symbol table stays for the
  // returned machine.
  RangeRed_destroy(self);
  return reduced;
}

RangeRed_ptr Simp_RangeRed_compute_reduced_model(SexpFsm_ptr fsm, int fixpoint_limit,
                                                 bool detect_normal_ranges, bool detect_counters) {
  RangeRed_ptr self = RangeRed_create(fsm);
  // A limit of -1 keeps the default of 20. The returned object has both build steps done and is
  // the caller's to destroy.
  if (fixpoint_limit != -1) RangeRed_set_fixpoint(self, fixpoint_limit);
  if (!detect_normal_ranges) RangeRed_disable_detect_normal_ranges(self);
  if (detect_counters) RangeRed_enable_detect_counters(self);
  RangeRed_build_language(self);
  RangeRed_build_hierarchy(self);
  return self;
}

// Looks for unsigned words that resemble bounded counters: the predicates must set the variable to
// a constant at the start, set its next value to a constant, and compare it with a constant. The
// largest of these constants becomes the bound. With init(x) := 0, next(x) := 0 and x < 10, the
// guess is x <= 10. How x grows is not examined, so the result is a guess that needs a proof.
Set_t Simp_RangeRed_detect_counter_invariants(KorvuEnv_ptr env, FlatHierarchy_ptr fh) {
  Env e(env);
  SymbTable_ptr st = FlatHierarchy_get_symb_table(fh);
  Set_t clusters = Simp_Abs_get_clusters_and_predicates(env, fh);
  Set_t result = Set_MakeEmpty();
  for (Set_Iterator_t it = Set_GetFirstIter(clusters); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr cell = Set_GetMember(clusters, it);
    auto vars = reinterpret_cast<Set_t>(car(cell));
    auto preds = reinterpret_cast<Set_t>(cdr(cell));
    // A cluster that links several variables gives no bound for one of them alone, so it is passed
    // over.
    if (Set_GiveCardinality(vars) != 1) continue;
    node_ptr x = Set_GetMember(vars, Set_GetFirstIter(vars));
    SymbType_ptr type = SymbTable_get_var_type(st, x);
    if (!SymbType_is_unsigned_word(type)) continue;
    const int W = SymbType_get_word_width(type);
    WordNumber_ptr q = WordNumberMgr_integer_to_word_number(e.words, 0, W);
    bool initialised = false, assigned = false, compared = false;
    for (Set_Iterator_t p = Set_GetFirstIter(preds); !Set_IsEndIter(p); p = Set_GetNextIter(p)) {
      node_ptr pred = Set_GetMember(preds, p);
      const int k = node_get_type(pred);
      node_ptr c = cdr(pred);
      // The constant must be the right operand: x < 10 is considered, 10 > x is not.
      if (c == nullptr || node_get_type(c) != NUMBER_UNSIGNED_WORD) continue;
      if (k == EQDEF && node_get_type(car(pred)) == SMALLINIT && car(car(pred)) == x) {
        initialised = true;
      } else if (k == EQDEF && node_get_type(car(pred)) == NEXT && car(car(pred)) == x) {
        assigned = true;
      } else if (k == EQUAL || k == NOTEQUAL || k == LT || k == GT || k == LE || k == GE) {
        Set_t deps = Formula_GetDependencies(st, pred, nullptr);
        // The left side may be an expression rather than x itself, so the dependencies decide
        // whether the comparison is about x alone.
        const bool only_x = Set_GiveCardinality(deps) == 1 && Set_IsMember(deps, x);
        Set_ReleaseSet(deps);
        if (!only_x) continue;
        compared = true;
      } else {
        continue;
      }
      WordNumber_ptr w = WORD_NUMBER(car(c));
      // Cuts a constant wider than x, as met in a comparison with an extended x, to its low W
      // bits, so the guess is never wider than the variable.
      if (WordNumber_get_width(w) > W) w = WordNumberMgr_bit_select(e.words, w, W - 1, 0);
      if (WordNumber_unsigned_greater(w, q)) q = w;
    }
    if (initialised && assigned && compared) {
      result = Set_AddMember(
          result, NodeMgr_find_node(e.nodes, LE, x,
                                    NodeMgr_find_node(e.nodes, NUMBER_UNSIGNED_WORD,
                                                      reinterpret_cast<node_ptr>(q), nullptr)));
    }
  }
  Simp_Abs_free_clusters_and_predicates(env, clusters);
  return result;
}

Set_t Simp_RangeRed_detect_and_check_counter_invariants(KorvuEnv_ptr env, FlatHierarchy_ptr fh,
                                                        SimpCounterCheck check) {
  Set_t guesses = Simp_RangeRed_detect_counter_invariants(env, fh);
  Set_t proved = Set_MakeEmpty();
  auto* printer = node_env_wff_printer(env);
  Logger_ptr logger = node_env_logger(env);
  const bool verbose = opt_verbose_level_gt(node_env_options(env), 1);
  for (Set_Iterator_t it = Set_GetFirstIter(guesses); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr guess = Set_GetMember(guesses, it);
    // Without a check function nothing counts as proved, and the result is empty.
    if (check == nullptr) continue;
    if (check(env, fh, guess)) {
      proved = Set_AddMember(proved, guess);
      if (verbose) Logger_nlog(logger, printer, "Guessed Invariant '%N' Holds\n", guess);
    } else if (verbose) {
      Logger_nlog(logger, printer,
                  "Guessed Invariant '%N'\nHas not been proved to hold. However it might hold.\n",
                  guess);
    }
  }
  // Releases just the set; the proved guesses are nodes of the node manager and live on in the
  // result.
  Set_ReleaseSet(guesses);
  return proved;
}

bool Simp_RangeRed_detect_cnt_check_invar(KorvuEnv_ptr env, FlatHierarchy_ptr, node_ptr guess) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // The property exists for this check only. Its context is null because the guess already uses
  // flat names.
  Prop_ptr prop =
      Prop_create_partial(env, NodeMgr_find_node(nodes, CONTEXT, nullptr, guess), Prop_Invar);
  // A bound of 3 and the dual algorithm's forward closure.
  Bmc_GenSolveInvarDual(env, prop, 3, 1);
  // A status other than true, an undecided one included, gives false, so false means "not proved"
  // rather than "violated".
  const bool holds = Prop_get_status(prop) == Prop_True;
  Prop_destroy(prop);
  return holds;
}
