// The ranking step of the liveness refiner: a ranking relation that the
// abstract lasso violates, from templates (arithmetic terms of the
// transition formula that move monotonically around the loop) or from the
// Farkas search on simple lassos, implicants of the unrolled lasso.
#include <algorithm>

#include "ic3smt/core/Unroller.h"
#include "ic3smt/live/LiveRefiner.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/preprocessing/ConstraintEncoder.h"
#include "smtsolver/preprocessing/ModelStore.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::ic3 {

namespace {

struct outrel {
  TermManager* tm;
  const RankRel& rel;
};

std::ostream& operator<<(std::ostream& out, const outrel& r) {
  return out << "<" << outterm(r.tm, r.rel.ranking) << ", " << outterm(r.tm, r.rel.condition)
             << ">";
}

// A missing key is not tested for. The callers visit children before parents, so an operand's
// entry exists when its parent asks for it.
template <class Map, class Key>
auto value_of(const Map& map, const Key& key) {
  return map.find(key)->second;
}

bool known(const RankRelList& rels, const RankRel& r) {
  return std::find(rels.begin(), rels.end(), r) != rels.end();
}

void solver_config(OptionsManager* options, bool models, Configuration& out) {
  options->quendleopts(OptionsManager::SOLVER).config.copy_to(out);
  // Set after the copy, which would otherwise overwrite it.
  out.model_generation = models;
}

}  // namespace

// Works bottom-up with an explicit stack: a term is pushed once to queue its children and again to
// be rebuilt from their results. The split matters where an equality is false: with x at 5, x = 3
// becomes not (x <= 3) and 3 <= x, plain inequalities with the side already chosen.
const Term_* split_eqs_remove_ites(TermManager* tm, const Term_* formula) {
  hsh::HashMap<const Term_*, const Term_*> done;
  std::vector<std::pair<const Term_*, bool>> stack{{formula, false}};
  while (!stack.empty()) {
    auto [t, expanded] = stack.back();
    stack.pop_back();
    if (done.contains(t)) continue;
    if (!expanded) {
      stack.emplace_back(t, true);
      for (uint64_t i = 0; i < t->get_arity(); ++i) stack.emplace_back(t->get_child(i), false);
      continue;
    }
    TermList args;
    for (uint64_t i = 0; i < t->get_arity(); ++i) args.push_back(value_of(done, t->get_child(i)));
    const Symbol* s = t->get_symbol();
    const DataType* sort = t->get_arity() == 2 ? t->get_child(0)->get_type() : nullptr;
    // Only ordered sorts can be split; other equalities stay as they are.
    if (tm->equality_symbol_set.contains(s) && (sort == tm->int_type || sort == tm->rat_type)) {
      // The second bound first, whatever the compiler's order of arguments.
      const Term_* ge = tm->make_leq(args[1], args[0]);
      done[t] = tm->make_and(tm->make_leq(args[0], args[1]), ge);
    } else {
      done[t] = t->get_arity() == 0 ? t : tm->make_term(s, args);
    }
  }
  ConstraintEncoder::config cfg;
  cfg.term_elimination = true;
  cfg.ite_simplification = tm->simplify_enabled;
  ConstraintEncoder encoder(tm, cfg, nullptr);
  return encoder(value_of(done, formula));
}

// Collects the numeric subterms of the transition formula that hold no next-state or input
// variable. The refiner runs it once, before its first ranking attempt.
void LiveRefiner::init_ranking_templates() {
  if (!use_templates) return;
  hsh::HashMap<const Term_*, bool> state_only;
  std::vector<std::pair<const Term_*, bool>> stack{{trans, false}};
  while (!stack.empty()) {
    auto [t, expanded] = stack.back();
    stack.pop_back();
    if (state_only.contains(t)) continue;
    if (!expanded) {
      stack.emplace_back(t, true);
      for (uint64_t i = 0; i < t->get_arity(); ++i) stack.emplace_back(t->get_child(i), false);
      continue;
    }
    const Symbol* s = t->get_symbol();
    bool only = true;
    // Numerals fail too, so x + 1 is no template while x is; a constant offset would not change
    // which way a term moves. As the first factor of a product a numeral is accepted below, so 2 *
    // x passes.
    if (model->is_nextstatevar(t) || model->is_inputvar(t) || tm->number_values.contains(s)) {
      only = false;
    } else if (s == tm->int_times_symbol || s == tm->rat_times_symbol) {
      only = tm->number_values.contains(t->get_child(0)->get_symbol()) &&
             value_of(state_only, t->get_child(1));
    } else {
      for (uint64_t i = 0; i < t->get_arity() && only; ++i)
        only = value_of(state_only, t->get_child(i));
    }
    state_only[t] = only;
  }
  templates.clear();
  for (const auto& [t, only] : state_only) {
    if (!only || tm->number_values.contains(t->get_symbol())) continue;
    if (t->get_type() == tm->int_type || t->get_type() == tm->rat_type) templates.push_back(t);
  }
  std::sort(templates.begin(), templates.end(), term_lt);
  (*logger)("IC3") << loglevel(5) << "[init_ranking_templates:1192] added " << templates.size()
                   << " ranking relation templates" << endlog;
  (*logger)("IC3") << loglevel(5) << "[init_ranking_templates:1194] " << outtermlist(tm, &templates)
                   << endlog;
}

