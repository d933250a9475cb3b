// The settings record of one solver instance: plain fields with defaults,
// grouped in sub-records that each know the record containing them.
#ifndef SMTSOLVER_FOUNDATION_CONFIGURATION_H
#define SMTSOLVER_FOUNDATION_CONFIGURATION_H

#include <string>
#include <vector>

#include "smtsolver/foundation/QNumber.h"

namespace brox {

// A reference from a sub-record to the record that contains it. Assignment
// leaves it alone, so that copying a record's fields never makes it point
// into the source tree.
template <class T>
class BackRef {
 public:
  explicit BackRef(T* target) : target_(target) {}
  BackRef(const BackRef&) = delete;
  BackRef& operator=(const BackRef&) { return *this; }
  T* operator->() const { return target_; }
  T& operator*() const { return *target_; }
  T* get() const { return target_; }

 private:
  T* target_;
};

class Configuration {
 public:
  struct Preprocessor {
    explicit Preprocessor(Configuration& c) : config(&c) {}
    BackRef<Configuration> config;
    bool toplevel_propagation = true;
    int toplevel_propagation_limit = 0;
    int simplification = 23;
    bool free_input_propagation = false;
    bool ite_minimization = false;
    int ite_minimization_call_limit = 150000;
    bool interpolation_ite_elimination = false;
    bool partial_nnf_conversion = false;
    bool full_cnf_conversion = false;
  };

  struct Dpll {
    struct Preprocessor {
      explicit Preprocessor(Dpll& d) : dpll(&d) {}
      BackRef<Dpll> dpll;
      int mode = 0;
      int clause_size_limit = 20;
      int subsumption_size_limit = 1000;
      int elimination_grow_limit = 0;
      int elimination_phase = 1;
      bool elimination_recent_vars_only = false;
      bool try_reelimination = true;
    };

    explicit Dpll(Configuration& c) : config(&c), preprocessor(*this) {}
    Dpll& operator=(const Dpll&) = default;
    void copy_to(Dpll& dest) const { dest = *this; }

    BackRef<Configuration> config;
    double var_activity_factor = 1 / 0.95;
    double clause_activity_factor = 1 / 0.999;
    double branching_random_frequency = 0.001;
    int restart_strategy = 0;
    int restart_initial = 200;
    double restart_geometric_factor = 1.5;
    double agility_decay = 0.9999;
    double agility_raise_threshold = 0.2;
    double agility_lower_threshold = 0.15;
    double tlemma_activity_factor = 1.6;
    bool deep_learnt_minimization = true;
    bool implicit_root_units = true;
    bool remove_satisfied = true;
    bool store_tlemmas = false;
    int branching_initial_phase = 0;
    int branching_cache_phase = 2;
    bool branching_random_invalidate_phase_cache = false;
    bool branching_random_ignore_polarity = true;
    bool ghost_filtering = false;
    bool minimize_model = false;
    bool allsat_minimize_model = false;
    bool pop_btpoint_reset_var_order = true;
    bool glucose_var_activity = false;
    bool glucose_learnt_minimization = false;
    int interpolation_mode = 0;
    bool proof_simplification = false;
    bool allsat_allow_duplicates = false;
    // Optimization searches: 0 linear, 1 binary, 2 adaptive steps.
    int opt_strategy = 1;
    bool opt_verbose = false;
    int opt_max_unsat_pivots = 1;
    QNumber opt_bin_split = QNumber(1) / QNumber(2);
    QNumber opt_abs_interval = QNumber(0);
    Preprocessor preprocessor;
  };

