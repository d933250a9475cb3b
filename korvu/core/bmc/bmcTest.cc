/*
 * Turns LTL formulas into SMV test properties on disk. A run takes the formula it is given or
 * draws one, has the tableau for bound k and loop l converted back into an expression, and prints
 * an implication that another checker can decide. Printing is recursive: the operator helpers call
 * back into the printer that handles atoms. A process-wide counter numbers the properties and also
 * decides between truncating and appending, so it is raised after all files of a call are open and
 * before the next call.
 */
#include "korvu/core/bmc/bmcTest.h"

#include <cstdlib>

#include "korvu/core/bmc/bmcConv.h"
#include "korvu/core/bmc/bmcTableau.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/w2w/w2w.h"
#include "korvu/core/wff/wff.h"

namespace {

// Properties written since the last reset; at 0 the files start anew.
// Process-wide, as the files of fixed names it counts for are.
int generated_formulas = 0;

KorvuEnv_ptr env_of_enc(BeEnc_ptr be_enc) {
  return node_env_of(BaseEnc_get_symb_table(BASE_ENC(be_enc)));
}

// The name of the state variable at the offset from the first one.
node_ptr state_var_at(BeEnc_ptr be_enc, int offset) {
  // Offsets are zero-based and count variables of this category, so callers can loop up to the
  // number of state variables without knowing any BE index.
  const int first = BeEnc_get_first_untimed_var_index(be_enc, BE_VAR_TYPE_CURR);
  return BeEnc_index_to_name(
      be_enc, BeEnc_get_var_index_with_offset(be_enc, first, offset, BE_VAR_TYPE_CURR));
}

// Returns an open stream that the caller closes, or null once the failure has been reported. The
// counter is read but not raised here: when one call opens two files, both must see the same
// value, or the second would miss its header.
FILE* open_output(KorvuEnv_ptr env, BeEnc_ptr be_enc, const char* name) {
  const bool fresh = generated_formulas == 0;
  FILE* file = fopen(name, fresh ? "w" : "a");
  if (file == nullptr) {
    StreamMgr_print_error(node_env_streams(env), "Unable to open file \"%s\" for writing.\n", name);
    return nullptr;
  }
  // Appending a second header would make the file unreadable. Variables
  // are written by their BE index, so they are declared by it too.
  if (fresh) {
    fprintf(file, "MODULE main\nVAR\n");
    for (int i = 0; i < BeEnc_get_state_vars_num(be_enc); ++i) {
      fprintf(file, "p%d: boolean;\n",
              BeEnc_var_to_index(be_enc, BeEnc_name_to_untimed(be_enc, state_var_at(be_enc, i))));
    }
  }
  return file;
}

// The number printed is the counter before the caller raises it, so the first property after a
// reset is number 0. The text stops right after LTLSPEC, and the caller must print the formula
// next to complete the specification.
void write_property_line(FILE* file, int k, const char* loop, int max_depth, int max_conns) {
  fprintf(file, "\n\n-- Property %d (k=%d, l=%s, max_depth=%d, max_conns=%d): \n",
          generated_formulas, k, loop, max_depth, max_conns);
  fprintf(file, "LTLSPEC ");
}

// The bounds apply to the drawn operands, so a fixed kind can give a formula one operator deeper
// than BMC_TEST_RANDOM does with the same bounds.
node_ptr drawn_formula(BeEnc_ptr be_enc, int kind, int max_depth, int max_conns, bool use_past) {
  NodeMgr_ptr nodes = node_env_node_mgr(env_of_enc(be_enc));
  auto draw = [&] { return bmc_test_gen_wff(be_enc, max_depth, max_conns, use_past); };
  switch (kind) {
    case BMC_TEST_RANDOM:
      return draw();
    case BMC_TEST_GLOBALLY:
      return Wff_make_globally(nodes, draw());
    case BMC_TEST_EVENTUALLY:
      return Wff_make_eventually(nodes, draw());
    case BMC_TEST_HISTORICALLY:
      return Wff_make_historically(nodes, draw());
    case BMC_TEST_ONCE:
      return Wff_make_once(nodes, draw());
    default:
      break;
  }
  // The left operand is drawn first.
  node_ptr left = draw();
  node_ptr right = draw();
  switch (kind) {
    case BMC_TEST_UNTIL:
      return Wff_make_until(nodes, left, right);
    case BMC_TEST_RELEASES:
      return Wff_make_releases(nodes, left, right);
    case BMC_TEST_SINCE:
      return Wff_make_since(nodes, left, right);
    case BMC_TEST_TRIGGERED:
      return Wff_make_triggered(nodes, left, right);
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// A loop-back constraint exists only for a single loopback: the codes of no
// loop and of all loops name no position to go back to.
node_ptr loop_constraint(BeEnc_ptr be_enc, int k, int l) {
  if (!Bmc_Utils_IsSingleLoopback(l)) return nullptr;
  return bmc_test_mk_loopback_ltl(be_enc, k, l);
}

// The tableau of the formula for k and l in LTL, with the loop-back
// constraint of a single loop. The tableau knows single loops and no loop
// only: all loops are the disjunction of those.
node_ptr tableau_with_loop(BeEnc_ptr be_enc, node_ptr formula, int k, int l) {
  NodeMgr_ptr nodes = node_env_node_mgr(env_of_enc(be_enc));
  if (Bmc_Utils_IsAllLoopbacks(l)) {
    // For k = 2 this builds the case without a loop, then l = 0 and l = 1. The nested calls pass a
    // concrete loop and so take the path below, and k = 0 leaves the case without a loop alone.
    node_ptr any = tableau_with_loop(be_enc, formula, k, Bmc_Utils_GetNoLoopback());
    for (int j = 0; j < k; ++j)
      any = Wff_make_or(nodes, any, tableau_with_loop(be_enc, formula, k, j));
    return any;
  }
  node_ptr tableau = Bmc_Conv_Be2Bexp(be_enc, Bmc_GetTestTableau(be_enc, formula, k, l));
  // The tableau for a single loop presumes that the path really returns from k to l. Without this
  // conjunct the premise could hold on paths that do not loop there, and the implication would say
  // nothing useful about the tableau.
  node_ptr loop_back = loop_constraint(be_enc, k, l);
  return loop_back != nullptr ? Wff_make_and(nodes, tableau, loop_back) : tableau;
}

// The parentheses are unconditional, so the tree can be read back without relying on operator
// precedence.
void write_binary(BeEnc_ptr be_enc, FILE* out, node_ptr f, const char* op) {
  fprintf(out, "(");
  bmc_test_bexpr_output(be_enc, out, car(f));
  fprintf(out, "%s", op);
  bmc_test_bexpr_output(be_enc, out, cdr(f));
  fprintf(out, ")");
}

void write_unary(BeEnc_ptr be_enc, FILE* out, node_ptr f, const char* op) {
  fprintf(out, "%s(", op);
  bmc_test_bexpr_output(be_enc, out, car(f));
  fprintf(out, ")");
}

}  // namespace

// Nothing on disk changes here; old files keep their content until a later call opens them in mode
// w.
void Bmc_TestReset() {
  generated_formulas = 0;
}

int Bmc_Test_test_tableau(KorvuEnv_ptr env, node_ptr formula, int kind, int max_depth,
                          int max_conns, bool use_past, bool cross_compare, int k, int l) {
  auto be_fsm = fsm_env_be_fsm(env);
  BeEnc_ptr be_enc = BeFsm_get_be_encoding(be_fsm);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  if (formula == nullptr) {
    // A drawn formula goes through Wff2Nnf, while a formula passed in by the caller is used as it
    // stands.
    formula = Wff2Nnf(env, drawn_formula(be_enc, kind, max_depth, max_conns, use_past));
  }
  // Room for any 32-bit int: the converter hands size - 2 = 14 to snprintf, and the longest such
  // number has 11 characters with its sign.
  char loop[16];
  Bmc_Utils_ConvertLoopFromInteger(l, loop, sizeof(loop));
  if (cross_compare) {
    node_ptr loop_back = loop_constraint(be_enc, k, l);
    FILE* bmc = open_output(env, be_enc, BMC_TEST_TABLEAU_BMC_FILE);
    if (bmc == nullptr) return 1;
    FILE* bdd = open_output(env, be_enc, BMC_TEST_TABLEAU_BDD_FILE);
    // The counter has not moved yet, so if this fails on the first property, the next call
    // truncates the first file again instead of appending after its header.
    if (bdd == nullptr) {
      fclose(bmc);
      return 1;
    }
    write_property_line(bmc, k, loop, max_depth, max_conns);
    write_property_line(bdd, k, loop, max_depth, max_conns);
    // Raised once for the pair, after both headings have received the same number.
    ++generated_formulas;
    fprintf(bmc, "\n");
    fprintf(bdd, "\n");
    // The two files differ from here on. The BMC file gets the formula alone, with k and l
    // appearing just in the comment line, while the BDD file gets the loop as a premise. For no
    // loop or all loops there is no constraint, and both receive the same formula.
    bmc_test_bexpr_output(be_enc, bmc, formula);
    bmc_test_bexpr_output(
        be_enc, bdd, loop_back != nullptr ? Wff_make_implies(nodes, loop_back, formula) : formula);
    fprintf(bmc, "\n\n");
    fprintf(bdd, "\n\n");
    fclose(bmc);
    fclose(bdd);
    return 0;
  }
  // Built before the file is opened, so an error raised while making the tableau leaves the file
  // and the counter untouched.
  node_ptr property = Wff_make_implies(nodes, tableau_with_loop(be_enc, formula, k, l), formula);
  FILE* out = open_output(env, be_enc, BMC_TEST_TABLEAU_FILE);
  if (out == nullptr) return 1;
  write_property_line(out, k, loop, max_depth, max_conns);
  ++generated_formulas;
  fprintf(out, "\n");
  bmc_test_bexpr_output(be_enc, out, property);
  fprintf(out, "\n\n");
  fclose(out);
  return 0;
}

// Draws an operator or a variable and recurses for the operands. Both bounds drop by one per
// level, so the smaller one limits the nesting; when it is 0, the deepest result is one operator
// over variables, because a bound has to be negative to force a variable.
node_ptr bmc_test_gen_wff(BeEnc_ptr be_enc, int max_depth, int max_conns, bool use_past) {
  NodeMgr_ptr nodes = node_env_node_mgr(env_of_enc(be_enc));
  const int n = BeEnc_get_state_vars_num(be_enc);
  constexpr double kScale = 1.0 / 2147483648.0;  // 2^-31
  int d;
  do {
    // With n = 3, d runs from 0 to 17: 0 to 14 choose an operator and 15 to 17 the variables 0 to
    // 2, so more variables make shorter formulas likelier. Values 10 to 14 are the past operators,
    // redrawn while use_past is false.
    d = static_cast<int>(rand() * kScale * (n + 15));
  } while (!use_past && d >= 10 && d <= 14);
  if (max_depth < 0 || max_conns < 0) {
    return state_var_at(be_enc,
                        static_cast<int>(static_cast<float>(rand()) * static_cast<float>(n) *
                                         static_cast<float>(kScale)));
  }
  if (d >= 15) return state_var_at(be_enc, d - 15);
  auto sub = [&] { return bmc_test_gen_wff(be_enc, max_depth - 1, max_conns - 1, use_past); };
  if (d == 0) return Wff_make_not(nodes, sub());
  if (d == 5) return Wff_make_opnext(nodes, sub());
  if (d == 6) return Wff_make_eventually(nodes, sub());
  if (d == 7) return Wff_make_globally(nodes, sub());
  if (d == 10) return Wff_make_opprec(nodes, sub());
  if (d == 11) return Wff_make_once(nodes, sub());
  if (d == 12) return Wff_make_historically(nodes, sub());
  // Separate statements fix the order of the draws. C++ leaves the order of argument evaluation
  // open, so nested calls could give different formulas for the same seed.
  node_ptr left = sub();
  node_ptr right = sub();
  switch (d) {
    case 1:
      return Wff_make_or(nodes, left, right);
    case 2:
      return Wff_make_and(nodes, left, right);
    case 3:
      return Wff_make_implies(nodes, left, right);
    case 4:
      return Wff_make_iff(nodes, left, right);
    case 8:
      return Wff_make_until(nodes, left, right);
    case 9:
      return Wff_make_releases(nodes, left, right);
    case 13:
      return Wff_make_since(nodes, left, right);
    // All other values below 15 are handled above, so this label stands for d = 14.
    default:
      return Wff_make_triggered(nodes, left, right);
  }
}

void bmc_test_bexpr_output(BeEnc_ptr be_enc, FILE* out, node_ptr formula) {
  if (formula == nullptr) return;
  const int kind = node_get_type(formula);
  switch (kind) {
    case FALSE:
      fprintf(out, "FALSE");
      return;
    case TRUE:
      fprintf(out, "TRUE");
      return;
    case IMPLIES:
      write_binary(be_enc, out, formula, " -> ");
      return;
    case IFF:
      write_binary(be_enc, out, formula, " <-> ");
      return;
    case OR:
      write_binary(be_enc, out, formula, " | ");
      return;
    case AND:
      write_binary(be_enc, out, formula, " & ");
      return;
    case S:
      write_binary(be_enc, out, formula, " S ");
      return;
    case U:
      write_binary(be_enc, out, formula, " U ");
      return;
    case T:
      write_binary(be_enc, out, formula, " T ");
      return;
    case V:
      write_binary(be_enc, out, formula, " V ");
      return;
    case NOT:
      write_unary(be_enc, out, formula, "!");
      return;
    case X:
    case Y:
    case Z: {
      // Chains of these operators grow with k and l in the loop-back constraint, so they are
      // walked in a loop rather than by recursion. Two nested X over p5 come out as X(X(p5)), with
      // depth counting the parentheses still to close.
      const char* op = kind == X ? "X(" : kind == Y ? "Y(" : "Z(";
      int depth = 0;
      for (; node_get_type(formula) == kind; formula = car(formula), ++depth)
        fprintf(out, "%s", op);
      bmc_test_bexpr_output(be_enc, out, formula);
      for (; depth > 0; --depth) fprintf(out, ")");
      return;
    }
    case G:
      write_unary(be_enc, out, formula, "G");
      return;
    case F:
      write_unary(be_enc, out, formula, "F");
      return;
    case H:
      write_unary(be_enc, out, formula, "H");
      return;
    case O:
      write_unary(be_enc, out, formula, "O");
      return;
    default:
      break;
  }
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(be_enc));
  if (!SymbTable_is_symbol_var(st, formula)) {
    ErrorMgr_internal_error(node_env_error_mgr(env_of_enc(be_enc)),
                            "bmc_test_bexpr_output: given wff atom isn' in BE environ\n");
  }
  // The same name-to-index mapping produced the VAR declarations, so an atom printed here matches
  // its declared name.
  fprintf(out, "p%d", BeEnc_var_to_index(be_enc, BeEnc_name_to_untimed(be_enc, formula)));
}

node_ptr bmc_test_mk_loopback_ltl(BeEnc_ptr be_enc, int k, int l) {
  NodeMgr_ptr nodes = node_env_node_mgr(env_of_enc(be_enc));
  node_ptr all = Wff_make_truth(nodes);
  const int n = BeEnc_get_state_vars_num(be_enc);
  for (int i = 0; i < n; ++i) {
    node_ptr v = state_var_at(be_enc, i);
    // With k = 5 and l = 2 each variable equals itself three steps later, and the outer X^2 starts
    // this at state 2: state 5 repeats state 2, state 6 repeats state 3, and so on. Both exponents
    // need an absolute loop, with l between 0 and k.
    node_ptr same = Wff_make_iff(nodes, v, Wff_make_opnext_times(nodes, v, k - l));
    // The first equivalence replaces the constant instead of being conjoined to it, so TRUE
    // remains just for an encoding without state variables.
    all = i == 0 ? same : Wff_make_and(nodes, all, same);
  }
  return Wff_make_opnext_times(nodes, Wff_make_globally(nodes, all), l);
}
