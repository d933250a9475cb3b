/*
 * Shrinks an LTL formula to a core by replacing subformulas with TRUE or FALSE and keeping a
 * replacement only if the formula's verdict survives. The extractor copies the property into a
 * mutable tree, seeds a working list with candidates, and for each one cuts it out, turns the tree
 * back into an expression and tests it. A kept cut is recorded together with its leaf, while a
 * rejected one is undone and its children become candidates. Tests run either against the model or
 * as satisfiability checks, both through the same LTL check. The tree and the recorded cuts live
 * until the extractor is reset, so results must be read before that. The optional pure literal and
 * simplification passes work on the same tree and feed the same records.
 */
#include "tabri/core/cores/CoreExtractor.h"

#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/dd/dd_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/ltl/ltl2smv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/utils/tabriLog.h"
#include "tabri/core/utils/tabriPrint.h"

struct Cores_CoreExtractor_TAG {
  KorvuEnv_ptr env;
  PolarityMap_ptr polarity_map = nullptr;
  WorkingList_ptr working_list = nullptr;
  Cnode_ptr last_replacement = nullptr;
  int algorithm_type = CORES_WEAKEN;
  int picking_policy = 0;
  Prop_ptr prop = nullptr;
  // Cut-out original subformula -> the leaf that replaced it; the extractor
  // owns the cut-out subtrees.
  std::unordered_map<Cnode_ptr, Cnode_ptr> substitutions;
  // Holds the cuts in the order they were made, which the hash map does not keep. Reset and the
  // substitution log both walk it. A cut enters it once, even when its leaf is later replaced
  // again.
  std::vector<Cnode_ptr> substitution_order;
  // Leaf -> the original it replaced.
  std::unordered_map<Cnode_ptr, Cnode_ptr> reverse;
  Cnode_ptr tree = nullptr;
  SymbTable_ptr st = nullptr;
  bool implication_rewrite = false;
  bool iff_expansion = true;
  // A negative value selects the one-line marked formula; zero or more is the starting column of
  // the indented one.
  int indent = -1;
  int indent_increment = 0;
  int options = 0;
};

