/*
 * Describes the solver's options in one table and uses it to move values between configuration
 * text, an option parser and a Configuration record. A table entry ties an option's name, parser
 * type, help text and accepted range to an accessor for its field. load files text entries by
 * section without interpreting them, and set_option hands a value straight to the parser.
 * update_config then feeds the default and active sections to the parser and copies what it holds
 * into the record in a fixed order, deriving dependent settings on the way. initialize_options has
 * to run first, since the parser learns the option names there. dump goes the other way and prints
 * a record through an entry printer.
 */
#include "smtsolver/foundation/ConfigurationSetter.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "smtsolver/foundation/Tokenizer.h"

namespace brox {

// Text that load_default feeds to load. The pieces are joined with nothing between them, so a
// piece that ends a line has to carry its own newline, and the null pointer must stay last because
// it stops the loop. The comment line present here is skipped by load, so it stores no entry.
const char* const brox_default_config[] = {"# default configuration settings (empty)\n", nullptr};

namespace {

// How a record field is stored and written.
enum class Kind { Bool, Int, Uint, Double, Str, Sections };

// One option, shared by parser registration, apply and dump. type and kind must agree: type picks
// the parser getter and the checks in apply, while kind picks the cast in dump and tells a list of
// sections from a plain string. OPT_UINT goes with Kind::Int or Kind::Uint and needs an int field
// in both cases; OPT_FLOAT needs a double field.
struct OptSpec {
  std::string name;
  OptionType type;
  std::string help;
  Kind kind;
  // Returns the address of the field inside the given record with its type erased. apply and dump
  // cast it back according to type and kind, and the compiler cannot check that cast, so the
  // field's declared type must match exactly.
  std::function<void*(Configuration&)> at;
  // Both ends are included: with lo = 0 and hi = 3, apply takes 0 and 3 and rejects -1 and 4. The
  // defaults span the whole of long and so leave an int unrestricted.
  long lo = LONG_MIN;  // accepted integer range
  long hi = LONG_MAX;
  // Makes 1.0 the largest value apply takes for an OPT_FLOAT option: 1.0 passes and 1.5 is
  // rejected. Other types ignore the flag.
  bool at_most_one = false;  // accepted real range
  // Takes 0 out of the accepted integers while lo and hi stay in force, which one range cannot
  // express when both negative and positive values are allowed.
  bool nonzero = false;
};

using Dpll = Configuration::Dpll;
using DpllOf = Dpll& (*)(Configuration&);

// Owns the specs and indexes them by name. by_name holds raw pointers into the inner vectors of
// groups, so those vectors must not grow once the index is filled, and a copied table would still
// point into its source. A move keeps the pointers valid, because a moved vector hands over its
// heap buffer and the elements stay where they are.
struct OptionTable {
  // Help group titles with their options. This order is the order of registration in the parser,
  // and update_order finds some groups by the exact text of the title.
  std::vector<std::pair<std::string, std::vector<OptSpec>>> groups;
  std::map<std::string, const OptSpec*> by_name;
};

// Builds an accessor for a fixed path: FIELD(dpll.restart_initial) becomes a lambda that returns
// &c.dpll.restart_initial. A single pointer to member cannot describe a nested path such as
// dpll.preprocessor.mode, hence the macro. The lambda captures nothing and works on whichever
// record it is given.
#define FIELD(path) [](Configuration& c) -> void* { return &c.path; }

// Joins help text parts with a newline between them and none at the end, so {"a", "b"} gives two
// lines. The first part is recognized by the text still being empty, so an empty leading part
// would add no blank line.
std::string lines(std::initializer_list<const char*> parts) {
  std::string text;
  for (const char* p : parts) {
    if (!text.empty()) text += "\n";
    text += p;
  }
  return text;
}

// Members left out of the braces take their default initializers, so no range or flag is set for a
// bool option.
OptSpec boolean(const std::string& name, std::function<void*(Configuration&)> at,
                const std::string& help) {
  return {name, OPT_BOOL, help, Kind::Bool, std::move(at)};
}

// Builds a spec for an int field with inclusive bounds. Passing just lo, as
// dpll.preprocessor.elimination_phase does with 1, leaves the top open. kind comes after the
// bounds, so an option that wants Kind::Uint has to spell out LONG_MIN and LONG_MAX first. That
// kind changes how dump prints the value, not its range or storage.
OptSpec integer(const std::string& name, std::function<void*(Configuration&)> at,
                const std::string& help, long lo = LONG_MIN, long hi = LONG_MAX,
                Kind kind = Kind::Int) {
  OptSpec s{name, OPT_UINT, help, kind, std::move(at)};
  s.lo = lo;
  s.hi = hi;
  return s;
}

// Takes the spec by value and returns it changed, so it can wrap a call to integer() inside a
// braced list, as random_seed does.
OptSpec nonzero(OptSpec s) {
  s.nonzero = true;
  return s;
}

// Builds a spec for a double field. The parser delivers a float that apply widens, so the field
// carries float precision: 0.95 is stored as about 0.949999988, which a stream with the default
// six digits prints as 0.95 again.
OptSpec real(const std::string& name, std::function<void*(Configuration&)> at,
             const std::string& help, bool at_most_one = false) {
  OptSpec s{name, OPT_FLOAT, help, Kind::Double, std::move(at)};
  s.at_most_one = at_most_one;
  return s;
}

// With Kind::Sections the parser still sees a plain string, but the field is a vector: apply
// splits the text at commas and dump joins the names again.
OptSpec text(const std::string& name, std::function<void*(Configuration&)> at,
             const std::string& help, Kind kind = Kind::Str) {
  return {name, OPT_STR, help, kind, std::move(at)};
}

// The values listed here must agree with the bounds 0 and 3 given where dpll.restart_strategy is
// built. The text is just for the reader; apply enforces the bounds without looking at it.
std::string restart_help() {
  return lines({"Restart strategy. Possible values are:", "- 0 : geometric strategy",
                "- 1 : frequent restart strategy based on Luby sequence",
                "- 2 : like 1, but adjust dynamically the Luby unit according to agility",
                "- 3 : use the dynamic restart strategy of the Glucose SAT solver."});
}

// Lists 0 to 2, which has to stay in step with the bounds of dpll.branching_initial_phase.
std::string initial_phase_help() {
  return lines({"Initial phase used when branching on a variable. Possible values are:",
                "- 0: false first", "- 1: true first",
                "- 2: according to polarity of the atom (true if variable occurs only "
                "negatively in the formula, false otherwise)."});
}

std::string cache_phase_help() {
  return lines(
      {"Controls the kind of phase caching when branching on a variable. Possible "
       "values are:",
       "- 0: disable phase caching",
       "- 1: cache phase except for variables assigned at the last decision level",
       "- 2: always cache phase."});
}

// The eleven options that each of the two inner engines mirrors, in order.
std::vector<OptSpec> engine_options(const std::string& prefix, DpllOf dpll,
                                    const std::string& used_by) {
  // Turns a pointer to a Dpll member into an accessor. The parameter is auto because bool, int and
  // double members have different pointer types. The inner lambda copies dpll and member, since
  // the accessors live on in the static table after this function has returned and references
  // would dangle.
  auto at = [dpll](auto member) {
    return [dpll, member](Configuration& c) -> void* { return &(dpll(c).*member); };
  };
  // Refers to the main option instead of repeating its text: ghost_filtering with FP gives
  // "dpll.ghost_filtering" option for the inner DPLL solver used by FP. Capturing used_by by
  // reference is enough, as the strings are built before the function returns.
  auto help = [&](const char* main) {
    return std::string("\"dpll.") + main + "\" option for the inner DPLL solver used by " +
           used_by + ".";
  };
  // The ranges repeat those of the matching dpll. options: 0 to 3 for the restart strategy, 0 to 2
  // for the two phase options and at most 1 for the random frequency. A change there has to be
  // made here too. The suffixes must also match kEngine in dump, which rebuilds the full names
  // from them.
  return {
      integer(prefix + "restart_strategy", at(&Dpll::restart_strategy), help("restart_strategy"), 0,
              3),
      integer(prefix + "restart_initial", at(&Dpll::restart_initial), help("restart_initial")),
      real(prefix + "restart_geometric_factor", at(&Dpll::restart_geometric_factor),
           help("restart_geometric_factor")),
      real(prefix + "branching_random_frequency", at(&Dpll::branching_random_frequency),
           help("branching_random_frequency"), true),
      integer(prefix + "branching_initial_phase", at(&Dpll::branching_initial_phase),
              help("branching_initial_phase"), 0, 2),
      integer(prefix + "branching_cache_phase", at(&Dpll::branching_cache_phase),
              help("branching_cache_phase"), 0, 2),
      boolean(prefix + "branching_random_invalidate_phase_cache",
              at(&Dpll::branching_random_invalidate_phase_cache),
              help("branching_random_invalidate_phase_cache")),
      boolean(prefix + "branching_random_ignore_polarity",
              at(&Dpll::branching_random_ignore_polarity),
              help("branching_random_ignore_polarity")),
      boolean(prefix + "ghost_filtering", at(&Dpll::ghost_filtering), help("ghost_filtering")),
      boolean(prefix + "glucose_var_activity", at(&Dpll::glucose_var_activity),
              help("glucose_var_activity")),
      boolean(prefix + "glucose_learnt_minimization", at(&Dpll::glucose_learnt_minimization),
              help("glucose_learnt_minimization")),
  };
}

// Returns a reference into the record it is given, so accessors built on it write to that record
// and not to a copy.
Dpll& bv_engine(Configuration& c) {
  return c.theory.bv.lazydpll;
}
Dpll& fp_engine(Configuration& c) {
  return c.theory.fp.bv.lazydpll;
}

// Takes from by value so that a temporary or a braced list can be passed, then moves the specs out
// of that private copy. The target may reallocate here, which is why build_table takes no
// addresses until the lists are finished.
void append(std::vector<OptSpec>& to, std::vector<OptSpec> from) {
  for (OptSpec& s : from) to.push_back(std::move(s));
}

// Builds the groups in help order and fills the name index last. A new option needs its spec here
// and its name in the list in dump. One in the General, Debug or Printer group must be named in
// update_order as well, whereas the other three groups are taken over there whole; without that it
// would parse but not be copied into the record.
OptionTable build_table() {
  OptionTable t;
  // verbosity spells out the full range just to reach the kind argument. interpolation,
  // bool_model_generation and unsat_core_generation change other settings through derive, so their
  // effect is not limited to the field named here.
  t.groups.push_back(
      {"General options:",
       {
           integer("verbosity", FIELD(verbosity), "Set the vebosity level.", LONG_MIN, LONG_MAX,
                   Kind::Uint),
           boolean("proof_generation", FIELD(proof_generation), "Enable proof generation."),
           boolean("interpolation", FIELD(interpolation), "Enable interpolation."),
           boolean("model_generation", FIELD(model_generation), "Enable model generation."),
           boolean("bool_model_generation", FIELD(bool_model_generation),
                   "Enable a restricted form of model generation, that only assigns values to "
                   "the atoms seen by the DPLL engine."),
           integer("unsat_core_generation", FIELD(unsat_core_generation),
                   lines({"Enable unsat core generation. Possible values are:",
                          "- 0 : turn off unsat core generation",
                          "- 1 : use proof-based unsat core generation",
                          "- 2 : use lemma-lifting algorithm",
                          "- 3 : use assumptions-based algorithm."}),
                   0, 3),
           boolean("shallow_incrementality", FIELD(shallow_incrementality),
                   "Enable shallow incrementality."),
           nonzero(integer("random_seed", FIELD(random_seed),
                           "Set seed for pseudo-random number generators.")),
           boolean("allow_bool_function_args", FIELD(allow_bool_function_args),
                   "If true, allow to create terms with Boolean arguments. WARNING: the solver "
                   "doesn't support them, use only if you know what you are doing."),
       }});
  // These names carry a debug. prefix, but the fields sit directly in Configuration:
  // debug.log_sections is stored in log_sections, with no sub-record between.
  t.groups.push_back(
      {"Debug options:",
       {
           integer("debug.api_call_trace", FIELD(api_call_trace),
                   lines({"Enable API call tracing facility. Possible values are:",
                          "- 0 : turn off tracing",
                          "- 1 : trace as an SMT-LIB v2 script (with global declarations)",
                          "- 2 : trace as a C source file",
                          "- 3 : trace as an SMT-LIB v2 script (with scoped declarations)"}),
                   0, 3),
           text("debug.api_call_trace_filename", FIELD(api_call_trace_filename),
                "Name of the output file for API call tracing.If not given, stdout will be "
                "used."),
           boolean("debug.api_call_trace_dump_config", FIELD(api_call_trace_dump_config),
                   "If true, include the current config settings in the trace of API calls."),
           boolean("debug.dump_theory_lemmas", FIELD(dump_theory_lemmas),
                   "If true, dump all the theory lemmas (in SMT-LIB v2 format) to files called "
                   "tlemma_XXX.smt2 in the current directory."),
           text("debug.log_sections", FIELD(log_sections),
                "Comma-separated list of logging sections to enable. The special value ALL "
                "means to enable all sections.",
                Kind::Sections),
           boolean("debug.term_simplifications", FIELD(term_simplifications),
                   "If false, turn off automatic term simplifcations."),
           boolean("debug.solver_enabled", FIELD(solver_enabled),
                   "If false, the solver will be disabled. This is useful e.g. in combination "
                   "with debug.api_call_trace to generate traces of queries without actually "
                   "solving them."),
       }});
  // From this group on, names follow the path of the field in the record. The exceptions are in
  // the FP part of the theory group, where theory.fp.bit_blast_mode and the theory.fp.dpll.
  // options lead into theory.fp.bv.
  t.groups.push_back(
      {"Printer options:",
       {
           integer("printer.bv_number_format", FIELD(printer.bv_number_format),
                   lines({"Select the format for printing BV numbers. Possible values are:",
                          "- 0 : decimal format", "- 1 : binary format",
                          "- 2 : hexadecimal format (binary will be used if the bit-width is "
                          "not a multiple of 4)."}),
                   0, 2),
           integer("printer.fp_number_format", FIELD(printer.fp_number_format),
                   lines({"Select the format for printing FP numbers. Possible values are:",
                          "- 0 : decimal representation of the BV encoding",
                          "- 1 : binary representation of the BV encoding",
                          "- 2 : decimal floating-point format."}),
                   0, 2),
           text("printer.defines_prefix", FIELD(printer.defines_prefix),
                "Custom prefix for defines/let bindings."),
           boolean("printer.model_as_formula", FIELD(printer.model_as_formula),
                   "If true, (get-model) will produce a formula instead of a list of "
                   "assignments."),
       }});
  // preprocessor.simplification is a set of bits, and 31 is 1 + 2 + 4 + 8 + 16, so the range 0 to
  // 31 admits exactly the combinations of the listed flags. The value 5, for instance, is 1 + 4
  // and selects the term-ITE and the array-specific simplifications. A further flag would need a
  // higher bound.
  t.groups.push_back(
      {"Preprocessor options:",
       {
           boolean("preprocessor.free_input_propagation",
                   FIELD(preprocessor.free_input_propagation),
                   "Enable free input propagation (currently only for bit-vectors)."),
           boolean("preprocessor.toplevel_propagation", FIELD(preprocessor.toplevel_propagation),
                   "Enable propagation of toplevel facts."),
           integer("preprocessor.toplevel_propagation_limit",
                   FIELD(preprocessor.toplevel_propagation_limit),
                   "Limit on the number of iterations during toplevel propagation (0: "
                   "unlimited)."),
           integer("preprocessor.simplification", FIELD(preprocessor.simplification),
                   lines({"Controls the kind of formula simplifications performed during "
                          "preprocessing. INT should be a bitwise-or of the following values:",
                          "- 0 : no simplification", "- 1 : generic Term-ITE simplifications",
                          "- 2 : bit-vector specific simplifications",
                          "- 4 : array-specific simplifications", "- 8 : global simplifications",
                          "- 16 : arithmetic simplifications."}),
                   0, 31),
           boolean("preprocessor.ite_minimization", FIELD(preprocessor.ite_minimization),
                   "Controls the use of agressive ite_minimization"),
           integer("preprocessor.ite_minimization_call_limit",
                   FIELD(preprocessor.ite_minimization_call_limit),
                   "Controls the maximum nr of calls made in ite minimization (0: unlimited).", 0),
           boolean("preprocessor.interpolation_ite_elimination",
                   FIELD(preprocessor.interpolation_ite_elimination),
                   "If true, ensure that interpolants do not contain term-ITEs."),
           boolean("preprocessor.partial_nnf_conversion",
                   FIELD(preprocessor.partial_nnf_conversion),
                   "If true, apply (partial) NNF conversion before toplevel propagation."),
           boolean("preprocessor.full_cnf_conversion", FIELD(preprocessor.full_cnf_conversion),
                   "If true, apply CNF conversion also to (sub)formulas already in CNF."),
       }});
  // The elimination phase starts at 1 because it counts sat checks from one elimination to the
  // next, so 1 is the most frequent setting. dpll.store_tlemmas can also be switched on by derive
  // when unsat_core_generation is 2.
  t.groups.push_back(
      {"DPLL options:",
       {
           integer("dpll.restart_strategy", FIELD(dpll.restart_strategy), restart_help(), 0, 3),
           integer("dpll.restart_initial", FIELD(dpll.restart_initial),
                   "With the geometric strategy, perform first restart after INT conflict. For "
                   "the Luby strategy, this is the Luby unit."),
           real("dpll.restart_geometric_factor", FIELD(dpll.restart_geometric_factor),
                "Multiplicative factor to use for the geometric strategy."),
           boolean("dpll.store_tlemmas", FIELD(dpll.store_tlemmas),
                   "Store all the T-lemmas generated during search, so that it is possible to "
                   "retrieve them."),
           real("dpll.branching_random_frequency", FIELD(dpll.branching_random_frequency),
                "Frequency of random case splits.", true),
           integer("dpll.branching_initial_phase", FIELD(dpll.branching_initial_phase),
                   initial_phase_help(), 0, 2),
           integer("dpll.branching_cache_phase", FIELD(dpll.branching_cache_phase),
                   cache_phase_help(), 0, 2),
           boolean("dpll.branching_random_invalidate_phase_cache",
                   FIELD(dpll.branching_random_invalidate_phase_cache),
                   "If true, invalidate the phase cache of selected variables when performing "
                   "random branching."),
           boolean("dpll.branching_random_ignore_polarity",
                   FIELD(dpll.branching_random_ignore_polarity),
                   "If true, use random polarity when performing random branching."),
           boolean("dpll.ghost_filtering", FIELD(dpll.ghost_filtering),
                   "If true, enable ghost literal filtering."),
           boolean("dpll.minimize_model", FIELD(dpll.minimize_model),
                   "Minimize propositional models."),
           boolean("dpll.allsat_minimize_model", FIELD(dpll.allsat_minimize_model),
                   "Minimize propositional models before calling the All-SAT callback."),
           boolean("dpll.pop_btpoint_reset_var_order", FIELD(dpll.pop_btpoint_reset_var_order),
                   "If true, reset variable ordering when popping a backtracking point."),
           boolean("dpll.glucose_var_activity", FIELD(dpll.glucose_var_activity),
                   "Use the Glucose var activity update heuristic."),
           boolean("dpll.glucose_learnt_minimization", FIELD(dpll.glucose_learnt_minimization),
                   "Use the Glucose learnt clause minimization heuristic."),
           integer("dpll.preprocessor.mode", FIELD(dpll.preprocessor.mode),
                   lines({"Selects which SAT-level preprocessing mode to use. Possible values "
                          "are:",
                          "- 0 : off", "- 1 : preprocessing", "- 2 : inprocessing."}),
                   0, 2),
           integer("dpll.preprocessor.clause_size_limit",
                   FIELD(dpll.preprocessor.clause_size_limit),
                   "The maximum size of created simplified clauses."),
           integer("dpll.preprocessor.subsumption_size_limit",
                   FIELD(dpll.preprocessor.subsumption_size_limit),
                   "The maximum size of clauses for which subsumption is echecked."),
           integer("dpll.preprocessor.elimination_grow_limit",
                   FIELD(dpll.preprocessor.elimination_grow_limit),
                   "The allowed increase in the number of clauses when eliminating a variable."),
           integer("dpll.preprocessor.elimination_phase",
                   FIELD(dpll.preprocessor.elimination_phase),
                   "In an incremental setting, controls how often variable elimination is "
                   "perfored (1 means every sat check, 2 every other check, and so on).",
                   1),
           boolean("dpll.preprocessor.elimination_recent_vars_only",
                   FIELD(dpll.preprocessor.elimination_recent_vars_only),
                   "In an incremental setting, if true elimination is tried only for "
                   "newly-pushed variables."),
           boolean("dpll.preprocessor.try_reelimination",
                   FIELD(dpll.preprocessor.try_reelimination),
                   "In an incremental setting, controls the re-elimination of pushed eliminated "
                   "variables."),
           integer("dpll.interpolation_mode", FIELD(dpll.interpolation_mode),
                   lines({"Select the propositional interpolation algorithm to use. Possible "
                          "values are:",
                          "- 0 : McMillan's algorithm", "- 1 : symmetric algorithm",
                          "- 2 : inverse McMillan."}),
                   0, 2),
           boolean("dpll.proof_simplification", FIELD(dpll.proof_simplification),
                   "If true, perform proof simplification before computing interpolants."),
           boolean("dpll.allsat_allow_duplicates", FIELD(dpll.allsat_allow_duplicates),
                   "If true, allow duplicates in All-SAT enumeration."),
       }});

  // The theory options are gathered in a vector of their own because a braced list cannot take in
  // the vectors that engine_options returns. Their sequence is also the order in which
  // update_config applies them.
  std::vector<OptSpec> th = {
      boolean("theory.eq_propagation", FIELD(theory.eq_propagation),
              "Enable intra-theory equality propagation."),
      integer("theory.interface_eq_policy", FIELD(theory.interface_eq_policy),
              lines({"Strategy for generating interface equalities for theory combinations. "
                     "Possible values are:",
                     "- 0 : lazy generation", "- 1 : eager generation",
                     "- 2 : heuristic generation based on equalities considered \"interesting\" "
                     "by the theory solvers",
                     "- 3 : turn off generation of interface equalities completely."}),
              0, 3),
      boolean("theory.pairwise_interface_eq", FIELD(theory.pairwise_interface_eq),
              "If true, filter-out interface equalities between variables that do not occur in "
              "the same position as arguments of the same uninterpreted function."),
      integer("theory.interface_eq_batch_size", FIELD(theory.interface_eq_batch_size),
              "max number of interface equalities to generate in a single batch (0: "
              "unlimited)."),
      boolean("theory.pure_literal_filtering", FIELD(theory.pure_literal_filtering),
              "Enable pure literal filtering."),
      boolean("theory.la.enabled", FIELD(theory.la.enabled),
              "if false, the LA solver will be disabled."),
      boolean("theory.la.split_rat_eq", FIELD(theory.la.split_rat_eq),
              "Split rational equalities into inequalities instead of handling disequalities "
              "directly."),
      boolean("theory.la.delay_alien", FIELD(theory.la.delay_alien),
              "Delay alien terms in the LA solver."),
      integer("theory.la.pivoting_greedy_threshold", FIELD(theory.la.pivoting_greedy_threshold),
              "Threshold for switching from a \"greedy\" pivoting strategy to the Bland's rule "
              "in the Simplex. A value of 0 means to use a value proportional to the number of "
              "problem variables."),
      integer("theory.la.lazy_expl_threshold", FIELD(theory.la.lazy_expl_threshold),
              "Threshold for lazy explanation generation of LA implications.", LONG_MIN, LONG_MAX,
              Kind::Uint),
      boolean("theory.la.interpolation_laz_use_floor", FIELD(theory.la.interpolation_laz_use_floor),
              "If true, allow floor functions in interpolants in LA(Z)."),
      boolean("theory.la.pure_equality_filtering", FIELD(theory.la.pure_equality_filtering),
              "If true, filter negated equalities occurring purely positively in the input "
              "formula, regardless of the value of theory.pure_literal_filtering."),
      boolean("theory.la.detect_euf_fragment", FIELD(theory.la.detect_euf_fragment),
              "If true, detect problems that can be solved by EUF only, and avoid calling the LA "
              "solver. Warning: theory.euf.enabled must be set to true, otherwise the solver is "
              "unsound."),
      boolean("theory.la.deduction_enabled", FIELD(theory.la.deduction_enabled),
              "If false, disable LA theory deduction."),
      boolean("theory.la.laz_equality_elimination", FIELD(theory.la.laz_equality_elimination),
              "If true, enable the equality elimination step for LA(Z)."),
      boolean("theory.la.laz_internal_branch_and_bound",
              FIELD(theory.la.laz_internal_branch_and_bound),
              "If true, enable the internal branch and bound for LA(Z)."),
      integer("theory.la.laz_internal_branch_and_bound_limit",
              FIELD(theory.la.laz_internal_branch_and_bound_limit),
              "Limit on internal branch and bound case splits. 0 means unlimited, and 1 means a "
              "value proportional to the number of variables in the problem."),
      integer("theory.la.laz_cuts_from_proofs_mode", FIELD(theory.la.laz_cuts_from_proofs_mode),
              lines({"Controls the use of the \"cuts from proofs\" algorithm for extended branch "
                     "and bound lemmas. Possible values are:",
                     "- 0 : off", "- 1 : always enabled",
                     "- 2 : enabled only for external branch and bound",
                     "- 3 : external with branching on equalities over defining constraints."}),
              0, 3),
      boolean("theory.la.laz_enabled", FIELD(theory.la.laz_enabled),
              "If false, the LA(Z) solver will be disabled."),
      boolean("theory.la.laz_unit_cube_test", FIELD(theory.la.laz_unit_cube_test),
              "If false, disable the unit cube test heuristic for finding integer solutions."),
      integer("theory.la.interpolation_mode", FIELD(theory.la.interpolation_mode),
              lines({"Interpolation technique to use for LA. Possible values are:",
                     "- 0 : single summaries from A", "- 1 : multiple summaries from A",
                     "- 2 : single negated summaries from B."}),
              0, 2),
      boolean("theory.la.interpolation_laz_split_mixed_eq",
              FIELD(theory.la.interpolation_laz_split_mixed_eq),
              "If false, do not split mixed integer equalities when interpolation is enabled "
              "(warning: might lead to wrong sat results)."),
      boolean("theory.euf.enabled", FIELD(theory.euf.enabled),
              "if false, the EUF solver will be disabled."),
      integer("theory.euf.dyn_ack", FIELD(theory.euf.dyn_ack),
              lines({"Dynamic Ackermann expansion. Possible values are:", "- 0 : off",
                     "- 1 : use only toplevel congruences", "- 2 : use all congruences."}),
              0, 2),
      integer("theory.euf.dyn_ack_threshold", FIELD(theory.euf.dyn_ack_threshold),
              "Number of times a congruence rule should occur in a conflict before the "
              "corresponding dynamic Ackermann lemma is generated.",
              LONG_MIN, LONG_MAX, Kind::Uint),
      integer("theory.euf.dyn_ack_limit", FIELD(theory.euf.dyn_ack_limit),
              "Max number of dynamic Ackermann lemmas active at the same time.", LONG_MIN, LONG_MAX,
              Kind::Uint),
      boolean("theory.arr.enabled", FIELD(theory.arr.enabled),
              "If false, the array solver will be disabled."),
      integer("theory.arr.mode", FIELD(theory.arr.mode),
              lines({"Select the kind of array solver to use. Possible values are:",
                     "- 0 : lazy axiom instantiation", "- 1 : Boolector-style lemmas-on-demand."}),
              0, 1),
      boolean("theory.arr.lazy_lemmas", FIELD(theory.arr.lazy_lemmas),
              "Lazy versus eager array lemma instantiation, when true, lemmas are instantiated "
              "in a lazy fashion."),
      integer("theory.arr.max_ext_lemmas", FIELD(theory.arr.max_ext_lemmas),
              "Restrict the number of extensionality lemmas generated at each check (0 means "
              "unrestricted)."),
      boolean("theory.arr.enable_ext_polarity", FIELD(theory.arr.enable_ext_polarity),
              "Check for pure literals during Ext lemma generation."),
      boolean("theory.arr.enable_ext_arg", FIELD(theory.arr.enable_ext_arg),
              "Enable ext_arg condition for Ext lemma instantiation."),
      boolean("theory.arr.enable_witness", FIELD(theory.arr.enable_witness),
              "Enable witness set for Ext lemma instantiation."),
      boolean("theory.bv.enabled", FIELD(theory.bv.enabled),
              "If false, the BV solver will be disabled."),
      boolean("theory.bv.delay_propagated_eqs", FIELD(theory.bv.delay_propagated_eqs),
              "If true, equalities propagated by the EUF solver will be given lower priority "
              "than other literals when checking satisfiability."),
      boolean("theory.bv.eager", FIELD(theory.bv.eager),
              "If true, BV atoms will be bit-blasted into the main DPLL solver."),
      integer("theory.bv.bit_blast_mode", FIELD(theory.bv.bit_blast_mode),
              lines({"Controls the way in which BV constraints are bit-blasted. Possible values "
                     "are:",
                     "- 0 : bit blast directly in CNF",
                     "- 1 : use intermediate AIG representation and Tseitin CNF conversion",
                     "- 2 : use intermediate AIG representation and CNF conversion with logic "
                     "syntesis."}),
              0, 2),
      integer("theory.bv.interpolation_mode", FIELD(theory.bv.interpolation_mode),
              lines({"Interpolation technique to use for bit-vectors. Possible values are:",
                     "- 0 : equality substitution + LA(Z) encoding  + bit-level interpolation",
                     "- 1 : LA(Z) encoding + bit-level interpolation",
                     "- 2 : bit-level interpolation only",
                     "- 3 : LA(Z) encoding + equality substitution + bit-level interpolation",
                     "- 4 : equality substitution + bit-level interpolation."}),
              0, 4),
      boolean("theory.bv.proof_simplification", FIELD(theory.bv.proof_simplification),
              "If true, perform proof simplification before computing interpolants."),
  };
  // Gives names such as theory.bv.lazydpll.restart_strategy. The prefix must end with a dot, since
  // engine_options adds the suffix directly, and dump spells out the same prefix.
  append(th, engine_options("theory.bv.lazydpll.", bv_engine, "BV in lazy mode"));
  // theory.fp.bit_blast_mode in this batch reaches a field in the FP solver's own BV record, so it
  // is independent of theory.bv.bit_blast_mode although both offer the same three choices.
  append(th,
         {
             integer("theory.bv.div_by_zero_mode", FIELD(theory.bv.div_by_zero_mode),
                     lines({"Select the semantics used for division (and remainder) by zero. "
                            "Possible values are:",
                            "- 0 : use the semantics commonly implemented by hardware dividers, "
                            "i.e. (bvudiv a 0) returns INT_MAX and (bvurem a 0) returns a",
                            "- 1 : use an uninterpreted function to leave the result unspecified "
                            "(this is the semantics mandated by SMT-LIB)"}),
                     0, 1),
             boolean("theory.fp.enabled", FIELD(theory.fp.enabled),
                     "If false, the FP solver will be disabled."),
             integer("theory.fp.mode", FIELD(theory.fp.mode),
                     lines({"Select which FP solver to use. Possible values are:",
                            "- 0 : BV encoding with lazy bit-blasting",
                            "- 1 : BV encoding with eager bit-blasting",
                            "- 2 : ACDCL with interval domain."}),
                     0, 2),
             boolean("theory.fp.bv_combination_enabled", FIELD(theory.fp.bv_combination_enabled),
                     "If true, enable support for theory combination between FP and BV."),
             integer("theory.fp.bit_blast_mode", FIELD(theory.fp.bv.bit_blast_mode),
                     lines({"Controls the way in which FP constraints are bit-blasted. Possible "
                            "values are:",
                            "- 0 : bit blast directly in CNF",
                            "- 1 : use intermediate AIG representation and Tseitin CNF "
                            "conversion",
                            "- 2 : use intermediate AIG representation and CNF conversion with "
                            "logic syntesis."}),
                     0, 2),
         });
  append(th, engine_options("theory.fp.dpll.", fp_engine, "FP"));
  // The six values of theory.fp.interpolation_mode come in pairs: an even value adds equality
  // inlining to the algorithm of the odd value after it, so 2 and 3 both use the symmetric
  // algorithm. A choice added to one of these lists needs its upper bound raised as well, or apply
  // will reject it.
  append(
      th,
      {
          integer("theory.fp.acdcl_conflict_generalization",
                  FIELD(theory.fp.acdcl_conflict_generalization),
                  lines({"Select the kind of conflict generalization to use in the ACDCL-based "
                         "solver. Possible values are:",
                         "- 0: no conflict analysis or generalization",
                         "- 1: conflict-driven learning and backjumping, but no generalization",
                         "- 2: 1 + cheap conflict generalization",
                         "- 3: 1 + aggressive conflict generalization."}),
                  0, 3),
          integer("theory.fp.interpolation_mode", FIELD(theory.fp.interpolation_mode),
                  lines({"Select the interpolation mode for the ACDCL-based FP solver. Possible "
                         "values are:",
                         "- 0: equality inlining + ACDCL-based interpolation with McMillan's "
                         "algorithm",
                         "- 1: ACDCL-based interpolation with McMillan's algorithm only",
                         "- 2: equality inlining + ACDCL-based interpolation with symmetric "
                         "algorithm",
                         "- 3: ACDCL-based interpolation with symmetric algorithm only",
                         "- 4: equality inlining + ACDCL-based interpolation with inverse "
                         "McMillan algorithm",
                         "- 5: ACDCL-based interpolation with inverse McMillan algorithm "
                         "only."}),
                  0, 5),
          integer("theory.fp.acdcl_single_propagation_limit",
                  FIELD(theory.fp.acdcl_single_propagation_limit),
                  "Limit on the number of subsequent propagations performed on the same "
                  "variable in the ACDCL-based solver (0 means unlimited)."),
          integer("theory.fp.acdcl_single_generalization_limit",
                  FIELD(theory.fp.acdcl_single_generalization_limit),
                  "Limit on the number of generalization attempts performed on a single "
                  "variable in the ACDCL-based solver (0 means unlimited)."),
          boolean("theory.fp.acdcl_generalization_fair", FIELD(theory.fp.acdcl_generalization_fair),
                  "If true, use a fair strategy for conflict generalization in the ACDCL-based "
                  "solver."),
          integer("theory.fp.minmax_zero_mode", FIELD(theory.fp.minmax_zero_mode),
                  lines({"Select the semantics used for fp.min and fp.max when one argument is "
                         "+0 and the other is -0. Possible values are:",
                         "- 0 : fp.min returns -0, fp.max returns +0", "- 1 : always return +0",
                         "- 2 : always return the first argument",
                         "- 3 : always return the second argument",
                         "- 4 : use an uninterpreted function to leave the result unspecified, "
                         "i.e. either +0 or -0 (this is the semantics mandated by SMT-LIB)"}),
                  0, 4),
          boolean("theory.na.enabled", FIELD(theory.na.enabled),
                  "If false, the NA solver will be disabled."),
          boolean("theory.na.permanent_lemmas", FIELD(theory.na.permanent_lemmas),
                  "If true, NA lemmas will be learnt permanently."),
          boolean("theory.na.eager_lemmas", FIELD(theory.na.eager_lemmas),
                  "If true, use an eager lemma instantiation strategy."),
          boolean("theory.na.enable_tangent_lemmas_frontier",
                  FIELD(theory.na.enable_tangent_lemmas_frontier),
                  "If true, enable frontier heuristic for the generation of tangent lemmas."),
          integer("theory.na.tangent_lemmas_rat_approx", FIELD(theory.na.tangent_lemmas_rat_approx),
                  "If nonzero, try approximating tangent points with continued fractions of the "
                  "given order for tangent lemma generation."),
          integer("theory.na.tangent_lemmas_limit", FIELD(theory.na.tangent_lemmas_limit),
                  "Maximum number of tangent lemmas to generate in a single refinement (0: "
                  "unlimited)."),
          boolean("theory.na.tangent_lemmas_enabled", FIELD(theory.na.tangent_lemmas_enabled),
                  "If false, no tangent lemma for NA will be generated."),
          boolean("theory.na.sat_check_enabled", FIELD(theory.na.sat_check_enabled),
                  "If false, do not use the linearization strategy for detecting satisfiable NA "
                  "formulas."),
          boolean("theory.na.bound_lemmas_enabled", FIELD(theory.na.bound_lemmas_enabled),
                  "If false, do not try to extract bound lemmas from the current trail."),
          boolean("theory.na.nta_enabled", FIELD(theory.na.nta_enabled),
                  "If false, disable support for transcendental functions."),
          integer("theory.na.nta_rat_approx", FIELD(theory.na.nta_rat_approx),
                  "If nonzero, starting number of iterations for the simplification of "
                  "coefficients via continued fractions in the generation of lemmas for "
                  "transcendental functions."),
          integer("theory.na.nta_rat_approx_limit", FIELD(theory.na.nta_rat_approx_limit),
                  "If nonzero, maximum number of iterations in the simplification of "
                  "coefficients in lemmas for transcendental functions."),
          integer("theory.na.nta_sat_mode", FIELD(theory.na.nta_sat_mode),
                  lines({"Select the strategy for detecting satisfiable formulas with "
                         "transcendental functions. Possible values are:",
                         "- 0 : disable sat strategy", "- 1 : use only linear arithmetic",
                         "- 2 : use nonlinear arithmetic."}),
                  0, 2),
          boolean("theory.na.nta_eager", FIELD(theory.na.nta_eager),
                  "If true, use an eager strategy for calling the NTA solver."),
      });
  // Has to come before the index loop, or the theory options would be missing from by_name and
  // spec could not find them.
  t.groups.push_back({"Theory options:", std::move(th)});
  for (const auto& group : t.groups) {
    // The vectors have their final size now, so addresses of their elements can be taken. They
    // stay valid after the return, because t is either built in the caller's place or moved, and
    // both keep the inner buffers.
    for (const OptSpec& s : group.second) t.by_name[s.name] = &s;
  }
  return t;
}

#undef FIELD

// Builds the table on first use and keeps it until the program ends, so update_order and callers
// of spec can hold pointers and references to its elements. A function-local static is initialized
// once even if several threads arrive together, and the table is const from then on.
const OptionTable& table() {
  static const OptionTable t = build_table();
  return t;
}

// Meant for names written in the code itself. at() throws std::out_of_range for an unknown one, so
// a misspelt name in update_order or dump shows up as an exception instead of being passed over.
const OptSpec& spec(const std::string& name) {
  return *table().by_name.at(name);
}

// The order in which update_config applies options: what derived settings
// read is applied before what overrides it.
const std::vector<const OptSpec*>& update_order() {
  // Take interpolation = true together with proof_generation = false. proof_generation is stored
  // as false first, then interpolation is stored and derive turns proof_generation on. With the
  // two swapped, the explicit false would be stored last and interpolation would run without
  // proofs. preprocessor.toplevel_propagation depends on the order in the same way.
  static const std::vector<const OptSpec*> order = [] {
    std::vector<const OptSpec*> o;
    // The General group is split over the two lists of names: verbosity and proof_generation go
    // here, and its other seven options follow the preprocessor group.
    for (const char* n :
         {"debug.api_call_trace", "debug.api_call_trace_filename",
          "debug.api_call_trace_dump_config", "debug.dump_theory_lemmas", "debug.log_sections",
          "debug.solver_enabled", "debug.term_simplifications", "printer.bv_number_format",
          "printer.fp_number_format", "printer.defines_prefix", "printer.model_as_formula",
          "verbosity", "proof_generation"}) {
      o.push_back(&spec(n));
    }
    for (const auto& group : table().groups) {
      // Matches the group by its title, so a title changed in build_table and not here would drop
      // the preprocessor options from update_config without an error.
      if (group.first != "Preprocessor options:") continue;
      for (const OptSpec& s : group.second) o.push_back(&s);
    }
    // Three of these options make derive overwrite proof_generation or
    // preprocessor.toplevel_propagation, both of which have been stored by this point.
    for (const char* n :
         {"interpolation", "model_generation", "bool_model_generation", "unsat_core_generation",
          "shallow_incrementality", "random_seed", "allow_bool_function_args"}) {
      o.push_back(&spec(n));
    }
    // These groups come last, so an explicit dpll.store_tlemmas has the final word. With
    // unsat_core_generation = 2 and dpll.store_tlemmas = false, derive sets the field to true and
    // this group then sets it back to false.
    for (const auto& group : table().groups) {
      if (group.first != "DPLL options:" && group.first != "Theory options:") continue;
      for (const OptSpec& s : group.second) o.push_back(&s);
    }
    return o;
  }();
  return order;
}

// Splits a comma-separated value into section names, kept as the tokenizer gives them. A lone ALL
// becomes an empty list, whereas ALL beside another name, as in ALL,x, is kept like an ordinary
// name.
std::vector<std::string> split_sections(const std::string& value) {
  std::vector<std::string> names;
  auto tok = str::get_tokenizer(value, ",", 0);
  for (auto it = tok.begin(); it != tok.end(); ++it) names.push_back(*it);
  if (names.size() == 1 && names[0] == "ALL") names.clear();
  return names;
}

// Reports a rejected value together with the option's name. It is a template because apply passes
// an int or a float, and it does not return, so the store that follows the check in apply is not
// reached.
template <class T>
[[noreturn]] void out_of_range(const std::string& name, const T& value) {
  std::ostringstream printed;
  printed << value;
  throw OptionParser::error("invalid value for option " + name, name, printed.str(), "");
}

// Stores the option's value, if it holds one, into the record; returns
// whether it held one.
bool apply(const OptionParser& parser, const OptSpec& s, Configuration& config) {
  // The branch follows type, because that is what the option was registered with in the parser. If
  // a getter returns false, the field is left alone, so the value already in the record stays as
  // the default.
  switch (s.type) {
    case OPT_BOOL: {
      bool v;
      if (!parser.get_bool_option(s.name, &v)) return false;
      *static_cast<bool*>(s.at(config)) = v;
      return true;
    }
    case OPT_UINT: {
      int v;
      if (!parser.get_int_option(s.name, &v)) return false;
      // The parser was given no ranges at registration, so they are enforced here. For
      // dpll.restart_strategy = 7, the value is a valid int but exceeds hi = 3, and the call
      // throws. The check comes before the store, so a rejected value leaves the field as it was.
      if (v < s.lo || v > s.hi || (s.nonzero && v == 0)) out_of_range(s.name, v);
      *static_cast<int*>(s.at(config)) = v;
      return true;
    }
    case OPT_FLOAT: {
      float v;
      if (!parser.get_float_option(s.name, &v)) return false;
      // Compared as a float, before the widening to double, so a value of 1.0 equals the limit and
      // passes.
      if (s.at_most_one && v > 1.0f) out_of_range(s.name, v);
      *static_cast<double*>(s.at(config)) = v;
      return true;
    }
    // String options arrive here. The field is a vector for Kind::Sections and a string otherwise,
    // so kind has to be tested before the pointer is cast.
    default: {
      std::string v;
      if (!parser.get_str_option(s.name, &v)) return false;
      if (s.kind == Kind::Sections) {
        *static_cast<std::vector<std::string>*>(s.at(config)) = split_sections(v);
      } else {
        *static_cast<std::string*>(s.at(config)) = v;
      }
      return true;
    }
  }
}

// Adjusts settings that follow from the option just stored. update_config calls it right after
// apply has returned true, so it does not run for a setting that was already on in the record
// without being given as an option. It works in one direction: interpolation = false does not turn
// proof_generation off again.
void derive(const std::string& name, Configuration& c) {
  if (name == "interpolation" && c.interpolation) {
    c.proof_generation = true;
    c.preprocessor.toplevel_propagation = false;
  } else if (name == "bool_model_generation" && c.bool_model_generation) {
    // Tied to the restricted form of model generation; plain model_generation leaves
    // toplevel_propagation as it is.
    c.preprocessor.toplevel_propagation = false;
  } else if (name == "unsat_core_generation" && c.unsat_core_generation != 0) {
    // Modes 1, 2 and 3 share this step, and 3 adds nothing more. With unsat_core_generation = 2,
    // toplevel_propagation ends up false and dpll.store_tlemmas true; with 1, it is
    // proof_generation that is turned on instead.
    c.preprocessor.toplevel_propagation = false;
    if (c.unsat_core_generation == 1) c.proof_generation = true;
    if (c.unsat_core_generation == 2) c.dpll.store_tlemmas = true;
  }
}

// std::isspace also counts tabs and carriage returns, so the carriage return that std::getline
// leaves at the end of a CR LF line is treated as blank.
std::string strip_space(const std::string& s) {
  return str::strip(s, [](int c) { return std::isspace(c) != 0; });
}

// Writes entries as name = value lines, the form that load splits at the first equals sign.
class ConfigFileEntryPrinter : public ConfigurationSetter::ConfigEntryPrinter {
 public:
  void print_bool(std::ostream& out, const std::string& name, bool value) override {
    out << name << " = " << (value ? "true" : "false") << "\n";
  }
  void print_int(std::ostream& out, const std::string& name, int value) override {
    out << name << " = " << value << "\n";
  }
  void print_uint(std::ostream& out, const std::string& name, unsigned value) override {
    out << name << " = " << value << "\n";
  }
  // Uses the precision set on the stream, six significant digits unless the caller changed it, so
  // a value with more digits is written rounded.
  void print_double(std::ostream& out, const std::string& name, double value) override {
    out << name << " = " << value << "\n";
  }
  // Adds no quotes, since load takes what follows the equals sign as the value and would keep them
  // as part of it.
  void print_str(std::ostream& out, const std::string& name, const std::string& value) override {
    out << name << " = " << value << "\n";
  }
};

}  // namespace

// Gives this setter's parser the full list of options. Call it before set_option and
// update_config, which pass option names to the parser and ask for them again.
void ConfigurationSetter::initialize_options() {
  // Every configuration and every IC3 engine has a setter: the options are
  // registered once, and each setter's parser shares them (a magic static:
  // safe whichever thread makes the first setter).
  static const OptionParser registered = [] {
    OptionParser p(BOOL_STYLE_VALUE);
    for (const auto& group : table().groups) {
      // The group is a current state of the parser, so it must be set before the options that
      // belong to it are added.
      p.set_cur_help_group(group.first);
      for (const OptSpec& s : group.second) p.add_option(s.name, s.type, s.help);
    }
    return p;
  }();
  parser = registered;
}

// Changes the parser and no Configuration; the value reaches a record when update_config runs. A
// number outside the option's range is therefore not caught here but there, by apply.
bool ConfigurationSetter::set_option(const std::string& name, const std::string& value,
                                     int32_t priority) {
  return parser.parse_option(name, value, priority);
}

// Copies what the parser holds into config, after feeding it the stored file entries. Problems
// take two paths. Entries the parser rejects are gathered in a warning, thrown at the end once the
// good values are in place. A value out of range throws from apply at once, and then options
// earlier in the order are already stored while later ones are not.
void ConfigurationSetter::update_config(Configuration& config) {
  // Holds a copy, because the caught object ends with its handler and the warning has to outlast
  // the loop below.
  std::unique_ptr<warning> kept;
  try {
    parse_active_config();
  } catch (const warning& w) {
    kept = std::make_unique<warning>(w);
  }
  for (const OptSpec* s : update_order()) {
    // derive follows its own option directly instead of running after the loop, so that options
    // later in the order can still override what it sets.
    if (apply(parser, *s, config)) derive(s->name, config);
  }
  // A caller that receives this warning can rely on the loop having finished, with the values that
  // did parse stored in config.
  if (kept) throw *kept;
}

// Appends entries to the sections table in file order, with the given priority. Option names and
// values are not checked until parse_active_config, so a misspelt option in a section that is not
// active goes unreported. A second load adds to the same sections and replaces nothing. If a
// malformed header throws, the entries read before it stay stored.
void ConfigurationSetter::load(std::istream& in, int32_t priority) {
  // Entries ahead of the first header belong to the default section, whose key is the empty
  // string. Indexing creates the section, so it exists even after an empty input.
  std::vector<OptEntry>* target = &sections[std::string()];
  // Extra destinations under a header with several names; target takes the last name and this list
  // the ones before it.
  std::vector<std::vector<OptEntry>*> further;
  std::string raw;
  while (std::getline(in, raw)) {
    const std::string line = strip_space(raw);
    // A # starts a comment just at the beginning of a stripped line: x = 1 # note keeps 1 # note
    // as its value.
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // A lone [ is rejected here, so size() - 2 below cannot wrap around. An empty pair [] passes
      // this test and is caught by the check on the header.
      if (line.size() < 2 || line.back() != ']') {
        throw OptionParser::error("bad format of configuration file", line, "", "");
      }
      const std::string header = strip_space(line.substr(1, line.size() - 2));
      if (header.empty())
        throw OptionParser::error("bad format of configuration file", line, "", "");
      // Without this, entries under the new header would still be copied into the sections of an
      // earlier list.
      further.clear();
      if (header.find(',') == std::string::npos) {
        // [default] is another spelling of the unnamed section, so its entries join those ahead of
        // the first header. Repeating a header continues the section instead of starting it
        // afresh.
        target = &sections[header == "default" ? std::string() : header];
        continue;
      }
      // A header such as [a, b] gives the entries below it to both sections. The names are
      // collected and checked before the table is touched, so an empty name found here throws
      // without creating a section from this header.
      std::vector<std::string> names;
      auto tok = str::get_tokenizer(header, ",", 0);
      for (auto it = tok.begin(); it != tok.end(); ++it) {
        const std::string part = strip_space(*it);
        if (part.empty())
          throw OptionParser::error("bad format of configuration file", line, "", "");
        names.push_back(part);
      }
      // Table nodes never move, so these pointers survive the table's growth.
      for (size_t i = 0; i + 1 < names.size(); ++i) further.push_back(&sections[names[i]]);
      // For [a, b, c], further points to a and b, and target points to c.
      target = &sections[names.back()];
      continue;
    }
    // Splits at the first equals sign, so a = b=c gives the name a and the value b=c. Without an
    // equals sign, find returns npos, substr(0, npos) takes the whole line as the name and the
    // value stays empty.
    const size_t eq = line.find('=');
    OptEntry entry{strip_space(line.substr(0, eq)),
                   eq == std::string::npos ? std::string() : strip_space(line.substr(eq + 1)),
                   priority};
    target->push_back(entry);
    // The other sections get copies of their own, so each one can be parsed without the others.
    for (std::vector<OptEntry>* f : further) f->push_back(entry);
  }
  // A read that failed did not reach the end of the file: the options read
  // so far would pass for the whole configuration.
  if (in.bad()) {
    // A normal end of file sets eofbit and failbit but not badbit, so it does not lead here. If
    // errno is 0, EIO stands in, so that the message does not end with the text for success.
    throw OptionParser::error(
        std::string("cannot read configuration file: ") + std::strerror(errno != 0 ? errno : EIO),
        "", "", "");
  }
}

