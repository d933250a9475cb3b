/*
 * Writes a flattened model as text for an SMT solver: declarations, definitions and FORMULA lines
 * in which a variable carries its step in its name. An expression first goes through pipeline,
 * which normalises predicates and replaces the finite ones by Boolean formulas, then through
 * TimedPrinter, which walks the tree and hands the time t down to the names. Variables whose type
 * is not declared directly are declared as their encoding bits. Names come from name_at_time in
 * declarations, formulas and instantiated nodes alike, so the three agree. Failures leave through
 * the environment's error manager, which Quendle_write_model_flat catches to clean up.
 */
#include "tabri/core/quendle/writer/quendleWriter.h"

#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"

namespace {

// The printer is looked up in the environment by its key. The text is copied into a string and
// freed here, so callers own nothing; a null text becomes an empty string.
std::string print_with(KorvuEnv_ptr env, const char* printer, node_ptr n) {
  char* text = sprint_node(static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(env, printer)), n);
  std::string res = text == nullptr ? "" : text;
  MMfree(text);
  return res;
}

std::string print_expr(KorvuEnv_ptr env, node_ptr n) {
  return print_with(env, ENV_WFF_PRINTER, n);
}

// Letters, digits, dots and underscores can stand bare; one other character is enough to need
// quotes. So a.b_1 stays bare, while x[1] is quoted because of its brackets.
bool needs_quotes(const std::string& name) {
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_';
    if (!plain) return true;
  }
  return false;
}

std::string quoted(const std::string& name) {
  return needs_quotes(name) ? "\"" + name + "\"" : name;
}

// Quotes that the expression printer put in are dropped first, so that the suffix lands inside the
// new quotes and not after the old ones. With t = 2, a.b gives a.b__AT2 and x[1] gives "x[1]__AT2"
// in quotes. The quoting test therefore runs on the finished name.
std::string name_at_time(KorvuEnv_ptr env, node_ptr var, int t) {
  std::string name;
  for (char c : print_expr(env, var)) {
    if (c != '"') name += c;
  }
  if (t >= 0) return quoted(name + "__AT" + std::to_string(t));
  // For an untimed name a time suffix already present is cut off, so x__AT4 is written as x. A
  // negative t other than QUENDLE_UNTIMED_CURRENT is written as next(...) around that name.
  const size_t cut = name.find("__AT");
  if (cut != std::string::npos) name.resize(cut);
  if (t == QUENDLE_UNTIMED_CURRENT) return quoted(name);
  return "next(" + quoted(name) + ")";
}

KorvuEnv_ptr env_of(TypeChecker_ptr tc) {
  return node_env_of(tc);
}

// The time at which an ATTIME node's operand is printed when the enclosing
// expression is printed at t; a different explicit step is refused.
int attime_step(KorvuEnv_ptr env, node_ptr n, int t, const char* verb) {
  // The operand of ATTIME is the step itself. In an untimed next context the step moves on by one,
  // so step 3 gives 4. Within a timed expression the two must agree: step 3 inside t = 3 passes,
  // inside t = 2 it is an error.
  int at = node_get_int(cdr(n));
  if (t == QUENDLE_UNTIMED_NEXT) at += 1;
  if (t >= 0 && t != at) {
    ErrorMgr_internal_error(node_env_error_mgr(env),
                            "Nested ATTIME node, or an attempt to %s timed expression to a "
                            "different time value",
                            verb);
  }
  return at;
}

// NEXT is resolved by moving the time and not by writing an operator: next(x) printed at step 2
// becomes x__AT3. Printing and instantiating both use this, so they place next-state variables at
// the same step.
int next_step(int t) {
  return t + 1;
}

// ---- printing at a time ----

struct TimedPrinter {
  FILE* out;
  TypeChecker_ptr tc;
  KorvuEnv_ptr env;

  void put(const char* text) const { fputs(text, out); }
  void put(const std::string& text) const { fputs(text.c_str(), out); }

  SymbType_ptr type_of(node_ptr e) const { return TypeChecker_get_expression_type(tc, e, nullptr); }
  bool is_bool(node_ptr e) const { return SymbType_is_boolean(type_of(e)); }
  bool is_word1(node_ptr e) const { return SymbType_is_word_1(type_of(e)); }

  // Both operands are printed at the same t; a change of time comes only from the NEXT, SMALLINIT
  // and ATTIME nodes below. The open and close texts carry the parentheses, so a caller that
  // passes empty ones gets none.
  void binary(node_ptr n, int t, const char* open, const char* op, const char* close) const {
    put(open);
    print(car(n), t);
    put(op);
    print(cdr(n), t);
    put(close);
  }

  // Marked as not returning because the cases that call it in print have no return of their own
  // and would otherwise run into the next case.
  [[noreturn]] void refuse(const char* what) const {
    ErrorMgr_error_not_supported_feature(node_env_error_mgr(env), what);
  }

