/*
 * Removes variables from formulas, leaving a formula over the remaining constants. exist_elim
 * normalizes its input, tries to settle it by substitution, and otherwise either enumerates models
 * and projects them one by one or hands the work to VtsExistElim. exist_elim_model skips the
 * search and projects from a model the caller supplies. eliminate_quantifiers walks a whole
 * formula from the inside out and calls exist_elim once for each distinct quantified subterm, so
 * that function sees bodies whose inner quantifiers are already gone.
 */
#include "smtsolver/existelim/ExistElim.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>

#include "smtsolver/api/Environment.h"
#include "smtsolver/existelim/BoolSimplifier.h"
#include "smtsolver/existelim/FMElim.h"
#include "smtsolver/existelim/FormulaSimplifier.h"
#include "smtsolver/existelim/Support.h"
#include "smtsolver/existelim/VtsExistElim.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/preprocessing/NNFGenerator.h"
#include "smtsolver/preprocessing/ToplevelPropagator.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::existelim {

// Zero in max_models or max_pivots means no limit, since both are consulted only when greater than
// zero.
ExistElimOptions::ExistElimOptions()
    : toplevel_propagation(true),
      boolean_simplifications(false),
      remove_redundant_constraints(false),
      allsat_minimize_model(true),
      max_models(0),
      split_equalities(true),
      max_pivots(0) {}

namespace {

void log(Logger* logger, const std::string& text) {
  if (logger != nullptr) (*logger)("EXISTELIM") << loglevel(4) << text << endlog;
}

// The text with every whole occurrence of the symbol `from` (not a part of
// a longer symbol) written as `to`.
std::string rename_symbol(const std::string& text, const std::string& from, const std::string& to) {
  // An index at or past the end counts as a boundary, so a symbol closing the text still matches.
  // The cast keeps isspace defined for bytes that are negative as char.
  auto boundary = [&](size_t i) {
    return i >= text.size() || std::isspace(static_cast<unsigned char>(text[i])) != 0 ||
           text[i] == '(' || text[i] == ')' || text[i] == ':';
  };
  std::string out;
  size_t done = 0;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
    // The search resumes one character after each hit, so a hit overlapping text already replaced
    // is skipped through done. Renaming ".qe.x" to "x" in ".qe.x1 < .qe.x" rejects the hit at 0,
    // which is followed by "1", and accepts the one at 9, giving ".qe.x1 < x".
    if (at < done || (at > 0 && !boundary(at - 1)) || !boundary(at + from.size())) continue;
    out.append(text, done, at - done).append(to);
    done = at + from.size();
  }
  return out.append(text, done, std::string::npos);
}

std::vector<std::string> names_of(const std::vector<const Term_*>& vars) {
  std::vector<std::string> names;
  for (const Term_* v : vars) names.push_back(v->to_shallow_str());
  return names;
}

// Every literal of every atom of an NNF formula, as the model decides it.
std::vector<Literal> full_cube(TermManager* mgr, const Term_* nnf, Evaluator& eval) {
  std::vector<Literal> out;
  TermSet seen;
  std::vector<const Term_*> stack{nnf};
  while (!stack.empty()) {
    const Term_* f = stack.back();
    stack.pop_back();
    // Terms are shared, so a subterm reached by several paths yields its literal once.
    if (!seen.insert(f).second) continue;
    const Symbol* s = f->get_symbol();
    if (s == mgr->and_symbol || s == mgr->or_symbol || s == mgr->not_symbol) {
      // Pushed last to first, so children are popped in argument order. Negations are walked
      // through like the other connectives: a literal's sign comes from the model, not from the
      // NOT above the atom.
      for (uint64_t i = f->get_arity(); i-- > 0;) stack.push_back(f->get_child(i));
      continue;
    }
    if (s == mgr->true_symbol || s == mgr->false_symbol) continue;
    const bool value = eval.holds(f);
    // A false equality is not kept as a plain negation; strict_literal picks its replacement using
    // the evaluator.
    if (!value && mgr->get_tag(s) == SymbolTag::EQ) {
      out.push_back(strict_literal(mgr, f, eval));
      continue;
    }
    // The second field is true when the model makes the atom false: x <= 3 under x = 5 gives {x <=
    // 3, true}.
    out.push_back({f, !value});
  }
  return out;
}

// Stops a projection once its pivots and those of the projection before it
// pass the limit.
class PivotLimit : public TerminationTest {
 public:
  PivotLimit(const FMElim& projection, int64_t limit) : projection(projection), limit(limit) {}
  bool operator()() const override {
    // Stopping is done by throwing; the return value is always false. With limit 100 and base 40,
    // a count of 60 goes on and 61 throws.
    if (base + static_cast<int64_t>(projection.get_pivot_count()) > limit) throw terminated();
    return false;
  }
  void projection_done() { base = static_cast<int64_t>(projection.get_pivot_count()); }

 private:
  const FMElim& projection;
  int64_t limit;
  int64_t base = 0;
};

