/*
 * Builds, checks, prints and destroys parameter-synthesis problems. PSynthCompile_create_from_ast
 * reads the quantifier, parameters, options and formula from a flattened entry, wraps the formula
 * in an LTL property and hands it all to PSynthProblem_create. PSynthProblem_check_semantics then
 * needs a type checker and is a separate call, so creation alone says nothing about types or about
 * what the parameters refer to. The region starts as null and is filled in through
 * PSynthProblem_set_region.
 */
#include "tabri/core/prob/PSynthProblem.h"

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/prob/PSynthProblem_private.h"
#include "tabri/core/psynth/param/psynthKinds.h"
#include "tabri/core/utils/tabriPrint.h"

namespace {

KorvuEnv_ptr env_of(const PSynthProblem_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}

// Prints on one line without a line end. Parameters a and b, a universal property P and a
// minimised f give "{ a, b | VALID P, MIN(f) }", then the region, or [N/A] while none is set.
void print(Problem_ptr problem, OStream_ptr stream) {
  auto* self = PSYNTH_PROBLEM(problem);
  MasterPrinter_ptr printer = node_env_wff_printer(env_of(self));
  OStream_nprintf(stream, printer, "SYNTH %N := { ", self->name);
  const char* separator = "";
  for (Oiter it = Olist_first(self->params); !Oiter_is_end(it); it = Oiter_next(it)) {
    OStream_nprintf(stream, printer, "%s%N", separator, static_cast<node_ptr>(Oiter_element(it)));
    separator = ", ";
  }
  OStream_printf(stream, self->quantifier == PSYNTH_EXISTENTIAL ? " | SAT " : " | VALID ");
  OStream_nprintf(stream, printer, "%N", Prop_get_expr(self->property));
  // The function decides whether an optimisation is printed; without this test PSYNTH_OPT_NONE
  // would come out as MIN.
  if (self->opt_function != nullptr) {
    OStream_nprintf(stream, printer, ", %s(%N)", self->opt_kind == PSYNTH_OPT_MAX ? "MAX" : "MIN",
                    self->opt_function);
  }
  // 0 stands for no monotonicity and prints nothing; 1 gives MONOPOS and other values MONONEG.
  if (self->monotonicity != 0) {
    OStream_printf(stream, ", %s", self->monotonicity == 1 ? "MONOPOS" : "MONONEG");
  }
  OStream_printf(stream, " }");
  if (self->region != nullptr) {
    OStream_nprintf(stream, printer, ", region: %N", self->region);
  } else {
    OStream_printf(stream, ", region: [N/A]");
  }
  if (self->context != nullptr) OStream_nprintf(stream, printer, " IN %N", self->context);
}

void finalize(Object_ptr object, void*) {
  auto* self = PSYNTH_PROBLEM(object);
  // The members are released before the memory that holds the pointers to them.
  psynth_problem_deinit(self);
  MMfree(self);
}

// The types an optimisation function may have: infinite precision, words, and enumerations made up
// purely of integers. Others, such as Boolean, are refused by the check below.
bool is_numerical(SymbType_ptr t) {
  return SymbType_is_infinite_precision(t) || SymbType_is_word(t) || SymbType_is_pure_int_enum(t);
}

}  // namespace

void psynth_problem_init(PSynthProblem_ptr self, KorvuEnv_ptr env, node_ptr name, node_ptr context,
                         Olist_ptr params, int quantifier, int monotonicity, Prop_ptr property,
                         int opt_kind, node_ptr opt_function) {
  // Runs before the hooks are set, so that the base cannot undo them.
  problem_init(&self->__parent__, env);
  OBJECT(self)->finalize = finalize;
  OBJECT(self)->copy = nullptr;
  self->__parent__.print = print;
  self->name = name;
  self->context = context;
  // A copy, so the caller still has to destroy the list it passed in.
  self->params = Olist_copy(params);
  self->quantifier = quantifier;
  self->property = property;
  self->opt_kind = opt_kind;
  self->opt_function = opt_function;
  self->monotonicity = monotonicity;
  self->region = nullptr;
}

