/*
 * Implements a property: its formula, type, outcome and state machines, with parsing, printing and
 * verification around them. Functions starting with a lower-case prop_ are mostly default
 * behaviours stored as pointers in the object by prop_init, and the matching Prop_ functions call
 * through those pointers, so a derived kind can replace them. A formula is usually a CONTEXT node
 * with the context in its car and the body in its cdr, and the printing and flattening code splits
 * it that way. Verification goes from the property's type to a table of checkers that must have
 * been filled beforehand.
 */
#include "korvu/core/node/node_env.h"
#include "korvu/core/prob/prop/Prop.h"

#include <cstring>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/prob/prop/Prop_private.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils.h"
#include "korvu/core/wff/rewriters/MasterWffRewriter.h"
#include "korvu/core/wff/rewriters/WffRewriterBase.h"
#include "korvu/core/wff/wff.h"

static KorvuEnv_ptr env_of(const Prop_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}

// Finalize hook reached through Object_destroy. It tears down the contents first and frees the
// memory last, since prop_deinit still reads the fields.
static void prop_finalize(Object_ptr object, void*) {
  Prop_ptr self = PROP(object);
  prop_deinit(self);
  FREE(self);
}

// Copy hook reached through Object_copy. The new block is raw memory, so prop_copy_aux has to give
// every field a value.
static Object_ptr prop_copy(const Object_ptr object) {
  Prop_ptr copy = ALLOC(Prop_TAG, 1);
  prop_copy_aux(PROP(object), copy);
  return OBJECT(copy);
}

// Puts a property into its empty state: no formula, no machines, an empty cone and the default
// methods. The status starts as Prop_NoStatus, which prop_verify ignores, so a property is not
// checked until something sets it to Prop_Unchecked.
void prop_init(Prop_ptr self, KorvuEnv_ptr env) {
  problem_init(PROBLEM(self), env);
  self->index = 0;
  self->expr = nullptr;
  self->name = nullptr;
  self->cone = Set_MakeEmpty();
  self->type = Prop_NoType;
  self->status = Prop_NoStatus;
  self->number = PROP_NUMBER_UNCHECKED;
  self->trace = 0;
  self->scalar_fsm = nullptr;
  self->bool_fsm = nullptr;
  self->bdd_fsm = nullptr;
  self->be_fsm = nullptr;
  self->determ_layer = nullptr;
  self->get_expr = prop_get_expr;
  self->get_type_as_string = prop_get_type_as_string;
  self->print = prop_print;
  self->print_truncated = prop_print_truncated;
  self->print_db_tabular = prop_print_db_tabular;
  self->print_db_xml = prop_print_db_xml;
  self->verify = prop_verify;
  self->convert_to_invar = prop_convert_to_invar;
  self->set_environment_fsms = prop_set_environment_fsms;
  // Set after problem_init so that destroying or copying through the base object runs the
  // property's own versions.
  OBJECT(self)->finalize = prop_finalize;
  OBJECT(self)->copy = prop_copy;
}

void prop_deinit(Prop_ptr self) {
  // Its layer leaves the encodings while they are still there: the core's
  // shut-down destroys the properties before the encodings.
  Prop_destroy_coi_for_bmc(self);
  // The machines and the cone are released before the base part, the reverse of the order in which
  // prop_init built them.
  prop_destroy_fsms(self);
  Set_ReleaseSet(self->cone);
  problem_deinit(PROBLEM(self));
}

