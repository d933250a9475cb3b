/*
 * Tests how OptionsManager turns option text and single settings into option groups and into one
 * solver configuration per use. Text enters through load and single settings through set_option;
 * update_options then rebuilds the solver configurations from them and from the feature bits of
 * the model. Bad input is reported at different stages: load returns false, set_option throws at
 * once for some values, and the rest surface as exceptions from update_options. No manager is
 * shared between tests.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"

namespace brox::ic3 {
namespace {

bool load_text(OptionsManager& om, const std::string& text) {
  // The stream is needed because load with a string takes it as a file name, not as option text.
  std::istringstream in(text);
  return om.load(in);
}

std::string failure_of(OptionsManager& om, uint32_t features = 0) {
  try {
    // This is a real update, not a dry run: when it succeeds, the configurations of om have been
    // rebuilt for these features.
    om.update_options(features);
  } catch (const Exception& e) {
    return e.what();
  }
  return "";
}

TEST(OptionsManager, DefaultsAndTheFrameSolverReachTheGroups) {
  OptionsManager om;
  // Nothing has been loaded or updated yet, so these are the values the constructor leaves.
  EXPECT_EQ(om.ic3core.solver, "quendle");
  EXPECT_TRUE(om.ic3core.use_relind);
  EXPECT_EQ(om.ic3core.genmodel_maxfail, 2);
  EXPECT_EQ(om.ic3core.genmodel_maxiter, 32);
  EXPECT_EQ(om.ic3smt.preimage_qelim_maxpivots, 1000);
  EXPECT_EQ(om.ic3param.param_monotonic_atmost, -1);
  EXPECT_EQ(om.live.mode, 2);
  EXPECT_EQ(om.live.kzeno_increment, -1);
  EXPECT_EQ(om.linearization.refine_add_initial_axioms, 8191);
  EXPECT_EQ(om.solver_opts.reset_frequency, 1000);
}

TEST(OptionsManager, TextValuesAreCheckedWhenLoaded) {
  struct Case {
    const char* text;
    bool ok;
  };
  // An unknown section in a text is accepted, whereas set_option throws for one. A header that is
  // not closed, or that lists two sections, fails the load.
  const Case cases[] = {
      {"[live]\nmode = 3\n", false},
      {"[live]\nmode = 1\n", true},
      {"[ic3smt]\npreimage_diseq_mode = 3\n", false},
      {"[ic3smt]\npreimage_diseq_mode = 2\n", true},
      {"[linearization]\nrefine_trig_initial_precision = 0\n", false},
      {"[ic3core]\nmax_frames = -5\n", false},
      {"[ic3core]\nsolver = other\n", false},
      {"[nosuchsection]\nx = 1\n", true},
      {"[ic3core\nmax_frames = 2\n", false},
      {"[ic3core, ic3smt]\nmax_frames = 2\n", false},
      {"# only a comment\n\n", true},
  };
  for (const Case& c : cases) {
    OptionsManager om;
    EXPECT_EQ(load_text(om, c.text), c.ok) << c.text;
  }
  OptionsManager om;
  ASSERT_TRUE(load_text(om, "[live]\nmode = 1\n"));
  // The loaded value is visible in the group without a call to update_options.
  EXPECT_EQ(om.live.mode, 1);
}

TEST(OptionsManager, UpdateFailuresNameTheOption) {
  OptionsManager om;
  // set_option takes this value without complaint; the range check comes with the update, and the
  // group keeps its default of 2 when that fails.
  om.set_option("live", "mode", "3");
  EXPECT_EQ(failure_of(om), "invalid liveness mode: 3");
  EXPECT_EQ(om.live.mode, 2);
  OptionsManager lin;
  lin.set_option("linearization", "refine_mode", "2");
  EXPECT_EQ(failure_of(lin), "invalid value for linearization.refine_mode: 2");
}

TEST(OptionsManager, SettingByNameWinsOverTextAndLaterTextOverEarlier) {
  OptionsManager om;
  om.set_option("ic3core", "max_frames", "7");
  ASSERT_TRUE(load_text(om, "[ic3core]\nmax_frames = 3\n"));
  // The text was loaded after the setting by name, yet 7 stays: the kind of source decides first,
  // and order counts only between texts, as below.
  EXPECT_EQ(om.ic3core.max_frames, 7);

  OptionsManager twice;
  ASSERT_TRUE(load_text(twice, "[ic3core]\nmax_frames = 3\n"));
  ASSERT_TRUE(load_text(twice, "[ic3core]\nmax_frames = 4\n"));
  EXPECT_EQ(twice.ic3core.max_frames, 4);
}

TEST(OptionsManager, SetOptionRefusesUnknownSectionsAndBadValuesAtOnce) {
  OptionsManager om;
  EXPECT_THROW(om.set_option("ic3core", "max_frames", "-5"), Exception);
  try {
    om.set_option("live", "klive_max_k", "-1");
    ADD_FAILURE() << "negative klive_max_k accepted";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("klive_max_k"), std::string::npos) << e.what();
  }
  EXPECT_THROW(om.set_option("ic3core", "no_such_option", "1"), Exception);
  // A "quendle-" prefix is not enough; the use after it must be a known one too.
  for (const char* section : {"", "nosuch", "quendle-nosuch"}) {
    try {
      om.set_option(section, "max_frames", "1");
      ADD_FAILURE() << section;
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), std::string("unknown options section ") + section);
    }
  }
  // Solver options are checked only when the configurations are rebuilt.
  om.set_option("quendle", "no.such.option", "1");
  EXPECT_NE(failure_of(om), "");
}

// The mend: an unreadable option file is a failure, not an empty text.
TEST(OptionsManager, AnUnopenableFileIsAFailedLoad) {
  OptionsManager om;
  EXPECT_FALSE(om.load(std::string("/nonexistent/dir/options.txt")));
  EXPECT_TRUE(om.load(std::string()));
}

TEST(OptionsManager, SolverConfigurationsGetTheirPresetsAndFixedSettings) {
  OptionsManager om;
  using M = OptionsManager;
  // Listed so that each check below runs for every use; settings in the plain "quendle" section
  // are meant for all of them, those in "quendle-itp" for one.
  const M::QuendleMode modes[] = {M::SOLVER, M::QELIM, M::ITP, M::ITPGEN, M::IC3SOLVER};
  // Features 0: no model yet, EUF stays on except for quantifier elimination.
  for (M::QuendleMode m : modes) {
    EXPECT_EQ(om.configuration(m).theory.euf.enabled, m != M::QELIM) << m;
  }
  // The features name no uninterpreted functions, so EUF is now off for every use.
  om.update_options(FEAT_LA | FEAT_REAL);
  for (M::QuendleMode m : modes) EXPECT_FALSE(om.configuration(m).theory.euf.enabled) << m;
  // An explicit setting beats the choice made from the features, except for QELIM, where EUF stays
  // off whatever is asked.
  om.set_option("quendle", "theory.euf.enabled", "true");
  om.set_option("quendle", "preprocessor.simplification", "31");
  om.set_option("quendle-itp", "interpolation", "false");
  om.set_option("quendle", "reset_frequency", "500");
  om.update_options(FEAT_LA | FEAT_REAL);
  for (M::QuendleMode m : modes) {
    EXPECT_EQ(om.configuration(m).theory.euf.enabled, m != M::QELIM) << m;
    // The requested 31 is 11111 in binary. The uses get 15, which is 01111, and IC3SOLVER gets 14,
    // which is 01110, so it loses the lowest bit as well.
    EXPECT_EQ(om.configuration(m).preprocessor.simplification, m == M::IC3SOLVER ? 14 : 15) << m;
  }
  // The "false" set above has no effect: interpolation is fixed for this use.
  EXPECT_TRUE(om.configuration(M::ITP).interpolation);
  EXPECT_EQ(om.quendleopts(M::QELIM).reset_frequency, 500);
  QuendleOptions& a = om.quendleopts(M::SOLVER);
  QuendleOptions& b = om.quendleopts(M::QELIM);
  // Both calls return a reference to one shared object, so a reference kept from one mode is not a
  // separate copy of that mode's options.
  EXPECT_EQ(&a, &b);
  EXPECT_TRUE(b.config.model_generation);
}

// Ghost filtering leaves some atoms' model values unchecked: it is kept to
// the solvers whose models are never read over theory atoms.
TEST(OptionsManager, GhostFilteringOnlyWhereNoTheoryModelIsRead) {
  using M = OptionsManager;
  const struct {
    uint32_t features;
    M::QuendleMode mode;
    bool ghost;
  } cases[] = {
      {FEAT_LA | FEAT_REAL, M::SOLVER, false},
      {FEAT_LA | FEAT_REAL, M::QELIM, false},
      {FEAT_LA | FEAT_REAL, M::ITP, false},
      {FEAT_LA | FEAT_REAL, M::ITPGEN, true},
      {FEAT_LA | FEAT_REAL, M::IC3SOLVER, false},
      {FEAT_BOOL, M::SOLVER, true},
      {FEAT_BOOL, M::QELIM, false},
      {FEAT_BOOL, M::IC3SOLVER, true},
  };
  // With arithmetic only ITPGEN may filter. In a purely Boolean model SOLVER and IC3SOLVER may as
  // well, but QELIM still may not.
  for (const auto& c : cases) {
    OptionsManager om;
    om.update_options(c.features);
    EXPECT_EQ(om.configuration(c.mode).dpll.ghost_filtering, c.ghost)
        << c.features << " " << c.mode;
  }
}

TEST(OptionsManager, UseSectionsReachTheirOwnAndLaterUsesOnly) {
  OptionsManager om;
  om.set_option("quendle-ic3solver", "theory.la.split_rat_eq", "true");
  om.set_option("quendle-solver", "dpll.ghost_filtering", "false");
  om.update_options(FEAT_LA | FEAT_REAL);
  using M = OptionsManager;
  EXPECT_TRUE(om.configuration(M::IC3SOLVER).theory.la.split_rat_eq);
  // IC3SOLVER is configured after ITP, so its own section can't reach back to it.
  EXPECT_FALSE(om.configuration(M::ITP).theory.la.split_rat_eq);
  // The shared solver parser keeps an earlier use's setting for the later ones.
  EXPECT_FALSE(om.configuration(M::SOLVER).dpll.ghost_filtering);
  // ITPGEN would have ghost filtering on for these features by default, so false here can only
  // come from the "quendle-solver" section set for the earlier use.
  EXPECT_FALSE(om.configuration(M::ITPGEN).dpll.ghost_filtering);
  // A new update starts from the sections again: the last use's setting
  // does not reach the first use.
  om.update_options(FEAT_LA | FEAT_REAL);
  EXPECT_FALSE(om.configuration(M::SOLVER).theory.la.split_rat_eq);
  EXPECT_TRUE(om.configuration(M::IC3SOLVER).theory.la.split_rat_eq);
}

TEST(OptionsManager, HelpListsTheSectionsAndBackends) {
  OptionsManager om;
  std::ostringstream none, all;
  // With both flags off the help is just a line break; a separate stream keeps it apart from the
  // full text.
  om.print_help(none, false, false);
  EXPECT_EQ(none.str(), "\n");
  om.print_help(all, true, true);
  const std::string text = all.str();
  EXPECT_NE(text.find("* IC3 OPTIONS:"), std::string::npos);
  EXPECT_NE(text.find("Available solvers: quendle."), std::string::npos);
  EXPECT_NE(text.find("[quendle-ic3solver]"), std::string::npos);
}

}  // namespace
}  // namespace brox::ic3
