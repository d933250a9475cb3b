// The settings of the Boolean IC3 library, changed and read by name as text.
#ifndef QUORVEX_OPTIONS_H
#define QUORVEX_OPTIONS_H

#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "quorvex/AigManager.h"
#include "quorvex/Error.h"

namespace quorvex {

// The values of the settings, with their defaults; copied as plain data.
struct OptionValues {
  int verbosity = 0;
  int seed = 42;
  std::string algorithm = "ic3";
  std::string solver = "cdcl";
  bool ic3_relind = true;
  bool ic3_stack = false;
  bool ic3_cubegen = true;
  int ic3_cubegen_maxfail = 2;
  int ic3_cubegen_maxiter = 32;
  bool ic3_indgen_core = true;
  int ic3_unroll = 4;
  int ic3_sat_reset = -1;
  int ic3_max_solvers = 1;
  bool sat_preproc = true;
  bool cnf_algo = false;
  bool ic3_indgen_mic = false;
  int ic3_indgen_mic_up = -1;
  bool ic3_indgen_mic_ctg = true;
  int ic3_indgen_order = 1;
  int ic3_indgen_mic_down = 3;
  bool ic3_indgen_mic_cubegen = false;
  bool ic3_indgen_iter_single = false;
  bool ic3_indgen_mic_iter = false;
  int maxdepth = 0;
  int bmc_mindepth = 0;
  bool bmc_incr_unroll = true;
  bool aic3_ref_bmc = true;
  bool full_cex = true;
  int simpl = 0;
  int simpl_td = 0;
  // Widening threshold of the ternary simulation of sequential
  // simplification; no flag.
  int simpl_tsim_widening = 200;
  int simpl_td_min = 0;
  // Check the prefix removed by temporal decomposition by BMC; no flag.
  // Off is refused: the prefix folded into the properties gives
  // counterexamples that cannot be rebuilt on the original model.
  bool simpl_td_bmc = true;
  int simpl_td_factor = 100;
  int simpl_ve_sat = 0;
  int simpl_ve_max_iter = 20;
  int simpl_ve_sat_max_calls = 1000;
  bool ic3_klive_bmc = true;
  int simpl_live_extract = 0;
  int simpl_live_extract_max = 0;
  int ic3_sat_approx = 0;
  int itp_bad_window = 3;
  int l2s_kind = 0;
  int ic3_klive_max = 0;
  int aic3_ref_bmc_maxiter = 1;
  std::string paramic3_params_list;
  bool paramic3_monotonic = false;
  int paramic3_monotonic_layering = 0;
  int paramic3_monotonic_atmost = -1;
  int parambmc_maxdepth = 0;
  std::string paramic3_params_prob;
  double paramic3_params_prob_err = 0.0;
  int paramic3_params_prob_interval = 1000;
  bool paramic3_params_monotonic_preferred = true;
  bool paramic3_card_adder = false;
  int rarity_frame_num = 20;
  int rarity_round_num = 0;
  int rarity_restarts = 0;
  bool rarity_relenc_opt = false;
  int live_single_fairness_encoding = 0;
  int live_extract_encoding = 0;
};

class Options : public OptionValues {
 public:
  class error : public MessageError {
   public:
    using MessageError::MessageError;
  };

  struct OptElem {
    int type;  // 0 integer, 1 Boolean, 2 string, 3 real
    void* value;
    const char* help;

    std::string get() const;
    void set(const std::string& value, const std::string& name);
  };

  struct OptName_lt {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
  };

  Options();
  Options(const Options& other);
  Options& operator=(const Options& other);

  bool set(const std::string& name, const std::string& value);
  std::string get(const std::string& name) const;
  std::vector<std::string> parse(const std::vector<std::string>& args);
  std::vector<std::string> parse(int argc, const char** argv);
  void print_help(std::ostream& out, const std::string& header) const;

 private:
  void register_all();
  void add_opt(int& field, const char* name, const char* help);
  void add_opt(bool& field, const char* name, const char* help);
  void add_opt(std::string& field, const char* name, const char* help);
  void add_opt(double& field, const char* name, const char* help);
  void add_alias(const char* name, const char* alias);
  void add_elem(int type, void* field, const char* name, const char* help);

  std::vector<OptElem> opts_;
  std::map<const char*, int, OptName_lt> names_;
};

// User plus system CPU time of the process, in seconds.
double get_cpu_time_sec();
// Adds the CPU time since start (from get_cpu_time_sec) to total, never
// letting the total go negative.
void add_cpu_time_since(double& total, double start);
// Adds the CPU time of a scope to a total, also when the scope throws.
struct CpuTimer {
  double& total;
  double start;
  explicit CpuTimer(double& t) : total(t), start(get_cpu_time_sec()) {}
  ~CpuTimer() { add_cpu_time_since(total, start); }
  CpuTimer(const CpuTimer&) = delete;
  CpuTimer& operator=(const CpuTimer&) = delete;
};
// Resident memory of the process in bytes (0 when unknown).
uint64_t get_mem_used_bytes();
// "[ ~v3 {17} ]": variables by index, AND nodes by id.
std::string aiglist2str(const std::vector<literal>& lits);

}  // namespace quorvex

#endif
