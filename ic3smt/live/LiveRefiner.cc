#include "ic3smt/live/LiveRefiner.h"

#include <algorithm>

#include "ic3smt/abstraction/PredRefMinimizer.h"
#include "ic3smt/core/Unroller.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "ic3smt/provers/BmcProver.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::ic3 {

namespace {

// The literals of a step for the log: atoms, negated ones as "(not a)".
struct outlits {
  TermManager* tm;
  const Cube& lits;
};

std::ostream& operator<<(std::ostream& out, const outlits& o) {
  out << "[ ";
  for (TheoryLit l : o.lits) {
    if (l.negative()) {
      out << "(not " << outterm(o.tm, l.atom()) << ") ";
    } else {
      out << outterm(o.tm, l.atom()) << " ";
    }
  }
  return out << "]";
}

}  // namespace

LiveRefiner::LiveRefiner(Logger* logger, ModelManager* model, OptionsManager* options,
                         SmtAbstractor* abstractor, LiveEncoder* encoder, const Term_* property,
                         bool abstract_bool_vars)
    : logger(logger),
      model(model),
      options(options),
      tm(model->get_term_manager()),
      encoder(encoder),
      statevars(model->statevars()),
      max_unroll(options->live.l2s_max_unroll),
      eager_refine(options->live.l2s_eager_refine),
      unroller(std::make_unique<Unroller>(model)),
      rank_finder(std::make_unique<LassoRankFinder>(logger, model, options)),
      // The encoder may have switched ranking off; without its monitors
      // there is nothing to rank.
      use_ranking(options->live.l2s_use_ranking && encoder->ranking_enabled()),
      use_templates(options->live.l2s_refine_ranktemplates),
      trans(model->trans()),
      use_bmc(options->live.l2s_use_bmc),
      use_klive(options->live.l2s_use_klive),
      abstract_bool_vars(abstract_bool_vars) {
  for (const Term_* v : statevars) {
    if (v->get_type() == tm->bool_type) bool_statevars.insert(v);
  }
  if (use_bmc) {
    bmc = std::make_unique<BmcProver>(logger, model, options);
    bmc->initialize(property, BmcProver::LASSO, ModelManager::KLiveData());
  }
  if (abstractor != nullptr) {
    minimizer = std::make_unique<PredRefMinimizer>(model, options, abstractor, unroller.get());
  }
}

LiveRefiner::~LiveRefiner() = default;

int LiveRefiner::counterexample(CubeList& out) {
  if (!use_bmc) return -2;
  return bmc->get_counterexample_trace(out);
}

int LiveRefiner::confirm_by_bmc(size_t n) {
  // Without a bound ("bmc.max_k" 0) the search would deepen for ever where
  // no lasso exists. It goes as deep as the prefix refinement unrolled this
  // trace: the stem and the loop passed max_unroll times fit in max_unroll
  // passes of the whole trace, so any path that refinement failed to rule
  // out is within reach; with that refinement off, the option's default
  // number of passes.
  int64_t bound = options->bmc.max_k;
  if (bound <= 0) {
    const int32_t passes = max_unroll > 0 ? max_unroll : LivenessOptions().l2s_max_unroll;
    bound = static_cast<int64_t>(n) * passes;
  }
  for (;;) {
    if (bmc->step() == l_False) return 1;
    if (bmc->k >= bound) return 2;
  }
}

