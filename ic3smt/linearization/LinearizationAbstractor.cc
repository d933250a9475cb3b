/*
 * Replaces non-linear and transcendental operators by uninterpreted symbols and variables, and
 * maps terms back. init chains up to two abstractions, the second working on the system the first
 * produced, rejects terms that neither covers and stores a copy of the outcome. Single terms are
 * later translated through the same two abstractors, and the term lists are found by searching for
 * their function symbols. print_ts_stats reads both the stored system and the property, so it
 * needs an earlier init.
 */
#include "ic3smt/linearization/LinearizationAbstractor.h"

#include <algorithm>
#include <iterator>
#include <sstream>

#include "ic3smt/core/Prover.h"
#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/model/ModelManager.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/preprocessing/ArithEncoders.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox::ic3 {

LinearizationAbstractor::LinearizationAbstractor(Logger* logger, ModelManager* model,
                                                 OptionsManager* options)
    : logger(logger),
      model_manager(model),
      options(options),
      nra(logger, options, model),
      nta(logger, options, model) {}

LinearizationAbstractor::~LinearizationAbstractor() = default;

bool LinearizationAbstractor::is_linear() const {
  return (model_manager->get_features() & (FEAT_NA | FEAT_TRAN)) == 0;
}

void LinearizationAbstractor::init(const Term_* p) {
  property = p;
  TransitionSystem concrete(model_manager);
  const TransitionSystem* current = &concrete;
  if ((model_manager->get_features() & FEAT_TRAN) != 0) {
    nta.init(current, model_manager);
    current = nta.get_abstract_ts();
  }
  if ((model_manager->get_features() & FEAT_NA) != 0) {
    nra.init(current, model_manager);
    current = nra.get_abstract_ts();
  }
  // A linear model skips the check, so its own uninterpreted functions of numbers are accepted.
  if (!is_linear()) check_supported(*current);
  // current may still point at the local `concrete`, which is gone on return, so the system is
  // copied.
  abstract_ts = std::make_unique<TransitionSystem>(*current);
}

void LinearizationAbstractor::check_supported(const TransitionSystem& ts) {
  TermManager* tm = model_manager->get_term_manager();
  // Built from its name and type instead of being asked from an abstractor. Were either to differ
  // from the symbol used in the system, terms with that symbol would be reported as unsupported.
  const Symbol* division_value =
      tm->make_symbol(".uf." + SymbolTag::to_str(SymbolTag::DIVIDE),
                      tm->get_function_type({tm->rat_type}, tm->rat_type));
  const Symbol* handled[] = {nra.get_fmul_symbol(), nra.get_fdiv_symbol(), nta.get_fexp_symbol(),
                             nta.get_fsin_symbol(), nta.get_flog_symbol(), nta.get_cos_symbol(),
                             nta.get_tan_symbol(),  division_value};
  struct Callback {
    TermManager* tm;
    const Symbol* const* handled;
    size_t num_handled;
    const Term_* bad = nullptr;
    VisitResult visit(const Term_* t, bool pre) {
      if (!pre) return PROCEED;
      const Symbol* s = t->get_symbol();
      const DataType* sort = t->get_type();
      const bool numeric = sort == tm->rat_type || sort == tm->int_type;
      bool unsupported = s == tm->pow_symbol || s == tm->asin_symbol;
      // Arity 0 lets plain constants through, and the sort test lets through functions whose
      // result is not a number. A numeric application passes only if its symbol is among the
      // handled ones.
      if (!unsupported && numeric && t->get_arity() > 0 && tm->is_uninterpreted_function(s)) {
        unsupported = std::find(handled, handled + num_handled, s) == handled + num_handled;
      }
      if (!unsupported) return PROCEED;
      bad = t;
      return STOP;
    }
  } cb{tm, handled, std::size(handled)};
  TermVisitor<Callback> visitor(cb, true);
  TermList roots{ts.init, ts.trans};
  for (const Property& p : ts.properties) roots.push_back(p.formula);
  for (const Term_* r : roots) {
    // A hit throws below, so cb.bad is still null whenever the next root is visited.
    visitor.visit(r, true);
    if (cb.bad == nullptr) continue;
    std::ostringstream text;
    text << "Linearization abstraction failure: unsupported term " << outterm(tm, cb.bad);
    throw Prover::error(text.str(), -1);
  }
}