// Enumerates models of formula, projects each model's cube by
// Fourier-Motzkin and blocks the projection, until the projections cover
// the formula (or max_models of them are found).
const Term_* enumerate_projections(Environment& solver, Logger* logger, const Term_* formula,
                                   const std::vector<const Term_*>& vars,
                                   const ExistElimOptions& options, BoolSimplifier* simplifier) {
  TermManager* mgr = solver.get_term_manager();
  FMElim projection(mgr, logger, vars, options.split_equalities);
  // The limit holds a reference to the projection, and the projection is given a pointer back to
  // the limit, so both must stay alive in this frame while projections run.
  PivotLimit limit(projection, options.max_pivots);
  if (options.max_pivots > 0) projection.set_termination_test(&limit);
  const Term_* nnf = NNFGenerator(mgr)(formula);
  std::vector<const Term_*> constants = collect_constants(mgr, formula);
  // The models also give the truth of the atoms kept as parameters that
  // the evaluator cannot compute (comparisons of words).
  const std::vector<const Term_*> atoms = collect_opaque_atoms(mgr, formula);
  // The empty disjunction: an unsatisfiable formula leaves the loop at the first check and returns
  // false.
  const Term_* result = mgr->false_term;
  solver.assert_formula(congruences_as_floor(mgr, formula));
  std::vector<Literal> projected;
  for (int32_t count = 1;; ++count) {
    const int answer = solver.check();
    if (answer == 0) break;
    // Any answer besides 0 and 1 aborts, because the disjunction built so far might not cover the
    // formula.
    if (answer != 1) throw Exception("quantifier elimination: the solver gave no model");
    log(logger, "; projecting model: " + std::to_string(count) + "...");
    const Model model = read_model(&solver, constants, atoms);
    Evaluator eval(mgr, model);
    // A cube with fewer literals has a weaker projection, which blocks more models per round;
    // full_cube fixes every atom and may need more rounds.
    const std::vector<Literal> cube = options.allsat_minimize_model
                                          ? model_implicant(mgr, nnf, eval, vars)
                                          : full_cube(mgr, nnf, eval);
    projection(cube, projected);
    limit.projection_done();
    const Term_* p = make_conjunction(mgr, projected);
    result = mgr->make_or(result, p);
    if (simplifier != nullptr) result = (*simplifier)(result);
    // Stopping here returns only the projections found so far, which may be stronger than the
    // exact result. The count starts at 1, so a limit of 1 projects a single model.
    if (options.max_models > 0 && count == options.max_models) break;
    if (result == mgr->true_term) break;
    // The projection is over kept constants, so its negation rules out every model that agrees
    // with it on them, whatever the eliminated variables are. For y <= x and x <= 3 with x
    // eliminated, the projection is y <= 3; asserting its negation makes the next check answer 0.
    solver.assert_formula(congruences_as_floor(mgr, mgr->make_not(p)));
  }
  return result;
}

// The constants other than vars that a substitution must leave alone.
void protect_kept(TermManager* mgr, ToplevelPropagator& prop, const Term_* f,
                  const std::vector<const Term_*>& vars) {
  for (const Term_* c : collect_constants(mgr, f)) {
    if (std::find(vars.begin(), vars.end(), c) == vars.end()) prop.set_protected(c);
  }
}

bool mentions_any(TermManager* mgr, const Term_* f, const std::vector<const Term_*>& vars) {
  const std::vector<const Term_*> constants = collect_constants(mgr, f);
  return std::any_of(vars.begin(), vars.end(), [&](const Term_* v) {
    return std::find(constants.begin(), constants.end(), v) != constants.end();
  });
}

}  // namespace

const Term_* exist_elim(TermManager* mgr, Logger* logger, const Term_* formula,
                        std::vector<const Term_*> vars, ExistElimAlgorithm algorithm,
                        ExistElimOptions options) {
  const Normalized normal = normalize_for_elimination(mgr, formula, vars, names_of(vars));
  const Term_* f = normal.formula;
  // Normalization may add variables of its own. They are eliminated with the caller's, or they
  // would remain in the result.
  vars.insert(vars.end(), normal.floor_vars.begin(), normal.floor_vars.end());
  bool settled = vars.empty();
  if (options.toplevel_propagation && !settled) {
    ToplevelPropagator prop(mgr, nullptr, false, true);
    protect_kept(mgr, prop, f, vars);
    f = prop(f, -1);
    // Substitution alone can finish the job: x = y + 1 and x > 3 can become y + 1 > 3, which needs
    // no solver.
    settled = !mentions_any(mgr, f, vars);
  }
  if (f == mgr->true_term || f == mgr->false_term) settled = true;
  if (settled) return f;
  if (algorithm != FOURIER_MOTZKIN && algorithm != VIRTUAL_TERM_SUBSTITUTION) {
    throw Exception("unknown algorithm!");
  }
  Configuration config;
  set_elimination_config(config, mgr, f);
  config.theory.la.split_rat_eq = true;
  config.dpll.remove_satisfied = false;
  std::unique_ptr<BoolSimplifier> simplifier;
  if (options.boolean_simplifications) simplifier = std::make_unique<AigBoolSimplifier>(mgr);
  // One integer variable, including one added by normalization, sends the whole problem to
  // VtsExistElim even if FOURIER_MOTZKIN was asked for. Projection over the rationals is not exact
  // for integers: 1 <= 2x and 2x <= 1 projects to true, yet no integer x satisfies it.
  const bool integer = std::any_of(vars.begin(), vars.end(),
                                   [&](const Term_* v) { return v->get_type() == mgr->int_type; });
  const Term_* result;
  if (algorithm == VIRTUAL_TERM_SUBSTITUTION || integer) {
    result = VtsExistElim(mgr, &config, logger, f, vars, simplifier.get())();
    if (simplifier != nullptr) result = (*simplifier)(result);
  } else {
    // The solver is local to this call, so the blocking assertions vanish with it.
    Environment solver(config, mgr, false);
    result = enumerate_projections(solver, logger, f, vars, options, simplifier.get());
  }
  if (options.remove_redundant_constraints) {
    result = FormulaSimplifier(mgr, logger, simplifier.get())(result);
  }
  return result;
}