void psynth_problem_deinit(PSynthProblem_ptr self) {
  Olist_destroy(self->params);
  // The problem owns the property it was made with: nothing else keeps it.
  if (self->property != nullptr) Prop_destroy(self->property);
  // The base part goes last, after the members that were added on top of it.
  problem_deinit(&self->__parent__);
}

PSynthProblem_ptr PSynthProblem_create(KorvuEnv_ptr env, node_ptr name, node_ptr context,
                                       Olist_ptr params, int quantifier, int monotonicity,
                                       Prop_ptr property, int opt_kind, node_ptr opt_function) {
  auto* self = ALLOC(PSynthProblem_TAG, 1);
  psynth_problem_init(self, env, name, context, params, quantifier, monotonicity, property,
                      opt_kind, opt_function);
  return self;
}

void PSynthProblem_destroy(PSynthProblem_ptr self) {
  Problem_destroy(PROBLEM(self));
}

node_ptr PSynthProblem_get_name(const PSynthProblem_ptr self) {
  return self->name;
}

node_ptr PSynthProblem_get_context(const PSynthProblem_ptr self) {
  return self->context;
}

Olist_ptr PSynthProblem_get_params(const PSynthProblem_ptr self) {
  return self->params;
}

int PSynthProblem_get_monotonicity(const PSynthProblem_ptr self) {
  return self->monotonicity;
}

Prop_ptr PSynthProblem_get_property(const PSynthProblem_ptr self) {
  return self->property;
}

node_ptr PSynthProblem_get_region(const PSynthProblem_ptr self) {
  return self->region;
}

void PSynthProblem_set_region(PSynthProblem_ptr self, node_ptr region) {
  // Just the pointer is replaced; the former region is not released.
  self->region = region;
}

bool PSynthProblem_is_quantifier_universal(const PSynthProblem_ptr self) {
  return self->quantifier == PSYNTH_UNIVERSAL;
}

bool PSynthProblem_is_quantifier_existential(const PSynthProblem_ptr self) {
  return self->quantifier == PSYNTH_EXISTENTIAL;
}

void PSynthProblem_get_opt_function(const PSynthProblem_ptr self, node_ptr* function, int* kind) {
  // Each output is tested on its own, so a caller can ask for the function or the kind alone.
  if (function != nullptr) *function = self->opt_function;
  if (kind != nullptr) *kind = self->opt_kind;
}

// Checks parameters, then the property, then the optimisation function, and stops at the first
// failure. The problem itself is not changed.
bool PSynthProblem_check_semantics(const PSynthProblem_ptr self, TypeChecker_ptr checker) {
  KorvuEnv_ptr env = env_of(self);
  SymbTable_ptr st = TypeChecker_get_symb_table(checker);
  StreamMgr_ptr streams = node_env_streams(env);
  for (Oiter it = Olist_first(self->params); !Oiter_is_end(it); it = Oiter_next(it)) {
    // Names are looked up relative to the problem's context, which is null for a flattened entry.
    ResolveSymbol_ptr rs =
        SymbTable_resolve_symbol(st, static_cast<node_ptr>(Oiter_element(it)), self->context);
    if (ResolveSymbol_is_error(rs)) {
      ResolveSymbol_print_error_message(rs, node_env_wff_printer(env),
                                        StreamMgr_get_error_stream(streams));
      return false;
    }
    // The frozen-variable test uses the resolved name, since the name as written may be relative
    // to the context.
    node_ptr resolved = ResolveSymbol_get_resolved_name(rs);
    if (!SymbTable_is_symbol_frozen_var(st, resolved)) {
      tabri_error(env,
                  "ERROR: In param synth problem '%N': symbol '%N' does not refer a frozen "
                  "variable\n",
                  self->name, resolved);
      return false;
    }
  }
  if (!TypeChecker_check_property(checker, self->property)) {
    // The message is written in pieces: this opening up to the quote, the property in the user's
    // chosen print format, and the closing text.
    tabri_error(env, "ERROR: In param synth problem '%N': property \"", self->name);
    OStream_ptr err = StreamMgr_get_error_ostream(streams);
    Prop_print(self->property, err,
               static_cast<PropDb_PrintFmt>(get_prop_print_method(node_env_options(env))));
    // Flushed before the closing text is written by another call, so that the pieces come out in
    // order.
    OStream_flush(err);
    StreamMgr_print_error(streams, "\b\" is not correct or not well typed.\n");
    return false;
  }
  if (self->opt_function != nullptr) {
    // Defines are expanded and the context is applied here, so the type lookup that follows is
    // given a null context.
    node_ptr flat = Compile_FlattenSexpExpandDefine(st, self->opt_function, self->context);
    SymbType_ptr type = TypeChecker_get_expression_type(checker, flat, nullptr);
    // A null type means none could be found; it fails like a non-numerical one, and the message
    // then leaves the type out.
    if (type == nullptr || !is_numerical(type)) {
      tabri_error(env,
                  "ERROR: In param synth problem '%N': optimization function must be numerical, "
                  "not ",
                  self->name);
      if (type != nullptr) {
        SymbType_print(type, node_env_wff_printer(env), StreamMgr_get_error_stream(streams));
      }
      StreamMgr_print_error(streams, "\n");
      return false;
    }
  }
  return true;
}