// Fills a freshly allocated property from another one. The formula and name nodes are shared by
// pointer, which fits prop_deinit, as it frees neither of them. The method pointers are taken from
// the source, so a property with replaced behaviour keeps it in its copies.
void prop_copy_aux(const Prop_ptr self, Prop_ptr copy) {
  problem_copy_aux(PROBLEM(self), PROBLEM(copy));
  copy->index = self->index;
  copy->expr = self->expr;
  copy->name = self->name;
  copy->cone = Set_Copy(self->cone);  // frozen: shared, one reference more
  copy->type = self->type;
  copy->status = self->status;
  copy->number = self->number;
  copy->trace = self->trace;
  // Cleared before the setters below run, so that they find null in the copy and not the
  // indeterminate contents of new memory.
  copy->scalar_fsm = nullptr;
  copy->bool_fsm = nullptr;
  copy->bdd_fsm = nullptr;
  copy->be_fsm = nullptr;
  // The layer stays with the source. With none held here, destroying the copy removes nothing from
  // the encodings or the symbol table.
  copy->determ_layer = nullptr;
  prop_set_scalar_sexp_fsm(copy, self->scalar_fsm, true);
  prop_set_bool_sexp_fsm(copy, self->bool_fsm, true);
  prop_set_bdd_fsm(copy, self->bdd_fsm, true);
  prop_set_be_fsm(copy, self->be_fsm, true);
  copy->get_expr = self->get_expr;
  copy->get_type_as_string = self->get_type_as_string;
  copy->print = self->print;
  copy->print_truncated = self->print_truncated;
  copy->print_db_tabular = self->print_db_tabular;
  copy->print_db_xml = self->print_db_xml;
  copy->verify = self->verify;
  copy->convert_to_invar = self->convert_to_invar;
  copy->set_environment_fsms = self->set_environment_fsms;
}

Prop_ptr Prop_create(KorvuEnv_ptr env) {
  Prop_ptr self = ALLOC(Prop_TAG, 1);
  prop_init(self, env);
  return self;
}

// Builds a property that is ready to verify but not registered in a database: index -1 makes
// Prop_print fall back to the formula text, and Prop_Unchecked lets prop_verify run.
Prop_ptr Prop_create_partial(KorvuEnv_ptr env, node_ptr expr, Prop_Type type) {
  Prop_ptr self = Prop_create(env);
  self->index = -1;
  self->status = Prop_Unchecked;
  self->expr = expr;
  self->type = type;
  return self;
}

// Word for the type in the parse error message. Types not listed are reported as CTL;
// prop_check_parse_type limits the callers to parseable types beforehand.
static const char* parse_error_name(Prop_Type type) {
  switch (type) {
    case Prop_Psl:
      return "PSL";
    case Prop_Ltl:
      return "LTL";
    case Prop_Invar:
      return "Invar";
    case Prop_Compute:
      return "Quantitative";
    default:
      return "CTL";
  }
}

// Reads a property text of a parseable type; null after a message.
node_ptr prop_parse_text(KorvuEnv_ptr env, const char* text, Prop_Type type) {
  // Stays null unless a parse succeeds, so the single test after the protected block covers a
  // reader's failure code, an empty result and a raised error alike.
  node_ptr expr = nullptr;
  // A syntax error raised by the reader is a failed parse like any other.
  ErrorMgr_protect(node_env_error_mgr(env), [&] {
    node_ptr parsed = nullptr;
    const char* argv[2] = {"", text};
    if (type == Prop_Psl) {
      // This return leaves only the lambda; control continues at the null test below, which prints
      // the message.
      if (Parser_read_psl_from_string(env, 2, argv, &parsed) != 0 || parsed == nullptr) return;
      expr = parsed;
      if (node_get_type(parsed) == CONTEXT) {
        // The parsed context is normalised against an empty outer context and the node is rebuilt
        // around the unchanged body, so the PSL formula carries its context in the same form as
        // flattened names.
        node_ptr ctx = CompileFlatten_concat_contexts(env, nullptr, car(parsed));
        expr = PslNode_new_context(node_env_node_mgr(env), ctx, cdr(parsed));
      }
    } else if (Parser_ReadCmdFromString(env, 2, argv, PropType_to_parsing_string(type), ";\n",
                                        &parsed) == 0 &&
               parsed != nullptr) {
      // The reader returns a wrapper node here, and the formula is its car. The PSL branch above
      // takes the parsed node itself.
      expr = car(parsed);
    }
  });
  if (expr == nullptr) {
    StreamMgr_print_error(node_env_streams(env), "Parsing error: expected an \"%s\" expression.\n",
                          parse_error_name(type));
  }
  return expr;
}