  // Boolean and one-bit word operands meet through bool(); the connective
  // is op for Booleans and word_op otherwise.
  void equality(node_ptr n, int t, const char* op, const char* word_op) const {
    // The operand types decide the text, not the node kind alone. With Boolean b and c, one-bit
    // word w and integers i and j, EQUAL gives (b <-> c), (bool(w) <-> b), (b <-> bool(w)) and (i
    // = j). Two one-bit words also take the last form, as neither side is Boolean.
    const bool lb = is_bool(car(n));
    const bool rb = is_bool(cdr(n));
    if (is_word1(car(n)) && rb) {
      put("(bool(");
      print(car(n), t);
      put(std::string(") ") + op + " ");
      print(cdr(n), t);
      put(")");
    } else if (lb && is_word1(cdr(n))) {
      // The joined string is a temporary that lives until the call has returned, so its c_str()
      // stays valid throughout binary.
      binary(n, t, "(", (std::string(" ") + op + " bool(").c_str(), "))");
    } else if (lb && rb) {
      binary(n, t, "(", (std::string(" ") + op + " ").c_str(), ")");
    } else {
      binary(n, t, "(", (std::string(" ") + word_op + " ").c_str(), ")");
    }
  }

  // The label opens the parenthesis and close ends it. When both is false the right child is not
  // printed at all.
  void labelled(const char* label, node_ptr n, int t, bool both, const char* close) const {
    put(label);
    print(car(n), t);
    if (both) print(cdr(n), t);
    put(close);
  }

