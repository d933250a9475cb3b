/*
 * Reads the diagnosability conditions file and guards its loading on both sides.
 * preconditions_for_LDC_are_met checks the session state, the file and the delay options without
 * reading any condition. Diag_parseConditionsFile then turns tagged lines into conditions, where
 * the tag decides both how the text is read and which copy of the twin plant it speaks about. The
 * lines build up one current condition, which moves to the list when the next one begins or the
 * file ends. validate_diag_conditions finally checks that the resulting list suits the chosen
 * options.
 */
#include "fenk/core/diag/diagConditionsFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fenk/core/diag/diag.h"
#include "fenk/core/diag/diagTwinPlant.h"
#include "fenk/core/diag/diagUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"

namespace {

// A tag's text includes its closing blank, and its length must match the table it stands in, since
// the comparison length and the later skip are fixed at 12 or 10.
struct LdcTag {
  const char* text;
  DiagLdcLineType type;
};

// The twelve-character tags are tried before the ten-character ones.
const LdcTag kLongTags[] = {{"CONDITION_L ", DIAG_LDC_CONDITION_L},
                            {"CONDITION_R ", DIAG_LDC_CONDITION_R},
                            {"RESTRICTION ", DIAG_LDC_RESTRICTION},
                            {"CONTEXT_LTL ", DIAG_LDC_CONTEXT_LTL}};
const LdcTag kShortTags[] = {{"CONTEXT_L ", DIAG_LDC_CONTEXT_L},
                             {"CONTEXT_R ", DIAG_LDC_CONTEXT_R}};

// The expression of a simple-expression text flattened in the copy; null
// when it does not parse, flatten or type check.
node_ptr read_in_copy(KorvuEnv_ptr env, const char* text, const char* tag) {
  node_ptr result = nullptr;
  ErrorMgr_protect(node_env_error_mgr(env), [&] {
    node_ptr tree = nullptr;
    if (Parser_ReadSimpExprFromString(env, text, &tree) != 0 || tree == nullptr ||
        node_get_type(tree) != SIMPWFF) {
      return;
    }
    SymbTable_ptr st = compile_env_symb_table(env);
    // The reader wraps the expression in an empty context, which would
    // override the copy's.
    node_ptr expr = car(tree);
    if (expr != nullptr && node_get_type(expr) == CONTEXT) expr = cdr(expr);
    // The tag serves as the flattening context, so the same text yields the left or the right
    // copy's variables depending on the tag passed.
    node_ptr flat = Compile_FlattenSexp(st, expr, diag_name(env, tag));
    if (TypeChecker_is_expression_wellformed(SymbTable_get_type_checker(st), flat, nullptr)) {
      result = flat;
    }
  });
  return result;
}

// Enforces the order of lines: CONDITION_L, then CONDITION_R, then any number of restrictions and
// contexts. A second CONDITION_L before its CONDITION_R is refused, because the current condition
// is then neither empty nor complete. A RESTRICTION between the two is refused as well, and so is
// a line without a known tag.
bool place_accepted(DiagLdcLineType type, Diag_Condition_ptr current) {
  switch (type) {
    case DIAG_LDC_CONDITION_L:
      return Diag_Condition_is_empty(current) || Diag_Condition_is_complete(current);
    case DIAG_LDC_CONDITION_R:
      return Diag_Condition_get_condition_left(current) != nullptr &&
             Diag_Condition_get_condition_right(current) == nullptr;
    case DIAG_LDC_NONE:
      return false;
    default:
      return Diag_Condition_is_complete(current);
  }
}

// The LTL context of the line's text; false after its message.
bool read_ltl_context(KorvuEnv_ptr env, const char* text, Diag_Condition_ptr current) {
  // A condition takes one LTL context. A second one returns without a message of its own; the
  // caller then reports the line.
  if (Diag_Condition_has_ltl_context(current)) return false;
  StreamMgr_ptr streams = node_env_streams(env);
  const bool verbose = opt_verbose_level_gt(node_env_options(env), 3);
  // The parentheses make IN apply to the whole formula: without them, in a text such as p U q it
  // could bind to q alone.
  const std::string left = "(" + std::string(text) + ") IN " DIAG_TWIN_L;
  const std::string right = "(" + std::string(text) + ") IN " DIAG_TWIN_R;
  if (verbose) {
    StreamMgr_print_output(streams, "LTL context left string: '%s'.\n", left.c_str());
    StreamMgr_print_output(streams, "LTL context right string: '%s'.\n", right.c_str());
  }
  node_ptr l = parse_ltl_prop_to_expr(env, left.c_str());
  // The right text is not parsed once the left one has failed, so a bad formula is not parsed
  // twice.
  node_ptr r = l == nullptr ? nullptr : parse_ltl_prop_to_expr(env, right.c_str());
  if (l == nullptr || r == nullptr) {
    StreamMgr_print_error(streams, "Error: invalid LTL context (%s).\n", text);
    return false;
  }
  if (verbose) StreamMgr_print_output(streams, "LTL context properties created.\n");
  // Both sides are stored after both have parsed, so a condition does not end up with half a
  // context.
  Diag_Condition_set_ltl_context_left(current, l);
  Diag_Condition_set_ltl_context_right(current, r);
  if (verbose) StreamMgr_print_output(streams, "LTL context processed.\n");
  return true;
}

// The line's expressions into the current condition; false when one does
// not read.
bool read_expression_line(KorvuEnv_ptr env, DiagLdcLineType type, char* text,
                          Diag_Condition_ptr current) {
  const bool left =
      type == DIAG_LDC_CONDITION_L || type == DIAG_LDC_RESTRICTION || type == DIAG_LDC_CONTEXT_L;
  const bool right =
      type == DIAG_LDC_CONDITION_R || type == DIAG_LDC_RESTRICTION || type == DIAG_LDC_CONTEXT_R;
  node_ptr l = left ? read_in_copy(env, text, DIAG_TWIN_L) : nullptr;
  // Checked before the right side is read, so nothing is added to the condition when either
  // reading fails.
  if (left && l == nullptr) return false;
  node_ptr r = right ? read_in_copy(env, text, DIAG_TWIN_R) : nullptr;
  if (right && r == nullptr) return false;
  switch (type) {
    case DIAG_LDC_CONDITION_L:
      Diag_Condition_set_condition_left(current, l);
      break;
    case DIAG_LDC_CONDITION_R:
      Diag_Condition_set_condition_right(current, r);
      break;
    case DIAG_LDC_RESTRICTION:
      Diag_Condition_add_path_restriction(current, l, r);
      break;
    default:
      // What remains here is CONTEXT_L or CONTEXT_R, for which exactly one of the two expressions
      // was read.
      Diag_Condition_add_context(current, left ? l : r);
  }
  return true;
}

}  // namespace