// Refuses the types that cannot be parsed; false after a message.
bool prop_check_parse_type(KorvuEnv_ptr env, Prop_Type type) {
  StreamMgr_ptr s = node_env_streams(env);
  if (type == Prop_NoType) {
    StreamMgr_print_error(s, "Required to parse a property of unknonw type.\n");
    return false;
  }
  if (type == Prop_CompId) {
    StreamMgr_print_error(s,
                          "Required to parse a property of Prop_CompId. Use "
                          "PropDbAccessor_prop_parse_name instead\n");
    return false;
  }
  // The enum values are consecutive, so this range accepts 102 to 106, from Prop_Ctl to
  // Prop_Compute. The excluded neighbours 101 and 107 have already been answered above with
  // messages of their own.
  if (type < Prop_Ctl || type > Prop_Compute) {
    StreamMgr_print_error(s, "Required to parse a property of unsupported type.\n");
    return false;
  }
  return true;
}

// Asking for Prop_NoType or Prop_CompId is a programming error and stops after the message, while
// another unsupported type or a syntax error gives null. The result keeps index 0 and
// Prop_NoStatus from prop_init, unlike one from Prop_create_partial, so prop_verify skips it until
// its status is set.
Prop_ptr Prop_create_from_string(KorvuEnv_ptr env, const char* text, Prop_Type type) {
  if (type == Prop_NoType || type == Prop_CompId) {
    prop_check_parse_type(env, type);
    UTIL_REACHED_INVALID_CODE();
  }
  if (!prop_check_parse_type(env, type)) return nullptr;
  node_ptr expr = prop_parse_text(env, text, type);
  if (expr == nullptr) return nullptr;
  Prop_ptr self = Prop_create(env);
  self->expr = expr;
  self->type = type;
  return self;
}

// Makes one partial property for each list element. A null list gives an empty set, and a formula
// listed twice gives two separate property objects.
Set_t Prop_set_from_formula_list(KorvuEnv_ptr env, node_ptr list, Prop_Type type) {
  Set_t result = Set_MakeEmpty();
  for (node_ptr l = list; l != nullptr; l = cdr(l)) {
    // The set returned by the call replaces the old handle, so the result must be assigned back on
    // each round.
    result = Set_AddMember(result,
                           reinterpret_cast<Set_Element_t>(Prop_create_partial(env, car(l), type)));
  }
  return result;
}

// Goes through the object's copy hook and not straight to prop_copy, so a derived kind can supply
// a copy of its own size.
Prop_ptr Prop_copy(Prop_ptr self) {
  return PROP(Object_copy(OBJECT(self)));
}