  // Walks the tree recursively and writes as it goes, so text already written stays in the stream
  // when a deeper node fails. The null test has to come first, because the node kind is read right
  // after these checks.
  void print(node_ptr n, int t) const {
    if (n == nullptr) {
      put(" Nil ");
      return;
    }
    if (n == NODE_NO_VALUE) {
      put("No value");
      return;
    }
    // A temporal operator has no one-step text: it prints as nothing.
    if (node_kind_is_model_temporal(node_get_type(n))) return;
    switch (node_get_type(n)) {
      case NEXT:
        return print(car(n), next_step(t));
      case SMALLINIT:
        // The operand of SMALLINIT belongs to the initial state, so it is printed at step 0
        // whatever t is.
        return print(car(n), 0);
      case ATTIME:
        return print(car(n), attime_step(env, n, t, "print"));
      case CONTEXT:
        // Only the expression on the right is printed; the context on the left is dropped without
        // being applied. A caller that needs the context resolved must flatten first, as
        // Quendle_write_flatten_expr does.
        return print(cdr(n), t);
      case ATOM:
      case DOT:
      case BIT:
      case ARRAY:
        // These shapes are all names and are written whole, with the step put after the complete
        // name and not after its parts.
        return put(name_at_time(env, n, t));
      case NUMBER:
      case NUMBER_UNSIGNED_WORD:
      case NUMBER_FRAC:
      case NUMBER_REAL:
      case NUMBER_EXP:
        return put(print_expr(env, n));
      case TRUE:
        return put("TRUE");
      case FALSE:
        return put("FALSE");
      case AND:
        return binary(n, t, "(", " & ", ")");
      case OR:
        return binary(n, t, "(", " | ", ")");
      case IMPLIES:
        return binary(n, t, "(", " implies ", ")");
      case IFF:
        return binary(n, t, "(", " iff ", ")");
      case XOR:
        return binary(n, t, "(", " xor ", ")");
      case XNOR:
        return binary(n, t, "(", " xnor ", ")");
      case NOT:
        put("!(");
        print(car(n), t);
        return put(")");
      case EQUAL:
      case EQDEF:
        return equality(n, t, "<->", "=");
      case NOTEQUAL:
        return equality(n, t, "xor", "!=");
      case LT:
        return binary(n, t, "", " < ", "");
      case GT:
        return binary(n, t, "", " > ", "");
      case LE:
        return binary(n, t, "", " <= ", "");
      case GE:
        return binary(n, t, "", " >= ", "");
      case PLUS:
        return binary(n, t, "(", " + ", ")");
      case MINUS:
        return binary(n, t, "(", " - ", ")");
      case TIMES:
        return binary(n, t, "", " * ", "");
      case UMINUS:
        put("( -");
        print(car(n), t);
        return put(")");
      case CASE:
      case IFTHENELSE:
        if (node_get_type(n) == IFTHENELSE) return labelled("\n (IFTHENELSE ", n, t, true, ")\n");
        // A CASE node holds a condition and value pair on the left and the remaining cases on the
        // right. When only FAILURE remains, the last condition is dropped and its value serves as
        // the else branch: c1 : v1; c2 : v2 followed by FAILURE becomes ite(c1, v1, v2).
        if (cdr(n) != nullptr && node_get_type(cdr(n)) == FAILURE) return print(cdr(car(n)), t);
        put("\nite(");
        print(car(car(n)), t);
        put(", ");
        print(cdr(car(n)), t);
        put(", ");
        print(cdr(n), t);
        return put(")");
      case COLON:
        return binary(n, t, "", ", ", "");
      case LSHIFT:
        return binary(n, t, "(", " << ", ")");
      case RSHIFT:
        return binary(n, t, "(", " >> ", ")");
      case CONCATENATION:
        return binary(n, t, "(", " :: ", ")");
      case BIT_SELECTION:
        print(car(n), t);
        // The right child is a pair of bounds, high on the left and low on the right as they are
        // printed, so the result reads w[7:4].
        put("[");
        print(car(cdr(n)), t);
        put(":");
        print(cdr(cdr(n)), t);
        return put("]");
      case CAST_BOOL:
        put("(");
        print(car(n), t);
        // A one-bit word is turned into a Boolean by comparing it with the one-bit word 1. The
        // cast the other way is an ite choosing between the one-bit words 1 and 0.
        return put(" = 0b1_1)");
      case CAST_WORD1:
        put("ite(");
        print(car(n), t);
        return put(", 0b1_1, 0b1_0)");
      case WAREAD:
        return binary(n, t, "READ(", ", ", ")\n");
      case WAWRITE:
        put("WRITE(");
        print(car(n), t);
        put(", ");
        print(car(cdr(n)), t);
        put(", ");
        print(cdr(cdr(n)), t);
        return put(")\n");
      case BOOLEAN:
        return put("(BOOLEAN)");
      case INT:
        return put("(INT)");
      case REAL:
        return put("(REAL)");
      case UNSIGNED_WORD:
        put("(WORD ");
        print(car(n), t);
        return put(")");
      case FAILURE:
        return put("_SOME_DEFAULT_VALUE_");
      case UNION:
      case SETIN:
        return;
      case WORDARRAY:
        return put("UNABLE TO DEAL WITH WORDARRAY  ");
      case SIGNED_WORD:
      case NUMBER_SIGNED_WORD:
        // This case has no return and counts on the error call not coming back; otherwise control
        // would run into the refusal for MOD and DIVIDE.
        ErrorMgr_internal_error(node_env_error_mgr(env),
                                "Signed words are not supported by quendle\n");
      // A model with these operators cannot be written: the command fails
      // instead of ending the program.
      case MOD:
      case DIVIDE:
        refuse("DIVIDE AND MOD NOT ALLOWED");
      case LROTATE:
      case RROTATE:
        refuse("ROTATIONAL SHIFT NOT ALLOWED");
      case FLOOR:
        refuse("FLOOR NOT ALLOWED");
      case FAIRNESS:
        return labelled("\n(FAIRNESS ", n, t, false, ")");
      case SPEC:
        return labelled("\n(SPEC ", n, t, false, ")");
      case COMPUTE:
        return labelled("\n(COMPUTE ", n, t, false, ")");
      case ISA:
        return labelled("\n(ISA ", n, t, false, ")");
      case PROCESS:
        return labelled("\n(PROCESS ", n, t, false, ")");
      case MODULE:
        return labelled("\n(MODULE ", n, t, true, ") ");
      case MODTYPE:
        return labelled("\n(MODTYPE ", n, t, true, ")");
      case MINU:
        return labelled("\n(MINU ", n, t, true, ")");
      case MAXU:
        return labelled("\n(MAXU ", n, t, true, ")");
      case TWODOTS:
        return labelled("\n(TWODOTS ", n, t, true, ")");
      case SEMI:
        return labelled("\n(SEMI ", n, t, true, ")\n");
      case CONS:
        return labelled("\n# (CONS ", n, t, true, "# )");
      case SCALAR:
        return labelled("(SCALAR ", n, t, false, ")");
      case SELF:
        return put("(SELF)");
      case BDD:
        return put("(BDD TO BE PRINTED)");
      case VAR:
        put("\n(VAR ");
        if (car(n) != nullptr) put("(CAR (BDD TO BE PRINTED))");
        if (cdr(n) != nullptr) {
          put("(CDR ");
          print(cdr(n), t);
          put(")");
        }
        return put(")");
      default:
        // The section nodes (TRANS, INIT, INVAR, ASSIGN, DEFINE) never
        // reach a written formula: they are refused like any unknown kind.
        fprintf(out, "\n\n ********* No Match \n********** Descriptor: %d \n", node_get_type(n));
        // The offending expression goes to the error stream before the failure is raised, since
        // the call below does not hand control back to print it.
        fprintf(StreamMgr_get_error_stream(node_env_streams(env)), "%s\n",
                print_expr(env, n).c_str());
        ErrorMgr_internal_error(node_env_error_mgr(env), "Unknown symbol");
    }
  }
};

// ---- booleanizing ----

bool is_infinite_or_word(SymbType_ptr type) {
  return SymbType_is_infinite_precision(type) || SymbType_is_word(type) ||
         SymbType_is_intarray(type);
}