int LiveRefiner::refine(const CubeList& trace, const TermSet& preds, const RankRelList& rels) {
  const size_t n = trace.size();
  if (use_bmc) {
    while (bmc->k < static_cast<int>(n)) {
      if (bmc->step() == l_False) return 1;
    }
  }
  const Term_* fair = encoder->get_fairness();
  const Term_* ranked = encoder->get_ranked();
  const Term_* saved = encoder->get_saved();
  new_preds.clear();
  pred_set.clear();
  new_rels.clear();
  // Per step: the abstract state, and the literal on each monitor (none
  // when the cube does not say).
  CubeList lasso(n);
  std::vector<TheoryLit> fairness(n), saved_seq(n), ranked_seq(n);
  Logger& log = *logger;
  for (size_t i = 0; i < n; ++i) {
    for (TheoryLit l : trace[i]) {
      const Term_* a = l.atom();
      if (a == fair) {
        fairness[i] = l;
      } else if (a == saved && saved != nullptr) {
        saved_seq[i] = l;
      } else if (a == ranked && ranked != nullptr) {
        ranked_seq[i] = l;
      } else if (preds.contains(a) || (!abstract_bool_vars && bool_statevars.contains(a))) {
        lasso[i].push_back(l);
      }
    }
    std::sort(lasso[i].begin(), lasso[i].end(), tlit_lt);
    log("IC3") << loglevel(4) << "abstract cex state " << i << ": " << outlits{tm, trace[i]}
               << endlog;
    log("IC3") << loglevel(4) << "abstract live cex state " << i << ": " << outlits{tm, lasso[i]}
               << endlog;
  }
  for (const auto& [title, seq] : {std::pair{"abstract fariness sequence: ", &fairness},
                                   std::pair{"abstract saved sequence: ", &saved_seq},
                                   std::pair{"abstract ranked sequence: ", &ranked_seq}}) {
    TermList terms;
    for (TheoryLit l : *seq) {
      if (l.atom() != nullptr) terms.push_back(lit_term(tm, l));
    }
    log("IC3") << loglevel(4) << title << outtermlist(tm, &terms) << endlog;
  }
  auto is_true = [](TheoryLit l, const Term_* atom) {
    return atom != nullptr && l.atom() == atom && !l.negative();
  };
  size_t loop = n;
  if (n >= 2) {
    int k = static_cast<int>(n) - 2;
    while (k >= 0 && !is_true(fairness[k], fair)) --k;
    const Cube& last = lasso[n - 1];
    for (; k >= 0; --k) {
      if (std::includes(lasso[k].begin(), lasso[k].end(), last.begin(), last.end(), tlit_lt)) {
        loop = static_cast<size_t>(k);
        break;
      }
    }
  }
  if (n > 0) lasso.pop_back();
  size_t rankviol = n, liveloop = n;
  if (use_ranking && n >= 2) {
    for (size_t j = n - 1; j-- > 0;) {
      if (is_true(ranked_seq[j], ranked)) {
        rankviol = j + 1;
        break;
      }
    }
    for (size_t m = rankviol; m-- > 0;) {
      if (m < n && is_true(saved_seq[m], saved)) {
        liveloop = m;
        break;
      }
    }
  }
  for (size_t k = 0; k < lasso.size(); ++k) {
    if (fairness[k].atom() != nullptr) lasso[k].push_back(fairness[k]);
  }
  log("IC3") << loglevel(4) << "loopidx: " << loop << ", liveloop: " << liveloop
             << ", rankviol: " << rankviol << endlog;
  // Without a loop-back step there is no loop to unroll: the prefix
  // refinement fails and the other ways are tried.
  const bool prefix_refined = loop < lasso.size() && refine_prefix(lasso, preds, loop);
  bool ranked_now = false;
  if (use_ranking && (!prefix_refined || eager_refine)) {
    if (templates_pending) {
      init_ranking_templates();
      templates_pending = false;
    }
    RankRel rel = refine_ranking(lasso, preds, rels, liveloop);
    if (rel.ranking == nullptr) {
      lasso.resize(rankviol);
      rel = refine_ranking(lasso, preds, rels, liveloop);
    }
    if (rel.ranking != nullptr) {
      get_predicates(tm, rel.condition, pred_set, abstract_bool_vars);
      new_rels.push_back(rel);
      ranked_now = true;
    }
  }
  if (!prefix_refined && !ranked_now) {
    if (use_ranking && use_klive) {
      // Without the lasso search a real lasso only ever raises the bound:
      // "live.klive_max_k" ends the search, as in k-liveness itself.
      const int32_t max_k = options->live.klive_max_k;
      if (!use_bmc && max_k >= 1 && encoder->get_klive_k() >= static_cast<unsigned>(max_k)) {
        throw Prover::error("exceeded maximum K for K-liveness: ", -4);
      }
      unsigned k = 0;
      for (TheoryLit l : fairness) k += is_true(l, fair) ? 1 : 0;
      // A cube that does not say whether its step is fair makes the count
      // low; the bound must still grow, or the same lasso comes back.
      k = std::max(k, encoder->get_klive_k() + 1);
      encoder->set_klive_counter(k);
    } else if (use_bmc) {
      return confirm_by_bmc(n);
    } else {
      return 2;
    }
  }
  new_preds = sorted_terms(pred_set);
  return 0;
}