namespace {

FILE* err_of(KorvuEnv_ptr env) {
  return StreamMgr_get_error_stream(node_env_streams(env));
}

bool verbose_at_least(KorvuEnv_ptr env, int level) {
  return get_verbose_level(node_env_options(env)) >= level;
}

// Copies the printed text so that callers need not free the buffer Cnode_sprint allocates.
std::string text(Cnode_ptr n) {
  char* s = Cnode_sprint(n);
  std::string result = s;
  MMfree(s);
  return result;
}

bool has(const Cores_CoreExtractor_ptr self, int option) {
  return (self->options & option) != 0;
}

bool model_checking(const Cores_CoreExtractor_ptr self) {
  return has(self, CORES_OPT_MODEL_CHECKING);
}

// ---- the tests

int check_formula(KorvuEnv_ptr env, node_ptr formula, bdd_ptr* out) {
  Prop_ptr prop = Prop_create_partial(env, formula, Prop_Ltl);
  int code = CORES_CHECK_FAILED;
  // A check that fails through the error manager is a test that could not
  // be made, not the end of the extraction's caller.
  ErrorMgr_protect(node_env_error_mgr(env),
                   [&] { code = cores_ltl_utils_check_ltlspec(env, prop, out); });
  Prop_destroy(prop);
  return code;
}

int run_test(Cores_CoreExtractor_ptr self) {
  // The check works on shared expressions, so the current tree is rebuilt as one for each test.
  node_ptr formula = property_utils_build_sexpr(self->tree);
  return model_checking(self) ? cores_ltl_utils_mc_check(self->env, formula, nullptr)
                              : cores_ltl_utils_sat_check(self->env, formula, nullptr);
}

// ---- substitutions

void record(Cores_CoreExtractor_ptr self, Cnode_ptr cut, Cnode_ptr leaf) {
  // Records that leaf now stands where cut stood and takes over ownership of cut. Chains are
  // collapsed: if p was replaced by leaf t1 and t1 is now replaced by t2, t1 is freed and the
  // records say p -> t2. A recorded original is therefore never itself a leaf of another record,
  // which the marked printing relies on.
  auto earlier = self->reverse.find(cut);
  if (earlier != self->reverse.end()) {
    // The cut-out node is itself the leaf of an earlier replacement: it now
    // stands for that original.
    Cnode_ptr original = earlier->second;
    self->reverse.erase(earlier);
    Cnode_destroy(cut);
    cut = original;
  } else {
    self->substitution_order.push_back(cut);
  }
  self->substitutions[cut] = leaf;
  self->reverse[leaf] = cut;
}

// Adds the candidates below a node whose own replacement was rejected, or below the root at the
// start. An IFF is not opened, because its operands count both positively and negatively and no
// single constant would surely weaken or strengthen the whole.
void expand(Cores_CoreExtractor_ptr self, Cnode_ptr node) {
  if (has(self, CORES_OPT_CONSTRAINED_CHOICE)) {
    Cnode_Opt_constrained_add_nodes(node, self->working_list, self->algorithm_type);
    return;
  }
  if (Cnode_is_atomic(node) || Cnode_get_type(node) == IFF) return;
  if (Cnode_get_left(node) != nullptr) WorkingList_add(self->working_list, Cnode_get_left(node));
  if (Cnode_get_right(node) != nullptr) WorkingList_add(self->working_list, Cnode_get_right(node));
}

// The literal occurrences of a cut-out subformula leave the map: it
// follows the current formula.
void forget_literals(PolarityMap_ptr map, Cnode_ptr node) {
  if (node == nullptr) return;
  if (Cnode_is_literal(node)) {
    PolarityMap_remove(map, node);
    return;
  }
  // An IFF is entered here although the search never opens one, so that literals below it leave
  // the map as well.
  if (Cnode_is_atomic(node) && Cnode_get_type(node) != IFF) return;
  forget_literals(map, Cnode_get_left(node));
  forget_literals(map, Cnode_get_right(node));
}

// Replaces pure literals and, if asked, folds the constants this produces, then brings the working
// list and the records in line with the new tree. The pairs in done are in order of replacement:
// pure literals first, then folded operators from the inside out.
void pure_literal_step(Cores_CoreExtractor_ptr self) {
  KorvuEnv_ptr env = self->env;
  CnodeReplacements done;
  self->tree = Cnode_Opt_pure_literal_optimization(env, self->tree, self->polarity_map, &done);
  if (has(self, CORES_OPT_SIMPLIFY)) {
    CnodeReplacements simplified;
    // Simplification starts at the listed candidates rather than at the root. The new nodes are
    // gathered in simplified and put into the list only after the iterator is gone.
    WorkingListIter_ptr it = WorkingList_iter_create(self->working_list);
    for (; WorkingList_iter_is_valid(it); WorkingList_iter_next(it)) {
      Cnode_ptr n = WorkingList_iter_get_value(it);
      bool changed = false;
      // Taken before simplifying, which relinks children in place and would change the text of n.
      const std::string before = text(n);
      Cnode_ptr result = Cnode_Opt_simplify_formula(env, n, &done, &changed);
      // When the listed node is the root, folding it yields a new root that self->tree has to
      // follow.
      if (Cnode_get_parent(result) == nullptr && Cnode_get_parent(n) == nullptr) {
        self->tree = result;
      }
      if (changed) {
        if (result != n) simplified.emplace_back(n, result);
        if (verbose_at_least(env, 1)) {
          fprintf(err_of(env), "=> Simplification done:\n=> '%s' to '%s'\n", before.c_str(),
                  text(result).c_str());
        }
      }
    }
    WorkingList_iter_destroy(it);
    WorkingList_replace_all(self->working_list, simplified);
  }
  for (const auto& [key, leaf] : done) {
    // A replaced literal is no longer part of the tree, so testing it as a candidate would say
    // nothing about the current formula.
    if (Cnode_is_literal(key)) {
      WorkingList_remove(self->working_list, key);
      if (verbose_at_least(env, 1)) {
        Logger_log(node_env_logger(env), "Removed pure literal '%s' from the working list\n",
                   UStringMgr_get_string_text(Cnode_get_value(key)));
      }
    }
    if (verbose_at_least(env, 1)) {
      Logger_log(node_env_logger(env), "PLO%s: '%s' -> '%s'\n",
                 has(self, CORES_OPT_SIMPLIFY) ? " (+SIM)" : "", text(key).c_str(),
                 text(leaf).c_str());
    }
    // Comes last in the round because record may free the node it is given, and the logging above
    // still reads key.
    record(self, key, leaf);
  }
}

// Frees the state needed only while searching; the tree and the records stay for the result
// getters. Clearing the pointers lets destroy call this again after an extraction has already done
// so.
void drop_search(Cores_CoreExtractor_ptr self) {
  if (self->working_list != nullptr) WorkingList_destroy(self->working_list);
  self->working_list = nullptr;
  if (self->polarity_map != nullptr) PolarityMap_destroy(self->polarity_map);
  self->polarity_map = nullptr;
}

// ---- the marked formula

void marked_inline(const Cores_CoreExtractor_ptr self, Cnode_ptr n, std::string* out) {
  // Prints the original formula with each replaced part in brackets. If p in p & q was replaced by
  // TRUE, the left child is a leaf with a record, so the result is ([p] & q). A single lookup
  // suffices because record collapses chains. Replacements made inside a part that was later cut
  // out show up as nested brackets, since the recursion looks up the children too.
  auto sub = self->reverse.find(n);
  const bool substituted = sub != self->reverse.end();
  if (substituted) n = sub->second;
  const std::string open = substituted ? "[" : "";
  const std::string close = substituted ? "]" : "";
  std::string value = UStringMgr_get_string_text(Cnode_get_value(n));
  if (Cnode_get_left(n) == nullptr) {
    *out += open + value + close;
  } else if (Cnode_get_right(n) == nullptr) {
    *out += open + "(" + value + " ";
    marked_inline(self, Cnode_get_left(n), out);
    *out += ")" + close;
  } else {
    *out += open + "(";
    marked_inline(self, Cnode_get_left(n), out);
    *out += " " + value + " ";
    marked_inline(self, Cnode_get_right(n), out);
    *out += ")" + close;
  }
}

void marked_indented(const Cores_CoreExtractor_ptr self, Cnode_ptr n, int indent,
                     std::string* out) {
  // The cast needs indent to be zero or more; get_marked_formula sends negative values to the
  // one-line form.
  const std::string pad(static_cast<size_t>(indent), ' ');
  // A replaced part stays on one line, so a bracket pair is not spread over several.
  if (self->reverse.count(n) != 0) {
    *out += pad;
    marked_inline(self, n, out);
    *out += "\n";
    return;
  }
  std::string value = UStringMgr_get_string_text(Cnode_get_value(n));
  const int inner = indent + self->indent_increment;
  if (Cnode_get_left(n) == nullptr) {
    *out += pad + value + "\n";
  } else if (Cnode_get_right(n) == nullptr) {
    *out += pad + "(\n" + pad + value + "\n";
    marked_indented(self, Cnode_get_left(n), inner, out);
    *out += pad + ")\n";
  } else {
    *out += pad + "(\n";
    marked_indented(self, Cnode_get_left(n), inner, out);
    *out += pad + value + "\n";
    marked_indented(self, Cnode_get_right(n), inner, out);
    *out += pad + ")\n";
  }
}

// Compares the state sets that the LTL check yields for the input property and for the reduced
// formula. Both sets are handed over by the check and must be freed here.
void entailment_check(Cores_CoreExtractor_ptr self) {
  KorvuEnv_ptr env = self->env;
  FILE* out = StreamMgr_get_output_stream(node_env_streams(env));
  fprintf(out, "Entailment check\n");
  bdd_ptr in = nullptr;
  bdd_ptr reduced = nullptr;
  cores_ltl_utils_check_ltlspec(env, self->prop, &in);
  Prop_ptr prop = Prop_create_partial(env, property_utils_build_sexpr(self->tree), Prop_Ltl);
  cores_ltl_utils_check_ltlspec(env, prop, &reduced);
  DDMgr_ptr dd = dd_env_dd_mgr(env);
  auto word = [](bool b) { return b ? "True" : "False"; };
  fprintf(out, "Checking if input formula entails output formula\n");
  fprintf(out, "-- bdd entailed(in, out): %s\n", word(bdd_entailed(dd, in, reduced)));
  fprintf(out, "Checking if output formula entails input formula\n");
  fprintf(out, "-- bdd entailed(out, in): %s\n", word(bdd_entailed(dd, reduced, in)));
  fprintf(out, "Checking if input bdd = output bdd\n");
  // BDDs of one manager are canonical, so equal pointers mean equal sets.
  fprintf(out, "-- bdd_in == bdd_out: %s\n", word(in == reduced));
  bdd_free(dd, in);
  bdd_free(dd, reduced);
  Prop_destroy(prop);
}

}  // namespace