// Whether a predicate can be replaced by its Boolean encoding: it depends
// on no infinite-precision, word or integer-array variable and uses no real
// constant.
bool is_finite_predicate(SymbTable_ptr st, node_ptr pred) {
  // Variables are examined first, then constants. Each loop stops at the first hit, and the second
  // is not entered once a variable has settled the answer, yet both sets are released on each
  // path. A comparison of a 0..3 variable with 2 counts as finite; one with an unbounded integer
  // or a word variable does not.
  bool finite = true;
  Set_t deps = Formula_GetDependencies(st, pred, nullptr);
  for (Set_Iterator_t it = Set_GetFirstIter(deps); finite && !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    auto var = static_cast<node_ptr>(Set_GetMember(deps, it));
    if (SymbTable_is_symbol_var(st, var) && is_infinite_or_word(SymbTable_get_var_type(st, var))) {
      finite = false;
    }
  }
  Set_ReleaseSet(deps);
  Set_t constants = Formula_GetConstants(st, pred, nullptr);
  for (Set_Iterator_t it = Set_GetFirstIter(constants); finite && !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    const int kind = node_get_type(static_cast<node_ptr>(Set_GetMember(constants, it)));
    if (kind == NUMBER_REAL || kind == NUMBER_FRAC || kind == NUMBER_EXP) finite = false;
  }
  Set_ReleaseSet(constants);
  return finite;
}

// Copies an expression bottom-up, swapping finite predicates for Boolean formulas and keeping the
// rest in shape. The layer is not used by the walk itself; it is only passed on to
// Compile_expr2bexpr.
struct Booleanizer {
  BddEnc_ptr enc;
  SymbLayer_ptr layer;
  SymbTable_ptr st;
  KorvuEnv_ptr env;

  node_ptr rebuild(node_ptr n, node_ptr l, node_ptr r) const {
    return NodeMgr_find_node(node_env_node_mgr(env), node_get_type(n), l, r);
  }

  node_ptr run(node_ptr n) const {
    if (n == nullptr) return n;
    switch (node_get_type(n)) {
      // Names, constants and NEXT nodes come back untouched. They are translated only as part of a
      // predicate that contains them, which is handed over whole further down.
      case FAILURE:
      case ARRAY:
      case FALSE:
      case TRUE:
      case COLON:
      case ATOM:
      case NUMBER:
      case NEXT:
      case DOT:
      case BIT:
      case NUMBER_UNSIGNED_WORD:
      case NUMBER_SIGNED_WORD:
      case NUMBER_FRAC:
      case NUMBER_REAL:
      case NUMBER_EXP:
        return n;
      case SMALLINIT:
        return run(car(n));
      case ATTIME:
        // The right child is the step number and not an expression, so it is carried over as it
        // is.
        return rebuild(n, run(car(n)), cdr(n));
      case NOT:
        return rebuild(n, run(car(n)), nullptr);
      case CASE:
        // The condition and value pair is rebuilt by hand, because run returns a COLON node
        // unchanged and would leave predicates inside it untranslated. The closing FAILURE also
        // comes back unchanged, which the printer relies on to recognise the last case.
        return rebuild(n, rebuild(car(n), run(car(car(n))), run(cdr(car(n)))), run(cdr(n)));
      case EQDEF:
      case EQUAL:
      case NOTEQUAL:
      case LT:
      case GT:
      case LE:
      case GE:
      case SETIN: {
        TypeChecker_ptr tc = SymbTable_get_type_checker(st);
        // The type check comes before the finiteness test, so an ill-typed predicate is reported
        // as a type violation and never reaches the encoder.
        if (!TypeChecker_is_expression_wellformed(tc, n, nullptr)) {
          ErrorMgr_error_type_system_violation(node_env_error_mgr(env));
        }
        // The whole predicate is translated at once: x = 2 with x in 0..3 becomes a formula over
        // the encoding of x. Something like i + 1 < 5 with an unbounded integer i keeps its
        // comparison, and only its operands are walked.
        if (is_finite_predicate(st, n)) return Compile_expr2bexpr(enc, layer, n);
        return rebuild(n, run(car(n)), run(cdr(n)));
      }
      // XNOR is rebuilt like its sibling XOR: the printer writes it.
      case IMPLIES:
      case IFF:
      case OR:
      case XOR:
      case XNOR:
      case AND:
      case MOD:
      case PLUS:
      case MINUS:
      case TIMES:
      case DIVIDE:
      case UMINUS:
      case LSHIFT:
      case RSHIFT:
      case BIT_SELECTION:
      case CONCATENATION:
      case CAST_BOOL:
      case CAST_WORD1:
      case FLOOR:
        // For one-operand kinds the right child is null, and run gives null back, so unary and
        // binary operators can share this line.
        return rebuild(n, run(car(n)), run(cdr(n)));
      default:
        // An expression the writer cannot take fails the command.
        fprintf(StreamMgr_get_error_stream(node_env_streams(env)), "%s:%d:%s: Unknown expression\n",
                __FILE__, __LINE__, __func__);
        fprintf(StreamMgr_get_error_stream(node_env_streams(env)), "%s\n",
                print_expr(env, n).c_str());
        ErrorMgr_internal_error(node_env_error_mgr(env), "Unknown expression");
    }
  }
};

SymbTable_ptr st_of(BddEnc_ptr enc) {
  return BaseEnc_get_symb_table(BASE_ENC(enc));
}

