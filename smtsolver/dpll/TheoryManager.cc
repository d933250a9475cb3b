#include "smtsolver/dpll/TheoryManager.h"

#include <cstring>
#include <limits>
#include <string_view>

#include "smtsolver/bv/BVSolverInterface.h"
#include "smtsolver/bv/BvEngineCommon.h"
#include "smtsolver/bv/WordBuilder.h"
#include "smtsolver/arr/ArrSolverInterface.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/Proof.h"
#include "smtsolver/dpll/TManagerModelComputer.h"
#include "smtsolver/dpll/TheoryEqPropagator.h"
#include "smtsolver/euf/EufSolverInterface.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/fp/FPSolverInterface.h"
#include "smtsolver/fp/FpBvDpllCombination.h"
#include "smtsolver/fp/FpTermHelpers.h"
#include "smtsolver/la/LaSolverInterface.h"
#include "smtsolver/na/NaSolverInterface.h"
#include "smtsolver/preprocessing/PolarityChecker.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox {

TheoryManager::TheoryManager(Configuration::Theory* config, TermManager* mgr, DpllSolver* dpll)
    : config(config), manager(mgr), dpll(dpll), logger(new Logger()) {
  // The solvers built so far, in the fixed order (EUF first); the other
  // theories join the list behind it.
  solvers.push_back(new EufSolverInterface(&config->euf, mgr));
  enabled.push_back(config->euf.enabled ? 1 : 0);
  solvers.push_back(new LaSolverInterface(&config->la, mgr));
  enabled.push_back(config->la.enabled ? 1 : 0);
  solvers.push_back(new BVSolverInterface(&config->bv, mgr, dpll));
  enabled.push_back(config->bv.enabled ? 1 : 0);
  auto* arrays = new ArrSolverInterface(&config->arr, mgr, get_euf());
  solvers.push_back(arrays);
  enabled.push_back(config->arr.enabled ? 1 : 0);
  model_computer = new TManagerModelComputer(this, solvers.size() - 1);
  arrays->set_model_computer(model_computer);
  // Non-linear arithmetic refines the linear solver's model, so it comes
  // after it in every check.
  auto* na = new NaSolverInterface(&config->na, mgr, static_cast<LaSolverInterface*>(solvers[1]));
  // The literals of an atom only lemmas hold tell nothing about whether the
  // problem holds at a point.
  na->transcendental().set_problem_atoms(
      [this](const Term_* atom) { return !lemma_only_atom(atom); });
  solvers.push_back(na);
  enabled.push_back(config->na.enabled ? 1 : 0);
  solvers.push_back(new FPSolverInterface(&config->fp, mgr, dpll));
  enabled.push_back(config->fp.enabled ? 1 : 0);
  if (config->bv.enabled && config->fp.enabled && config->fp.bv_combination_enabled) {
    combine_fp_bv();
  }
  if (config->eq_propagation) eq_propagator = new TheoryEqPropagator();
  for (size_t i = 0; i < solvers.size(); ++i) {
    solver_stats.emplace_back();
    if (eq_propagator != nullptr && enabled[i] != 0) {
      solvers[i]->set_eq_propagator(eq_propagator);
      eq_propagator->subscribe(solvers[i]);
    }
  }
  batch_limit = config->interface_eq_batch_size == 0
                    ? std::numeric_limits<uint64_t>::max()
                    : static_cast<uint64_t>(static_cast<int64_t>(config->interface_eq_batch_size));
}

void TheoryManager::combine_fp_bv() {
  fp_bv_combination = new FpBvDpllCombination(manager, logger);
  auto* bv = static_cast<BVSolverInterface*>(solvers[BV]);
  auto* fp = static_cast<FPSolverInterface*>(solvers[FP]);
  fp_bv_combination->set_fp_listener(fp);
  fp_bv_combination->set_bv_listener(bv);
  bv->set_fp_bv_combination(fp_bv_combination);
  fp->set_fp_bv_combination(fp_bv_combination);
  // Shared bits must be literals of the main search on both sides.
  fp_bv_combination->set_supported(config->bv.eager && config->fp.mode == 1);
}

std::vector<TheoryManager::TSBasicStats> TheoryManager::get_solver_stats() const {
  std::vector<TSBasicStats> out = solver_stats;
  for (size_t i = 0; i < out.size(); ++i) {
    if (enabled[i] != 0) out[i].total_calls += idle_checks;
  }
  return out;
}