void Cores_Init(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Initializing the Cores package... \n");
  KorvuEnv_set_flag(env, "cores_initialized", true);
}

void Cores_Quit(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Quitting the Cores package... \n");
}

// Choice: a new record asks the caller for the picking policy and the
// algorithm type (0 and 2 are refused by the list and the extractor).
void ExtractCoreLtlSpecOpts_init(ExtractCoreLtlSpecOpts* opts) {
  opts->picking_policy = 0;
  opts->algorithm_type = 2;
  opts->rewrite_policy = 1;
  opts->indent_increment = 0;
  opts->options = 0;
}

// Checks a property by looking for behaviour that satisfies its negation. An empty set s0 means
// there is no counterexample, which is reported as CORES_SAT; otherwise the result is CORES_UNSAT.
// These codes speak about the property holding, so the two wrappers below translate them. If out
// is given, the caller receives s0 and must free it.
int cores_ltl_utils_check_ltlspec(KorvuEnv_ptr env, Prop_ptr prop, bdd_ptr* out) {
  Ltl_StructCheckLtlSpec_ptr check = Ltl_StructCheckLtlSpec_create(env, prop);
  Ltl_StructCheckLtlSpec_set_oreg2smv(check, ltl2smv);
  Ltl_StructCheckLtlSpec_set_ltl2smv(check, nullptr);
  Ltl_StructCheckLtlSpec_set_negate_formula(check, true);
  Ltl_StructCheckLtlSpec_set_do_rewriting(check, true);
  Ltl_StructCheckLtlSpec_build(check);
  Ltl_StructCheckLtlSpec_check(check);
  bdd_ptr s0 = Ltl_StructCheckLtlSpec_get_clean_s0(check);
  DDMgr_ptr dd = dd_env_dd_mgr(env);
  const int code = bdd_is_false(dd, s0) ? CORES_SAT : CORES_UNSAT;
  if (get_verbose_level(node_env_options(env)) > 2) Ltl_StructCheckLtlSpec_print_result(check);
  if (out != nullptr) {
    *out = s0;
  } else {
    bdd_free(dd, s0);
  }
  Ltl_StructCheckLtlSpec_destroy(check);
  return code;
}