// A list freed on every way out, errors included.
struct OwnedList {
  NodeList_ptr list;
  explicit OwnedList(NodeList_ptr l = NodeList_create()) : list(l) {}
  ~OwnedList() { NodeList_destroy(list); }
  OwnedList(const OwnedList&) = delete;
  OwnedList& operator=(const OwnedList&) = delete;
  operator NodeList_ptr() const { return list; }
};

// Prepares an expression for printing. The booleanizer works on what the normaliser returns, so
// the two steps cannot be swapped. The normaliser is created and destroyed for each call, so none
// is kept between expressions.
node_ptr pipeline(BroxEnc_ptr enc, SymbLayer_ptr det_layer, node_ptr expr) {
  SymbTable_ptr st = st_of(BroxEnc_get_bdd_enc(enc));
  MasterCompilePredicateNormaliser_ptr pn = MasterCompilePredicateNormaliser_create(st);
  node_ptr normal = MasterCompilePredicateNormaliser_normalise_expr(pn, expr, true);
  MasterCompilePredicateNormaliser_destroy(pn);
  return quendle_booleanize_enum_preds(BroxEnc_get_bdd_enc(enc), det_layer, normal);
}

// Both ends are included, and a range with to below from writes nothing. Callers use this for
// short models: with n = 1 the input range 0 to n - 2 is empty.
void declare_over(FILE* out, BddEnc_ptr enc, NodeList_ptr vars, int from, int to) {
  for (int t = from; t <= to; ++t) write_vardecls_at_time(out, enc, vars, t);
}

void defines_over(FILE* out, BroxEnc_ptr enc, SymbLayer_ptr layer, NodeList_ptr defines, int from,
                  int to) {
  for (int t = from; t <= to; ++t) write_defines_at_time(out, enc, layer, defines, t);
}

}  // namespace

char* get_var_name_at_time(KorvuEnv_ptr env, node_ptr var, int t) {
  // The string built here dies at the end of the statement, so a heap copy is returned, which the
  // caller has to free.
  return util_strsav(name_at_time(env, var, t).c_str());
}

char* Quendle_sprint_var_at_time(KorvuEnv_ptr env, node_ptr var, int t) {
  return get_var_name_at_time(env, var, t);
}

// Sorts the symbols of the named layers into the caller's lists, appending to what they hold, so
// several calls can fill the same list. Names without a layer are skipped.
void retrieve_symb_from_layers(SymbTable_ptr st, array_t* layer_names, NodeList_ptr states,
                               NodeList_ptr frozen, NodeList_ptr inputs, NodeList_ptr defines) {
  for (int i = 0; i < array_n(layer_names); ++i) {
    SymbLayer_ptr layer = SymbTable_get_layer(st, array_fetch(const char*, layer_names, i));
    if (layer == nullptr) continue;
    SymbLayerIter iter;
    SymbLayer_gen_iter(layer, &iter, STT_STATE_VAR | STT_INPUT_VAR | STT_FROZEN_VAR | STT_DEFINE);
    for (; !SymbLayer_iter_is_end(layer, &iter); SymbLayer_iter_next(layer, &iter)) {
      node_ptr sym = SymbLayer_iter_get_symbol(layer, &iter);
      // The iterator yields only state, input and frozen variables and defines, so a symbol that
      // fails the three variable tests is a define.
      NodeList_ptr target = defines;
      if (SymbTable_is_symbol_state_var(st, sym)) {
        target = states;
      } else if (SymbTable_is_symbol_input_var(st, sym)) {
        target = inputs;
      } else if (SymbTable_is_symbol_frozen_var(st, sym)) {
        target = frozen;
      }
      // A null list means the caller does not want that sort of symbol.
      if (target != nullptr) NodeList_append(target, sym);
    }
  }
}

// Writes one VAR line per variable for step t. Symbols that are not variables are skipped, and a
// signed word fails the command before its line is begun.
void write_vardecls_at_time(FILE* out, BddEnc_ptr enc, NodeList_ptr vars, int t) {
  if (out == nullptr || vars == nullptr || NodeList_get_length(vars) == 0) return;
  SymbTable_ptr st = st_of(enc);
  KorvuEnv_ptr env = node_env_of(enc);
  auto* printer = node_env_wff_printer(env);
  fprintf(out, "# VARs at step %d\n", t);
  NODE_LIST_FOREACH(vars, it) {
    node_ptr var = NodeList_get_elem_at(vars, it);
    if (!SymbTable_is_symbol_var(st, var)) continue;
    SymbType_ptr type = SymbTable_get_var_type(st, var);
    if (SymbType_is_signed_word(type)) {
      ErrorMgr_internal_error(node_env_error_mgr(env),
                              "Signed words are not supported by quendle\n");
    }
    if (SymbType_is_boolean(type) || SymbType_is_integer(type) || SymbType_is_real(type) ||
        SymbType_is_continuous(type) || SymbType_is_unsigned_word(type)) {
      fprintf(out, "VAR %s : ", name_at_time(env, var, t).c_str());
      SymbType_print(type, printer, out);
      fputs("\n", out);
    } else {
      // Types the solver text has no direct form for, such as enumerations, are declared through
      // the bits of their Boolean encoding. The nested call writes them under a step heading of
      // its own, and the bits are Boolean, so it takes the direct branch. The list of bits is
      // freed when bits goes out of scope.
      OwnedList bits(BoolEnc_get_var_bits(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(enc)), var));
      write_vardecls_at_time(out, enc, bits, t);
    }
  }
}

