// Liveness checked as safety: the engine proves, on an extended copy of the
// model, that no state repeats a saved one after the property literal was
// false in between, and turns a finite counterexample of that copy back into
// a lasso.
#ifndef QUORVEX_L2S_H
#define QUORVEX_L2S_H

#include <string>
#include <vector>

#include "quorvex/Model.h"
#include "quorvex/Options.h"
#include "quorvex/Prover.h"

namespace quorvex {

class L2S : public Prover {
 public:
  L2S(const std::string& inner_name, const Options& opts, Model* model, uint64_t prop_index);
  ~L2S() override;
  L2S(const L2S&) = delete;
  L2S& operator=(const L2S&) = delete;

  int prove() override;
  Stats get_stats() override;
  // Recorded only: the inner engine runs without it.
  bool set_search_bound_callback(const SearchBoundCallback* cb) override {
    search_bound_callback = cb;
    return true;
  }
  int get_counterexample_trace(Rows* out) override;
  // The inner invariant speaks about the extended copy, not the model.
  bool get_final_invariant(Rows*) override { return false; }
  bool gives_invariant() const override { return false; }

 protected:
  bool initialize();

  std::string inner_name;
  Options options;
  Model* model;
  uint64_t prop_index;
  const SearchBoundCallback* search_bound_callback;
  Model l2s_model;
  Prover* inner;
  std::vector<literal> shadows;
  literal save_input;
};

}  // namespace quorvex

#endif