// Decides satisfiability by checking the negated formula: a counterexample to !f is a behaviour
// that satisfies f. For p & !p the check of !(p & !p) finds no counterexample and gives CORES_SAT,
// which is turned into CORES_UNSAT. A failed check is passed on first, or the final line would
// turn it into CORES_UNSAT.
int cores_ltl_utils_sat_check(KorvuEnv_ptr env, node_ptr formula, bdd_ptr* out) {
  auto* exprs = wff_env_expr_mgr(env);
  node_ptr negated = ExprMgr_not(exprs, formula);
  if (verbose_at_least(env, 2)) {
    Logger_nlog(node_env_logger(env), node_env_wff_printer(env), "=> Satisfiability check '%N'\n",
                negated);
  }
  const int code = check_formula(env, negated, out);
  if (code == CORES_CHECK_FAILED) return code;
  return code == CORES_UNSAT ? CORES_SAT : CORES_UNSAT;
}

// Needs no negation, unlike the satisfiability check: the formula is checked as it is and the code
// only renamed, with CORES_SAT becoming CORES_TRUE.
int cores_ltl_utils_mc_check(KorvuEnv_ptr env, node_ptr formula, bdd_ptr* out) {
  if (verbose_at_least(env, 2)) {
    Logger_nlog(node_env_logger(env), node_env_wff_printer(env), "=> Model check '%N'\n", formula);
  }
  const int code = check_formula(env, formula, out);
  if (code == CORES_CHECK_FAILED) return code;
  return code == CORES_SAT ? CORES_TRUE : CORES_FALSE;
}

Cores_CoreExtractor_ptr Cores_CoreExtractor_create(KorvuEnv_ptr env) {
  auto* self = new Cores_CoreExtractor_TAG;
  self->env = env;
  self->st = compile_env_symb_table(env);
  return self;
}

void Cores_CoreExtractor_destroy(Cores_CoreExtractor_ptr self) {
  Cores_CoreExtractor_reset(self);
  drop_search(self);
  delete self;
}

// Frees the current tree and the recorded cuts. The two never overlap, because a cut-out node is
// no longer linked from the tree and a nested cut hangs below a leaf's place, not below its old
// parent. It has to run between two extractions, since extract_core overwrites self->tree without
// freeing it.
void Cores_CoreExtractor_reset(Cores_CoreExtractor_ptr self) {
  if (self->tree != nullptr) Cores_Cnode_destroy_tree(self->tree);
  self->tree = nullptr;
  for (Cnode_ptr cut : self->substitution_order) {
    if (self->substitutions.count(cut) != 0) Cores_Cnode_destroy_tree(cut);
  }
  self->substitution_order.clear();
  self->substitutions.clear();
  self->reverse.clear();
  self->last_replacement = nullptr;
}

void Cores_CoreExtractor_set_pick_policy(Cores_CoreExtractor_ptr self, int policy) {
  self->picking_policy = policy;
}

void Cores_CoreExtractor_set_algorithm_type(Cores_CoreExtractor_ptr self, int type) {
  self->algorithm_type = type;
}

// Policy 1 does no rewriting, 2 rewrites implications, 3 expands equivalences and 4 does both. Any
// other value acts like 1. The expansion matters for the search, as an IFF left whole is never
// opened.
void Cores_CoreExtractor_set_rewrite_policy(Cores_CoreExtractor_ptr self, int policy) {
  self->implication_rewrite = policy == 2 || policy == 4;
  self->iff_expansion = policy == 3 || policy == 4;
}