TheoryManager::Stats TheoryManager::get_stats() const {
  const std::vector<TSBasicStats> counts = get_solver_stats();
  Stats out;
  out.push_back({"",
                 {{"necessary interface equalities", std::to_string(necessary_ieqs)},
                  {"extra interface equalities", std::to_string(extra_ieqs)}}});
  for (size_t i = 0; i < solvers.size(); ++i) {
    if (enabled[i] == 0) continue;
    const TSBasicStats& b = counts[i];
    StatsSection sec{solvers[i]->get_name(),
                     {{"total calls", std::to_string(b.total_calls)},
                      {"complete calls", std::to_string(b.complete_calls)},
                      {"conflicts", std::to_string(b.conflicts)},
                      {"implications", std::to_string(b.implications)},
                      {"explanations", std::to_string(b.explanations)}}};
    for (auto& kv : solvers[i]->get_stats()) sec.second.push_back(std::move(kv));
    out.push_back(std::move(sec));
  }
  return out;
}

TheoryManager::~TheoryManager() {
  for (TheorySolver* s : solvers) delete s;
  delete fp_bv_combination;
  delete model_computer;
  delete eq_propagator;
  if (owns_logger) delete logger;
}

const char* TheoryManager::disabled_theory_of(const Term_* atom) const {
  const bool la_atom = static_cast<const LaSolverInterface*>(solvers[LA])->should_handle(atom);
  if (enabled[LA] == 0 && la_atom) {
    return "arithmetic atom while the linear arithmetic solver is disabled";
  }
  const bool bv_atom = bv::is_bv_predicate(manager, atom);
  if (enabled[BV] == 0 && bv_atom) return "bit-vector atom while the bit-vector solver is disabled";
  const bool fp_atom = fp::should_handle(manager, atom);
  if (enabled[FP] == 0 && fp_atom) {
    return "floating-point atom while the floating-point solver is disabled";
  }
  const bool arr_atom = static_cast<const ArrSolverInterface*>(solvers[ARR])->should_own(atom);
  if (enabled[ARR] == 0 && arr_atom) return "array atom while the array solver is disabled";
  if (enabled[EUF] != 0) return nullptr;
  // A predicate of the user's, and an equality over a sort no other theory
  // interprets, are EUF's alone. An equality over arithmetic terms goes to
  // the linear solver even when a side is an application (a quotient by
  // zero, which that solver ties to its equals itself).
  const Symbol* s = atom->get_symbol();
  const bool uninterpreted_eq = manager->equality_symbol_set.contains(s) &&
                                atom->get_child(0)->get_type() != manager->bool_type && !la_atom &&
                                !bv_atom && !fp_atom && !arr_atom;
  if (uninterpreted_eq || !manager->is_interpreted(s)) {
    return "uninterpreted atom while the EUF solver is disabled";
  }
  return nullptr;
}

const char* TheoryManager::disabled_theory_below(int first) const {
  const auto* la = static_cast<const LaSolverInterface*>(solvers[LA]);
  const auto* arr = static_cast<const ArrSolverInterface*>(solvers[ARR]);
  for (int v = first; v < la->next_var(); ++v) {
    const Term_* u = la->var_term(v);
    if (u == nullptr || u->get_arity() == 0) continue;
    // The solver's own unspecified functions (a quotient by zero) are tied
    // to their equals without EUF by whoever made them; a user's are not.
    const Symbol* s = u->get_symbol();
    if (enabled[EUF] == 0 && manager->is_uninterpreted_function(s) &&
        std::string_view(s->get_name()).substr(0, 4) != ".uf.") {
      return "uninterpreted atom while the EUF solver is disabled";
    }
    // An operator over a bit-vector or array argument (a conversion, a
    // read) is that theory's; a user's function over one is
    // EUF's, for which the argument is a value like any other.
    if (!manager->is_interpreted(s)) continue;
    for (uint64_t i = 0; i < u->get_arity(); ++i) {
      const DataType* sort = u->get_child(i)->get_type();
      uint64_t w = 0;
      if (enabled[BV] == 0 && bv::bv_sort_width(manager, sort, &w)) {
        return "bit-vector atom while the bit-vector solver is disabled";
      }
      if (enabled[ARR] == 0 && arr->is_array_sort(sort)) {
        return "array atom while the array solver is disabled";
      }
    }
  }
  return nullptr;
}

int TheoryManager::next_la_var() const {
  return static_cast<const LaSolverInterface*>(solvers[LA])->next_var();
}

size_t TheoryManager::num_la_products() const {
  return static_cast<const LaSolverInterface*>(solvers[LA])->num_nonlinear_products();
}

EufSolverInterface* TheoryManager::get_euf() const {
  return static_cast<EufSolverInterface*>(solvers[EUF]);
}

