// The timed predicate normaliser and extractor: `time` is a term of its own
// inside the predicates of a timed model, and the walkers take the places of
// the extended ones in the environment's predicate walker lists.
#include <set>
#include <string>

#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/pne/PredicateExtractor.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/compile/pne/PredicateNormaliser_private.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Slist.h"
#include "tabri/core/time/TimedWalkers.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

class TimedPredicatesTest : public TabriTest {
 protected:
  node_ptr body(const char* define) { return SymbTable_get_define_body(st(), name(define)); }
  std::set<std::string> printed(Set_t set) {
    std::set<std::string> res;
    for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      res.insert(print(Set_GetMember(set, it)));
    }
    return res;
  }
  // The names in the predicate walker list of the key.
  std::set<std::string> entries(const char* key) {
    std::set<std::string> res;
    Slist_ptr list = pne_walkers_list(env, key);
    for (Siter it = Slist_first(list); !Siter_is_end(it); it = Siter_next(it)) {
      res.insert(static_cast<PneWalkerEntry*>(Siter_element(it))->name);
    }
    return res;
  }
};

constexpr const char* kTimedPredicatesModel =
    "VAR s : boolean; c : clock;\n"
    "INIT !s & c = 0\n"
    "DEFINE late := time > 3 & s; now := time; mixed := (time >= c) = s;\n";

TEST_F(TimedPredicatesTest, TimeIsATermOfTheExtractedPredicates) {
  ASSERT_TRUE(load_timed(kTimedPredicatesModel)) << errors();
  const struct {
    const char* define;
    std::set<std::string> result;  // of the expression itself
    std::set<std::string> preds;   // of the extractor, Boolean variables aside
  } cases[] = {
      {"late", {}, {"time > 3"}},
      // A term stands for itself, as a variable of its type would.
      {"now", {"time"}, {}},
      {"mixed", {}, {"time >= c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.define);
    MasterCompilePredicateExtractor_ptr extractor =
        MasterCompilePredicateExtractor_create(st(), false);
    korvu_yylineno = 41;
    // The second extraction comes from the memo; the line stays either way.
    for (int round = 0; round < 2; ++round) {
      Set_t result = MasterCompilePredicateExtractor_compute_preds(extractor, body(c.define));
      EXPECT_EQ(korvu_yylineno, 41);
      if (!c.result.empty()) {
        EXPECT_EQ(printed(result), c.result);
      }
    }
    EXPECT_EQ(printed(MasterCompilePredicateExtractor_get_all_preds(extractor)), c.preds);
    MasterCompilePredicateExtractor_destroy(extractor);
  }
  korvu_yylineno = 0;
}

// The time operators read what their operand reads, and `time` reads no
// variable: the cone of a property over them is its operands' cone (the
// operators stand in properties only, so they are built here over defines).
TEST_F(TimedPredicatesTest, TimeOperatorsDependOnTheirOperand) {
  ASSERT_TRUE(
      load_timed("VAR s : boolean; d : boolean; c : clock;\nIVAR i : boolean;\n"
                 "DEFINE p := s & i; q := !d;\n"))
      << errors();
  const struct {
    node_ptr expr;
    std::set<std::string> depends;
  } cases[] = {
      {node(TIME_UNTIL, body("p")), {"s", "i"}},
      {node(TIME_SINCE, body("q")), {"d"}},
      {node(PLUS, node(TIME, nullptr), node(TIME_UNTIL, body("q"))), {"d"}},
      {node(TIME, nullptr), {}},
  };
  for (const auto& c : cases) {
    Set_t deps = Formula_GetDependencies(st(), c.expr, nullptr);
    EXPECT_EQ(printed(deps), c.depends) << print(c.expr);
    Set_ReleaseSet(deps);
  }
}

TEST_F(TimedPredicatesTest, NormalisedTimeFormsNoPredicateOfItsOwn) {
  ASSERT_TRUE(load_timed(kTimedPredicatesModel)) << errors();
  MasterCompilePredicateNormaliser_ptr normaliser = MasterCompilePredicateNormaliser_create(st());
  const struct {
    const char* define;
    const char* normalised;
    std::set<std::string> preds;
  } cases[] = {
      {"late", "(time > 3 & s)", {"time > 3"}},
      {"now", "time", {}},
      {"mixed", "(time >= c) = s", {"time >= c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.define);
    korvu_yylineno = 12;
    node_ptr normal =
        MasterCompilePredicateNormaliser_normalise_expr(normaliser, body(c.define), true);
    EXPECT_EQ(korvu_yylineno, 12);
    EXPECT_EQ(print(normal), c.normalised);
    EXPECT_EQ(
        print(MasterCompilePredicateNormaliser_normalise_specification(normaliser, body(c.define))),
        c.normalised);
    Set_t preds = Set_MakeEmpty();
    MasterCompilePredicateNormaliser_get_predicates_only(normaliser, &preds, normal);
    EXPECT_EQ(printed(preds), c.preds);
    Set_ReleaseSet(preds);
  }
  korvu_yylineno = 0;
  MasterCompilePredicateNormaliser_destroy(normaliser);
}

TEST_F(TimedPredicatesTest, TheTimedWalkersReplaceTheExtendedOnesUntilQuit) {
  const struct {
    const char* key;
    const char* timed;
    const char* extended;
  } lists[] = {
      {PNE_NORMALISER_WALKERS, "Timed Predicate Normaliser", "Tabri Predicate Normaliser"},
      {PNE_EXTRACTOR_WALKERS, "Timed Predicate Extractor", "Tabri Predicate Extractor"},
  };
  for (const auto& l : lists) {
    EXPECT_EQ(entries(l.key).count(l.timed), 1u) << l.timed;
    EXPECT_EQ(entries(l.key).count(l.extended), 0u) << l.extended;
  }
  TimedPredicateExtractorPkg_quit(env);
  TimedPredicateNormaliserPkg_quit(env);
  for (const auto& l : lists) EXPECT_EQ(entries(l.key).count(l.timed), 0u) << l.timed;
}

}  // namespace