// Looks for a template that can move one way through the loop, given the stem and loop already
// asserted in env. Satisfiability is enough: one run of the lasso with that movement yields the
// candidate relation.
RankRel LiveRefiner::refine_ranking_templates(brox::Environment& env, const CubeList& lasso,
                                              size_t liveloop, const RankRelList& rels) {
  if (!use_templates) return {};
  const int n = static_cast<int>(lasso.size());
  const int start = static_cast<int>(liveloop);
  auto at = [&](const Term_* t, int k) { return unroller->at_time(t, k); };
  for (size_t idx = 0; idx < templates.size(); ++idx) {
    const Term_* t = templates[idx];
    const Term_* value = nullptr;
    bool increasing = false;
    for (bool inc : {false, true}) {
      env.push_backtrack_point();
      // With start 1 and n 3, the first direction asks for t at 2 <= t at 1 and t at 3 <= t at 2;
      // the assertion after this loop adds that t at 3 is below t at 1. Values 5, 4, 4 qualify; 4,
      // 4, 4 do not.
      for (int j = start + 1; j <= n; ++j) {
        env.assert_formula(inc ? tm->make_leq(at(t, j - 1), at(t, j))
                               : tm->make_leq(at(t, j), at(t, j - 1)));
      }
      env.assert_formula(tm->make_not(inc ? tm->make_leq(at(t, n), at(t, start))
                                          : tm->make_leq(at(t, start), at(t, n))));
      if (env.check() == 1) {
        try {
          value = env.get_model_value(at(t, n));
        } catch (const ModelStore::error& e) {
          // As in refine_ranking: this template shows nothing on this lasso.
          (*logger)("IC3") << loglevel(2) << "ranking templates: " << e.what() << endlog;
        }
      }
      env.pop_backtrack_point();
      if (value != nullptr) {
        increasing = inc;
        break;
      }
    }
    if (value == nullptr) continue;
    const Term_* r = t;
    // A rising term is negated so that one form of relation serves both directions: values 2, 3, 5
    // give the ranking -1 * t and the condition -5 <= -1 * t.
    if (increasing) {
      const Term_* minus_one = tm->make_number(-1);
      r = tm->make_times(minus_one, t);
      value = tm->make_times(minus_one, value);
    }
    const RankRel rel{r, tm->make_leq(value, r)};
    // Erased whether the relation is new or known, so a template yields at most one relation until
    // the list is collected again.
    templates.erase(templates.begin() + static_cast<long>(idx));
    if (known(rels, rel)) {
      // The next template has moved into this slot. At index 0 the unsigned decrement wraps, and
      // the loop's increment brings it back to 0.
      --idx;
      continue;
    }
    (*logger)("IC3") << loglevel(4) << "found good ranking relation template: " << outrel{tm, rel}
                     << endlog;
    // The pops discarded the model that refine_ranking reads next, so the outer assertions are
    // checked again.
    env.check();
    return rel;
  }
  env.check();
  return {};
}

