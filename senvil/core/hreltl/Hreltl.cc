/*
 * Builds and classifies hreltl specification nodes, each an HrcNode extended with a list of
 * HRELTLSPEC properties and a language fragment. The reader leaves its tree in a global, and
 * Hreltl_compile turns a tree into a node by walking its sections and adding variables, defines
 * and properties. The fragment starts undecided and is settled by hreltl_decide_fragment, which
 * reads the symbol table and the formulas and so belongs after compiling. The satisfiability
 * status is kept in the environment, not in the node, so nodes of one environment share it.
 * Destruction and copying go through the Object function pointers that hreltl_init installs.
 */
#include "senvil/core/hreltl/Hreltl.h"

#include <iterator>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/ParserStack.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "senvil/core/hreltl/Hreltl_private.h"
#include "senvil/core/hreltl/hreltlKinds.h"
#include "senvil/core/hreltl/parser/hreltlInt.h"
#include "senvil/core/hreltl/walkers/HreltlWalkers.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/parser/SenvilParser.h"
#include "senvil/core/prop/SenvilProp.h"

namespace {

const char* const kStatusKey = "_env_hreltl_status";

// Installed as the object's finalize: the contents go first, then the memory that ALLOC gave.
void hreltl_finalize(Object_ptr object, void*) {
  hreltl_deinit(HRELTL(object));
  FREE(object);
}

// hreltl_init is not called on the copy: hreltl_copy_aux sets the fields itself, and a list
// created beforehand would be lost when it is overwritten.
Object_ptr hreltl_copy_object(const Object_ptr object) {
  Hreltl_ptr copy = ALLOC(Hreltl_TAG, 1);
  hreltl_copy_aux(HRELTL(object), copy);
  return OBJECT(copy);
}

KorvuEnv_ptr env_of(const Hreltl_ptr self) {
  return node_env_of(self);
}

}  // namespace

// The base is initialised first because it installs its own finalize and copy, which are then
// replaced. In the other order the base's pointers would win, and destroying the node would leave
// its property list behind.
void hreltl_init(Hreltl_ptr self, KorvuEnv_ptr env) {
  hrc_node_init(HRC_NODE(self), env);
  self->hreltl_properties = Olist_create();
  self->language_fragment = HRELTL_FRAGMENT_UNDECIDED;
  OBJECT(self)->finalize = hreltl_finalize;
  OBJECT(self)->copy = hreltl_copy_object;
}

// Goes in the reverse order of hreltl_init: the added list first, then the base.
void hreltl_deinit(Hreltl_ptr self) {
  Olist_destroy(self->hreltl_properties);
  self->hreltl_properties = nullptr;
  hrc_node_deinit(HRC_NODE(self));
}

void hreltl_copy_aux(const Hreltl_ptr self, Hreltl_ptr copy) {
  hrc_node_copy_aux(HRC_NODE(self), HRC_NODE(copy));
  // The list is copied rather than shared because hreltl_deinit destroys the list of each node.
  copy->hreltl_properties = Olist_copy(self->hreltl_properties);
  copy->language_fragment = self->language_fragment;
}

Hreltl_ptr Hreltl_create(KorvuEnv_ptr env) {
  Hreltl_ptr self = ALLOC(Hreltl_TAG, 1);
  hreltl_init(self, env);
  return self;
}

void Hreltl_destroy(Hreltl_ptr self) {
  HrcNode_destroy(HRC_NODE(self));
}

Hreltl_ptr Hreltl_copy(const Hreltl_ptr self) {
  return HRELTL(Object_copy(OBJECT(self)));
}

// True reports a violation: a null entry, an entry that is not an HRELTLSPEC, or a fragment
// outside the range. The range test relies on LTL being the lowest fragment value and UNDECIDED
// the highest, so a new fragment has to be placed between them.
bool hreltl_self_check(const Hreltl_ptr self) {
  OLIST_FOREACH(self->hreltl_properties, it) {
    auto p = static_cast<node_ptr>(Oiter_element(it));
    if (p == nullptr || node_get_type(p) != HRELTLSPEC) return true;
  }
  return self->language_fragment < HRELTL_FRAGMENT_LTL ||
         self->language_fragment > HRELTL_FRAGMENT_UNDECIDED;
}