// Each define is written as name, type and body, all for step t. The closing blank line is written
// even when there are no defines.
void write_defines_at_time(FILE* out, BroxEnc_ptr enc, SymbLayer_ptr det_layer,
                           NodeList_ptr defines, int t) {
  if (out == nullptr) return;
  BddEnc_ptr bdd = BroxEnc_get_bdd_enc(enc);
  SymbTable_ptr st = st_of(bdd);
  KorvuEnv_ptr env = node_env_of(bdd);
  TypeChecker_ptr tc = SymbTable_get_type_checker(st);
  auto* printer = node_env_wff_printer(env);
  if (defines != nullptr && NodeList_get_length(defines) > 0) {
    fprintf(out, "# DEFINEs at step %d\n", t);
  }
  if (defines != nullptr) {
    NODE_LIST_FOREACH(defines, it) {
      node_ptr name = NodeList_get_elem_at(defines, it);
      // The body is flattened in the context the define was declared in, so that its local names
      // resolve to full ones. A body that cannot be flattened is reported and skipped, and the
      // other defines are still written.
      node_ptr body = Compile_FlattenSexp(st, SymbTable_get_define_body(st, name),
                                          SymbTable_get_define_context(st, name));
      if (body == nullptr) {
        fputs("write_defines_at_time: Flattening failed\n",
              StreamMgr_get_error_stream(node_env_streams(env)));
        continue;
      }
      if (!TypeChecker_is_expression_wellformed(tc, body, nullptr)) {
        ErrorMgr_internal_error(node_env_error_mgr(env),
                                "Expression violates the type system(in write-quendle)\n");
      }
      fprintf(out, "DEFINE %s : ", name_at_time(env, name, t).c_str());
      // The type is read from the flattened body, before pipeline rewrites the predicates inside
      // it.
      SymbType_print(TypeChecker_get_expression_type(tc, body, nullptr), printer, out);
      fputs(" := (", out);
      print_sexp_quendle_custom(out, tc, pipeline(enc, det_layer, body), t);
      fputs(")\n", out);
    }
  }
  fputs("\n", out);
}

void write_predicate_defns_at_time(FILE* out, BroxEnc_ptr enc, SymbLayer_ptr det_layer,
                                   NodeList_ptr preds, int t) {
  if (preds == nullptr || out == nullptr) return;
  TypeChecker_ptr tc = SymbTable_get_type_checker(st_of(BroxEnc_get_bdd_enc(enc)));
  fprintf(out, "\n# PREDICATES and MIRRORS BEHAVIOUR at step %d\n", t);
  NODE_LIST_FOREACH(preds, it) {
    fputs("FORMULA ", out);
    // Unlike the model's own constraints, a predicate is written as a single FORMULA line and is
    // not split at its conjunctions.
    print_sexp_quendle_custom(out, tc, pipeline(enc, det_layer, NodeList_get_elem_at(preds, it)),
                              t);
    fputs("\n", out);
  }
}

node_ptr quendle_booleanize_enum_preds(BddEnc_ptr enc, SymbLayer_ptr det_layer, node_ptr expr) {
  return Booleanizer{enc, det_layer, st_of(enc), node_env_of(enc)}.run(expr);
}

// For a & (b & c) the loop writes a, moves right, writes b, and leaves c for the code below: three
// FORMULA lines. Only left operands recurse. Null and TRUE add no constraint and write nothing.
void Quendle_write_flatten_expr(FILE* out, TypeChecker_ptr tc, node_ptr expr, int t) {
  if (out == nullptr) return;
  // Conjunctions become one line per conjunct, iteratively along the
  // right spine so that long conjunctions need no deep recursion.
  while (expr != nullptr && (node_get_type(expr) == AND || node_get_type(expr) == CONS)) {
    Quendle_write_flatten_expr(out, tc, car(expr), t);
    expr = cdr(expr);
  }
  if (expr == nullptr || node_get_type(expr) == TRUE) return;
  if (node_get_type(expr) == CONTEXT) {
    fputs("\n# FIX MULTIPLE INVARS\nFORMULA ", out);
    // The left child is the context and the right one the expression. Flattening applies the
    // context here, because the printer would ignore it.
    print_sexp_quendle_custom(
        out, tc, Compile_FlattenSexp(TypeChecker_get_symb_table(tc), cdr(expr), car(expr)), t);
    fputs("\n", out);
    return;
  }
  fputs("FORMULA ", out);
  print_sexp_quendle_custom(out, tc, expr, t);
  fputs("\n", out);
}