// Runs the built-in text through the same reader as a file, so the rules for comments and sections
// are the same. The entries get priority 3 and are added to whatever has been loaded already.
void ConfigurationSetter::load_default() {
  std::string text;
  for (const char* const* line = brox_default_config; *line != nullptr; ++line) text += *line;
  std::istringstream in(text);
  load(in, 3);
}

// Passes the entries of the default section, then those of the active one, to the parser. Messages
// of rejected entries are collected and thrown as one warning after the last entry, which lets
// update_config go on with the values that were accepted.
void ConfigurationSetter::parse_active_config() {
  std::vector<std::string> messages;
  auto apply_section = [&](const std::vector<OptEntry>& entries) {
    for (const OptEntry& e : entries) {
      // The try block sits inside the loop so that a bad entry costs just itself. An exception not
      // derived from Exception passes through and ends the parsing.
      try {
        parser.parse_option(e.name, e.value, e.priority);
      } catch (const Exception& ex) {
        messages.push_back(ex.what());
      }
    }
  };
  // operator[] creates the default section if nothing has been loaded, so the call works on an
  // empty table, but it also keeps this method from being const.
  apply_section(sections[std::string()]);
  if (!active_config.empty()) {
    auto it = sections.find(active_config);
    // An active name that has no section is skipped without an error, and the default section
    // alone takes effect.
    if (it != sections.end()) apply_section(it->second);
  }
  if (messages.empty()) return;
  std::string text =
      std::to_string(messages.size()) + " error(s) while parsing " + "the configuration file:";
  for (const std::string& m : messages) text += "\n" + m;
  throw warning(text);
}

