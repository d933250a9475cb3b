// Interpolating property-directed reachability: frames of blocked cubes are
// unrolled with the transition relation into a proof-logging solver; the
// highest frame from which no bad state is reachable at the top yields a
// sequence of interpolants, which an IC3 instance turns into blocked cubes
// of its frames and pushes forward. An empty frame proves the property.
#ifndef QUORVEX_AVY_H
#define QUORVEX_AVY_H

#include <memory>
#include <vector>

#include "quorvex/IC3.h"
#include "quorvex/ItpEngine.h"

namespace quorvex {

class AvyIC3 : public IC3 {
 public:
  AvyIC3(const Options& opts, Model* model, uint64_t prop_index);

  typedef std::vector<std::vector<Cube>> Frames;
  bool mksafe(Frames& frames, int idx, const std::vector<literal>& itps);
  void reset_prop_solver(int a, const std::vector<literal>& itps);
  void strengthen(int a, int last);
  literal frame(int k);
  void init() { initialize(); }

  int prove() override { return 2; }
  Stats get_stats() override { return Stats(); }
  bool set_search_bound_callback(const SearchBoundCallback*) override { return false; }
  int get_counterexample_trace(Rows*) override { return -2; }
  bool get_final_invariant(Rows*) override { return false; }
};

class Avy : public ItpEngine {
 public:
  Avy(const Options& opts, Model* model, uint64_t prop_index);

  int prove() override;
  Stats get_stats() override;
  bool get_final_invariant(Rows* out) override;
  bool gives_invariant() const override { return true; }

  // Self-checks, not called by the proof loop; each query runs on a fresh
  // solver over an unrolling of its own. R_0 holds the initial states,
  // R_i the successors of R_(i-1), and R_m no bad state:
  bool debug_check_safe(const std::vector<literal>& r);
  // The same of the frames (in their delta form: frame i's cubes are blocked
  // in every frame up to i), frame 0 standing for the initial states.
  bool debug_check_trace(const AvyIC3::Frames& f);
  // Each I_i (at frame i + 1) interpolates the unrolled frames 0 ... i
  // against the frames after it and the bad states at the top frame.
  bool debug_check_interpolants(const std::vector<literal>& interpolants);

 protected:
  std::vector<literal> itps;
  AvyIC3::Frames frames;

 private:
  bool setup_avy_init_trans();
  bool init_has_inputs() const;
  void new_frame();
  void unroll_frames();
  int get_interpolants();

  std::vector<int> groups;
  std::vector<SatLit> acts;
  std::vector<std::vector<Cube>> asserted;
  unsigned depth;
  double ic3_time;
};

}  // namespace quorvex

#endif