void print_sexp_quendle_custom(FILE* out, TypeChecker_ptr tc, node_ptr expr, int t) {
  if (out == nullptr) return;
  TimedPrinter{out, tc, env_of(tc)}.print(expr, t);
}

void Quendle_booleanize_write_flatten_expr(FILE* out, BroxEnc_ptr enc, SymbLayer_ptr det_layer,
                                           node_ptr expr, int t) {
  TypeChecker_ptr tc = SymbTable_get_type_checker(st_of(BroxEnc_get_bdd_enc(enc)));
  // The whole expression is prepared first and split into lines afterwards, so conjunctions that
  // the preparation brings to the top also get lines of their own.
  Quendle_write_flatten_expr(out, tc, pipeline(enc, det_layer, expr), t);
}

void Quendle_write_all_vars_in_layers(FILE* out, BroxEnc_ptr enc, array_t* layer_names, int t) {
  BddEnc_ptr bdd = BroxEnc_get_bdd_enc(enc);
  OwnedList states, frozen, inputs;
  // The null last argument drops the defines, so only variables are declared.
  retrieve_symb_from_layers(st_of(bdd), layer_names, states, frozen, inputs, nullptr);
  write_vardecls_at_time(out, bdd, inputs, t);
  write_vardecls_at_time(out, bdd, frozen, t);
  write_vardecls_at_time(out, bdd, states, t);
}

// Writes an unrolling with n states, numbered 0 to n - 1, and the transitions between them. Either
// stream may be null, and both may be the same one. With n = 2 and first_trans = 0, decls gets the
// states at 0 and 1, the inputs at 0, the invariants at 0 and 1, and the one transition 0-1.
int Quendle_write_hierarchy(FILE* main, FILE* decls, BroxEnc_ptr enc, SymbLayer_ptr det_layer,
                            array_t* layer_names, array_t* second_layer_names, NodeList_ptr preds,
                            FlatHierarchy_ptr hierarchy, int first_trans, int n) {
  BddEnc_ptr bdd = BroxEnc_get_bdd_enc(enc);
  SymbTable_ptr st = st_of(bdd);
  OwnedList s1, i1, frozen, defines, s2, i2, frozen2;
  retrieve_symb_from_layers(st, layer_names, s1, frozen, i1, defines);
  if (second_layer_names != nullptr) {
    // State variables of the second group get their own list, but its defines join the first
    // group's, so one pass writes both.
    retrieve_symb_from_layers(st, second_layer_names, s2, frozen2, i2, defines);
  }

  declare_over(decls, bdd, s1, 0, n - 1);
  if (decls != nullptr) fputs("\n", decls);
  // Inputs belong to a transition, and n states have n - 1 of them, so the last step has no
  // inputs.
  declare_over(decls, bdd, i1, 0, n - 2);
  if (decls != nullptr) fputs("\n", decls);
  if (n <= 0) {
    if (decls != nullptr) fputs("\n", decls);
  } else {
    declare_over(decls, bdd, s2, 0, n - 1);
    if (decls != nullptr) fputs("\n", decls);
    defines_over(decls, enc, det_layer, defines, 0, n - 1);
  }

  if (main != nullptr) {
    fputs("\n# INITIAL CONDITION\n", main);
    // With a single stream the step 0 declarations already stand above, and the invariants and
    // predicates follow below, so only the initial condition is added. A separate main stream
    // repeats the declarations, invariants and predicates of step 0, because its formulas use
    // names it would not otherwise declare.
    if (main == decls) {
      Quendle_booleanize_write_flatten_expr(main, enc, det_layer, FlatHierarchy_get_init(hierarchy),
                                            0);
    } else {
      write_vardecls_at_time(main, bdd, s1, 0);
      write_defines_at_time(main, enc, det_layer, defines, 0);
      write_vardecls_at_time(main, bdd, s2, 0);
      Quendle_booleanize_write_flatten_expr(main, enc, det_layer, FlatHierarchy_get_init(hierarchy),
                                            0);
      Quendle_booleanize_write_flatten_expr(main, enc, det_layer,
                                            FlatHierarchy_get_invar(hierarchy), 0);
      write_predicate_defns_at_time(main, enc, det_layer, preds, 0);
    }
    fputs("\n", main);
  }

  for (int t = 0; t < n; ++t) {
    if (decls != nullptr) fprintf(decls, "\n# INVARIANT at step %d\n", t);
    Quendle_booleanize_write_flatten_expr(decls, enc, det_layer, FlatHierarchy_get_invar(hierarchy),
                                          t);
  }
  if (decls != nullptr) {
    // Transition t links states t and t + 1, so the last one starts at n - 2. A larger first_trans
    // leaves out the earlier ones: with n = 4 and first_trans = 2 only 2-3 is written.
    for (int t = first_trans; t <= n - 2; ++t) {
      fprintf(decls, "\n# TRANS at step %d-%d\n", t, t + 1);
      Quendle_booleanize_write_flatten_expr(decls, enc, det_layer,
                                            FlatHierarchy_get_trans(hierarchy), t);
    }
    for (int t = 0; t < n; ++t) write_predicate_defns_at_time(decls, enc, det_layer, preds, t);
  }

  return 0;
}

