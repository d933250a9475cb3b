/*
 * Maps the type tags of a state machine's symbol table to theory codes and tests them against the
 * caller's mask, stopping at the first that does not fit. Integer and real tags also depend on the
 * tags seen before them, which one Marks value carries through the loop of a single check. The
 * report variants turn the resulting code into a message and a 0 or 1. The package functions at
 * the end install and remove the extended walkers in a fixed order.
 */
#include "tabri/core/compile/TabriCompile.h"

#include <cstdint>

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tabri/core/compile/TabriCompileWalkers.h"
#include "tabri/core/compile/type_checking/TabriCheckers.h"

namespace {

// These values are compared with the integer stored in the environment under ENV_TIME_DOMAIN_TYPE,
// so they must stay equal to the ones stored there.
enum TimeDomain { UNTIMED = 1, DISCRETE = 2, CONTINUOUS = 3 };

// One shared bit is enough, so passing an OR of two codes asks whether either of them is allowed.
bool allows(int allowed, int code) {
  return (allowed & code) != 0;
}

// What the walk over the tags has seen so far.
struct Marks {
  // Both flags start false for each check and are set only when a tag has been accepted.
  bool integers = false;
  bool reals = false;
};

// Under mask 8 a real tag passes and sets marks.reals, and an integer tag after it returns 8, the
// mixed theory. The mixed test has to come first, because the second test accepts an integer
// whenever bit 2 or bit 8 is set.
int check_integer(int allowed, Marks& marks) {
  if (allows(allowed, TABRI_THEORY_LIA_LRA) && marks.reals) return TABRI_THEORY_LIA_LRA;
  if (!allows(allowed, TABRI_THEORY_LIA | TABRI_THEORY_LIA_LRA)) return TABRI_THEORY_LIA;
  marks.integers = true;
  return TABRI_THEORY_NONE;
}

// Mirrors check_integer, so the mix is found whichever tag comes first: integer then real under
// mask 8 returns 8 here.
int check_real(int allowed, Marks& marks) {
  if (allows(allowed, TABRI_THEORY_LIA_LRA) && marks.integers) return TABRI_THEORY_LIA_LRA;
  if (!allows(allowed, TABRI_THEORY_LRA | TABRI_THEORY_LIA_LRA)) return TABRI_THEORY_LRA;
  marks.reals = true;
  return TABRI_THEORY_NONE;
}

int check_tag(KorvuEnv_ptr env, int tag, int allowed, Marks& marks) {
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  auto only = [&](int code) { return allows(allowed, code) ? TABRI_THEORY_NONE : code; };
  switch (tag) {
    case SYMB_TYPE_BOOLEAN:
    case SYMB_TYPE_ENUM:
    case SYMB_TYPE_SET_BOOL:
    case SYMB_TYPE_SET_INT:
    case SYMB_TYPE_SET_SYMB:
    case SYMB_TYPE_SET_INT_SYMB:
      return only(TABRI_THEORY_BOOLEAN);
    case SYMB_TYPE_INTEGER:
      return check_integer(allowed, marks);
    case SYMB_TYPE_REAL:
    case SYMB_TYPE_CONTINUOUS:
      return check_real(allowed, marks);
    // A clock counts as an integer or a real according to the time domain, and takes part in the
    // mix test like any other: under mask 8, a continuous clock after an integer variable gives 8.
    case SYMB_TYPE_CLOCK: {
      const auto domain = static_cast<int>(
          reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, ENV_TIME_DOMAIN_TYPE)));
      if (domain == DISCRETE) return check_integer(allowed, marks);
      if (domain == CONTINUOUS) return check_real(allowed, marks);
      if (domain == UNTIMED) {
        ErrorMgr_internal_error(errors, "Language should not allow clock in untimed model; %d\n",
                                tag);
      }
      // No return follows here or in the default case; the switch relies on
      // ErrorMgr_internal_error not coming back, or a clock would run on into the word case.
      ErrorMgr_internal_error(errors, "Unkown time domain: %d\n", domain);
    }
    case SYMB_TYPE_SIGNED_WORD:
    case SYMB_TYPE_UNSIGNED_WORD:
      return only(TABRI_THEORY_BV);
    case SYMB_TYPE_NFUNCTION:
      return only(TABRI_THEORY_UF);
    case SYMB_TYPE_WORDARRAY:
    case SYMB_TYPE_INTARRAY:
      return only(TABRI_THEORY_AR);
    case SYMB_TYPE_ARRAY:
      // Arrays over a range are refused whatever the mask allows.
      return TABRI_THEORY_AR;
    default:
      ErrorMgr_internal_error(errors, "Unhandled type tag: %d\n", tag);
  }
}