void Cores_CoreExtractor_set_indent(Cores_CoreExtractor_ptr self, int indent) {
  self->indent = indent;
}

void Cores_CoreExtractor_set_indent_increment(Cores_CoreExtractor_ptr self, int increment) {
  self->indent_increment = increment;
}

void Cores_CoreExtractor_set_options(Cores_CoreExtractor_ptr self, int options) {
  self->options = options;
}

// Needs a tree, so it is valid only after an extraction has built one and before reset.
node_ptr Cores_CoreExtractor_get_extracted_formula(Cores_CoreExtractor_ptr self) {
  return property_utils_build_sexpr(self->tree);
}

// Returns a new string that the caller releases with MMfree.
char* Cores_CoreExtractor_get_marked_formula(Cores_CoreExtractor_ptr self) {
  std::string out;
  if (self->indent < 0) {
    marked_inline(self, self->tree, &out);
  } else {
    marked_indented(self, self->tree, self->indent, &out);
  }
  return util_strsav(out.c_str());
}

// Runs the search for one property. Returns 0 on an error, 1 when the formula does not suit the
// chosen algorithm or no test was run at all, and otherwise a verdict code. The tree and records
// remain for the getters, and the caller must reset the extractor before the next property.
int Cores_CoreExtractor_extract_core(Cores_CoreExtractor_ptr self, Prop_ptr prop) {
  KorvuEnv_ptr env = self->env;
  Logger_ptr logger = node_env_logger(env);
  self->prop = prop;
  // Satisfiability is decided by a check against the model, so it is meaningful only if the model
  // allows every behaviour. Any constraint would make satisfiable formulas look unsatisfiable.
  if (!model_checking(self)) {
    auto* fsm = fsm_env_sexp_fsm(env);
    if (fsm == nullptr || !SexpFsm_is_syntactically_universal(fsm) ||
        SymbTable_get_frozen_vars_num(self->st) != 0 || SymbTable_get_defines_num(self->st) != 0 ||
        SymbTable_get_array_defines_num(self->st) != 0) {
      Logger_log(logger,
                 "=> ERROR: the current model cannot be used for satisfiability (The model should "
                 "only contain VARs and LTLSPECs)\n");
      return 0;
    }
  }
  self->working_list = WorkingList_create(self->picking_policy);
  // Must exist before the tree is built, because the builder fills it with the literals. Without
  // this option it stays null and the later steps skip it.
  if (has(self, CORES_OPT_PURE_LITERALS)) self->polarity_map = PolarityMap_create();
  self->tree = property_utils_build_cformula(env, Prop_get_expr_core(prop), self->polarity_map,
                                             self->iff_expansion, self->implication_rewrite);
  int result = 1;
  if (!has(self, CORES_OPT_NO_INITIAL_CHECK)) {
    result = run_test(self);
    // A formula that is satisfiable or true can only be strengthened while keeping its verdict,
    // and one that is unsatisfiable or false can only be weakened. Automatic choice takes this
    // direction; a fixed choice that disagrees skips the property. With the initial check turned
    // off, neither happens and the configured type is used as it is.
    int found = -1;
    if (result == CORES_SAT || result == CORES_TRUE) found = CORES_STRENGTHEN;
    if (result == CORES_UNSAT || result == CORES_FALSE) found = CORES_WEAKEN;
    if (found < 0) {
      fprintf(err_of(env), "Could not determine automatically the algorithm type\n");
      UTIL_REACHED_INVALID_CODE();
    }
    if (has(self, CORES_OPT_AUTO_ALGORITHM)) {
      self->algorithm_type = found;
    } else if (found != self->algorithm_type) {
      const bool weaken = self->algorithm_type == CORES_WEAKEN;
      const char* what =
          weaken ? (model_checking(self) ? "weaken a true" : "weaken a sat")
                 : (model_checking(self) ? "strengthen a false" : "strengthen an unsat");
      Logger_log(logger, "********   WARNING   ********\nTrying to %s formula\n%s\n", what,
                 text(self->tree).c_str());
      Logger_log(logger, "******** END WARNING ********\n");
      drop_search(self);
      return 1;
    }
  }
  if (has(self, CORES_OPT_PURE_LITERALS)) {
    pure_literal_step(self);
    Cores_Cnode_compute_tree_size(self->tree);
  }
  // Only here is the whole formula itself a candidate: FALSE can hold in a model that has no path
  // to violate it. In the other modes replacing the root could not keep the verdict, so the search
  // starts below it.
  if (model_checking(self) && self->algorithm_type == CORES_STRENGTHEN) {
    WorkingList_add(self->working_list, self->tree);
  } else {
    expand(self, self->tree);
  }
  const bool weaken = self->algorithm_type == CORES_WEAKEN;
  bool last_rollback = false;
  // Weakening the unsatisfiable (p & !p) & q shows the loop. Replacing q by TRUE keeps it
  // unsatisfiable, so the cut stays. Replacing p & !p by TRUE leaves a satisfiable formula, so it
  // is put back and its operands are tried, each of which is rejected as well. The result is (p &
  // !p) & TRUE.
  while (!WorkingList_is_empty(self->working_list)) {
    Cnode_ptr r = WorkingList_choose(self->working_list);
    if (verbose_at_least(env, 3)) {
      WorkingList_print(self->working_list, Logger_get_stream(logger));
      fprintf(err_of(env),
              "\n=> NEW WORKING LIST ITERATION <=\n=> Current formula: '%s'\n=> Replacing "
              "subformula: '%s'\n",
              text(self->tree).c_str(), text(r).c_str());
    }
    // Weakening puts TRUE at a positive place and FALSE at a negative one; strengthening does the
    // reverse. For a positive r, weakening computes true != false, which is TRUE, and
    // strengthening computes true != true, which is FALSE.
    const bool value = (Cnode_get_polarity(r) == CNODE_POSITIVE) != !weaken;
    Cnode_ptr leaf = Cores_Cnode_create_boolean_node(env, value);
    self->tree = Cores_Cnode_replace(self->tree, r, leaf);
    self->last_replacement = leaf;
    const int code = run_test(self);
    if (code == CORES_CHECK_FAILED) {
      fprintf(err_of(env), "=> Some error occurred, terminating\n");
      // Puts r back before leaving. Otherwise it would belong neither to the tree nor to the
      // records, and reset would not free it.
      self->tree = Cores_Cnode_replace(self->tree, leaf, r);
      Cnode_destroy(leaf);
      drop_search(self);
      return 0;
    }
    result = code;
    // The verdict that must survive is the one the direction started from: false or unsatisfiable
    // when weakening, true or satisfiable when strengthening.
    const bool kept = model_checking(self) ? code == (weaken ? CORES_FALSE : CORES_TRUE)
                                           : code == (weaken ? CORES_UNSAT : CORES_SAT);
    last_rollback = !kept;
    if (!kept) {
      if (verbose_at_least(env, 3)) Logger_log(logger, "=> Rollback\n");
      self->tree = Cores_Cnode_replace(self->tree, leaf, r);
      Cnode_destroy(leaf);
      self->last_replacement = nullptr;
      expand(self, r);
      continue;
    }
    if (verbose_at_least(env, 3)) Logger_log(logger, "=> Commit\n");
    // Done before the next pure literal pass: once the only negative occurrence of p is cut out, p
    // is purely positive and can be replaced too.
    if (self->polarity_map != nullptr) forget_literals(self->polarity_map, r);
    record(self, r, leaf);
    Cores_Cnode_compute_polarity(self->tree);
    if (has(self, CORES_OPT_PURE_LITERALS)) pure_literal_step(self);
    // Sizes are stored, not derived, so the nodes above the new leaf would still count the subtree
    // that was cut out.
    Cores_Cnode_compute_tree_size(self->tree);
  }
  Logger_log(logger, "-- %s formula: %s\n", weaken ? "Weakened" : "Strengthened",
             text(self->tree).c_str());
  if (verbose_at_least(env, 2)) {
    char* marked = Cores_CoreExtractor_get_marked_formula(self);
    Logger_log(logger,
               "-- Whole formula (subformulas between [] are the unnecessary ones):\n%s\n\n",
               marked);
    MMfree(marked);
    Logger_log(logger, "-- Substitutions made:\n");
    for (Cnode_ptr cut : self->substitution_order) {
      auto s = self->substitutions.find(cut);
      if (s == self->substitutions.end()) continue;
      Logger_log(logger, "     + '%s' => '%s'\n", text(cut).c_str(), text(s->second).c_str());
    }
  }
  if (has(self, CORES_OPT_ENTAILMENT)) entailment_check(self);
  drop_search(self);
  if (last_rollback) return result == CORES_SAT ? CORES_UNSAT : CORES_SAT;
  return result;
}

