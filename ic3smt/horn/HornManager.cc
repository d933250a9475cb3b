/*
 * Turns Horn clauses into a transition system and loads it into the model manager. Clauses, either
 * given or parsed into a private term manager, are rewritten to one relation, sorted into initial,
 * transition and query roles, and copied into the model manager's own term manager. Variables are
 * aligned by substitution before the copy, and leftover variables of the initial and bad formulas
 * then become state variables. The model manager is given the system as the last step, after the
 * checks that can throw.
 */
#include "ic3smt/horn/HornManager.h"

#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/horn/HornRewriter.h"
#include "ic3smt/horn/Smt2HornParser.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/preprocessing/ConstraintEncoder.h"
#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

PrivateTermManager::PrivateTermManager() : tm(std::make_unique<TermManager>()) {
  simplifier = std::make_unique<StdTermSimplifier>(tm.get());
  tm->simplifier = simplifier.get();
  tm->simplify_enabled = true;
  // Relations may take Boolean arguments, such as the location bits that make_single adds.
  tm->forbid_bool_args = false;
}

PrivateTermManager::~PrivateTermManager() {
  // The simplifier caches terms of the manager; it goes first.
  tm->simplifier = nullptr;
  simplifier.reset();
  tm.reset();
}

// Variables that occur just in the transition formula get no entry here, and the transition
// parameter is unused. The new partners are not mentioned in that formula, so the transition
// relation leaves the next value of an added variable free.
void HornManager::add_extra_state_vars(TermManager* tm, StateMap& map, const Term_* init,
                                       const Term_*, const Term_* bad, bool for_init) {
  TermList vars;
  collect_constants(tm, for_init ? init : bad, vars);
  HornTermSet keys;
  for (const auto& [cur, next] : map) keys.insert(cur);
  VarCache cache(tm, for_init ? "xiv" : "xpv");
  for (const Term_* v : vars) {
    if (keys.contains(v)) continue;
    map.emplace_back(v, cache.mkvar(v->get_type()));
    keys.insert(v);
  }
}