const Term_* LinearizationAbstractor::abstract(const Term_* t) {
  if (is_linear()) return t;
  return nta.abstract(nra.abstract(t));
}

const Term_* LinearizationAbstractor::conc(const Term_* t) {
  // Undoes the two steps of abstract in the opposite order.
  return nra.conc(nta.conc(t));
}

const Term_* LinearizationAbstractor::conc_formula(const Term_* t) {
  TermList vars, products;
  // The lists run in parallel: products[i] replaces vars[i]. The products are made concrete first,
  // so the substitution brings no abstract function back in.
  for (const auto& [v, product] : nra.get_product_vars()) {
    vars.push_back(v);
    products.push_back(conc(product));
  }
  const Term_* c = conc(t);
  // A product may name another product variable: substitute to a fixpoint.
  for (size_t round = 0; round < vars.size(); ++round) {
    // With v1 standing for v2·y and v2 for x·x, the first round turns v1 into v2·y and the second
    // into (x·x)·y. A chain of n variables without a cycle is resolved after n rounds, which is
    // why the loop needs no more than the number of variables.
    const Term_* next = model_manager->get_term_manager()->substitute(c, vars, products);
    if (next == c) break;
    c = next;
  }
  return c;
}

TermList LinearizationAbstractor::get_fmuls(const Term_* t) {
  // The search is for the abstract symbol, so t must already be abstracted; a true product is not
  // listed.
  return get_fterms(model_manager->get_term_manager(), t, nra.get_fmul_symbol());
}

TermList LinearizationAbstractor::get_fexps(const Term_* t) {
  return get_fterms(model_manager->get_term_manager(), t, nta.get_fexp_symbol());
}

TermList LinearizationAbstractor::get_fsins(const Term_* t) {
  return get_fterms(model_manager->get_term_manager(), t, nta.get_fsin_symbol());
}

void LinearizationAbstractor::print_ts_stats() {
  TermManager* tm = model_manager->get_term_manager();
  // The order init, trans, property is the meaning of index 0, 1 and 2 in the arrays and tables
  // below.
  const Term_* formulas[] = {abstract_ts->init, abstract_ts->trans, abstract(property)};
  TermList fmuls[3], fexps[3], fsins[3];
  for (int k = 0; k < 3; ++k) {
    fmuls[k] = get_fmuls(formulas[k]);
    fexps[k] = get_fexps(formulas[k]);
    fsins[k] = get_fsins(formulas[k]);
  }
  Logger& log = (*logger)("IC3");
  const struct {
    const char* title;
    const TermList& terms;
  } lists[] = {{"init fmul terms: ", fmuls[0]},  {"init fexp terms: ", fexps[0]},
               {"init fsin terms: ", fsins[0]},  {"trans fmul terms: ", fmuls[1]},
               {"trans fexp terms: ", fexps[1]}, {"trans fsins terms: ", fsins[1]},
               {"prop fmul terms: ", fmuls[2]},  {"prop fexp terms: ", fexps[2]}};
  for (const auto& l : lists) {
    log << loglevel(5) << "[print_ts_stats:" << __LINE__ << "] " << l.title
        << outtermlist(tm, &l.terms) << endlog;
  }
  const struct {
    const char* title;
    // Points at the first of three lists, one per formula.
    const TermList* counts;
  } lines[] = {{"non-linear multiplications (init|trans|prop) = ", fmuls},
               {"exponentials (init|trans|prop) = ", fexps},
               {"sin (init|trans|prop) = ", fsins}};
  for (const auto& l : lines) {
    log << loglevel(3) << l.title << l.counts[0].size() << "|" << l.counts[1].size() << "|"
        << l.counts[2].size() << endlog;
  }
}

}  // namespace brox::ic3