Oiter Hreltl_get_hreltl_properties_iter(const Hreltl_ptr self) {
  return Olist_first(self->hreltl_properties);
}

// Null is ignored, which keeps out entries that hreltl_self_check would report.
void Hreltl_add_hreltl_property_expr(Hreltl_ptr self, node_ptr node) {
  if (node != nullptr) Olist_append(self->hreltl_properties, node);
}

// The list belongs to the node from here on: hreltl_deinit destroys it, so the caller must neither
// destroy it nor give it to a second node.
void Hreltl_replace_hreltl_properties(Hreltl_ptr self, Olist_ptr list) {
  self->hreltl_properties = list;
}

int Hreltl_get_language_fragment(const Hreltl_ptr self) {
  return self->language_fragment;
}

void Hreltl_replace_fragment(Hreltl_ptr self, int fragment) {
  self->language_fragment = fragment;
}

// Gives a new plain node, owned by the caller, with the hreltl properties added as LTL ones. Each
// formula is wrapped in a new LTLSPEC node, and the second child of its HRELTLSPEC is not carried
// over. The fragment has no place in the result.
HrcNode_ptr Hreltl_ltl_hreltl_to_hrc_node(const Hreltl_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  HrcNode_ptr result = HrcNode_create(env);
  // The plain node's own finalize and copy stay: only the record's
  // fields are filled from the copy.
  auto finalize = OBJECT(result)->finalize;
  auto copy = OBJECT(result)->copy;
  // HrcNode_create has already filled the record, so its contents are released before the copy
  // overwrites them; otherwise they would leak.
  hrc_node_deinit(result);
  hrc_node_copy_aux(HRC_NODE(self), result);
  OBJECT(result)->finalize = finalize;
  OBJECT(result)->copy = copy;
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  OLIST_FOREACH(self->hreltl_properties, it) {
    auto p = static_cast<node_ptr>(Oiter_element(it));
    HrcNode_add_ltl_property_expr(result, NodeMgr_new_node(nmgr, LTLSPEC, car(p), nullptr));
  }
  return result;
}

bool Hreltl_is_sat(const Hreltl_ptr self) {
  return Hreltl_get_status(self) == HRELTL_STATUS_SAT;
}

// The status travels as an integer inside the pointer value, so there is nothing to free. A status
// that was never set reads as 0.
int Hreltl_get_status(const Hreltl_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  if (!KorvuEnv_has_value(env, kStatusKey)) return 0;
  return static_cast<int>(reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, kStatusKey)));
}

void Hreltl_set_status(Hreltl_ptr self, int status) {
  KorvuEnv_set_or_replace_value(env_of(self), kStatusKey,
                                reinterpret_cast<void*>(static_cast<intptr_t>(status)));
}

// The event's text goes between the two pieces, so an event e gives the symbol "status of (e)",
// quotes included.
node_ptr hreltl_boolean_name_from_event_name(KorvuEnv_ptr env, node_ptr event) {
  return Compile_Util_symbol_from_expr(env, event, "\"status of (", ")\"");
}