bool LiveRefiner::refine_prefix(const CubeList& lasso, const TermSet& preds, size_t loop) {
  if (max_unroll == 0) return false;
  Configuration config;
  options->quendleopts(OptionsManager::ITP).config.copy_to(config);
  config.interpolation = true;
  brox::Environment env(config, tm, false);
  std::vector<int> groups;
  auto open_group = [&] {
    groups.push_back(env.new_interpolation_group());
    env.set_interpolation_group(groups.back());
  };
  auto assert_step = [&](const Cube& lits, int t) {
    for (TheoryLit l : lits) env.assert_formula(unroller->at_time(lit_term(tm, l), t));
  };
  for (size_t u = 0; u < loop; ++u) {
    open_group();
    assert_step(lasso[u], static_cast<int>(u));
    env.assert_formula(unroller->at_time(trans, static_cast<int>(u)));
  }
  int t = static_cast<int>(loop);
  bool unsat = false;
  for (int32_t r = 0; r < max_unroll && !unsat; ++r) {
    for (size_t u = loop; u < lasso.size(); ++u) {
      open_group();
      assert_step(lasso[u], t);
      if (u == loop && env.check() == 0) {
        unsat = true;
        break;
      }
      env.assert_formula(unroller->at_time(trans, t));
      ++t;
    }
  }
  if (!unsat) {
    open_group();
    assert_step(lasso[loop], t);
    if (env.check() != 0) return false;
  }
  for (size_t i = 1; i < groups.size(); ++i) {
    const std::vector<int> a(groups.begin(), groups.begin() + static_cast<long>(i));
    const Term_* itp = unroller->untime(env.get_interpolant(a));
    get_predicates(tm, itp, pred_set, abstract_bool_vars);
  }
  for (const Term_* q : preds) pred_set.erase(q);
  // Without an abstractor there is nothing to minimise against: every new
  // predicate is kept; with one, those the abstract lasso needs.
  if (minimizer != nullptr && !pred_set.empty()) minimize_prefix_predicates(lasso, loop, t, preds);
  return !pred_set.empty();
}

void LiveRefiner::minimize_prefix_predicates(const CubeList& lasso, size_t loop, int t,
                                             const TermSet& preds) {
  CubeList unrolled;
  for (size_t j = 0, u = 0; j <= static_cast<size_t>(t); ++j) {
    unrolled.push_back(lasso[u]);
    u = u + 1 < lasso.size() ? u + 1 : loop;
  }
  new_preds = sorted_terms(pred_set);
  if (!(*minimizer)(unrolled, trans, preds, new_preds)) {
    throw Prover::error("refinement failure (predicates do not block the cex)", -5);
  }
  pred_set.clear();
  for (const Term_* p : new_preds) pred_set.insert(p);
  new_preds.clear();
}

const Term_* LiveRefiner::unroll(const CubeList& lasso, size_t from, size_t to) {
  const Term_* f = tm->true_term;
  for (size_t u = from; u < to; ++u) {
    const int t = static_cast<int>(u);
    for (TheoryLit l : lasso[u]) f = tm->make_and(f, unroller->at_time(lit_term(tm, l), t));
    f = tm->make_and(f, unroller->at_time(trans, t));
  }
  return f;
}

}  // namespace brox::ic3