int report(KorvuEnv_ptr env, int code) {
  if (code == TABRI_THEORY_NONE) return 0;
  StreamMgr_print_error(node_env_streams(env),
                        "FSM language is not compatible with expected types: found unexpected %s\n",
                        TabriFlagTheoryType_to_explanation(code));
  return 1;
}

}  // namespace

int Tabri_compile_check_theory_fsm_language(KorvuEnv_ptr env, SexpFsm_ptr fsm, int allowed) {
  // This function releases the tag set itself, both after the loop and when check_tag throws.
  Set_t tags = SymbTable_get_type_tags(SexpFsm_get_symb_table(fsm));
  Marks marks;
  int code = TABRI_THEORY_NONE;
  try {
    for (Set_Iterator_t it = Set_GetFirstIter(tags);
         code == TABRI_THEORY_NONE && !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      // The set holds tags as integers stored in pointers, hence the step through intptr_t before
      // narrowing to int.
      const auto tag = static_cast<int>(reinterpret_cast<intptr_t>(Set_GetMember(tags, it)));
      code = check_tag(env, tag, allowed, marks);
    }
  } catch (...) {
    Set_ReleaseSet(tags);
    throw;
  }
  Set_ReleaseSet(tags);
  return code;
}

int Tabri_compile_check_theory_fsm_constraints(KorvuEnv_ptr env, SexpFsm_ptr fsm, int allowed) {
  return Tabri_compile_check_theory_fsm_language(env, fsm, allowed);
}

int Tabri_compile_check_theory_fsm_language_report(KorvuEnv_ptr env, SexpFsm_ptr fsm, int allowed) {
  return report(env, Tabri_compile_check_theory_fsm_language(env, fsm, allowed));
}

int Tabri_compile_check_theory_fsm_constraints_report(KorvuEnv_ptr env, SexpFsm_ptr fsm,
                                                      int allowed) {
  return report(env, Tabri_compile_check_theory_fsm_constraints(env, fsm, allowed));
}

// Takes a single code, not a mask: 6, the OR of 2 and 4, reaches the default and gives null.
const char* TabriFlagTheoryType_to_explanation(int code) {
  switch (code) {
    case TABRI_THEORY_NONE:
      return "";
    case TABRI_THEORY_BOOLEAN:
      return "Pure Boolean";
    case TABRI_THEORY_LIA:
      return "Linear Integer Arithmetic (LIA)";
    case TABRI_THEORY_LRA:
      return "Linear Real Arithmetic (LRA)";
    case TABRI_THEORY_LIA_LRA:
      return "mixed Linear Integer Arithmetic (LIA) and Linear Real Arithmetic (LRA)";
    case TABRI_THEORY_BV:
      return "Bit Vector (BV)";
    case TABRI_THEORY_UF:
      return "Uninterpreted Function (UF)";
    case TABRI_THEORY_AR:
      return "Arrays (AR)";
    default:
      return nullptr;
  }
}

void TabriCompilePkg_init(KorvuEnv_ptr env) {
  TabriTypeCheckingPkg_init(env);
  TabriDependencyPkg_init(env);
  // Raises an internal error when the core flattener is not registered; the checkers and the
  // dependency walker have been replaced by then.
  TabriFlatteningPkg_init(env);
  TabriPredicateNormaliserPkg_init(env);
  TabriPredicateExtractorPkg_init(env);
}

void TabriCompilePkg_quit(KorvuEnv_ptr env) {
  TabriPredicateNormaliserPkg_quit(env);
  TabriPredicateExtractorPkg_quit(env);
  TabriFlatteningPkg_quit(env);
  TabriDependencyPkg_quit(env);
  TabriTypeCheckingPkg_quit(env);
}