// Runs the finalize hook, which also removes the property's determinization layer, so the
// encodings must still exist at this point.
void Prop_destroy(Prop_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

Prop_Type Prop_get_type(const Prop_ptr self) {
  return self->type;
}
Prop_Status Prop_get_status(const Prop_ptr self) {
  return self->status;
}
void Prop_set_status(Prop_ptr self, Prop_Status status) {
  self->status = status;
}
int Prop_get_number(const Prop_ptr self) {
  return self->number;
}
void Prop_set_number(Prop_ptr self, int number) {
  self->number = number;
}
void Prop_set_number_infinite(Prop_ptr self) {
  self->number = PROP_NUMBER_INFINITE;
}
void Prop_set_number_undefined(Prop_ptr self) {
  self->number = PROP_NUMBER_UNDEFINED;
}
int Prop_get_trace(const Prop_ptr self) {
  return self->trace;
}
void Prop_set_trace(Prop_ptr self, int trace) {
  self->trace = trace;
}
int Prop_get_index(const Prop_ptr self) {
  return self->index;
}
void Prop_set_index(Prop_ptr self, int index) {
  self->index = index;
}
node_ptr Prop_get_name(const Prop_ptr self) {
  return self->name;
}
void Prop_set_name(Prop_ptr self, node_ptr name) {
  self->name = name;
}
Set_t Prop_get_cone(const Prop_ptr self) {
  return self->cone;
}
// Takes the caller's reference over; frozen so that copies of the property
// share it. The cone computation may hand back the very set held already,
// with one reference more: the old reference goes after the new is kept.
void Prop_set_cone(Prop_ptr self, Set_t cone) {
  Set_t old = self->cone;
  self->cone = Set_Freeze(cone);
  Set_ReleaseSet(old);
}

SexpFsm_ptr Prop_get_scalar_sexp_fsm(const Prop_ptr self) {
  return self->scalar_fsm;
}
BoolSexpFsm_ptr Prop_get_bool_sexp_fsm(const Prop_ptr self) {
  return self->bool_fsm;
}
BddFsm_ptr Prop_get_bdd_fsm(const Prop_ptr self) {
  return self->bdd_fsm;
}
BeFsm_ptr Prop_get_be_fsm(const Prop_ptr self) {
  return self->be_fsm;
}

// Default for the get_expr hook: the formula exactly as stored, with its CONTEXT node if it has
// one.
node_ptr prop_get_expr(const Prop_ptr self) {
  return self->expr;
}

node_ptr Prop_get_expr(const Prop_ptr self) {
  return self->get_expr(self);
}

// Core form that skips the removal of bounded LTL operators done by Prop_get_expr_core. Temporal
// defines and temporal operators inside atoms are also left as they are.
node_ptr Prop_get_expr_core_keep_ltl_bop(const Prop_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  node_ptr expr = Prop_get_expr(self);
  if (self->type == Prop_Psl) expr = PslNode_convert_psl_to_core(env, expr);
  return Compile_pop_distrib_ops(env, expr);
}

// Core form used for flattening and for the rewriting test. The steps nest from the inside out:
// PSL conversion, temporal defines, bounded LTL operators, distributed operators, then temporal
// operators inside atoms. Each step works on the previous result, so changing the order changes
// what the later ones see.
node_ptr Prop_get_expr_core(const Prop_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  node_ptr expr = Prop_get_expr(self);
  if (self->type == Prop_Psl) expr = PslNode_convert_psl_to_core(env, expr);
  // A define that holds a temporal operator is read as its body, whose
  // temporal operators the rewritings below then take out of the atoms as
  // the property's own: left a name, the encoders met them in the model.
  expr = Compile_spell_temporal_defines(Prop_get_symb_table(self), expr);
  return Compile_temporal_out_of_atoms(
      env, Compile_pop_distrib_ops(env, Compile_remove_ltl_bop(env, expr)));
}

// For cone computation a PSL formula only has its forall replicators removed; it is not converted
// to core form.
node_ptr Prop_get_expr_core_for_coi(const Prop_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  node_ptr expr = Prop_get_expr(self);
  if (self->type == Prop_Psl) expr = PslNode_remove_forall_replicators(env, expr);
  return Compile_pop_distrib_ops(env, expr);
}

// Flattens the core formula in its own context. An expression without a CONTEXT node is returned
// in core form without being flattened, and null stays null.
node_ptr Prop_get_flattened_expr(const Prop_ptr self, SymbTable_ptr st) {
  node_ptr expr = Prop_get_expr_core(self);
  if (expr != nullptr && node_get_type(expr) == CONTEXT) {
    return Compile_FlattenSexp(st, cdr(expr), car(expr));
  }
  return expr;
}

// The text returned is allocated and belongs to the caller, who releases it with FREE.
static char* sprint(KorvuEnv_ptr env, node_ptr n) {
  return sprint_node(node_env_wff_printer(env), n);
}

// Strips one CONTEXT node if there is one; null and bare expressions pass through unchanged.
static node_ptr body_of(node_ptr expr) {
  return expr != nullptr && node_get_type(expr) == CONTEXT ? cdr(expr) : expr;
}

char* Prop_get_text(const Prop_ptr self) {
  return sprint(env_of(self), body_of(Prop_get_expr(self)));
}

// A missing CONTEXT node and a null context both mean the top level, written as "Main". That word
// is duplicated so the caller can free the result in either case.
char* Prop_get_context_text(const Prop_ptr self) {
  node_ptr expr = Prop_get_expr(self);
  if (expr != nullptr && node_get_type(expr) == CONTEXT && car(expr) != nullptr) {
    return sprint(env_of(self), car(expr));
  }
  return util_strsav("Main");
}

char* Prop_get_name_as_string(const Prop_ptr self) {
  return sprint(env_of(self), self->name);
}

// Replicators are removed before the test because the question concerns the formula under them.
// Prop_verify uses the answer to send a PSL property to the LTL checker.
bool Prop_is_psl_ltl(const Prop_ptr self) {
  if (self->type != Prop_Psl) return false;
  KorvuEnv_ptr env = env_of(self);
  return PslNode_is_handled_psl(env, PslNode_remove_forall_replicators(env, Prop_get_expr(self)));
}

bool Prop_is_psl_obe(const Prop_ptr self) {
  if (self->type != Prop_Psl) return false;
  KorvuEnv_ptr env = env_of(self);
  return PslNode_is_obe(PslNode_remove_forall_replicators(env, Prop_get_expr(self)));
}

// Splits the core formula into context and body, since the rewriter takes them separately. PSL
// properties answer false without being examined. The rewriter is created only for this question
// and destroyed before returning.
bool Prop_needs_rewriting(SymbTable_ptr st, const Prop_ptr self) {
  if (self->type == Prop_Psl) return false;
  node_ptr core = Prop_get_expr_core(self);
  node_ptr ctx = nullptr;
  if (core != nullptr && node_get_type(core) == CONTEXT) {
    ctx = car(core);
    core = cdr(core);
  }
  MasterWffRewriter_ptr rw = MasterWffRewriter_create(env_of(self));
  bool needed =
      MasterWffRewriter_is_rewriting_needed(rw, st, WFF_REWRITER_REWRITE_INPUT_NEXT, core, ctx);
  MasterWffRewriter_destroy(rw);
  return needed;
}

const char* PropType_to_string(Prop_Type type) {
  switch (type) {
    case Prop_NoType:
      return "NoType";
    case Prop_Ctl:
      return "CTL";
    case Prop_Ltl:
      return "LTL";
    case Prop_Psl:
      return "PSL";
    case Prop_Invar:
      return "Invar";
    case Prop_Compute:
      return "Quantitative";
    case Prop_CompId:
      fprintf(stderr, "COMPID unhandled!");
      UTIL_REACHED_INVALID_CODE();
  }
  UTIL_REACHED_INVALID_CODE();
}

// Start word that tells the reader which kind of expression follows. The blank at the end
// separates it from the property text, so it has to stay.
const char* PropType_to_parsing_string(Prop_Type type) {
  switch (type) {
    case Prop_NoType:
      return "SIMPWFF ";
    case Prop_Ctl:
      return "CTLWFF ";
    case Prop_Ltl:
      return "LTLWFF ";
    case Prop_Psl:
      return "PSLWFF ";
    case Prop_Invar:
      return "NEXTWFF ";
    case Prop_Compute:
      return "COMPWFF ";
    case Prop_CompId:
      return "COMPID ";
  }
  UTIL_REACHED_INVALID_CODE();
}

// Maps a type to the grammar node of its declaration. Prop_NoType and Prop_CompId have no such
// node and end in the invalid-code stop.
int PropType_to_node_type(Prop_Type type) {
  switch (type) {
    case Prop_Ctl:
      return SPEC;
    case Prop_Ltl:
      return LTLSPEC;
    case Prop_Psl:
      return PSLSPEC;
    case Prop_Invar:
      return INVARSPEC;
    case Prop_Compute:
      return COMPUTE;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

const char* prop_get_type_as_string(Prop_ptr self) {
  return PropType_to_string(self->type);
}

const char* Prop_get_type_as_string(Prop_ptr self) {
  return self->get_type_as_string(self);
}

const char* Prop_get_status_as_string(const Prop_ptr self) {
  switch (self->status) {
    case Prop_NoStatus:
      return "NoStatus";
    case Prop_Unchecked:
      return "Unchecked";
    case Prop_True:
      return "True";
    case Prop_False:
      return "False";
    case Prop_Number:
      return "Number";
  }
  UTIL_REACHED_INVALID_CODE();
}

// XML output has its own vocabulary: Prop_NoStatus becomes UNKNOWN here, whereas
// Prop_get_status_as_string gives NoStatus.
static const char* status_xml_word(Prop_Status status) {
  switch (status) {
    case Prop_NoStatus:
      return "UNKNOWN";
    case Prop_Unchecked:
      return "UNCHECKED";
    case Prop_True:
      return "TRUE";
    case Prop_False:
      return "FALSE";
    case Prop_Number:
      return "NUMBER";
  }
  UTIL_REACHED_INVALID_CODE();
}

// The negative constants -1, -2 and -3 stand for outcomes without a value; other numbers are
// printed in decimal, so 7 gives "7". Each branch returns an allocated string, so the caller can
// always FREE it.
char* Prop_get_number_as_string(const Prop_ptr self) {
  switch (self->number) {
    case PROP_NUMBER_INFINITE:
      return util_strsav("Infinite");
    case PROP_NUMBER_UNCHECKED:
      return util_strsav("Unchecked");
    case PROP_NUMBER_UNDEFINED:
      return util_strsav("Undefined");
    default:
      return util_strsav(std::to_string(self->number).c_str());
  }
}

// Returns 0 on a match and 1 after printing a message, so the result can serve as a command's
// error code.
int Prop_check_type(const Prop_ptr self, Prop_Type type) {
  if (self->type == type) return 0;
  StreamMgr_ptr s = node_env_streams(env_of(self));
  if (type >= Prop_NoType && type <= Prop_CompId) {
    StreamMgr_print_error(s, "Error: specified property type is %s, but type %s was expected.\n",
                          Prop_get_type_as_string(self), PropType_to_string(type));
  } else {
    // A value outside the enum has no word in PropType_to_string, so it is printed as a number.
    StreamMgr_print_error(s,
                          "Error: specified property type is %s, but a different type (%d) was "
                          "expected.\n",
                          Prop_get_type_as_string(self), static_cast<int>(type));
  }
  return 1;
}

// Default for the print hook. The body comes first with a blank after it, then IN and the context
// when there is one; a null context prints the body alone.
void prop_print(const Prop_ptr self, OStream_ptr stream) {
  MasterPrinter_ptr printer = node_env_wff_printer(env_of(self));
  node_ptr expr = Prop_get_expr(self);
  if (expr != nullptr && node_get_type(expr) == CONTEXT) {
    OStream_nprintf(stream, printer, "%N ", cdr(expr));
    if (car(expr) != nullptr) OStream_nprintf(stream, printer, "IN %N", car(expr));
  } else {
    OStream_nprintf(stream, printer, "%N ", expr);
  }
}

void prop_print_truncated(const Prop_ptr self, OStream_ptr stream) {
  KorvuEnv_ptr env = env_of(self);
  node_ptr expr = Prop_get_expr(self);
  char* text = sprint(env, body_of(expr));
  std::string body = text != nullptr ? text : "";
  FREE(text);
  // A body of exactly 40 characters is kept whole. One of 41 is cut to its first 40 and gains "
  // [...]". The context printed afterwards is not counted in this limit.
  if (body.size() > 40) body = body.substr(0, 40) + " [...]";
  OStream_printf(stream, "%s", body.c_str());
  if (expr != nullptr && node_get_type(expr) == CONTEXT && car(expr) != nullptr) {
    OStream_nprintf(stream, node_env_wff_printer(env), " IN %N", car(expr));
  }
}

// Formats fall back when their data is missing: a property without a name is printed by index, and
// one with index -1 by its truncated formula. An unnamed property with index 3 therefore gives
// "[3] ", and an unnamed partial one gives its shortened text.
void Prop_print(Prop_ptr self, OStream_ptr stream, PropDb_PrintFmt fmt) {
  switch (fmt) {
    case PROPDB_PRINT_FMT_FORMULA:
      self->print(self, stream);
      return;
    case PROPDB_PRINT_FMT_FORMULA_TRUNC:
      self->print_truncated(self, stream);
      return;
    case PROPDB_PRINT_FMT_INDEX:
      if (self->index == -1) return Prop_print(self, stream, PROPDB_PRINT_FMT_FORMULA_TRUNC);
      OStream_printf(stream, "[%d] ", self->index);
      return;
    case PROPDB_PRINT_FMT_NAME:
      if (self->name == nullptr) return Prop_print(self, stream, PROPDB_PRINT_FMT_INDEX);
      OStream_nprintf(stream, node_env_wff_printer(env_of(self)), "'%N'", self->name);
      return;
  }
  UTIL_REACHED_INVALID_CODE();
}

// Writes a two-line table entry. The index is padded with zeros to three digits, so 7 starts the
// line as "007 :", and the type and result columns are padded to 15 characters to line up across
// properties.
void prop_print_db_tabular(const Prop_ptr self, OStream_ptr stream) {
  KorvuEnv_ptr env = env_of(self);
  OStream_printf(stream, "%.3d :", self->index);
  prop_print(self, stream);
  OStream_printf(stream, "\n");
  OStream_printf(stream, "  [%-15s", self->get_type_as_string(self));
  // A COMPUTE property shows its number in the column where the others show their status.
  if (self->type == Prop_Compute) {
    char* number = Prop_get_number_as_string(self);
    OStream_printf(stream, "%-15s", number);
    FREE(number);
  } else {
    OStream_printf(stream, "%-15s", Prop_get_status_as_string(self));
  }
  // Trace 0 means that no trace is attached, which matches the initial value in prop_init.
  if (self->trace == 0) {
    OStream_printf(stream, "N/A    ");
  } else {
    OStream_printf(stream, "%-7d", self->trace);
  }
  if (self->name != nullptr) {
    OStream_nprintf(stream, node_env_wff_printer(env), "%N", self->name);
  } else {
    OStream_printf(stream, "N/A");
  }
  OStream_printf(stream, "]\n");
}

// Writes text escaped for XML through the stream's file.
static void print_xml_escaped(OStream_ptr stream, const char* text) {
  // The escaped text goes straight to the underlying file, so output still pending in the stream
  // must be written first or it would appear after this text.
  OStream_flush(stream);
  Utils_str_escape_xml_file(text != nullptr ? text : "", OStream_get_stream(stream));
}

void prop_print_db_xml(const Prop_ptr self, OStream_ptr stream) {
  KorvuEnv_ptr env = env_of(self);
  OStream_printf(stream, "  <property>\n");
  OStream_printf(stream, "    <name>");
  if (self->name != nullptr) {
    char* name = sprint(env, self->name);
    print_xml_escaped(stream, name);
    FREE(name);
  }
  OStream_printf(stream, "</name>\n");
  OStream_printf(stream, "    <index>%d</index>\n", self->index);
  // The formula is put in a CDATA section because operators such as < and & would otherwise be
  // read as markup. The name and type go through the escaping function instead.
  OStream_printf(stream, "    <formula><![CDATA[\n");
  Prop_print(self, stream, PROPDB_PRINT_FMT_FORMULA);
  OStream_printf(stream, "\n]]>\n");
  OStream_printf(stream, "</formula>\n");
  OStream_printf(stream, "    <type>");
  print_xml_escaped(stream, self->get_type_as_string(self));
  OStream_printf(stream, "</type>\n");
  OStream_printf(stream, "    <status>%s</status>\n", status_xml_word(self->status));
  OStream_printf(stream, "    <bound>-1</bound>\n");
  OStream_printf(stream, "    <trace>%d</trace>\n", self->trace);
  OStream_printf(stream, " </property>\n\n");
}

// Both known formats return from the switch, so the error call below is reached only for a value
// outside the enum.
void Prop_print_db(Prop_ptr self, OStream_ptr stream, Prop_PrintFmt fmt) {
  switch (fmt) {
    case PROP_PRINT_FMT_TABULAR:
      return self->print_db_tabular(self, stream);
    case PROP_PRINT_FMT_XML:
      return self->print_db_xml(self, stream);
  }
  ErrorMgr_internal_error(node_env_error_mgr(env_of(self)), "Unsupported print format");
}

void Prop_set_printer(FILE* file, Prop_ptr self, PropDb_PrintFmt fmt) {
  OStream_ptr stream = OStream_create(file);
  Prop_print(self, stream, fmt);
  OStream_destroy_safe(stream);
}

// The checkers are reached through this table, which the checking packages
// fill when they start: the properties layer sits below them. Process-wide:
// the same checkers serve every environment.
PropCheckers* Prop_checkers() {
  // Value-initialised, so each entry is null until a package installs its checker. run_checker
  // relies on that to recognise a missing one.
  static PropCheckers checkers{};
  return &checkers;
}

// The word in what is used only for the error message. Reporting a missing checker must not return
// here, since the call after it goes through the same pointer.
static void run_checker(Prop_ptr self, void (*checker)(KorvuEnv_ptr, Prop_ptr), const char* what) {
  KorvuEnv_ptr env = env_of(self);
  if (checker == nullptr) {
    ErrorMgr_internal_error(node_env_error_mgr(env), "no %s checker is available", what);
  }
  checker(env, self);
}

// Chooses a checker by type. Only Prop_Unchecked properties are handled, so a second call on one
// with a settled result does nothing. The result is left to the checker to record; nothing is
// stored here.
void prop_verify(Prop_ptr self) {
  if (self->status != Prop_Unchecked) return;
  KorvuEnv_ptr env = env_of(self);
  OptsHandler_ptr opts = node_env_options(env);
  PropCheckers* c = Prop_checkers();
  switch (self->type) {
    case Prop_Ltl:
      return run_checker(self, c->ltl, "LTL");
    case Prop_Psl:
      // LTL-style PSL is tried first. What remains must be OBE, the branching-time part of PSL,
      // and is then checked exactly like a CTL property through the fallthrough.
      if (Prop_is_psl_ltl(self)) return run_checker(self, c->ltl, "LTL");
      if (!Prop_is_psl_obe(self)) ErrorMgr_error_psl_not_supported_feature(node_env_error_mgr(env));
      [[fallthrough]];
    case Prop_Ctl:
      // The AG-only checker is used only when forward search is enabled too. With AG-only set
      // alone, a warning is printed and the ordinary CTL checker does the work.
      if (opt_ag_only(opts)) {
        if (opt_forward_search(opts)) return run_checker(self, c->ag_only, "AG-only");
        ErrorMgr_warning_ag_only_without_reachables(node_env_error_mgr(env));
      }
      return run_checker(self, c->ctl, "CTL");
    case Prop_Invar:
      return run_checker(self, c->invar, "invariant");
    case Prop_Compute:
      return run_checker(self, c->compute, "COMPUTE");
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

void Prop_verify(Prop_ptr self) {
  self->verify(self);
}

// Turns an LTL property of the form G p, or a CTL one of the form AG p, into a new invariant
// property p when p is propositional. Null means that no conversion applies, which includes PSL,
// COMPUTE and properties that are invariants already. The source is left unchanged and the caller
// owns the result.
Prop_ptr prop_convert_to_invar(Prop_ptr self) {
  switch (self->type) {
    case Prop_Psl:
    case Prop_Invar:
    case Prop_Compute:
      return nullptr;
    case Prop_Ctl:
    case Prop_Ltl:
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  node_ptr expr = Prop_get_expr(self);
  node_ptr ctx = car(expr);
  node_ptr body = cdr(expr);
  // The operator has to be the outermost one of the body: G p qualifies for LTL, while F G p does
  // not.
  const int wanted = self->type == Prop_Ltl ? G : AG;
  if (body == nullptr || node_get_type(body) != wanted) return nullptr;
  node_ptr p = car(body);
  KorvuEnv_ptr env = env_of(self);
  SymbTable_ptr st = compile_env_symb_table(env);
  if (!Wff_is_propositional(st, p, ctx, false)) return nullptr;
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // The invariant keeps the original context so that names in p resolve as before. As a partial
  // property it starts unchecked with index -1, whatever outcome the source had.
  return Prop_create_partial(env, NodeMgr_find_node(nodes, CONTEXT, ctx, p), Prop_Invar);
}

Prop_ptr Prop_convert_to_invar(Prop_ptr self) {
  return self->convert_to_invar(self);
}

static void print_prop_db_hook(Prop_ptr prop, OStream_ptr stream) {
  Prop_print_db(prop, stream, PROP_PRINT_FMT_TABULAR);
}

// The error manager passes the print method as a plain int; it must be a PropDb_PrintFmt value, or
// Prop_print ends in its invalid-code stop.
static void print_spec_hook(OStream_ptr stream, Prop_ptr prop, int method) {
  OStream_printf(stream, "specification ");
  Prop_print(prop, stream, static_cast<PropDb_PrintFmt>(method));
  OStream_printf(stream, " ");
}

// Stores function pointers in the error manager, which can then print properties without depending
// on this layer. Repeating the call just stores the same pointers again.
void Prop_install_error_hooks() {
  ErrorMgr_hooks()->print_prop_db = print_prop_db_hook;
  ErrorMgr_hooks()->print_spec = print_spec_hook;
}