// Handles one given property, or every LTL property of the database when prop is null. Returns 1
// if an extraction failed and 0 otherwise; a skipped property is not a failure. In the second case
// the first failure ends the run.
int Cores_extract_core_ltlspec(KorvuEnv_ptr env, Prop_ptr prop,
                               const ExtractCoreLtlSpecOpts* opts) {
  Cores_CoreExtractor_ptr extractor = Cores_CoreExtractor_create(env);
  Cores_CoreExtractor_set_pick_policy(extractor, opts->picking_policy);
  Cores_CoreExtractor_set_algorithm_type(extractor, opts->algorithm_type);
  Cores_CoreExtractor_set_rewrite_policy(extractor, opts->rewrite_policy);
  if (opts->indent_increment > 0) {
    Cores_CoreExtractor_set_indent(extractor, 0);
    Cores_CoreExtractor_set_indent_increment(extractor, opts->indent_increment);
  }
  Cores_CoreExtractor_set_options(extractor, opts->options);
  int status = 0;
  if (prop != nullptr) {
    status = Cores_CoreExtractor_extract_core(extractor, prop) == 0 ? 1 : 0;
  } else {
    auto* props = prob_env_prop_db(env);
    NodeList_ptr ltl = PropDbAccessor_get_props_of_type(props, Prop_Ltl);
    int tried = 0;
    int skipped = 0;
    for (ListIter_ptr it = NodeList_get_first_iter(ltl); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      ++tried;
      const int r = Cores_CoreExtractor_extract_core(
          extractor, reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(ltl, it)));
      // The extractor is reused, so the tree and cuts of this property must go before the next one
      // is built.
      Cores_CoreExtractor_reset(extractor);
      if (r == 0) {
        status = 1;
        break;
      }
      if (r == 1) ++skipped;
    }
    NodeList_destroy(ltl);
    if (skipped > 0) fprintf(err_of(env), "Warning: skipped %d/%d formulas \n", skipped, tried);
  }
  Cores_CoreExtractor_destroy(extractor);
  return status;
}

