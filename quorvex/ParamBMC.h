// Parameter synthesis from bounded model checking: every path to a bad
// state yields the parameter valuation it depends on, which is blocked
// before the same depth is searched again. The combined engine then asks
// IC3 whether the valuations left are all safe, and otherwise continues
// with parametric IC3 on the model narrowed by the blocked regions.
#ifndef QUORVEX_PARAMBMC_H
#define QUORVEX_PARAMBMC_H

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "quorvex/Bmc.h"
#include "quorvex/ParamIC3.h"

namespace quorvex {

class ParamBMC : public BMC {
 public:
  // layering_allowed: the layered enumeration may replace the depth loop.
  ParamBMC(const Options& opts, Model* model, uint64_t prop_index, bool layering_allowed);

  // 0: a path that depends on no parameter or whose region was refused
  // (its trace readable); 2: the depth bound was reached. Never 1.
  int prove() override;
  Stats get_stats() override;
  bool set_param_region_callback(ParamRegionCallback* cb) override {
    region_callback = cb;
    return true;
  }
  bool get_final_invariant(Rows* out) override;

  const std::vector<literal>& parameters() const { return params; }

 private:
  int do_prove_generic();
  int do_prove_layering_invar();
  bool block_param_region();
  SatLit step0(literal p);
  void prefer_parameters();
  // A converter into the BMC solver that reads parameters as their step-0
  // variables.
  std::unique_ptr<CnfConv> parameter_converter();

  std::unordered_set<literal> param_set;
  std::vector<literal> params;
  Rows regions;
  uint64_t num_bad_regions;
  ParamRegionCallback* region_callback;
  bool layering_allowed;
  std::map<uint32_t, uint32_t> region_sizes;
};

class ParamBMCIC3 : public Prover {
 public:
  ParamBMCIC3(const Options& opts, Model* model, uint64_t prop_index);

  int prove() override;
  Stats get_stats() override;
  bool set_param_region_callback(ParamRegionCallback* cb) override {
    region_callback = cb;
    return true;
  }
  int get_counterexample_trace(Rows* out) override;
  bool get_final_invariant(Rows* out) override;

 private:
  Options options;
  Model* model;
  uint64_t prop_index;
  std::unique_ptr<ParamBMC> bmc;
  std::unique_ptr<ParamIC3> pic3;
  literal orig_constraint;
  literal block_constraint;
  ParamRegionCallback* region_callback;
};

}  // namespace quorvex

#endif
