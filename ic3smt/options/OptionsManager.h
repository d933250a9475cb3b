// The single store of the engine's settings: ten engine sections, each an
// option parser with the typed group that provers read, and the embedded
// solver's options with the five solver configurations built from them (one
// per use of the solver). Settings arrive as sectioned text or one at a
// time; they reach the groups and the configurations when the options are
// updated. A setting made by name wins over text, text over the defaults.
#ifndef IC3SMT_OPTIONS_OPTIONSMANAGER_H
#define IC3SMT_OPTIONS_OPTIONSMANAGER_H

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/ConfigurationSetter.h"
#include "smtsolver/foundation/OptionParser.h"

namespace brox::ic3 {

struct IC3CoreOptions {
  std::string solver = "quendle";
  bool use_relind = true;
  bool try_norelind = false;
  bool short_cex = false;
  bool use_ctg = false;
  int32_t genmodel_maxfail = 2;
  int32_t genmodel_maxiter = 32;
  bool genmodel_dr = false;
  int32_t solve_approx_limit = 0;
  int32_t max_frames = 0;
  int32_t indgen_down_maxfail = 3;
  int32_t indgen_maxiter = 0;
  bool debug_check_witness = false;
};

struct IC3SmtOptions {
  bool cube_semsub = true;
  bool preimage_use_qelim = true;
  bool preimage_split_eq = true;
  int32_t preimage_diseq_mode = 0;
  int32_t preimage_qelim_maxpivots = 1000;
  bool preimage_use_vts = true;
  bool cubegen_use_itp = true;
};

struct IC3SmtAbsOptions {
  bool add_initial_reset = false;
  bool make_simple_property = false;
  bool refine_consider_trace = true;
  bool refine_minimize_preds = true;
  int32_t max_init_preds = 0;
  int32_t refine_minimize_preds_maxiter = 1;
  int32_t refine_minimize_preds_maxfail = 1;
  int32_t refinement_mode = 0;
  bool abstract_bool_vars = true;
  bool abstract_cex = false;
};

struct IC3SmtParamOptions {
  // Set by no option; read by the parameter-region extraction.
  bool region_flag = true;
  bool param_blk_ptrace = true;
  bool param_blk_preg_qflush = false;
  int32_t param_blktrace_maxlen = 0;
  int32_t param_blktrace_maxpiv = 0;
  bool param_minreg = true;
  bool param_monotonic = false;
  bool param_monotonic_layering = false;
  int32_t param_monotonic_atmost = -1;
};

struct CTIGAROptions {
  int32_t refine_caf_threshold = 3;
  bool refine_add_extra_preds = true;
  bool use_lifting = true;
  int32_t max_init_preds = 0;
  int32_t refine_max_steps = 1;
};

struct HornClausesOptions {
  int32_t optimization_level = 2;
};

struct LivenessOptions {
  // Set by no option: k-zeno is used when the model has a time variable.
  bool kzeno_enabled = true;
  int32_t mode = 2;
  bool l2s_use_ranking = true;
  bool l2s_use_klive = true;
  int32_t l2s_max_unroll = 10;
  int32_t l2s_max_lassos = 20;
  bool l2s_eager_refine = true;
  bool l2s_refine_ranktemplates = true;
  bool l2s_use_bmc = true;
  bool klive_use_bmc = false;
  // The BMC search above is stepped at the abstract paths the abstraction
  // refutes as well, not only at those that survive it.
  bool klive_bmc_on_refuted = false;
  int32_t klive_min_k = 0;
  int32_t klive_max_k = 0;
  int32_t kzeno_increment = -1;
  int32_t kzeno_increment_frequency = -1;
  bool klive_use_counter = true;
};

struct BmcOptions {
  int32_t max_k = 0;
  bool use_kliveness = false;
};

struct KInductionOptions {
  int32_t max_k = 0;
  bool use_abstraction = false;
};

struct LinearizationOptions {
  int32_t refine_mode = 0;
  int32_t refine_add_initial_axioms = 8191;
  bool refine_monotone = true;
  bool refine_tangent = true;
  bool refine_tangent_triple = true;
  bool refine_tangent_rounding = true;
  bool refine_tangent_frontier = true;
  bool refine_secant = true;
  bool refine_preprocess_bounds = true;
  bool refine_sat_strategy = true;
  bool refine_sat_strategy_reduced_assignment = true;
  bool refine_reduced_assignment = false;
  bool refine_axioms_unsatcore = true;
  bool refine_reduce_axioms = true;
  bool refine_reuse_axioms = true;
  int32_t refine_rational_approx = 0;
  int32_t refine_trig_initial_precision = 1;
  int32_t refine_exp_initial_precision = 1;
};
struct IC3SatSolverOptions {
  int32_t reset_frequency = 250;
};

// The record handed to solver instances.
struct QuendleOptions : IC3SatSolverOptions {
  QuendleOptions() { reset_frequency = 1000; }
  Configuration config;
};

class OptionsManager : public ConfigurationSetter {
 public:
  enum QuendleMode : int32_t { SOLVER = 0, QELIM = 1, ITP = 2, ITPGEN = 3, IC3SOLVER = 4 };
  static constexpr int kNumModes = 5;

  OptionsManager();
  ~OptionsManager() override;
  OptionsManager(const OptionsManager&) = delete;
  OptionsManager& operator=(const OptionsManager&) = delete;

  // False when the text is malformed or the update that follows fails; a
  // file that cannot be opened is a failure too (nothing is read).
  bool load(const std::string& filename);
  bool load(std::istream& in);
  void reset();
  std::ostream& print_help(std::ostream& out, bool engine, bool solver) const;
  void update_options(uint32_t features);
  void update_ic3_options();
  void do_parse_config(const std::string& section);
  void set_option(const std::string& section, const std::string& name, const std::string& value);
  void initialize_ic3_options();
  void initialize_brox_options();

  // The shared record: the configuration of the use is copied into it.
  QuendleOptions& quendleopts(QuendleMode mode);
  void update_brox_options(QuendleMode mode, uint32_t features);
  static void init_config(Configuration& config, QuendleMode mode, uint32_t features);
  static void finish_config(Configuration& config, QuendleMode mode);
  void activate_brox_config(const std::string& section);
  const Configuration& configuration(QuendleMode mode) const { return *configurations[mode]; }

  IC3CoreOptions ic3core;
  IC3SmtOptions ic3smt;
  IC3SmtAbsOptions ic3abs;
  IC3SmtParamOptions ic3param;
  CTIGAROptions ctigar;
  KInductionOptions kind;
  std::vector<std::unique_ptr<Configuration>> configurations;
  std::vector<std::string> config_sections;
  QuendleOptions solver_opts;
  HornClausesOptions horn;
  LivenessOptions live;
  BmcOptions bmc;
  LinearizationOptions linearization;
  // Whether the core engine times its steps for the statistics. Each reading
  // of the process clock is a system call of about a microsecond, taken
  // around every solver check; a caller that prints no statistics turns it
  // off, and the time figures then stay 0. Not a setting of the sections.
  bool timing = true;

 private:
  struct Section {
    std::string name;
    std::unique_ptr<OptionParser> parser;
  };
  OptionParser* section_parser(const std::string& name) const;
  void rebuild_configurations(uint32_t features);

  std::vector<Section> sections_;
};

}  // namespace brox::ic3

#endif