// Takes the entry apart in one pass. Local data is allocated as late as possible, so that each
// error exit has little to free.
PSynthProblem_ptr PSynthCompile_create_from_ast(KorvuEnv_ptr env, node_ptr entry) {
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  node_ptr context = car(car(entry));
  node_ptr body = cdr(car(entry));
  node_ptr name = cdr(body);
  node_ptr quantifier = car(car(body));
  // Universal is the default and VALID leaves it in place; SAT switches to existential, and any
  // other node type is an internal error.
  int q = PSYNTH_UNIVERSAL;
  if (node_get_type(quantifier) == PSYNTH_PROB_SAT) {
    q = PSYNTH_EXISTENTIAL;
  } else if (node_get_type(quantifier) != PSYNTH_PROB_VALID) {
    ErrorMgr_internal_error(errors, "Invalid quantifier value: node %d", node_get_type(quantifier));
  }
  // For "a, b, c" the entry holds c, b, a; prepending each in turn gives c, then b, c, then a, b,
  // c.
  Olist_ptr params = Olist_create();
  // The reader keeps the parameters newest first; the problem takes them
  // in the order they were written.
  for (node_ptr l = car(quantifier); l != nullptr; l = cdr(l)) Olist_prepend(params, car(l));
  int opt_kind = PSYNTH_OPT_NONE;
  node_ptr opt_function = nullptr;
  int monotonicity = 0;
  // Options may come in any order, but at most one optimisation and one monotonicity are accepted.
  // MINU followed by MAXU fails at the second, because the function is already set.
  for (node_ptr l = cdr(car(body)); l != nullptr; l = cdr(l)) {
    node_ptr option = car(l);
    // A null option is not asked for its type.
    const int kind = option == nullptr ? 0 : node_get_type(option);
    if (kind == MINU || kind == MAXU) {
      if (opt_function != nullptr) {
        // The list is freed before the error is raised, since control is not expected to come back
        // here.
        Olist_destroy(params);
        ErrorMgr_internal_error(errors, "Optimization already set");
      }
      opt_kind = kind == MAXU ? PSYNTH_OPT_MAX : PSYNTH_OPT_MIN;
      opt_function = car(option);
    } else if (kind == MONOPOS || kind == MONONEG) {
      if (monotonicity != 0) {
        Olist_destroy(params);
        ErrorMgr_internal_error(errors, "Optimization already set");
      }
      monotonicity = kind == MONOPOS ? 1 : 2;
    }
  }
  // Created after the option loop, so the error exits above have no property to release. The
  // problem takes it over.
  Prop_ptr property = Prop_create_partial(env, cdr(quantifier), Prop_Ltl);
  PSynthProblem_ptr problem = PSynthProblem_create(env, name, context, params, q, monotonicity,
                                                   property, opt_kind, opt_function);
  // The problem made its own copy, so this list is done with.
  Olist_destroy(params);
  return problem;
}