const char* Hreltl_fragment_to_string(int fragment) {
  switch (fragment) {
    case HRELTL_FRAGMENT_LTL:
      return "LTL";
    case HRELTL_FRAGMENT_LTL_SMT:
      return "LTL SMT";
    case HRELTL_FRAGMENT_TIME_UNTIL:
      return "time until";
    case HRELTL_FRAGMENT_HRELTL:
      return "hreltl";
    case HRELTL_FRAGMENT_UNDECIDED:
      return "undecided";
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

const char* HreltlSatAlgorithm_to_string(int algorithm) {
  switch (algorithm) {
    case HRELTL_SAT_BMC:
      return "BMC";
    case HRELTL_SAT_FAIR_BMC:
      return "FAIR_BMC";
    case HRELTL_SAT_FAIR_BDD:
      return "FAIR_BDD";
    case HRELTL_SAT_BDD:
      return "BDD";
    case HRELTL_SAT_UNDEFINED:
      return "UNDEFINED";
    case HRELTL_SAT_IC3:
      return "IC3";
    case HRELTL_SAT_KZENO:
      return "KZENO";
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// ---------------------------------------------------------------------------
// Fragments

// Walked as a graph: a formula with the bodies of defines expanded shares
// them, and a subformula met again holds no event clock the first meeting
// did not find.
bool hreltl_utils_contains_event_clock(node_ptr expr) {
  std::unordered_set<node_ptr> seen;
  std::vector<node_ptr> todo{expr};
  while (!todo.empty()) {
    node_ptr e = todo.back();
    todo.pop_back();
    if (e == nullptr) continue;
    const int kind = node_get_type(e);
    if (kind == HRELTL_TIME_UNTIL || kind == HRELTL_TIME_SINCE) return true;
    // Names are tested before any child is pushed, because the left child of an atom is a string
    // and not a node.
    if (hreltl_is_name(kind) || kind == NEXT || hreltl_is_constant(kind)) continue;
    if (!seen.insert(e).second) continue;
    // The right child is pushed first so that the left one is visited first. The explicit stack
    // keeps a deep formula from using up the call stack.
    todo.push_back(cdr(e));
    todo.push_back(car(e));
  }
  return false;
}

namespace {

// Searched in the define bodies, the TRANS constraints, then the
// properties' formulas.
bool has_event_clock(Hreltl_ptr self) {
  HrcNode_ptr node = HRC_NODE(self);
  // Each list keeps its formula in a different place: a define has its body on the right, a
  // property has its formula on the left, and a TRANS entry is the formula itself.
  struct Where {
    Olist_ptr list;
    node_ptr (*expr)(node_ptr);
  };
  const Where where[] = {
      {node->defines, [](node_ptr def) { return cdr(def); }},
      {node->trans_exprs, [](node_ptr e) { return e; }},
      {self->hreltl_properties, [](node_ptr p) { return car(p); }},
  };
  for (const Where& w : where) {
    OLIST_FOREACH(w.list, it) {
      if (hreltl_utils_contains_event_clock(w.expr(static_cast<node_ptr>(Oiter_element(it))))) {
        return true;
      }
    }
  }
  return false;
}

// The format needs exactly one %s, which receives the fragment's name. The fragment is stored in
// the node whether or not the message is logged.
int decided(Hreltl_ptr self, int fragment, const char* format) {
  KorvuEnv_ptr env = env_of(self);
  OptsHandler_ptr opts = node_env_options(env);
  if (opt_verbose_level_gt(opts, 2)) {
    Logger_log(node_env_logger(env), format, Hreltl_fragment_to_string(fragment));
  }
  self->language_fragment = fragment;
  return fragment;
}

}  // namespace

// The first test that holds decides, so the order matters. A specification with a continuous
// variable is HRELTL even if it also uses time_until, and one with time_until over Real variables
// is TIME_UNTIL, not LTL_SMT. Functions count towards LTL_SMT even without an infinite-precision
// variable.
int hreltl_decide_fragment(Hreltl_ptr self) {
  SymbTable_ptr st = HrcNode_get_symbol_table(HRC_NODE(self));
  if (SymbTable_contains_continuous_variables(st)) {
    return decided(self, HRELTL_FRAGMENT_HRELTL, "there are continuous variables, frag is %s\n");
  }
  if (has_event_clock(self)) {
    return decided(self, HRELTL_FRAGMENT_TIME_UNTIL,
                   "there are event-clock operators, frag is %s\n");
  }
  if (SymbTable_contains_infinite_precision_variables(st) || SymbTable_get_functions_num(st) > 0) {
    return decided(self, HRELTL_FRAGMENT_LTL_SMT,
                   "there are infinite precision variables, frag is %s\n");
  }
  return decided(self, HRELTL_FRAGMENT_LTL, "nothing non ltl, frag is %s\n");
}

bool Hreltl_is_temporal_op(node_ptr expr) {
  if (expr != nullptr && node_get_type(expr) == HRELTL_TIME_UNTIL) return true;
  return Node_is_temporal_op(expr);
}

bool hreltl_is_next_present(const Hreltl_ptr self, node_ptr expr) {
  return hreltl_module_is_next_present(HRC_NODE(self), expr);
}

namespace {

// Each node is answered once per search: max, min, abs and ?: name their
// operands twice, and nested ones are walked per path otherwise.
struct NextSearch {
  HrcNode_ptr module;
  // Two tables are needed because the answer for a node depends on where it stands: next(b) & c is
  // false in present_in, as a connective above the terms, but true in in_term_of, as part of a
  // choice's condition. A single table would let whichever question came first answer the other.
  std::unordered_map<node_ptr, bool> present_in{};
  std::unordered_map<node_ptr, bool> in_term_of{};

  // Below a term, a connective is part of the condition of a choice: a
  // next state or an input read there is read by the predicate that holds
  // the choice. A connective above every term stays unread: its operands
  // are predicates of their own.
  bool next_in_term(node_ptr expr) {
    if (expr == nullptr || !hreltl_is_connective(node_get_type(expr))) return present(expr);
    if (auto it = in_term_of.find(expr); it != in_term_of.end()) return it->second;
    const bool found = next_in_term(car(expr)) || next_in_term(cdr(expr));
    in_term_of.emplace(expr, found);
    return found;
  }

  // A relation or term operator passes the question to its operands: in x + next(y) > 0 the search
  // goes through > and + to the NEXT and gives true. A connective reached here gives false without
  // a look at its operands.
  bool present(node_ptr expr) {
    if (expr == nullptr) return false;
    const int kind = node_get_type(expr);
    if (kind == NEXT) return true;
    if (auto it = present_in.find(expr); it != present_in.end()) return it->second;
    bool found = false;
    if (kind == ATOM || kind == ARRAY || kind == DOT) {
      // An input counts like a next state, but only when this module declares it as IVAR; other
      // names give false.
      found = HrcNode_find_var(module, expr, IVAR) != nullptr;
    } else if (hreltl_is_relation(kind) || hreltl_is_term_operator(kind)) {
      found = next_in_term(car(expr)) || next_in_term(cdr(expr));
    }
    present_in.emplace(expr, found);
    return found;
  }
};

}  // namespace

bool hreltl_module_is_next_present(const HrcNode_ptr module, node_ptr expr) {
  // The answers live for one call only, so a variable added to the module between calls is taken
  // into account.
  NextSearch search{module};
  return search.present(expr);
}

// ---------------------------------------------------------------------------
// Reading and compiling

node_ptr Hreltl_parsed_tree() {
  // Each read clears this before it starts, so a tree has to be used or kept before the next read,
  // and it can be null after a failed one.
  return hreltl_parsed;
}

// The words of hreltl_input.l that yield a token of their own (a unit test
// keeps the two alike), sorted for the search.
bool Hreltl_is_keyword(const char* word) {
  // The order is by character code, capitals before small letters: READ comes before Real, and
  // Word before X. A word put in the wrong place can be missed by the search.
  static constexpr const char* kKeywords[] = {
      "CONSTRAINT", "Continuous", "DEFINE",     "F",          "FALSE", "FROZENVAR", "G",
      "H",          "IVAR",       "Integer",    "O",          "READ",  "Real",      "S",
      "STEP",       "T",          "TRUE",       "U",          "V",     "VAR",       "W",
      "WRITE",      "Word",       "X",          "Y",          "abs",   "array",     "bool",
      "boolean",    "case",       "continuous", "der",        "esac",  "event",     "in",
      "init",       "integer",    "max",        "min",        "mod",   "next",      "of",
      "real",       "signed",     "time_since", "time_until", "union", "unsigned",  "word",
      "word1",      "xnor",       "xor"};
  return util_is_sorted_word(kKeywords, std::size(kKeywords), word);
}

// Gives 0 when the text parses and 1 when it does not. The environment, the tree and the line
// count are globals, so one read must end before another begins. A null text is read as an empty
// one.
int Hreltl_parser_read_from_string(KorvuEnv_ptr env, const char* text) {
  __hreltl_parser_env__ = env;
  hreltl_parsed = nullptr;
  hreltl_yylineno = 1;
  OptsHandler_ptr opts = node_env_options(env);
  const char* old = get_input_file(opts);
  const bool had = old != nullptr;
  // A copy is kept because the old pointer belongs to the options and need not outlive
  // set_input_file.
  const std::string saved = had ? old : "";
  set_input_file(opts, "<command-line>");
  YY_BUFFER_STATE buffer = hreltl_yy_scan_string(text != nullptr ? text : "");
  // Runs on the normal and on the throwing path. An option that had no input file is reset rather
  // than set to an empty name, so that it reads as null again.
  auto restore = [&] {
    hreltl_yy_delete_buffer(buffer);
    if (had) {
      set_input_file(opts, saved.c_str());
    } else {
      reset_input_file(opts);
    }
  };
  int status = 1;
  try {
    // The scope belongs to the try block, so it has ended before restore runs, also when the
    // parser throws.
    ParserStackScope stacks;
    status = hreltl_yyparse() == 0 ? 0 : 1;
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return status;
}

int Hreltl_parse_prop_str_opt(KorvuEnv_ptr env, const char* text) {
  node_ptr tree = nullptr;
  // Starts as a failure, so a parse that the error manager cuts short is treated like one that
  // returned an error.
  int status = 1;
  // A reader error in batch mode ends the parse through the error manager:
  // here it is a text that does not read.
  ErrorMgr_protect(node_env_error_mgr(env), [&] {
    status = SenvilParser_ReadCmdFromString(env, text, "HRELTLWFF ", ";\n", &tree);
  });
  PropDbAccessor_ptr db = SenvilProp_get_db_accessor(env);
  // The property is the tree's left child, tested on its own because a tree can exist with nothing
  // in it. A missing property database gives the same message and the same -1.
  if (status != 0 || tree == nullptr || car(tree) == nullptr || db == nullptr) {
    StreamMgr_print_error(node_env_streams(env), "Parsing error: expected an \"%s\" expression.\n",
                          "HRELTLSPEC");
    return -1;
  }
  auto* st = compile_env_symb_table(env);
  return PropDbAccessor_prop_create_and_add(db, st, car(tree), Prop_NoType);
}

namespace {

// The type with every event replaced by a truth value, or null when it
// holds no event: an event, and an array of events alike, is a Boolean
// input.
node_ptr events_as_booleans(NodeMgr_ptr nmgr, node_ptr type) {
  if (type == nullptr) return nullptr;
  if (node_get_type(type) == HRELTL_EVENT)
    return NodeMgr_find_node(nmgr, BOOLEAN, nullptr, nullptr);
  if (node_get_type(type) != ARRAY_TYPE) return nullptr;
  // Only the element type is searched. An array 0..3 of event becomes an array 0..3 of boolean
  // with its bounds kept, nested arrays are handled level by level, and an array 0..3 of integer
  // gives null, which tells the caller to keep the type as it is.
  node_ptr element = events_as_booleans(nmgr, cdr(type));
  if (element == nullptr) return nullptr;
  return NodeMgr_new_node(nmgr, ARRAY_TYPE, car(type), element);
}

// Takes a list of name and type pairs for one section. The checks rely on ErrorMgr_internal_error
// not returning: the lines after them use the declaration without testing it again.
void compile_var(Hreltl_ptr self, node_ptr list, int section) {
  KorvuEnv_ptr env = env_of(self);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  StreamMgr_ptr streams = node_env_streams(env);
  for (; list != nullptr; list = cdr(list)) {
    if (node_get_type(list) != CONS) {
      StreamMgr_print_error(streams, "unexpected symbol: %d\n", node_get_type(list));
      ErrorMgr_internal_error(errors, "hreltl_compile_recur_var");
    }
    node_ptr decl = car(list);
    if (decl == nullptr || node_get_type(decl) != COLON) {
      StreamMgr_print_error(streams, "unexpected symbol: %d\n",
                            decl == nullptr ? 0 : node_get_type(decl));
      ErrorMgr_internal_error(errors, "hreltl_compile_recur_var");
    }
    node_ptr name = car(decl);
    node_ptr type = cdr(decl);
    // The test comes before the addition, and earlier entries are already in the node, so a name
    // repeated within one list is caught as well as one from a previous section.
    if (HrcNode_find_var_all(HRC_NODE(self), name) != nullptr) {
      StreamMgr_nprint_error(streams, node_env_wff_printer(env), "redefining variable: %N;", name);
      ErrorMgr_internal_error(errors, "hreltl_compile_recur_var");
    }
    switch (section) {
      case IVAR:
        HrcNode_add_input_variable(HRC_NODE(self), NodeMgr_new_node(nmgr, CONS, name, type));
        break;
      case FROZENVAR:
        HrcNode_add_frozen_variable(HRC_NODE(self), NodeMgr_new_node(nmgr, CONS, name, type));
        break;
      case VAR:
        // An event is true exactly in the steps it occurs: a Boolean input.
        if (node_ptr input = events_as_booleans(nmgr, type)) {
          // The variable changes kind along with its type: it is declared under VAR but is looked
          // up as an IVAR afterwards, which is how hreltl_module_is_next_present finds it.
          HrcNode_add_input_variable(HRC_NODE(self), NodeMgr_new_node(nmgr, CONS, name, input));
        } else {
          HrcNode_add_state_variable(HRC_NODE(self), NodeMgr_new_node(nmgr, CONS, name, type));
        }
        break;
      default:
        StreamMgr_print_error(streams, "unexpected mode: %d\n", section);
        ErrorMgr_internal_error(errors, "hreltl_compile_recur_var");
    }
  }
}

// Loops along the right children and recurses only into the left ones, so the call depth follows
// the nesting and not the number of sections. A node other than CONS is a single section, after
// which the function returns.
void compile_recur(Hreltl_ptr self, node_ptr n) {
  KorvuEnv_ptr env = env_of(self);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  for (; n != nullptr;) {
    switch (node_get_type(n)) {
      case CONS:
        compile_recur(self, car(n));
        n = cdr(n);
        continue;
      case DEFINE:
        for (node_ptr l = car(n); l != nullptr; l = cdr(l)) {
          node_ptr def = car(l);
          // The pair is rebuilt as a CONS of name and body, the shape has_event_clock takes apart.
          HrcNode_add_define(HRC_NODE(self), NodeMgr_new_node(nmgr, CONS, car(def), cdr(def)));
        }
        break;
      case VAR:
      case FROZENVAR:
      case IVAR:
        compile_var(self, car(n), node_get_type(n));
        break;
      case HRELTL_CONSTRAINT:
        // A constraint is not asserted here but becomes a property of the node, with both children
        // kept.
        Hreltl_add_hreltl_property_expr(self, NodeMgr_new_node(nmgr, HRELTLSPEC, car(n), cdr(n)));
        break;
      default:
        StreamMgr_print_error(node_env_streams(env), "unexpected symbol: %d\n", node_get_type(n));
        StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env), "%N", n);
        ErrorMgr_internal_error(node_env_error_mgr(env), "hreltl_compile_recur");
    }
    return;
  }
}

}  // namespace

Hreltl_ptr Hreltl_compile(KorvuEnv_ptr env, node_ptr tree) {
  auto* normalizer = node_env_normalizer(env);
  // In the shared copy equal subtrees are one node, so the walks above that remember nodes by
  // address handle them once.
  node_ptr normal = MasterNormalizer_normalize_node(normalizer, tree);
  Hreltl_ptr self = Hreltl_create(env);
  try {
    // A redefined variable or an unknown section throws out of the walk; the half-filled node is
    // then destroyed before the error passes on. On success the caller owns the node, whose
    // fragment is still undecided.
    compile_recur(self, normal);
  } catch (...) {
    Hreltl_destroy(self);
    throw;
  }
  return self;
}