DiagLdcLineType identify_ldc_line_type(const char* line) {
  const size_t n = strlen(line);
  // The line must be longer than its tag, so at least one character of text follows. "CONDITION_L
  // x" has 13 characters and matches; a bare "CONDITION_L" has 11 and is no known line.
  if (n > 12) {
    for (const LdcTag& t : kLongTags) {
      if (strncmp(line, t.text, 12) == 0) return t.type;
    }
  }
  // CONTEXT_LTL cannot be taken for CONTEXT_L here, because the tenth character is compared too: a
  // T in the one, a blank in the other.
  if (n > 10) {
    for (const LdcTag& t : kShortTags) {
      if (strncmp(line, t.text, 10) == 0) return t.type;
    }
  }
  return DIAG_LDC_NONE;
}

// At each point the current condition is outside the list, and the list holds the finished ones.
// An error destroys both and returns null. A file without conditions gives an empty list, which is
// left to validate_diag_conditions to refuse.
Slist_ptr Diag_parseConditionsFile(KorvuEnv_ptr env, const char* path, bool skip_restrictions,
                                   bool skip_contexts) {
  StreamMgr_ptr streams = node_env_streams(env);
  // A directory opens and reads as a file without conditions.
  if (ErrorMgr_report_directory(node_env_error_mgr(env), path)) return nullptr;
  FILE* file = fopen(path, "r");
  if (file == nullptr) {
    StreamMgr_print_error(streams, "Error: Diagnosability conditions file '%s' cannot be read.\n",
                          path);
    return nullptr;
  }
  Slist_ptr list = Slist_create();
  Diag_Condition_ptr current = Diag_Condition_create();
  // Destroys the current condition and the list separately, so it must not be called while the
  // current condition is also in the list.
  auto fail = [&]() -> Slist_ptr {
    Diag_Condition_destroy(current);
    Diag_Condition_destroy_list(list);
    fclose(file);
    return nullptr;
  };
  auto line_error = [&](int lineno) -> Slist_ptr {
    StreamMgr_print_error(streams, "Error in diagnosability conditions file at line %d.\n", lineno);
    return fail();
  };
  std::string raw;
  bool too_long = false;
  int lineno = 0;
  while (diag_read_line(file, &raw, &too_long)) {
    // Blank and comment lines are counted as well, so the number in a message is the line's place
    // in the file.
    ++lineno;
    if (too_long) {
      StreamMgr_print_error(streams,
                            "Error in diagnosability conditions file at line %d (maximum line "
                            "length exceeded).\n",
                            lineno);
      return fail();
    }
    std::vector<char> buffer(raw.begin(), raw.end());
    buffer.push_back('\0');
    strip_comments(buffer.data());
    char* line = trim(buffer.data());
    if (*line == '\0') continue;
    const DiagLdcLineType type = identify_ldc_line_type(line);
    // Must come before the registration below, which relies on a CONDITION_L being met just with
    // an empty or a complete condition.
    if (!place_accepted(type, current)) return line_error(lineno);
    // A new left side closes the previous condition. A fresh one replaces it at once, which keeps
    // the current condition out of the list.
    if (type == DIAG_LDC_CONDITION_L && Diag_Condition_is_complete(current)) {
      Diag_Condition_register(current, list);
      current = Diag_Condition_create();
    }
    const bool context =
        type == DIAG_LDC_CONTEXT_LTL || type == DIAG_LDC_CONTEXT_L || type == DIAG_LDC_CONTEXT_R;
    // Skipped after the place check: a misplaced line is still an error, but the text of a skipped
    // one is not parsed, so mistakes in it go unnoticed.
    if ((type == DIAG_LDC_RESTRICTION && skip_restrictions) || (context && skip_contexts)) {
      continue;
    }
    // The lengths are those of the two tag tables, closing blank included. Further blanks before
    // the expression are trimmed.
    const size_t tag_length = type == DIAG_LDC_CONTEXT_L || type == DIAG_LDC_CONTEXT_R ? 10 : 12;
    char* text = trim(line + tag_length);
    const bool read = type == DIAG_LDC_CONTEXT_LTL ? read_ltl_context(env, text, current)
                                                   : read_expression_line(env, type, text, current);
    if (!read) return line_error(lineno);
  }
  // A read error also ends the loop and must be told apart from the end of the file before the
  // last condition is accepted.
  if (ferror(file)) {
    StreamMgr_print_error(streams,
                          "An error occurred while reading the diagnosability conditions from "
                          "disk.\n");
    return fail();
  }
  // No later line closes the last condition, so it is registered here. One with a left side but no
  // right side is an error, reported at the last line read; an unused empty one is destroyed.
  if (Diag_Condition_is_complete(current)) {
    Diag_Condition_register(current, list);
  } else if (!Diag_Condition_is_empty(current)) {
    return line_error(lineno);
  } else {
    Diag_Condition_destroy(current);
  }
  fclose(file);
  return list;
}