int Quendle_write_model_flat(KorvuEnv_ptr env, FlatHierarchy_ptr hierarchy, const char* path) {
  OptsHandler_ptr opts = node_env_options(env);
  Logger_ptr logger = node_env_logger(env);
  StreamMgr_ptr streams = node_env_streams(env);
  if (opt_verbose_level_gt(opts, 0)) {
    Logger_log(logger, "Writing SMT model into file \"%s\"..", path != nullptr ? path : "stdout");
  }
  // Checked before the file is opened, so that an existing file is not emptied when there is no
  // encoding to write from.
  BroxEnc_ptr enc = Brox_get_brox_encoding(env);
  if (enc == nullptr) {
    fputs("SMT model not built. Use the 'go_brox' command.\n", StreamMgr_get_error_stream(streams));
    return 1;
  }
  FILE* out = StreamMgr_get_output_stream(streams);
  if (path != nullptr) {
    out = fopen(path, "w");
    if (out == nullptr) {
      fprintf(StreamMgr_get_error_stream(streams), "Unable to open file \"%s\".\n", path);
      return 1;
    }
  }
  SymbTable_ptr st = FlatHierarchy_get_symb_table(hierarchy);
  array_t* layer_names =
      SymbTable_get_class_layer_names(st, SymbTable_get_default_layers_class_name(st));
  // This layer exists only during the call and receives what booleanizing declares in it.
  SymbLayer_ptr layer =
      SymbTable_create_layer(st, QUENDLE_WRITER_DET_LAYER, SYMB_LAYER_POS_DEFAULT);
  // A failure while writing comes back here as false and does not leave the function, so the layer
  // is removed and the file closed on both paths. The arguments 0 and 2 ask for two states and the
  // single transition between them, all in one stream.
  const bool written = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    Quendle_write_hierarchy(out, out, enc, layer, layer_names, nullptr, nullptr, hierarchy, 0, 2);
  });
  SymbTable_remove_layer(st, layer);
  if (opt_verbose_level_gt(opts, 0)) Logger_log(logger, ".. done.\n");
  fflush(out);
  // Only a file opened here is closed; the environment's output stream is flushed and left open.
  if (path != nullptr) fclose(out);
  return written ? 0 : 1;
}

// Builds the timed form of an expression as nodes where the printer builds text. NEXT and ATTIME
// disappear, having moved the time: next(x) & y at step 2 becomes the conjunction of the atoms
// x__AT3 and y__AT2. Null stays null, which lets the default case rebuild operators with one
// operand.
node_ptr Quendle_instantiate_expr_at_time(SymbTable_ptr st, node_ptr expr, int t) {
  if (expr == nullptr) return nullptr;
  KorvuEnv_ptr env = node_env_of(st);
  switch (node_get_type(expr)) {
    case FAILURE:
    case TRUE:
    case FALSE:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
      return expr;
    case NEXT:
      return Quendle_instantiate_expr_at_time(st, car(expr), next_step(t));
    case ATTIME:
      return Quendle_instantiate_expr_at_time(st, car(expr),
                                              attime_step(env, expr, t, "instantiate"));
    case ATOM:
    case DOT:
    case ARRAY:
    case BIT: {
      // A variable is replaced whole, whatever its name's shape: rebuilding
      // a dotted name over timed parts would name no variable.
      NodeMgr_ptr nodes = node_env_node_mgr(env);
      // A symbolic constant has the same value at each step, so it must not get a suffix.
      if (node_get_type(expr) == ATOM && SymbTable_is_symbol_constant(st, expr)) {
        return NodeMgr_find_atom(nodes, expr);
      }
      if (node_get_type(expr) != ATOM && !SymbTable_is_symbol_var(st, expr)) {
        // A dotted or bit name that is not a variable is returned as it is. An array access that
        // is not itself a variable is rebuilt instead, since its array and its index may both
        // contain variables that need the step.
        if (node_get_type(expr) != ARRAY) return expr;  // a constant's name
        return NodeMgr_find_node(nodes, node_get_type(expr),
                                 Quendle_instantiate_expr_at_time(st, car(expr), t),
                                 Quendle_instantiate_expr_at_time(st, cdr(expr), t));
      }
      auto* strings = utils_env_string_mgr(env);
      const std::string name = name_at_time(env, expr, t);
      // The timed name becomes one flat atom, even when the variable had a dotted or indexed name.
      // The text comes from the string manager and not from the local string, which is gone once
      // this function returns.
      return NodeMgr_find_node(
          nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, name.c_str())),
          nullptr);
    }
    default:
      return NodeMgr_find_node(node_env_node_mgr(env), node_get_type(expr),
                               Quendle_instantiate_expr_at_time(st, car(expr), t),
                               Quendle_instantiate_expr_at_time(st, cdr(expr), t));
  }
}