// Each model of the unrolled lasso in e1 fixes the truth values of its atoms; e2 cuts these down
// to a core, a conjunction the rank finder can work on. This repeats until a new relation turns
// up, no model is left or the limit is reached.
RankRel LiveRefiner::refine_ranking(const CubeList& lasso, const TermSet&, const RankRelList& rels,
                                    size_t liveloop) {
  const size_t n = lasso.size();
  // The caller passes its trace length when it found no saved step, so this catches a missing loop
  // start as well as an empty lasso.
  if (liveloop >= n) return {};
  Configuration config;
  solver_config(options, true, config);
  brox::Environment e1(config, tm, false);
  const Term_* stem = unroll(lasso, 0, liveloop);
  const Term_* loop = unroll(lasso, liveloop, n);
  const int end = static_cast<int>(n);
  const int start = static_cast<int>(liveloop);
  for (const RankRel& rel : rels) {
    if (rel.ranking == nullptr) continue;
    // The terms in one order whatever the compiler: last operands first.
    const Term_* rank_end = unroller->at_time(rel.ranking, end);
    const Term_* rank_start = unroller->at_time(rel.ranking, start);
    const Term_* decreases = tm->make_leq(rank_start, rank_end);
    const Term_* cond_end = unroller->at_time(rel.condition, end);
    // Keeps the loops this relation does not cover: its condition fails at the end, or
    // `decreases`, which is rank_start <= rank_end, holds. For ranking x with condition 0 <= x,
    // going from 5 to 4 is excluded, while 5 to 5 and 5 to -1 remain.
    loop = tm->make_and(loop, tm->make_or(tm->make_not(cond_end), decreases));
  }
  const Term_* stem_f = split_eqs_remove_ites(tm, stem);
  const Term_* loop_f = split_eqs_remove_ites(tm, loop);
  TermSet g_stem, g_loop;
  get_predicates(tm, stem_f, g_stem, true);
  get_predicates(tm, loop_f, g_loop, true);
  const TermList stem_preds = sorted_terms(g_stem), loop_preds = sorted_terms(g_loop);
  TermList timed_zero, timed_start, timed_end, cur, nxt;
  for (const Term_* v : statevars) {
    cur.push_back(v);
    nxt.push_back(model->next(v));
    timed_zero.push_back(unroller->at_time(v, 0));
    timed_start.push_back(unroller->at_time(v, start));
    timed_end.push_back(unroller->at_time(v, end));
  }
  auto stem_subst = [&](const Term_* f) {
    TermList from(timed_zero), to(cur);
    // With start 0 both lists name the same timed variables, and each would be mapped to its
    // current and its next copy at once. The stem is then just true.
    if (start != 0) {
      from.insert(from.end(), timed_start.begin(), timed_start.end());
      to.insert(to.end(), nxt.begin(), nxt.end());
    }
    return tm->substitute(f, from, to);
  };
  auto loop_subst = [&](const Term_* f) {
    TermList from(timed_start), to(cur);
    from.insert(from.end(), timed_end.begin(), timed_end.end());
    to.insert(to.end(), nxt.begin(), nxt.end());
    return tm->substitute(f, from, to);
  };
  e1.assert_formula(stem_f);
  e1.assert_formula(loop_f);
  if (e1.check() != 1) return {};
  const RankRel from_templates = refine_ranking_templates(e1, lasso, liveloop, rels);
  Configuration config2;
  solver_config(options, false, config2);
  brox::Environment e2(config2, tm, false);
  // Literals contradict this negation exactly when they imply the lasso, so an unsatisfiable core
  // is an implicant of it.
  e2.assert_formula(tm->make_not(tm->make_and(stem_f, loop_f)));
  const int32_t max_lassos = options->live.l2s_max_lassos;
  for (int count = 0;;) {
    std::vector<TheoryLit> assumptions;
    try {
      for (const TermList* preds : {&stem_preds, &loop_preds}) {
        for (const Term_* p : *preds) {
          assumptions.emplace_back(p, e1.get_model_value(p) == tm->false_term);
        }
      }
    } catch (const ModelStore::error& e) {
      // A satisfiable check whose model the solver cannot complete: this
      // lasso yields no ranking relation, and the refinement goes on by
      // its other ways; aborting here lost the whole run.
      (*logger)("IC3") << loglevel(2) << "ranking refinement: " << e.what() << endlog;
      break;
    }
    if (e2.check_with_assumptions(assumptions) == 0) {
      const std::vector<TheoryLit> core = e2.get_unsat_assumptions();
      auto in_core = [&](TheoryLit l) {
        return std::find(core.begin(), core.end(), l) != core.end();
      };
      const Term_* c_stem = tm->true_term;
      const Term_* c_loop = tm->true_term;
      size_t i = 0;
      for (const TermList* preds : {&stem_preds, &loop_preds}) {
        const Term_*& c = preds == &stem_preds ? c_stem : c_loop;
        for (size_t j = 0; j < preds->size(); ++j, ++i) {
          const TheoryLit l = assumptions[i];
          // Boolean constants stay out of the conjunctions, which only admits more paths; the
          // blocking formula below still uses the whole core.
          if (in_core(l) && l.atom()->get_arity() > 0) {
            c = tm->make_and(c, lit_term(tm, l));
          }
        }
      }
      const auto [r, cond] = (*rank_finder)(stem_subst(c_stem), loop_subst(c_loop));
      if (r != nullptr && cond != nullptr) {
        const RankRel rel{r, cond};
        const bool old = known(rels, rel);
        (*logger)("IC3") << loglevel(4) << "found " << (old ? "old" : "new")
                         << " ranking relation for path #" << count << ": " << outrel{tm, rel}
                         << endlog;
        if (!old) return rel;
      }
      const Term_* block = tm->true_term;
      for (TheoryLit l : core) block = tm->make_and(block, lit_term(tm, l));
      // Rules out every model that shares this core. Each pass thus excludes at least the current
      // assignment of finitely many atoms, so the loop ends even without a limit.
      e1.assert_formula(tm->make_not(block));
    } else {
      // The implicant does not rule the lasso out on its own; nothing is
      // left to learn from this model.
      break;
    }
    ++count;
    // The check also supplies the model read in the next pass. A limit of 0 or less means none;
    // with 1, a single core is tried.
    if (e1.check() != 1 || (max_lassos > 0 && count >= max_lassos)) break;
  }
  // The template relation, possibly empty, is the fallback when the search above finds nothing
  // new.
  return from_templates;
}

}  // namespace brox::ic3