// One-shot form that returns the reduced formula, or null when the property was skipped or failed.
// indent serves as both starting column and step, and a negative value selects one-line marking.
node_ptr Cores_CoreExtractor_ExtractCore(KorvuEnv_ptr env, Prop_ptr prop, int options,
                                         int picking_policy, int algorithm_type, int rewrite_policy,
                                         int indent) {
  Cores_CoreExtractor_ptr extractor = Cores_CoreExtractor_create(env);
  Cores_CoreExtractor_set_pick_policy(extractor, picking_policy);
  Cores_CoreExtractor_set_algorithm_type(extractor, algorithm_type);
  Cores_CoreExtractor_set_rewrite_policy(extractor, rewrite_policy);
  Cores_CoreExtractor_set_options(extractor, options);
  Cores_CoreExtractor_set_indent(extractor, indent);
  Cores_CoreExtractor_set_indent_increment(extractor, indent);
  const int r = Cores_CoreExtractor_extract_core(extractor, prop);
  node_ptr formula = nullptr;
  if (r == 1) {
    Logger_log(node_env_logger(env), "The given property has been skipped\n");
  } else if (r == 0) {
    Logger_log(node_env_logger(env), "Some error occurred while extracting core\n");
  } else {
    // Has to be built before the extractor is destroyed, which frees the tree it is read from.
    formula = Cores_CoreExtractor_get_extracted_formula(extractor);
  }
  Cores_CoreExtractor_destroy(extractor);
  return formula;
}

// ---- optimisations on trees

Cnode_ptr Cnode_Opt_pure_literal_optimization(KorvuEnv_ptr env, Cnode_ptr tree, PolarityMap_ptr map,
                                              CnodeReplacements* out) {
  PolarityMapIter_ptr it = PolarityMap_iter_create(map, node_env_node_mgr(env));
  for (; PolarityMap_iter_is_valid(it); PolarityMap_iter_next(it)) {
    PolaritySets_ptr sets = PolarityMap_iter_get_sets(it);
    if (sets == nullptr) continue;
    Olist_ptr positive = PolarityMap_get_positive_set(sets);
    Olist_ptr negative = PolarityMap_get_negative_set(sets);
    // Skips a literal with occurrences in both polarities or in neither. One that is only positive
    // becomes TRUE and one that is only negative becomes FALSE, the value that helps the formula
    // hold at each of its places.
    if ((positive == nullptr) == (negative == nullptr)) continue;
    const bool value = positive != nullptr;
    for (Oiter o = Olist_first(value ? positive : negative); !Oiter_is_end(o); o = Oiter_next(o)) {
      auto* occurrence = static_cast<Cnode_ptr>(Oiter_element(o));
      Cnode_ptr leaf = Cores_Cnode_create_boolean_node(env, value);
      tree = Cores_Cnode_replace(tree, occurrence, leaf);
      out->emplace_back(occurrence, leaf);
    }
    // These occurrences have left the tree; if the key stayed, the next pass would replace them
    // again.
    PolarityMap_key_remove_all(map, PolarityMap_iter_get_key(it));
  }
  PolarityMap_iter_destroy(it);
  return tree;
}