  struct Theory {
    struct Euf {
      explicit Euf(Theory& t) : theory(&t) {}
      BackRef<Theory> theory;
      bool enabled = true;
      int dyn_ack = 0;
      int dyn_ack_threshold = 1;
      int dyn_ack_limit = 1000;
    };
    struct La {
      explicit La(Theory& t) : theory(&t) {}
      BackRef<Theory> theory;
      bool enabled = true;
      int lazy_expl_threshold = 10;
      bool split_rat_eq = true;
      bool delay_alien = false;
      int pivoting_greedy_threshold = 0;
      int interpolation_mode = 0;
      bool interpolation_laz_use_floor = true;
      bool pure_equality_filtering = true;
      bool detect_euf_fragment = false;
      bool deduction_enabled = true;
      bool interpolation_laz_split_mixed_eq = true;
      bool laz_equality_elimination = true;
      bool laz_internal_branch_and_bound = true;
      int laz_internal_branch_and_bound_limit = 1;
      int laz_cuts_from_proofs_mode = 3;
      bool laz_enabled = true;
      bool laz_unit_cube_test = true;
      // Optimization: 10^eps is the model epsilon, 10^inf stands for infinity.
      int la_opt_eps_exponent = 6;
      int la_opt_inf_exponent = 9;
    };
    struct Arr {
      explicit Arr(Theory& t) : theory(&t) {}
      BackRef<Theory> theory;
      bool enabled = true;
      int mode = 0;
      bool lazy_lemmas = false;
      int max_ext_lemmas = 0;
      bool enable_ext_polarity = true;
      bool enable_ext_arg = true;
      bool enable_witness = true;
    };
    struct Bv {
      explicit Bv(Theory& t) : theory(&t), lazydpll(*t.config) {}
      BackRef<Theory> theory;
      bool enabled = true;
      bool delay_propagated_eqs = true;
      bool eager = true;
      int bit_blast_mode = 1;
      int interpolation_mode = 0;
      int div_by_zero_mode = 0;
      bool proof_simplification = false;
      // Hints of an optimization objective to the search over its bits; no
      // option sets them.
      bool opt_set_phase = true;
      bool opt_prefer_branching = false;
      Dpll lazydpll;
    };
    struct Fp {
      explicit Fp(Theory& t);
      BackRef<Theory> theory;
      bool enabled = true;
      int mode = 1;
      bool bv_combination_enabled = true;
      int acdcl_conflict_generalization = 2;
      int interpolation_mode = 0;
      int acdcl_single_propagation_limit = 0;
      int acdcl_single_generalization_limit = 0;
      bool acdcl_generalization_fair = true;
      int minmax_zero_mode = 1;
      Bv bv;
    };
    struct Na {
      explicit Na(Theory& t) : theory(&t) {}
      BackRef<Theory> theory;
      bool enabled = true;
      bool permanent_lemmas = true;
      bool eager_lemmas = false;
      bool enable_tangent_lemmas_frontier = true;
      int tangent_lemmas_rat_approx = 0;
      int tangent_lemmas_limit = 0;
      bool tangent_lemmas_enabled = true;
      bool sat_check_enabled = true;
      bool bound_lemmas_enabled = true;
      bool nta_enabled = true;
      int nta_rat_approx = 3;
      int nta_rat_approx_limit = 10;
      int nta_sat_mode = 1;
      bool nta_eager = true;
    };

    explicit Theory(Configuration& c)
        : config(&c), euf(*this), la(*this), arr(*this), bv(*this), fp(*this), na(*this) {}

    BackRef<Configuration> config;
    int interface_eq_policy = 2;
    bool pairwise_interface_eq = true;
    bool eq_propagation = true;
    bool pure_literal_filtering = false;
    int interface_eq_batch_size = 100;
    Euf euf;
    La la;
    Arr arr;
    Bv bv;
    Fp fp;
    Na na;
  };

  // The optimizing environment's choices of engine and their settings; no
  // option names them, the embedding program writes the record.
  struct Optimization {
    // 0 each objective alone (box), 1 lexicographic, 2 Pareto.
    int priority = 0;
    // 0 one growing problem, 1 one objective after the other.
    int opt_lex_engine = 1;
    // 0 guided improvement, 1 lexicographic steps under Pareto cuts.
    int opt_pareto_engine = 1;
    // 0 one point per check, 1 every point to the handler in one check.
    int opt_pareto_mode = 0;
    // Objectives no bit-level engine takes: 0 all in one check, 1 one at a
    // time, 2 in turns of one improving step.
    int opt_box_engine = 0;
    bool opt_box_shuffle = true;
    bool opt_box_guards = true;
    // Bit-vector objectives: 0 the generic search, 1 inside the DPLL
    // search, 2 bit by bit under assumptions.
    int opt_bv_engine = 2;
    bool opt_bv_polarity = true;
    bool opt_bv_branching = false;
    // Floating-point objectives: 0 the generic search, 1 bit by bit under
    // assumptions, 2 bit by bit under cuts.
    int opt_fp_engine = 1;
    bool opt_fp_polarity = true;
    bool opt_fp_branching = false;
    bool opt_fp_leading_bits = true;
    // Soft formulas: 0 the generic search, 1 maximum resolution, 2 an
    // external MaxSAT solver.
    int opt_maxsat_engine = 0;
    bool opt_maxsat_learnt_clauses = false;
    // 0 a plain sum, 1 counters, 2 sorting networks.
    int opt_pb_sum_kind = 0;
    // Inputs a sequential counter takes beyond which the weight gets a new
    // one (0 or less: no limit).
    int opt_pb_circuit_limit = 20;
    bool opt_trace_pb_encoding = false;
  };

  struct Printer {
    int bv_number_format = 0;
    int fp_number_format = 1;
    std::string defines_prefix;
    bool model_as_formula = false;
  };

  Configuration();
  Configuration(const Configuration&) = delete;
  Configuration& operator=(const Configuration&) = delete;
  ~Configuration() = default;

  // Deep copy into an existing record; its back references keep pointing
  // into itself.
  void copy_to(Configuration& dest) const;

  int verbosity = 0;
  bool proof_generation = false;
  bool interpolation = false;
  bool model_generation = false;
  bool bool_model_generation = false;
  bool allow_bool_function_args = false;
  int unsat_core_generation = 0;
  bool shallow_incrementality = false;
  int random_seed = 91648253;
  int api_call_trace = 0;
  std::string api_call_trace_filename;
  bool api_call_trace_dump_config = true;
  bool dump_theory_lemmas = false;
  std::vector<std::string> log_sections{std::string()};
  bool solver_enabled = true;
  bool term_simplifications = true;
  Preprocessor preprocessor;
  Dpll dpll;
  Theory theory;
  Optimization optimization;
  Printer printer;
};

}  // namespace brox

#endif