// Checks run from the session through the file to the delay, and the first failure ends them with
// false. The two warnings at the end do not stop the loading.
bool preconditions_for_LDC_are_met(KorvuEnv_ptr env, const char* path,
                                   const DiagLoadOptions* options) {
  StreamMgr_ptr streams = node_env_streams(env);
  if (!Diag_twin_plant_is_usable(env)) return false;
  if (Diag_get_progress(env)->conditions_loaded) {
    StreamMgr_print_error(streams,
                          "Error: Diagnosability conditions can be loaded only once per "
                          "session.\n");
    return false;
  }
  if (ErrorMgr_report_directory(node_env_error_mgr(env), path)) return false;
  // Opened just to learn whether it can be read; the parser opens the file again by itself.
  FILE* file = fopen(path, "r");
  if (file == nullptr) {
    StreamMgr_print_error(streams, "Error: Diagnosability conditions file '%s' cannot be read.\n",
                          path);
    return false;
  }
  if (fclose(file) != 0) {
    StreamMgr_print_error(streams, "Error: The conditions file can be opened but not be closed.\n");
    return false;
  }
  if (cmp_struct_get_encode_variables(Compile_get_state(env))) {
    StreamMgr_print_error(streams, "Error: The variables of the model are already encoded.\n");
    return false;
  }
  const double delay = options->delay;
  // A delay of -1 is unbounded, 0 or more is fixed, and other negative values are invalid. So -1
  // passes here unless an invariant is asked for, while -2 is refused either way, by this test or
  // the next.
  if (delay < 0 && options->invariant) {
    StreamMgr_print_error(streams,
                          "Error: Only fixed-delay properties can be expressed as invariant "
                          "properties.\n");
    return false;
  }
  if (delay < 0 && delay != -1.0) {
    StreamMgr_print_error(streams, "Error: Invalid diagnosis delay.\n");
    return false;
  }
  DiagTwinPlantParams* params = Diag_get_twin_plant_params(env);
  const char* delta_t = Diag_get_delta_t(env);
  // An unbounded delay passes without delta_t, since nothing has to be measured.
  if (params->asynchronous && delay >= 0 && *delta_t == '\0') {
    StreamMgr_print_error(streams,
                          "Error: With an asynchronous twin plant and a fixed-delay, delta_t is "
                          "necessary to measure the delay, as counting transition steps in the "
                          "twin plant doesn't make sense in the asynchronous case.\n");
    return false;
  }
  // Counting steps can reach whole numbers only, so 3.0 passes here, whereas 2.5 differs from its
  // floor 2 and needs a delta_t of type real. The unbounded -1 equals its floor and passes too.
  if (delay != std::floor(delay)) {
    if (*delta_t == '\0') {
      StreamMgr_print_error(streams,
                            "Error: A fixed delay with a fractional part can only be handled by "
                            "counting a delta_t.\n");
      return false;
    }
    node_ptr tagged = Diag_get_delta_t_left_name(env);
    SymbTable_ptr st = compile_env_symb_table(env);
    // The order matters: the type is asked for after the name is known to be valid and to be a
    // variable.
    if (tagged == nullptr || !SymbTable_is_symbol_var(st, tagged) ||
        !SymbType_is_real(SymbTable_get_var_type(st, tagged))) {
      StreamMgr_print_error(streams,
                            "Error: A fixed delay with a fractional part can only be handled by "
                            "counting a delta_t of type real.\n");
      return false;
    }
  }
  // Warns when all of these hold at once; any synthesis mode of this kind, a recorded history, an
  // unbounded delay or an invariant encoding keeps it quiet.
  if (!params->c1c2_synthesis && !params->obs_history && delay >= 0 && !options->invariant) {
    StreamMgr_print_error(
        streams,
        "Warning: The twin plant is built without history variables, the chosen delay type is "
        "fixed delay, but the diagnosability properties are not encoded as invariant properties. "
        "Without history variables critical pairs for fixed delays that end in deadlock "
        "(observations diverge at some point) cannot be discovered by algorithms that can't deal "
        "with finite paths.\n");
  }
  FlatHierarchy_ptr fh = compile_env_flat_hierarchy(env);
  // One kind of fairness, justice or compassion, is enough for the warning.
  if (options->invariant &&
      (FlatHierarchy_get_justice(fh) != nullptr || FlatHierarchy_get_compassion(fh) != nullptr)) {
    StreamMgr_print_error(streams,
                          "Warning: It has been chosen to express diagnosability as an invariant "
                          "checking problem, but the model contains fairness conditions. Please "
                          "take into account that invariant checking functions ignore fairness "
                          "conditions.\n");
  }
  return true;
}

bool validate_diag_conditions(KorvuEnv_ptr env, Slist_ptr conditions,
                              const DiagLoadOptions* options) {
  StreamMgr_ptr streams = node_env_streams(env);
  // A null list is treated like an empty one.
  if (conditions == nullptr || Slist_is_empty(conditions)) {
    StreamMgr_print_error(streams, "Error: No diagnosability conditions where specified.\n");
    return false;
  }
  // The parser accepts several conditions in a file; the limit to one is set here, so a file with
  // two pairs of condition lines reads well and is then refused.
  if (Slist_get_size(conditions) > 1) {
    StreamMgr_print_error(streams,
                          "Error: The diag addon supports at the moment only a single "
                          "diagnosability condition.\n");
    return false;
  }
  // The checks above leave exactly one element, so the top is the whole list.
  auto* condition = static_cast<Diag_Condition_ptr>(Slist_top(conditions));
  if (options->invariant && Diag_Condition_has_ltl_context(condition)) {
    StreamMgr_print_error(streams,
                          "Error: Reduction to invariant checking is not possible with LTL "
                          "contexts for diagnosability analysis.\n");
    return false;
  }
  return true;
}