bool TheoryManager::optimization_set(opt::OptSearch*) {
  return false;
}
void TheoryManager::optimization_unset() {}
void TheoryManager::optimization_is_sat(const std::vector<opt::OptSearch*>&) {}

bool TheoryManager::lemma_only_atom(const Term_* atom) const {
  // An optimization step's atom may be one a lemma made first, and nothing
  // marks it taken.
  if (dpll == nullptr || dpll->has_optimization_hook()) return false;
  const int32_t v = dpll->proxy_var(atom);
  // Lemmas with atoms of their own note their new variables, and an
  // assertion or assumption of the user that names one adopts it.
  if (v < 0 || !interface_eq_vars.contains(v) || dpll->is_problem_var(v)) return false;
  return !dpll->is_assumed_literal(dpll::mk_lit(v, false)) &&
         !dpll->is_assumed_literal(dpll::mk_lit(v, true));
}

TheorySolver* TheoryManager::get_tsolver(const char* name) const {
  for (size_t i = 0; i < solvers.size(); ++i) {
    if (enabled[i] != 0 && std::strcmp(solvers[i]->get_name(), name) == 0) return solvers[i];
  }
  return nullptr;
}

void TheoryManager::set_logger(Logger* l) {
  if (owns_logger) delete logger;
  logger = l;
  owns_logger = false;
  for (TheorySolver* s : solvers) s->set_logger(l);
  if (fp_bv_combination != nullptr) fp_bv_combination->set_logger(l);
}

void TheoryManager::set_termination_test(const TerminationTest* t) {
  termination_test = t;
  for (TheorySolver* s : solvers) s->set_termination_test(t);
}

void TheoryManager::set_polarity_checker(PolarityChecker* pc) {
  polarity_checker = pc;
  for (TheorySolver* s : solvers) s->set_polarity_checker(pc);
}

void TheoryManager::set_classifier(itp::AtomClassifier* c) {
  classifier = c;
  for (TheorySolver* s : solvers) s->set_classifier(c);
}

// ---- models ----

void TheoryManager::build_model() {
  do_build_model();
}

void TheoryManager::do_build_model() {
  if (enabled[EUF] != 0) get_euf()->build_model(interface_terms);
  for (size_t i = 1; i < solvers.size(); ++i) {
    if (enabled[i] != 0) solvers[i]->build_model();
  }
}

const Term_* TheoryManager::do_get_model_value(const Term_* t) {
  uint16_t groups = 3;
  if (!interface_terms.contains(t)) {
    auto tags = solver_tags.find(t);
    if (tags == solver_tags.end()) return nullptr;
    groups = tags->second.mask;
  }
  const Term_* value = nullptr;
  for (size_t i = 1; i < solvers.size(); ++i) {
    if (enabled[i] == 0) continue;
    const int group = solvers[i]->is_euf_extension() ? 0 : 1;
    if (((groups >> group) & 1) == 0) continue;
    if (const Term_* v = solvers[i]->get_model_value(t)) value = v;
  }
  return value;
}

const Term_* TheoryManager::theory_model_value(const Term_* t) {
  const Term_* value = nullptr;
  for (size_t i = 1; i < solvers.size(); ++i) {
    if (enabled[i] == 0) continue;
    if (const Term_* v = solvers[i]->get_model_value(t)) value = v;
  }
  return value;
}

const Term_* TheoryManager::get_model_value(const Term_* t) {
  if (enabled[EUF] == 0) {
    const Term_* value = theory_model_value(t);
    return value != nullptr ? value : t;
  }
  EufSolverInterface* euf = get_euf();
  const bool policy_off = config->interface_eq_policy == 3;
  const Term_* r = policy_off ? t : euf->get_model_value(t);
  // Choice: a term the EUF model does not know (a variable of arithmetic
  // alone, say) takes the other solvers' value, as without EUF; answering
  // the term itself would let the model store invent a value that breaks
  // the solver's constraints on it.
  if (r == nullptr) {
    const Term_* value = theory_model_value(t);
    return value != nullptr ? value : t;
  }
  if (const Term_* v = do_get_model_value(r)) return v;
  if (policy_off) {
    const Term_* v = euf->get_model_value(t);
    return v != nullptr ? v : t;
  }
  const TermList* cls = euf->get_model_congruence_class(r);
  if (cls == nullptr || cls->empty()) return r;
  for (const Term_* m : *cls) {
    if (const Term_* v = do_get_model_value(m)) return v;
  }
  return r;
}

}  // namespace brox