// Folds constants from the bottom up and returns the node now standing in this place, which
// callers must use instead of the one passed in. In !(TRUE | q) the disjunction becomes TRUE
// first, then the negation becomes FALSE, and map receives the two pairs in that order. Replaced
// nodes are not freed but handed over through map. A mixed case such as TRUE & q is left alone.
Cnode_ptr Cnode_Opt_simplify_formula(KorvuEnv_ptr env, Cnode_ptr node, CnodeReplacements* map,
                                     bool* changed) {
  if (Cnode_is_atomic(node)) return node;
  Cnode_ptr l = Cnode_get_left(node);
  Cnode_ptr r = Cnode_get_right(node);
  if (l != nullptr) l = Cnode_Opt_simplify_formula(env, l, map, changed);
  if (r != nullptr) r = Cnode_Opt_simplify_formula(env, r, map, changed);
  auto constant = [](Cnode_ptr n) { return n != nullptr && Cnode_is_boolean(n); };
  auto value = [](Cnode_ptr n) { return Cnode_get_boolean_value(n); };
  int becomes = -1;  // the constant the node becomes, if any
  switch (Cnode_get_type(node)) {
    case OR:
      if ((constant(l) && value(l)) || (constant(r) && value(r))) becomes = 1;
      break;
    case AND:
      if ((constant(l) && !value(l)) || (constant(r) && !value(r))) {
        becomes = 0;
      } else if (constant(l) && constant(r)) {
        becomes = 1;
      }
      break;
    case U:
    case V:
      // The right operand alone decides: a U TRUE and a V TRUE hold at once, while a U FALSE and a
      // V FALSE can never hold, whatever a is.
      if (constant(r)) becomes = value(r) ? 1 : 0;
      break;
    case X:
    case G:
    case F:
      if (constant(l)) becomes = value(l) ? 1 : 0;
      break;
    case NOT:
      if (constant(l)) becomes = value(l) ? 0 : 1;
      break;
    default:
      break;
  }
  if (becomes < 0) return node;
  Cnode_ptr leaf = Cores_Cnode_create_boolean_node(env, becomes == 1);
  // The returned root is ignored because node need not be the root of the whole tree; the leaf is
  // linked under node's parent, and without a parent the caller picks it up from the return value.
  Cores_Cnode_replace(node, node, leaf);
  if (map != nullptr) map->emplace_back(node, leaf);
  if (changed != nullptr) *changed = true;
  return leaf;
}

// Adds only candidates whose replacement is not the same as replacing the node above them, which
// was already tried or is the root. Operands that would decide their parent are passed through
// instead of listed, and the walk continues below them. For F (p & q) when weakening at a positive
// place, the conjunction is passed through, since F TRUE is TRUE, and p and q are listed.
void Cnode_Opt_constrained_add_nodes(Cnode_ptr node, WorkingList_ptr list, int algorithm_type) {
  std::vector<Cnode_ptr> queue{node};
  const bool weaken = algorithm_type == CORES_WEAKEN;
  for (size_t i = 0; i < queue.size(); ++i) {
    Cnode_ptr n = queue[i];
    Cnode_ptr l = Cnode_get_left(n);
    Cnode_ptr r = Cnode_get_right(n);
    const int polarity = Cnode_get_polarity(n);
    bool open = false;
    switch (Cnode_get_type(n)) {
      case OR:
      case IMPLIES:
        // When weakening, a positive disjunct becomes TRUE and makes the whole disjunction TRUE,
        // so testing it repeats the test of the parent. The same holds for an implication, whose
        // left side is negative and becomes FALSE. Strengthening at a negative place puts in the
        // same constants.
        open = (weaken && polarity == CNODE_POSITIVE) || (!weaken && polarity == CNODE_NEGATIVE);
        break;
      case AND:
        // The mirror case: the operands would become FALSE, which makes the whole conjunction
        // FALSE.
        open = (weaken && polarity == CNODE_NEGATIVE) || (!weaken && polarity == CNODE_POSITIVE);
        break;
      case NOT:
      case X:
      case G:
      case F:
        if (l != nullptr) queue.push_back(l);
        if (r != nullptr) WorkingList_add(list, r);
        continue;
      case U:
      case V:
        // A constant on the right settles the whole operator, so that side is walked through; a
        // constant on the left need not, so it is a candidate of its own.
        if (r != nullptr) queue.push_back(r);
        if (l != nullptr) WorkingList_add(list, l);
        continue;
      default:
        break;
    }
    if (open) {
      if (l != nullptr) queue.push_back(l);
      if (r != nullptr) queue.push_back(r);
      continue;
    }
    // A literal reached through the queue ends here without being listed, because replacing it
    // would only repeat a replacement higher up.
    if (Cnode_is_atomic(n) || Cnode_get_type(n) == IFF) continue;
    if (l != nullptr) WorkingList_add(list, l);
    if (r != nullptr) WorkingList_add(list, r);
  }
}