// Returns null for an unknown name instead of creating the section, which lets it be const. The
// default section is found under the empty string. The pointer leads into the setter's own table:
// a later load may append to that vector and invalidate references to its entries.
const std::vector<ConfigurationSetter::OptEntry>* ConfigurationSetter::get_section(
    const std::string& name) const {
  auto it = sections.find(name);
  return it == sections.end() ? nullptr : &it->second;
}

// Prints the record's options through printer in a fixed order that differs from the table's. The
// values come from config and not from the parser, so settings changed by derive appear as they
// ended up.
void ConfigurationSetter::dump(const Configuration& config, std::ostream& out,
                               ConfigEntryPrinter& printer) const {
  // Suffixes shared by the two inner engines. Joined with a prefix, they must give names that
  // engine_options has registered, because spec throws for an unknown one.
  static const char* const kEngine[] = {"restart_strategy",
                                        "restart_initial",
                                        "restart_geometric_factor",
                                        "branching_random_frequency",
                                        "branching_initial_phase",
                                        "branching_cache_phase",
                                        "branching_random_invalidate_phase_cache",
                                        "branching_random_ignore_polarity",
                                        "ghost_filtering",
                                        "glucose_var_activity",
                                        "glucose_learnt_minimization"};
  // Written out by hand, independent of build_table. An option left out is missing from the output
  // without an error, while a name that is not in the table makes spec throw after the entries
  // before it have been printed.
  std::vector<std::string> order = {"verbosity",
                                    "proof_generation",
                                    "interpolation",
                                    "model_generation",
                                    "bool_model_generation",
                                    "unsat_core_generation",
                                    "shallow_incrementality",
                                    "random_seed",
                                    "allow_bool_function_args",
                                    "debug.api_call_trace",
                                    "debug.api_call_trace_filename",
                                    "debug.api_call_trace_dump_config",
                                    "debug.dump_theory_lemmas",
                                    "debug.log_sections",
                                    "debug.term_simplifications",
                                    "debug.solver_enabled",
                                    "printer.bv_number_format",
                                    "printer.fp_number_format",
                                    "printer.defines_prefix",
                                    "printer.model_as_formula",
                                    "preprocessor.free_input_propagation",
                                    "preprocessor.toplevel_propagation",
                                    "preprocessor.toplevel_propagation_limit",
                                    "preprocessor.simplification",
                                    "preprocessor.ite_minimization",
                                    "preprocessor.ite_minimization_call_limit",
                                    "preprocessor.interpolation_ite_elimination",
                                    "preprocessor.partial_nnf_conversion",
                                    "preprocessor.full_cnf_conversion",
                                    "dpll.restart_strategy",
                                    "dpll.restart_initial",
                                    "dpll.restart_geometric_factor",
                                    "dpll.store_tlemmas",
                                    "dpll.branching_random_frequency",
                                    "dpll.branching_initial_phase",
                                    "dpll.branching_cache_phase",
                                    "dpll.branching_random_invalidate_phase_cache",
                                    "dpll.branching_random_ignore_polarity",
                                    "dpll.ghost_filtering",
                                    "dpll.minimize_model",
                                    "dpll.allsat_minimize_model",
                                    "dpll.allsat_allow_duplicates",
                                    "dpll.pop_btpoint_reset_var_order",
                                    "dpll.glucose_var_activity",
                                    "dpll.glucose_learnt_minimization",
                                    "dpll.interpolation_mode",
                                    "dpll.proof_simplification",
                                    "dpll.preprocessor.mode",
                                    "dpll.preprocessor.clause_size_limit",
                                    "dpll.preprocessor.subsumption_size_limit",
                                    "dpll.preprocessor.elimination_grow_limit",
                                    "dpll.preprocessor.elimination_phase",
                                    "dpll.preprocessor.elimination_recent_vars_only",
                                    "dpll.preprocessor.try_reelimination",
                                    "theory.eq_propagation",
                                    "theory.interface_eq_policy",
                                    "theory.pairwise_interface_eq",
                                    "theory.interface_eq_batch_size",
                                    "theory.pure_literal_filtering",
                                    "theory.euf.enabled",
                                    "theory.euf.dyn_ack",
                                    "theory.euf.dyn_ack_threshold",
                                    "theory.euf.dyn_ack_limit",
                                    "theory.la.enabled",
                                    "theory.la.split_rat_eq",
                                    "theory.la.delay_alien",
                                    "theory.la.pivoting_greedy_threshold",
                                    "theory.la.lazy_expl_threshold",
                                    "theory.la.interpolation_laz_use_floor",
                                    "theory.la.pure_equality_filtering",
                                    "theory.la.detect_euf_fragment",
                                    "theory.la.deduction_enabled",
                                    "theory.la.laz_equality_elimination",
                                    "theory.la.laz_internal_branch_and_bound",
                                    "theory.la.laz_internal_branch_and_bound_limit",
                                    "theory.la.laz_cuts_from_proofs_mode",
                                    "theory.la.laz_enabled",
                                    "theory.la.laz_unit_cube_test",
                                    "theory.la.interpolation_mode",
                                    "theory.bv.enabled",
                                    "theory.bv.div_by_zero_mode",
                                    "theory.bv.delay_propagated_eqs",
                                    "theory.bv.eager",
                                    "theory.bv.bit_blast_mode",
                                    "theory.bv.interpolation_mode",
                                    "theory.bv.proof_simplification"};
  // Places the names of the BV engine between the other BV options and the array options, for
  // example theory.bv.lazydpll.ghost_filtering. The prefix is made a std::string first because two
  // char pointers cannot be added.
  for (const char* e : kEngine) order.push_back(std::string("theory.bv.lazydpll.") + e);
  for (const char* n :
       {"theory.arr.enabled", "theory.arr.mode", "theory.arr.lazy_lemmas",
        "theory.arr.max_ext_lemmas", "theory.arr.enable_ext_polarity", "theory.arr.enable_ext_arg",
        "theory.arr.enable_witness", "theory.fp.enabled", "theory.fp.minmax_zero_mode",
        "theory.fp.mode", "theory.fp.bv_combination_enabled", "theory.fp.bit_blast_mode"}) {
    order.push_back(n);
  }
  // The same suffixes under the FP prefix. theory.fp.dpll.restart_initial, for example, prints the
  // value held in theory.fp.bv.lazydpll.
  for (const char* e : kEngine) order.push_back(std::string("theory.fp.dpll.") + e);
  for (const char* n :
       {"theory.fp.acdcl_conflict_generalization", "theory.fp.interpolation_mode",
        "theory.fp.acdcl_single_propagation_limit", "theory.fp.acdcl_single_generalization_limit",
        "theory.fp.acdcl_generalization_fair", "theory.na.enabled", "theory.na.permanent_lemmas",
        "theory.na.eager_lemmas", "theory.na.enable_tangent_lemmas_frontier",
        "theory.na.tangent_lemmas_rat_approx", "theory.na.tangent_lemmas_limit",
        "theory.na.tangent_lemmas_enabled", "theory.na.sat_check_enabled",
        "theory.na.bound_lemmas_enabled", "theory.na.nta_enabled", "theory.na.nta_rat_approx",
        "theory.na.nta_rat_approx_limit", "theory.na.nta_sat_mode", "theory.na.nta_eager"}) {
    order.push_back(n);
  }
  // The accessors take a mutable record; dumping only reads through them.
  Configuration& c = const_cast<Configuration&>(config);
  for (const std::string& name : order) {
    const OptSpec& s = spec(name);
    void* field = s.at(c);
    // Here kind decides and not type, since type cannot tell Int from Uint or Str from Sections.
    switch (s.kind) {
      case Kind::Bool:
        printer.print_bool(out, name, *static_cast<bool*>(field));
        break;
      case Kind::Int:
        printer.print_int(out, name, *static_cast<int*>(field));
        break;
      case Kind::Uint:
        // The field is an int for this kind too. The conversion wraps a negative value, so -1 is
        // passed on as 4294967295 where int has 32 bits.
        printer.print_uint(out, name, static_cast<unsigned>(*static_cast<int*>(field)));
        break;
      case Kind::Double:
        printer.print_double(out, name, *static_cast<double*>(field));
        break;
      case Kind::Str:
        printer.print_str(out, name, *static_cast<std::string*>(field));
        break;
      case Kind::Sections: {
        const auto& list = *static_cast<std::vector<std::string>*>(field);
        // An empty list is what split_sections makes of a lone ALL. It goes to print_bool, so a
        // printer must be ready to get either a bool or a string under this option's name.
        if (list.empty()) {
          printer.print_bool(out, name, true);
          break;
        }
        std::string joined;
        // Puts the comma ahead of every name but the first, so the names a and b become a,b, which
        // split_sections can take apart again.
        for (size_t i = 0; i < list.size(); ++i) joined += (i == 0 ? "" : ",") + list[i];
        printer.print_str(out, name, joined);
        break;
      }
    }
  }
  // Pushes buffered text out before returning, so a failed write shows in the stream's state when
  // the caller looks at it.
  out.flush();
}

// Writes the record as one section of a configuration file. With an empty section name there is no
// header, so load puts the entries into the section current at that point, which is the default
// one at the start of a file.
void ConfigurationSetter::dump(const Configuration& config, std::ostream& out,
                               const std::string& section) const {
  if (!section.empty()) out << "[" << section << "]\n";
  // This flag stays set on the caller's stream after the call. ConfigFileEntryPrinter writes true
  // and false as text and does not depend on it.
  out << std::boolalpha;
  ConfigFileEntryPrinter printer;
  dump(config, out, printer);
}

}  // namespace brox