const Term_* exist_elim_model(TermManager* mgr, Logger* logger, const Term_* formula,
                              const std::vector<const Term_*>& vars, const Model& model) {
  for (const Term_* v : vars) {
    auto it = model.find(v);
    // A variable mapped to null is refused just like a missing one.
    if (it == model.end() || it->second == nullptr) {
      throw Exception("variable " + v->to_shallow_str() + " not in model");
    }
  }
  const Normalized normal = normalize_for_elimination(mgr, formula, vars, names_of(vars));
  const Term_* f = normal.formula;
  std::vector<const Term_*> all_vars = vars;
  Model extended = model;
  Evaluator eval(mgr, model);
  for (size_t i = 0; i < normal.floor_vars.size(); ++i) {
    all_vars.push_back(normal.floor_vars[i]);
    // Each added variable takes the value its term has under the caller's model. Values go into a
    // copy, so the caller's model stays unchanged and eval keeps reading the original.
    extended[normal.floor_vars[i]] = mgr->make_number(eval.value(normal.floor_terms[i]));
  }
  // Projection starts from a point inside the formula, so a model that does not satisfy the
  // normalized formula is rejected first.
  if (!Evaluator(mgr, extended).holds(f)) throw Exception("bad model for formula");
  // One model, projected by substitution alone: no solver is needed, and
  // making one at every call was a large share of a preimage's cost.
  return VtsExistElim(mgr, nullptr, logger, f, all_vars, nullptr)(extended);
}

const Term_* eliminate_quantifiers(TermManager* mgr, Logger* logger, const Term_* formula,
                                   ExistElimAlgorithm algorithm, ExistElimOptions options) {
  hsh::HashMap<const Term_*, const Term_*> memo;
  std::function<const Term_*(const Term_*)> rewrite = [&](const Term_* t) -> const Term_* {
    if (t->get_arity() == 0) return t;
    // Keyed by term, so a quantified subterm that occurs several times is eliminated once.
    if (auto it = memo.find(t); it != memo.end()) return it->second;
    const Symbol* s = t->get_symbol();
    const Term_* r;
    if (mgr->is_quantifier(s)) {
      const Term_* bound = t->get_child(0);
      std::string name = bound->get_symbol()->get_name();
      // One leading quote is dropped, so 'x appears as x in both the fresh constant's name and the
      // messages.
      if (!name.empty() && name[0] == '\'') name.erase(0, 1);
      const DataType* sort = bound->get_type();
      if (sort != mgr->bool_type && !is_arith_sort(mgr, sort)) {
        throw Exception("cannot eliminate " + name + ": its sort " + sort->to_str() +
                        " is neither Bool nor arithmetic");
      }
      // The bound variable becomes a fresh constant before the body is
      // rewritten, so that inner eliminations see it as a kept constant.
      const Term_* c =
          mgr->make_constant(mgr->make_symbol(mgr->get_unused_symbol_name(".qe." + name), sort));
      // A refusal, here or in an inner elimination, names the user's
      // variable, not the fresh constant.
      try {
        const Term_* body = rewrite(mgr->substitute(t->get_child(1), {bound}, {c}));
        const bool universal = mgr->is_forall(s);
        // A universal is handled as not exists not, with the second negation after the
        // elimination. For all x, x > y: the negated body x <= y eliminates to true, and negating
        // that gives false.
        if (universal) body = mgr->make_not(body);
        r = exist_elim(mgr, logger, body, {c}, algorithm, options);
        if (universal) r = mgr->make_not(r);
      } catch (const Exception& e) {
        std::string msg = rename_symbol(e.what(), c->to_shallow_str(), name);
        // An unchanged message is rethrown as the same exception object. Otherwise each enclosing
        // quantifier renames its own constant as the exception passes outward.
        if (msg == e.what()) throw;
        throw Exception(msg);
      }
    } else {
      TermList args;
      for (uint64_t i = 0; i < t->get_arity(); ++i) args.push_back(rewrite(t->get_child(i)));
      r = mgr->make_term(s, args);
    }
    memo.insert({t, r});
    return r;
  };
  return congruences_as_floor(mgr, rewrite(formula));
}

}  // namespace brox::existelim