void HornManager::init(TermManager* src, const HornClauseList& clauses, const HornTermMap& names) {
  logger("IC3") << loglevel(3) << "initializing from " << clauses.size() << " horn clauses"
                << endlog;
  HornRewriter::Options opts;
  opts.use_binary = opts.use_collapse = opts.use_single = opts.use_coi = true;
  opts.inline_level = om.horn.optimization_level;
  HornRewriter rewriter(logger, src, opts, names);
  rewriter(clauses);
  const HornClauseList& res = rewriter.get_result();
  const Symbol* last = nullptr;
  auto same_relation = [&](const Term_* a) {
    if (last != nullptr && a->get_symbol() != last) throw Exception("multiple relations found");
    last = a->get_symbol();
  };
  for (const HornClause& c : res) {
    if (c.body.size() > 1) throw Exception("non-unary clause found");
    for (const Term_* a : c.body) same_relation(a);
    if (c.head != nullptr) same_relation(c.head);
  }
  const HornClause *initc = nullptr, *transc = nullptr, *badc = nullptr;
  for (const HornClause& c : res) {
    // The role follows from the shape: no head is a query even with an empty body, a head without
    // body is initial, and the rest are transitions. A second clause in a filled slot throws,
    // since one formula per role is expected below.
    const HornClause** slot = c.head == nullptr ? &badc : c.body.empty() ? &initc : &transc;
    if (*slot != nullptr) {
      throw Exception(slot == &badc    ? "multiple bad not collapsed"
                      : slot == &initc ? "multiple init not collapsed"
                                       : "multiple trans not collapsed");
    }
    *slot = &c;
  }
  TermManager* dst = mm.get_term_manager();
  auto copy = [&](const Term_* t) { return dst->copy_term(src, t); };
  StateMap map;
  const Term_* init = dst->true_term;
  const Term_* trans = nullptr;
  const Term_* bad = dst->false_term;
  auto args = [](const Term_* a) {
    TermList out;
    for (uint64_t i = 0; i < a->get_arity(); ++i) out.push_back(a->get_child(i));
    return out;
  };
  // A query without atoms fires whenever its constraint is satisfiable, whatever the other clauses
  // say. Initial and transition formulas are therefore true, and the query's variables become
  // state variables through add_extra_state_vars.
  if (badc != nullptr && badc->body.empty()) {
    logger("IC3") << loglevel(3) << "combinational problem detected "
                  << "(bad state does not involve unknown relations)" << endlog;
    trans = dst->true_term;
    bad = copy(badc->constraint);
  } else if (transc != nullptr) {
    // The body's arguments are the current state and the head's the next one. The initial and
    // query clauses have their own argument variables, so these are replaced by xs in the source
    // manager before copying.
    const TermList xs = args(transc->body[0]);
    const TermList ys = args(transc->head);
    for (size_t i = 0; i < xs.size(); ++i) map.emplace_back(copy(xs[i]), copy(ys[i]));
    trans = copy(transc->constraint);
    if (initc != nullptr) {
      init = copy(src->substitute(initc->constraint, args(initc->head), xs));
    } else {
      init = dst->false_term;
      logger("IC3") << loglevel(3) << "initial states not found, assuming FALSE" << endlog;
    }
    if (badc != nullptr) bad = copy(src->substitute(badc->constraint, args(badc->body[0]), xs));
  } else if (res.empty()) {
    trans = dst->true_term;
  } else {
    // No transition clause: the relation holds exactly in the initial
    // states, so the query fires when one of them is bad. The initial
    // clause's arguments stand for the state.
    trans = dst->false_term;
    logger("IC3") << loglevel(3) << "transition relation not found, assuming FALSE" << endlog;
    if (initc != nullptr) {
      init = copy(initc->constraint);
      if (badc != nullptr) {
        bad = copy(src->substitute(badc->constraint, args(badc->body[0]), args(initc->head)));
      }
    } else {
      init = dst->false_term;
    }
  }
  const size_t k = map.size();
  // The initial formula goes first; the second call sees its additions in map, so a variable found
  // in both formulas gets one partner, named by the first call.
  add_extra_state_vars(dst, map, init, trans, bad, true);
  add_extra_state_vars(dst, map, init, trans, bad, false);
  logger("IC3") << loglevel(3) << "converting to model with " << map.size() << " state vars (" << k
                << " original, " << map.size() - k << " extra)" << endlog;
  TransitionSystem ts(dst);
  for (const auto& [cur, next] : map) ts.add_state_var(cur, next);
  ts.set_init(init);
  ts.set_trans(trans);
  ts.add_property(dst->make_not(bad), Property::INVARIANT);
  mm.init(ts);
}

// The private manager owns the parsed terms and must outlive init, which copies what the model
// needs into the model manager's term manager.
void HornManager::parse(std::istream& in) {
  PrivateTermManager ptm;
  Smt2HornParser reader(ptm.get());
  reader.parse(in);
  init(ptm.get(), reader.get_clauses(), reader.get_var_names());
}

void HornManager::encode_constraints(TermManager* tm, const Term_*& init, const Term_*& trans,
                                     const Term_*& prop) {
  ConstraintEncoder::config cfg;
  cfg.term_elimination = true;
  // As in the model's own removal: simplification needs the term manager's
  // simplifier.
  cfg.ite_simplification = tm->simplify_enabled;
  ConstraintEncoder encoder(tm, cfg, nullptr);
  TermList constraints;
  // Definitions from the property and the initial formula collect in one list, while the
  // transition formula is encoded without it. They are conjoined after all three encodings, and an
  // empty list leaves the encoded formulas as they are.
  prop = encoder.encode(prop, &constraints);
  init = encoder.encode(init, &constraints);
  trans = encoder(trans);
  if (constraints.empty()) return;
  const Term_* all = tm->true_term;
  for (const Term_* c : constraints) all = tm->make_and(all, c);
  init = tm->make_and(init, all);
  trans = tm->make_and(trans, all);
  prop = tm->make_and(prop, all);
}

}  // namespace brox::ic3
