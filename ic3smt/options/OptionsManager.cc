/*
 * Turns option settings into typed engine fields and into one solver configuration per mode. For
 * the engines, a static table ties option names to fields, parsers hold the values and
 * update_ic3_options copies them over. For the solver, the entries of the quendle sections are
 * activated for each mode, and its configuration is built from presets, settings and forced final
 * values. Both load and update_options run the engine path first and the solver path second. A
 * value set through set_option therefore has no effect on fields or configurations until
 * update_options runs.
 */
#include "ic3smt/options/OptionsManager.h"

#include <fstream>
#include <sstream>

#include "ic3smt/core/IC3SatSolver.h"
#include "smtsolver/foundation/Exception.h"

namespace brox::ic3 {

namespace {

// The accessor is a plain function pointer, which a lambda without captures converts to. Rows thus
// hold no manager of their own, and one table serves every manager: update_ic3_options passes in
// the object whose field it wants.
struct OptionRow {
  const char* name;
  // Must agree with the member that the accessor returns. The void pointer drops the member's
  // type, and update_ic3_options casts it back by this value alone: bool for OPT_BOOL, std::string
  // for OPT_STR, int32_t for the rest. A mismatch compiles and then writes through the wrong type.
  OptionType type;
  const char* help;
  // The group field that takes the option's value.
  void* (*field)(OptionsManager&);
};

// The name is both the section header looked up in the settings and the first half of the keys
// used for checks, such as "live.mode". Names must be unique, since section_parser stops at the
// first match.
struct SectionRow {
  const char* name;
  const char* title;
  std::vector<OptionRow> options;
};

// The engine sections in their fixed order, each option with its type and
// help text.
const std::vector<SectionRow>& option_table() {
  // Built on the first call and never changed, so references to its rows stay valid. Position
  // matters: sections_ and registered_ic3_options() are filled in this order and matched to rows
  // by index. A new option needs a row here, a field of the matching type and, if its range is
  // limited, a case in check_value.
  static const std::vector<SectionRow> table = {
      {"ic3core",
       "\nCore IC3 options (section [ic3core]):",
       {
           {"solver", OPT_STR, "SAT or SMT solver to use. Available solvers:",
            [](OptionsManager& o) -> void* { return &o.ic3core.solver; }},
           {"use_relind", OPT_BOOL, "Use relative induction.",
            [](OptionsManager& o) -> void* { return &o.ic3core.use_relind; }},
           {"try_norelind", OPT_BOOL,
            "When blocking a bad cube, try without relative induction first.",
            [](OptionsManager& o) -> void* { return &o.ic3core.try_norelind; }},
           {"short_cex", OPT_BOOL, "Always produce shortest counterexamples.",
            [](OptionsManager& o) -> void* { return &o.ic3core.short_cex; }},
           {"use_ctg", OPT_BOOL, "Use CTGs in cube generalization.",
            [](OptionsManager& o) -> void* { return &o.ic3core.use_ctg; }},
           {"genmodel_maxfail", OPT_UINT, "Max number of failures in model generalization.",
            [](OptionsManager& o) -> void* { return &o.ic3core.genmodel_maxfail; }},
           {"genmodel_maxiter", OPT_UINT, "Max number of iterations in model generalization.",
            [](OptionsManager& o) -> void* { return &o.ic3core.genmodel_maxiter; }},
           {"genmodel_dr", OPT_BOOL,
            "If true, use dual-rail for CTI generalization even if the transition relation is "
            "functional.",
            [](OptionsManager& o) -> void* { return &o.ic3core.genmodel_dr; }},
           {"solve_approx_limit", OPT_UINT,
            "Max number of decisions in approximated sat checks (0: always use precise sat "
            "checks).",
            [](OptionsManager& o) -> void* { return &o.ic3core.solve_approx_limit; }},
           {"max_frames", OPT_UINT,
            "Max number of frames, after reaching which the search is aborted. (0: never abort)",
            [](OptionsManager& o) -> void* { return &o.ic3core.max_frames; }},
           {"indgen_down_maxfail", OPT_UINT,
            "Max number of consecutive failures of down in inductive generalization (0: "
            "unlimited).",
            [](OptionsManager& o) -> void* { return &o.ic3core.indgen_down_maxfail; }},
           {"indgen_maxiter", OPT_UINT,
            "Max number of rounds in iterative inductive generalization (0: unlimited).",
            [](OptionsManager& o) -> void* { return &o.ic3core.indgen_maxiter; }},
           {"debug_check_witness", OPT_BOOL, "If true, check correctness of produced witness.",
            [](OptionsManager& o) -> void* { return &o.ic3core.debug_check_witness; }},
       }},
      {"ic3smt",
       "\nSMT-IC3 options (section [ic3smt]):",
       {
           {"cube_semsub", OPT_BOOL, "Use semantic subsumption for cubes.",
            [](OptionsManager& o) -> void* { return &o.ic3smt.cube_semsub; }},
           {"preimage_use_qelim", OPT_BOOL, "Use quantifier elimination for SMT preimage.",
            [](OptionsManager& o) -> void* { return &o.ic3smt.preimage_use_qelim; }},
           {"preimage_split_eq", OPT_BOOL, "Split equalities in SMT preimage.",
            [](OptionsManager& o) -> void* { return &o.ic3smt.preimage_split_eq; }},
           {"preimage_diseq_mode", OPT_UINT,
            "How to handle disequalities in SMT preimage. Possible values are:\n- 0 : split "
            "disequalities (a != b) into (a < b) | (a > b)\n- 1 : instantiate variables to "
            "eliminate in disequalities\n- 2 : ignore disequalities (might produce spurious cex).",
            [](OptionsManager& o) -> void* { return &o.ic3smt.preimage_diseq_mode; }},
           {"preimage_qelim_maxpivots", OPT_UINT, "Max number of pivots in SMT preimage.",
            [](OptionsManager& o) -> void* { return &o.ic3smt.preimage_qelim_maxpivots; }},
           {"preimage_use_vts", OPT_BOOL,
            "Use model-based virtual term substitution algorithm for quantifier elimination in SMT "
            "preimage.",
            [](OptionsManager& o) -> void* { return &o.ic3smt.preimage_use_vts; }},
           {"cubegen_use_itp", OPT_BOOL, "Use interpolants for SMT cube generalization.",
            [](OptionsManager& o) -> void* { return &o.ic3smt.cubegen_use_itp; }},
       }},
      {"ic3abs",
       "\nIC3-ABS options (section [ic3abs]):",
       {
           {"add_initial_reset", OPT_BOOL, "Preprocess model by adding initial reset state.",
            [](OptionsManager& o) -> void* { return &o.ic3abs.add_initial_reset; }},
           {"make_simple_property", OPT_BOOL,
            "Preprocess model by replacing the property with a single state var.",
            [](OptionsManager& o) -> void* { return &o.ic3abs.make_simple_property; }},
           {"refine_consider_trace", OPT_BOOL,
            "Consider the trace found by IC3 when doing abstraction refinement.",
            [](OptionsManager& o) -> void* { return &o.ic3abs.refine_consider_trace; }},
           {"refine_minimize_preds", OPT_BOOL,
            "Minimize number of predicates during abstraction refinement.",
            [](OptionsManager& o) -> void* { return &o.ic3abs.refine_minimize_preds; }},
           {"max_init_preds", OPT_UINT, "Max number of predicates to add initially.",
            [](OptionsManager& o) -> void* { return &o.ic3abs.max_init_preds; }},
           {"refine_minimize_preds_maxiter", OPT_UINT,
            "Max number of iterations in predicate minimization.",
            [](OptionsManager& o) -> void* { return &o.ic3abs.refine_minimize_preds_maxiter; }},
           {"refine_minimize_preds_maxfail", OPT_UINT,
            "Max number of failures in predicate minimization.",
            [](OptionsManager& o) -> void* { return &o.ic3abs.refine_minimize_preds_maxfail; }},
           {"refinement_mode", OPT_UINT,
            "Refinement mode. Possible values are:\n- 0 : monolithic\n- 1 : incremental forward\n- "
            "2 : incremental backward.",
            [](OptionsManager& o) -> void* { return &o.ic3abs.refinement_mode; }},
           {"abstract_bool_vars", OPT_BOOL, "Abstract boolean state vars.",
            [](OptionsManager& o) -> void* { return &o.ic3abs.abstract_bool_vars; }},
           {"abstract_cex", OPT_BOOL, "If true, return an abstract counterexample trace.",
            [](OptionsManager& o) -> void* { return &o.ic3abs.abstract_cex; }},
       }},
      {"ic3param",
       "\nIC3-Param options (section [ic3param]):",
       {
           {"param_blk_ptrace", OPT_BOOL,
            "If true, use also full cex traces for blocking bad parameter regions.",
            [](OptionsManager& o) -> void* { return &o.ic3param.param_blk_ptrace; }},
           {"param_blk_preg_qflush", OPT_BOOL,
            "If true, flush the proof obligation queue when blocking a bad parameter region.",
            [](OptionsManager& o) -> void* { return &o.ic3param.param_blk_preg_qflush; }},
           {"param_blktrace_maxlen", OPT_UINT,
            "Max length of cex trace when blocking a bad parameter region.",
            [](OptionsManager& o) -> void* { return &o.ic3param.param_blktrace_maxlen; }},
           {"param_blktrace_maxpiv", OPT_UINT,
            "Max number of pivot operations when blocking a bad trace.",
            [](OptionsManager& o) -> void* { return &o.ic3param.param_blktrace_maxpiv; }},
           {"param_minreg", OPT_BOOL, "If true, minimize the final parameter region.",
            [](OptionsManager& o) -> void* { return &o.ic3param.param_minreg; }},
           {"param_monotonic", OPT_BOOL, "If true, assume monotonicity of parameters.",
            [](OptionsManager& o) -> void* { return &o.ic3param.param_monotonic; }},
           {"param_monotonic_layering", OPT_BOOL,
            "Use layering algorithm for monotonic parameters.",
            [](OptionsManager& o) -> void* { return &o.ic3param.param_monotonic_layering; }},
           {"param_monotonic_atmost", OPT_UINT,
            "Set upper bound to the number of falsified parameters in monotonic mode.",
            [](OptionsManager& o) -> void* { return &o.ic3param.param_monotonic_atmost; }},
       }},
      {"ctigar",
       "\nCTIGAR options (section [ctigar]):",
       {
           {"refine_caf_threshold", OPT_UINT,
            "Number of consecution abstraction failures before triggering a refinement.",
            [](OptionsManager& o) -> void* { return &o.ctigar.refine_caf_threshold; }},
           {"refine_add_extra_preds", OPT_BOOL, "Extract additional predicates during refinement.",
            [](OptionsManager& o) -> void* { return &o.ctigar.refine_add_extra_preds; }},
           {"use_lifting", OPT_BOOL, "If false, disable cube lifting.",
            [](OptionsManager& o) -> void* { return &o.ctigar.use_lifting; }},
           {"max_init_preds", OPT_UINT, "Max number of additional predicates to add initially.",
            [](OptionsManager& o) -> void* { return &o.ctigar.max_init_preds; }},
           {"refine_max_steps", OPT_UINT,
            "Max number of steps to refine in a counterexample trace (0: unbounded).",
            [](OptionsManager& o) -> void* { return &o.ctigar.refine_max_steps; }},
       }},
      {"horn",
       "\nHorn Clauses options (section [horn]):",
       {
           {"optimization_level", OPT_UINT, "Optimization level when converting from horn clauses.",
            [](OptionsManager& o) -> void* { return &o.horn.optimization_level; }},
       }},
      {"live",
       "\nLiveness options (section [live]):",
       {
           {"mode", OPT_UINT,
            "Liveness mode. Possible values are:\n- 0 : no liveness support\n- 1 : (abstract) "
            "l2s\n- 2 : k-liveness\n- 3 : k-zeno.",
            [](OptionsManager& o) -> void* { return &o.live.mode; }},
           {"l2s_use_ranking", OPT_BOOL, "Use ranking functions in l2s.",
            [](OptionsManager& o) -> void* { return &o.live.l2s_use_ranking; }},
           {"l2s_use_klive", OPT_BOOL, "Use k-liveness in l2s.",
            [](OptionsManager& o) -> void* { return &o.live.l2s_use_klive; }},
           {"l2s_max_unroll", OPT_UINT, "Max unrolling for prefix refinement in l2s.",
            [](OptionsManager& o) -> void* { return &o.live.l2s_max_unroll; }},
           {"l2s_max_lassos", OPT_UINT,
            "Max number of simple lassos to enumerate in l2s refinement.",
            [](OptionsManager& o) -> void* { return &o.live.l2s_max_lassos; }},
           {"l2s_eager_refine", OPT_BOOL, "Use eager refinement in l2s.",
            [](OptionsManager& o) -> void* { return &o.live.l2s_eager_refine; }},
           {"l2s_refine_ranktemplates", OPT_BOOL, "Use ranking templates in l2s refinement.",
            [](OptionsManager& o) -> void* { return &o.live.l2s_refine_ranktemplates; }},
           {"l2s_use_bmc", OPT_BOOL, "Use BMC for falsification in l2s.",
            [](OptionsManager& o) -> void* { return &o.live.l2s_use_bmc; }},
           {"klive_use_bmc", OPT_BOOL, "Use BMC for falisification in klive/kzeno.",
            [](OptionsManager& o) -> void* { return &o.live.klive_use_bmc; }},
           {"klive_bmc_on_refuted", OPT_BOOL,
            "Step the BMC falsification also at abstract paths the abstraction refutes.",
            [](OptionsManager& o) -> void* { return &o.live.klive_bmc_on_refuted; }},
           {"klive_min_k", OPT_UINT, "Minimum value of K for k-liveness.",
            [](OptionsManager& o) -> void* { return &o.live.klive_min_k; }},
           {"klive_max_k", OPT_UINT,
            "Maximum value of K for k-liveness, after reaching which the search is aborted (0: "
            "never abort).",
            [](OptionsManager& o) -> void* { return &o.live.klive_max_k; }},
           {"kzeno_increment", OPT_INT,
            "Increment mode for k-zeno algorithm (positive: fixed amount; zero: cex-based; "
            "negative: cex-based with offset).",
            [](OptionsManager& o) -> void* { return &o.live.kzeno_increment; }},
           {"kzeno_increment_frequency", OPT_INT,
            "Frequency of time bound increments for k-zeno algorithm (negative: never increment; "
            "zero: always-increment; positive N: increment every N kliveness increments).",
            [](OptionsManager& o) -> void* { return &o.live.kzeno_increment_frequency; }},
           {"klive_use_counter", OPT_BOOL,
            "If true, use an integer counter instead of an absorbing circuit for counting live "
            "signal violations.",
            [](OptionsManager& o) -> void* { return &o.live.klive_use_counter; }},
       }},
      {"bmc",
       "\nBMC options (section [bmc]):",
       {
           {"max_k", OPT_UINT,
            "Maximum value of K, after reaching which the search is aborted (0: never abort).",
            [](OptionsManager& o) -> void* { return &o.bmc.max_k; }},
           {"use_kliveness", OPT_BOOL, "Use k-liveness.",
            [](OptionsManager& o) -> void* { return &o.bmc.use_kliveness; }},
       }},
      {"kind",
       "\nK-induction options (section [kind]):",
       {
           {"max_k", OPT_UINT,
            "Maximum value of K, after reaching which the search is aborted (0: never abort).",
            [](OptionsManager& o) -> void* { return &o.kind.max_k; }},
           {"use_abstraction", OPT_BOOL, "Use implicit abstraction.",
            [](OptionsManager& o) -> void* { return &o.kind.use_abstraction; }},
       }},
      {"linearization",
       "\nLinearization options (section [linearization]):",
       {
           {"refine_mode", OPT_UINT,
            "Linearization abstraction refinement mode. Possible values are:\n- 0 : use BMC "
            "unrolling for the length of the current abstract trace.\n- 1 : use also the current "
            "abstract trace.",
            [](OptionsManager& o) -> void* { return &o.linearization.refine_mode; }},
           {"refine_add_initial_axioms", OPT_UINT,
            "Options for adding different kind of initial axioms (simple properties about the "
            "functions). INT should be a bitwise-or of the following values:\n- 0 : no initial "
            "axioms\n- 1 : multiplication commutative axioms\n- 2 : multiplication sign axioms\n- "
            "4 : multiplication zero axioms\n- 8 : multiplication neutral axioms\n- 16 : "
            "multiplication proportionality axiomx\n- 32 : exp lower bound axioms\n- 64 : exp zero "
            "axioms\n- 128 : sin bound axioms\n- 256 : sin zero axioms\n- 512 : sin symmetry "
            "axioms\n- 1024 : sin phase axioms\n- 2048 : sin pi axioms\n- 4096 : sin significant "
            "values axioms\n",
            [](OptionsManager& o) -> void* { return &o.linearization.refine_add_initial_axioms; }},
           {"refine_monotone", OPT_BOOL, "Use Monotonicity Lemmas in the refinement",
            [](OptionsManager& o) -> void* { return &o.linearization.refine_monotone; }},
           {"refine_tangent", OPT_BOOL, "Use Tangent Lemma in the refinemnt",
            [](OptionsManager& o) -> void* { return &o.linearization.refine_tangent; }},
           {"refine_tangent_triple", OPT_BOOL,
            "Also instantiate tangent lemmas for the abstract multiplication value given by the "
            "solver. Works with refine_tangent=true",
            [](OptionsManager& o) -> void* { return &o.linearization.refine_tangent_triple; }},
           {"refine_tangent_rounding", OPT_BOOL,
            "Use rounding with floor and ceiling when instantiating tangent lemmas. Works with "
            "refine_tangent=true",
            [](OptionsManager& o) -> void* { return &o.linearization.refine_tangent_rounding; }},
           {"refine_tangent_frontier", OPT_BOOL,
            "Maintain tangent frontier for each multiplication and instantiate more tangent lemmas "
            "when the spurious point is outside the frontier. Works with refine_tangent=true",
            [](OptionsManager& o) -> void* { return &o.linearization.refine_tangent_frontier; }},
           {"refine_secant", OPT_BOOL, "Use Secant Lemma in the refinemnt",
            [](OptionsManager& o) -> void* { return &o.linearization.refine_secant; }},
           {"refine_preprocess_bounds", OPT_BOOL,
            "Instantiate tangent lemmas upfront for the simple bounds present in the refinement "
            "formula",
            [](OptionsManager& o) -> void* { return &o.linearization.refine_preprocess_bounds; }},
           {"refine_sat_strategy", OPT_BOOL, "Try to find model along the multiplication lines",
            [](OptionsManager& o) -> void* { return &o.linearization.refine_sat_strategy; }},
           {"refine_sat_strategy_reduced_assignment", OPT_BOOL,
            "Use reduced boolean assignment with refine_sat_strategy",
            [](OptionsManager& o) -> void* {
              return &o.linearization.refine_sat_strategy_reduced_assignment;
            }},
           {"refine_reduced_assignment", OPT_BOOL,
            "Perform refinement for terms that appear in reduced boolean assignment",
            [](OptionsManager& o) -> void* { return &o.linearization.refine_reduced_assignment; }},
           {"refine_axioms_unsatcore", OPT_BOOL, "Extract unsat core of the instantiated lemmas",
            [](OptionsManager& o) -> void* { return &o.linearization.refine_axioms_unsatcore; }},
           {"refine_reduce_axioms", OPT_BOOL,
            "Try reducing axioms before adding to the transition system",
            [](OptionsManager& o) -> void* { return &o.linearization.refine_reduce_axioms; }},
           {"refine_reuse_axioms", OPT_BOOL, "Reuse axioms learned in previous refinements",
            [](OptionsManager& o) -> void* { return &o.linearization.refine_reuse_axioms; }},
           {"refine_rational_approx", OPT_UINT,
            "Use rational approximation for refinement points. Setting the value to zero disables "
            "the option, whereas larger positive value increases the precision of the "
            "approximation.",
            [](OptionsManager& o) -> void* { return &o.linearization.refine_rational_approx; }},
           {"refine_trig_initial_precision", OPT_UINT,
            "Initial Precision for the taylor series used for the refinement of the sin, (cos and "
            "tan) function(s). Choose the value strictly bigger than zero -- higher value mean "
            "higher precision.",
            [](OptionsManager& o) -> void* {
              return &o.linearization.refine_trig_initial_precision;
            }},
           {"refine_exp_initial_precision", OPT_UINT,
            "Initial Precision for the taylor series used for the refinement of the exp function. "
            "Choose the value strictly bigger than zero -- higher value mean higher precision.",
            [](OptionsManager& o) -> void* {
              return &o.linearization.refine_exp_initial_precision;
            }},
       }},
  };
  return table;
}

// Indexed by the numeric value of QuendleMode, so the order must follow that enumeration:
// update_brox_options picks config_sections[mode] and configurations[mode] with the same number.
// The common "quendle" prefix matters too, because set_option uses it to tell solver sections from
// engine sections.
const char* const kSolverSections[OptionsManager::kNumModes] = {
    "quendle-solver", "quendle-qelim", "quendle-itp", "quendle-itpgen", "quendle-ic3solver"};

// Checks made right after an option is read; "" when the value is good.
std::string check_value(const std::string& key, int32_t v) {
  // Yields an error text when v exceeds max. The value itself is added for linearization keys
  // only: 3 for ic3abs.refinement_mode gives "invalid value for ic3abs.refinement_mode", while 2
  // for linearization.refine_mode gives "invalid value for linearization.refine_mode: 2".
  auto at_most = [&](int32_t max) {
    // Searching backwards from position 0 can match at the start only, which makes rfind a prefix
    // test.
    return v > max ? "invalid value for " + key +
                         (key.rfind("linearization.", 0) == 0 ? ": " + std::to_string(v)
                                                              : std::string())
                   : std::string();
  };
  // The limits repeat the values listed in the help texts of the table, here 0 to 2, so a mode
  // added there must be allowed here as well.
  if (key == "ic3smt.preimage_diseq_mode" || key == "ic3abs.refinement_mode") return at_most(2);
  if (key == "linearization.refine_mode") return at_most(1);
  if (key == "linearization.refine_trig_initial_precision" ||
      key == "linearization.refine_exp_initial_precision") {
    // The precision must be strictly positive: 1 is the lowest value accepted, and 0 is refused
    // with the value in the message.
    return v < 1 ? "invalid value for " + key + ": " + std::to_string(v) : std::string();
  }
  // Keys without a rule of their own pass with whatever the parser accepted.
  return "";
}

// The options of every engine are the same: registered once, shared by the
// parsers of every manager, each with values of its own.
const std::vector<OptionParser>& registered_ic3_options() {
  // The lambda runs once, on the first call. The solver names are read from the factory at that
  // moment, so the help text does not change if the factory's list does later.
  static const std::vector<OptionParser> parsers = [] {
    std::vector<OptionParser> all;
    for (size_t i = 0; i < option_table().size(); ++i) {
      const SectionRow& row = option_table()[i];
      // The reference is good for this round of the loop only, since the next emplace_back may
      // move the elements. The new parser lands at index i, the position of its row in the table.
      OptionParser& p = all.emplace_back(BOOL_STYLE_VALUE);
      p.set_cur_help_group(row.title);
      for (const OptionRow& o : row.options) {
        std::string help = o.help;
        // Index 0 stands for the ic3core section, so that section must stay first in the table or
        // the names are no longer listed. The table's text ends in a colon and each name brings
        // its own leading space: names a and b give "Available solvers: a b.".
        if (i == 0 && std::string(o.name) == "solver") {
          for (const std::string& n : IC3SolverFactory::get_names()) help += " " + n;
          help += ".";
        }
        p.add_option(o.name, o.type, help);
      }
    }
    return all;
  }();
  return parsers;
}

}  // namespace

// The order of steps matters. Parsers and configurations must exist before options are registered
// in them, and registration must precede load, which already parses, fills the fields and rebuilds
// every mode.
OptionsManager::OptionsManager() {
  // Keeps the table's order, so that sections_[i] belongs to row i wherever the two are walked
  // together.
  for (const SectionRow& s : option_table()) {
    sections_.push_back({s.name, std::make_unique<OptionParser>(BOOL_STYLE_VALUE)});
  }
  for (const char* name : kSolverSections) {
    // One configuration per mode, created here because reset() only replaces existing elements and
    // rebuild_configurations dereferences them by mode number.
    configurations.push_back(std::make_unique<Configuration>());
    config_sections.emplace_back(name);
  }
  // The options are taken here only: a new reading of the settings (load,
  // update_options) clears the values the parsers hold. Every IC3
  // environment makes a manager, so the parsers share registrations made
  // once per process.
  initialize_ic3_options();
  initialize_brox_options();
  // An empty file name stands for no settings at all, which leaves the manager usable straight
  // after construction with what load_default supplies.
  load(std::string());
  // Starting value, set after the load above. Later rebuilds replace it only when the parser
  // reports a value for reset_frequency.
  solver_opts.reset_frequency = 1000;
}

OptionsManager::~OptionsManager() = default;

// Returns null for an unknown name, which the callers treat differently: do_parse_config skips the
// section, while set_option throws. The parser stays owned by sections_.
OptionParser* OptionsManager::section_parser(const std::string& name) const {
  for (const Section& s : sections_) {
    if (s.name == name) return s.parser.get();
  }
  return nullptr;
}

// Assigns into the existing parser objects instead of replacing them, so pointers obtained from
// section_parser stay valid. The indexes agree because both lists were built by walking
// option_table().
void OptionsManager::initialize_ic3_options() {
  for (size_t i = 0; i < sections_.size(); ++i) *sections_[i].parser = registered_ic3_options()[i];
}

// The setter is a temporary helper: it registers the solver's options once per process, and its
// parser is copied out before it goes away. Each manager then takes a copy, so values parsed in
// one do not show up in another.
void OptionsManager::initialize_brox_options() {
  static const OptionParser registered = [] {
    ConfigurationSetter setter;
    setter.initialize_options();
    OptionParser p = setter.get_parser();
    // Added by hand because it is stored in solver_opts and not in a Configuration.
    // update_brox_options reads it back from the parser itself.
    p.add_option("reset_frequency", OPT_UINT, "Solver reset frequency in IC3.");
    return p;
  }();
  parser = registered;
}

// An unreadable file returns false before reset() is reached, so the present settings survive.
// This differs from a failure inside the stream overload, which comes after the reset.
bool OptionsManager::load(const std::string& filename) {
  if (filename.empty()) {
    std::istringstream empty;
    return load(empty);
  }
  std::ifstream in(filename);
  // A file that cannot be read must not pass for an empty configuration.
  if (!in) return false;
  return load(in);
}

// Rebuilds everything from the defaults plus the stream. The configurations are made with features
// 0, as for an unknown model, so a caller that knows the model's features has to call
// update_options with them afterwards.
bool OptionsManager::load(std::istream& in) {
  reset();
  load_default();
  try {
    // Qualified because the load overloads of this class hide the inherited one, which takes a
    // second argument.
    ConfigurationSetter::load(in, 2);
    parser.clear_values();
    // Engine options go first, so a bad engine value throws before any solver configuration is
    // rebuilt.
    update_ic3_options();
    rebuild_configurations(0);
  } catch (const Exception&) {
    // Nothing is rolled back. The configurations may be the fresh ones from reset(), and fields
    // whose rows come before the bad option already hold their new values, so false does not mean
    // that the earlier settings are still in force. Exceptions of other types pass through to the
    // caller.
    return false;
  }
  return true;
}

// Swaps in default configurations and keeps their number, one per mode. Engine fields, parser
// values and solver_opts are not touched, so solver_opts keeps the configuration last copied into
// it until quendleopts is called again.
void OptionsManager::reset() {
  for (auto& c : configurations) c = std::make_unique<Configuration>();
}

// Applies what set_option has gathered and fits the solver to the given feature bits. Unlike load,
// it reads no stream and lets the Exception for a bad value reach the caller. No reset() is
// needed, because init_config starts every configuration over from defaults.
void OptionsManager::update_options(uint32_t features) {
  parser.clear_values();
  update_ic3_options();
  rebuild_configurations(features);
}

void OptionsManager::rebuild_configurations(uint32_t features) {
  // The cast requires the QuendleMode values to run from 0 to kNumModes - 1 without gaps.
  for (int m = 0; m < kNumModes; ++m) update_brox_options(static_cast<QuendleMode>(m), features);
}

// Feeds the stored entries to the section's parser in their stored order, with their priorities. A
// section with no entries is normal and changes nothing, so values already in the parser stay.
void OptionsManager::do_parse_config(const std::string& section) {
  OptionParser* p = section_parser(section);
  const std::vector<OptEntry>* entries = get_section(section);
  if (p == nullptr || entries == nullptr) return;
  for (const OptEntry& e : *entries) p->parse_option(e.name, e.value, e.priority);
}

// Moves values from settings to fields in two steps per section: parse the stored entries, then
// read each option back by type. With max_k = 20 in section bmc, the entry goes to the bmc parser,
// get_int_option yields 20, and the row's accessor gives the address of bmc.max_k, where 20 is
// stored. The first bad value throws and leaves the later rows unread.
void OptionsManager::update_ic3_options() {
  for (size_t i = 0; i < option_table().size(); ++i) {
    const SectionRow& row = option_table()[i];
    do_parse_config(row.name);
    // Taken after do_parse_config, which found this same parser by name; index and name agree as
    // long as sections_ follows the table.
    const OptionParser& p = *sections_[i].parser;
    for (const OptionRow& o : row.options) {
      // The section is part of the key because option names repeat: max_k exists in both bmc and
      // kind, and max_init_preds in both ic3abs and ctigar.
      const std::string key = std::string(row.name) + "." + o.name;
      void* field = o.field(*this);
      switch (o.type) {
        case OPT_BOOL:
          p.get_bool_option(o.name, static_cast<bool*>(field));
          break;
        case OPT_STR: {
          p.get_str_option(o.name, static_cast<std::string*>(field));
          // Tests the field and not whether a value was given, so a default name must be known to
          // the factory too. Otherwise even a load without settings fails.
          if (key == "ic3core.solver" && IC3SolverFactory::get(ic3core.solver) == nullptr) {
            throw Exception("unknown solver: " + ic3core.solver);
          }
          break;
        }
        // Takes both OPT_INT and OPT_UINT, whose fields are all int32_t.
        default: {
          int value = 0;
          // Without a value the field keeps what it had. The break leaves the switch, not the
          // loop, so the next option follows.
          if (!p.get_int_option(o.name, &value)) break;
          // Checked ahead of the store, so live.mode keeps its former value when this throws: 2 is
          // accepted, 3 is refused.
          if (key == "live.mode" && value > 2) {
            throw Exception("invalid liveness mode: " + std::to_string(value));
          }
          *static_cast<int32_t*>(field) = value;
          // Runs after the store, so a refused value is already in the field when the Exception
          // leaves. The field must not be used after such a failure.
          const std::string bad = check_value(key, value);
          if (!bad.empty()) throw Exception(bad);
        }
      }
    }
  }
}

// Routes a setting by its section name. Solver settings are stored as entries, to be activated
// when the configurations are rebuilt; engine settings go straight to their section's parser. In
// both cases update_options must follow for the value to take effect.
void OptionsManager::set_option(const std::string& section, const std::string& name,
                                const std::string& value) {
  if (section.rfind("quendle", 0) == 0) {
    // The prefix only chooses the route; the full name must still match. For example,
    // "quendle-foo" comes this way and then throws, since it is neither "quendle" nor in
    // config_sections.
    bool known = section == "quendle";
    for (const std::string& s : config_sections) known = known || s == section;
    if (!known) throw Exception("unknown options section " + section);
    // Appended, not replaced: setting a name twice keeps both entries in call order. The option
    // name and value are not checked at this point.
    sections[section].push_back({name, value, 0});
    return;
  }
  OptionParser* p = section_parser(section);
  if (p == nullptr) throw Exception("unknown options section " + section);
  // The value is held by the section's parser and not added to the stored entries. It outlasts
  // update_options, whose clear_values call concerns the solver's parser alone.
  p->parse_option(name, value, 0);
}

// Prints the engine part, the solver part, both or neither, always followed by a blank line. It
// returns the stream so that calls can be chained.
std::ostream& OptionsManager::print_help(std::ostream& out, bool engine, bool solver) const {
  if (engine) {
    out << "\n* IC3 OPTIONS:\n";
    for (const Section& s : sections_)
      s.parser->print_help(out, "", ORDER_GROUP_NAME, PRINT_INDENTED);
  }
  if (solver) {
    // The heading names every section that accepts these options, as in "[quendle],
    // [quendle-solver], [quendle-qelim]" and so on, built from config_sections so that it follows
    // that list.
    std::string title = "\n* Quendle OPTIONS (sections [quendle]";
    for (const std::string& s : config_sections) title += ", [" + s + "]";
    title += "):\n";
    parser.print_help(out, title, ORDER_GROUP_NAME, PRINT_INDENTED);
  }
  out << "\n";
  return out;
}

// All modes share the one solver_opts, so the returned reference is overwritten by the next call.
// Using options for two modes at once requires copying the first result. Changes made through the
// reference do not reach configurations[mode] and are lost when the next call copies a
// configuration in.
QuendleOptions& OptionsManager::quendleopts(QuendleMode mode) {
  configurations[mode]->copy_to(solver_opts.config);
  return solver_opts;
}

void OptionsManager::activate_brox_config(const std::string& section) {
  const std::vector<OptEntry>* entries = get_section(section);
  if (entries == nullptr) return;
  // The qualification picks the inherited function, which takes a priority; the set_option of this
  // class expects a section name first and would hide it.
  for (const OptEntry& e : *entries) ConfigurationSetter::set_option(e.name, e.value, e.priority);
}

// Activates the general section before the mode's own, then builds the configuration in three
// layers: presets, settings, forced values. The order gives each layer its meaning: update_config
// can still change what init_config chose, but not what finish_config sets last.
void OptionsManager::update_brox_options(QuendleMode mode, uint32_t features) {
  activate_brox_config("quendle");
  activate_brox_config(config_sections[mode]);
  Configuration& config = *configurations[mode];
  init_config(config, mode, features);
  update_config(config);
  finish_config(config, mode);
  int freq = 0;
  // There is one frequency for all modes, though this runs once per mode, so the last mode for
  // which a value is reported decides. Without a value the current one stays.
  if (parser.get_int_option("reset_frequency", &freq)) solver_opts.reset_frequency = freq;
}

void OptionsManager::init_config(Configuration& config, QuendleMode mode, uint32_t features) {
  // Starting over from defaults keeps choices for an earlier model from lingering. Theories
  // switched off for features 0x1, for instance, return to their defaults when the next call has
  // other features.
  Configuration().copy_to(config);
  // Features 0: no model known yet, so nothing may be switched off.
  const bool euf_needed = features == 0 || (features & (0x4 | 0x10 | 0x100)) != 0;
  // Shared by the four modes other than QELIM. These are presets only, since update_config runs
  // later and may change them.
  auto itp_presets = [&] {
    config.theory.la.split_rat_eq = false;
    config.theory.la.pure_equality_filtering = true;
    // A ghost literal's atom never reaches the theories, so its value in a
    // model need not be consistent; the engine reads the values of all its
    // atoms, which only a model without theory atoms allows. The cube
    // generalizer's solver answers with interpolants, never with a model.
    config.dpll.ghost_filtering = features == 0x1 || mode == ITPGEN;
    // The mask adds up to 0x114. Features 0x3 share no bit with it, so this theory goes off;
    // features 0x5 share 0x4, so it stays as it was; and 0 counts as needed.
    if (!euf_needed) config.theory.euf.enabled = false;
  };
  switch (mode) {
    case SOLVER:
    case IC3SOLVER:
      // SOLVER and IC3SOLVER get equal presets and part ways only in finish_config.
      config.theory.bv.eager = true;
      itp_presets();
      break;
    case ITP:
      itp_presets();
      break;
    case ITPGEN:
      itp_presets();
      config.theory.la.interpolation_mode = 2;
      break;
    // Nothing to preset: the values this mode depends on are all forced in finish_config, after
    // the settings.
    case QELIM:
      break;
  }
  // A purely Boolean model needs no theory solver; left on, each would be
  // consulted at every search step of every query.
  if (features == 0x1) {
    // The test is for equality, not for a bit: 0x3 or 0 does not get here. This theory is repeated
    // because QELIM skips itp_presets; in the other modes it is already off.
    config.theory.euf.enabled = false;
    config.theory.la.enabled = false;
    config.theory.arr.enabled = false;
    config.theory.bv.enabled = false;
    config.theory.fp.enabled = false;
    config.theory.na.enabled = false;
  }
}

// Sets what a mode cannot do without. It must run after update_config, or a user's setting could
// undo these values.
void OptionsManager::finish_config(Configuration& config, QuendleMode mode) {
  // Clears one bit and keeps the others: 23 becomes 7.
  config.preprocessor.simplification &= ~16;
  switch (mode) {
    case IC3SOLVER:
      // Clears the lowest bit as well, so the 7 from the step above becomes 6.
      config.preprocessor.simplification &= ~1;
      config.preprocessor.toplevel_propagation = false;
      // Frame clauses are known by their handles: none may vanish.
      config.dpll.remove_satisfied = false;
      break;
    case QELIM:
      // The switches for la and na are left alone here, unlike the four theories turned off below,
      // so linear arithmetic keeps the state it got earlier.
      config.theory.eq_propagation = false;
      config.theory.euf.enabled = false;
      config.theory.arr.enabled = false;
      config.theory.bv.enabled = false;
      config.theory.fp.enabled = false;
      config.dpll.allsat_minimize_model = true;
      config.model_generation = true;
      config.preprocessor.toplevel_propagation = false;
      config.dpll.remove_satisfied = false;
      // The reverse of the preset used by the other modes, and forced, so no setting can turn it
      // off for this one.
      config.theory.la.split_rat_eq = true;
      break;
    case ITP:
    case ITPGEN:
      // Interpolants are derived from a proof of unsatisfiability, so proof generation has to be
      // on along with interpolation.
      config.proof_generation = true;
      config.interpolation = true;
      config.preprocessor.toplevel_propagation = false;
      // Overrides any setting that turned it on; the eager preset belongs to SOLVER and IC3SOLVER
      // alone.
      config.theory.bv.eager = false;
      config.preprocessor.interpolation_ite_elimination = true;
      break;
    // The mode most open to settings: apart from the bit cleared at the top, update_config has the
    // last word.
    case SOLVER:
      break;
  }
}

}  // namespace brox::ic3
