// Widens a cube blocked at frame k: when the next-state copy of the cube is
// unreachable in one transition from frame k - 1, an interpolant between it
// and (frame k - 1 and the transition relation) is a formula over next-state
// variables that contains the cube and is unreachable as well; when it is a
// conjunction of literals it is the new cube. Works in a solver environment
// of its own with interpolation on; the transition relation stays asserted
// in the first group, each query adds its frame and cube under a backtrack
// point.
#ifndef IC3SMT_IC3_SMTGENERALIZER_H
#define IC3SMT_IC3_SMTGENERALIZER_H

#include <memory>

#include "ic3smt/core/Common.h"
#include "smtsolver/foundation/Configuration.h"

namespace brox {
class Environment;
}

namespace brox::ic3 {

class ModelManager;
class OptionsManager;

class SmtGeneralizer {
 public:
  SmtGeneralizer(ModelManager* mm, OptionsManager* om);
  virtual ~SmtGeneralizer();
  SmtGeneralizer(const SmtGeneralizer&) = delete;
  SmtGeneralizer& operator=(const SmtGeneralizer&) = delete;

  void add_constraints(const Term_* init_constraint, const Term_* trans_constraint);
  void begin_compute();
  void add_init();
  void add_frame_cube(const Cube& cube);
  // True when the output holds a generalization of the cube.
  bool compute(const Cube& cube, Cube& out);
  // An interpolant over next-state variables implied by the next-state copy
  // of the cube and unreachable from the frame added; null when the cube is
  // reachable or no interpolant comes.
  const Term_* interpolant(const Cube& cube);
  // The query of interpolant without the interpolant: whether the cube is
  // unreachable from the frame added.
  bool is_unreachable(const Cube& cube);
  // Whether the next-state copy of the cube is unreachable from the frame
  // added and the cube's own clause, asked under a backtrack point of its
  // own: several cubes may be asked against one frame.
  bool is_unreachable_alone(const Cube& cube);
  // Whether the last query found the cube unreachable, whatever became of
  // its interpolant.
  bool last_unreachable() const { return unreachable; }
  void end_compute();

  const Term_* cube2term(const Cube& cube, bool negate, bool next);
  // A conjunction of literals as a cube (over current-state variables when
  // asked); false for anything else, such as a disjunction.
  bool term2cube(const Term_* t, bool to_current, Cube& out);

 private:
  Configuration config;
  ModelManager* mm;
  OptionsManager* om;
  std::unique_ptr<brox::Environment> env;
  const Term_* trans;
  const Term_* init;
  int trans_group;
  int frame_group = 0;
  int cube_group = 0;
  bool unreachable = false;
};

}  // namespace brox::ic3

#endif
