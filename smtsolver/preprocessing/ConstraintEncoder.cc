/*
 * Walks a formula and hands each term whose operator has a registered encoder to that encoder,
 * which appends defining constraints. Terms whose encoder answers true are collected and, with
 * term_elimination set, replaced by constants once the walk is over. The call operator returns one
 * conjunction, while encode keeps the formula apart and appends the constraints to the caller's
 * list. The lists constraints and eliminated are scratch state of a call, whereas added_constants
 * grows across calls until reset.
 */
#include "smtsolver/preprocessing/ConstraintEncoder.h"

#include "smtsolver/preprocessing/ArithEncoders.h"
#include "smtsolver/preprocessing/BvFpEncoders.h"
#include "smtsolver/preprocessing/TermIteEncoder.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

// The step recorded for an eliminated term: the term and its constant.
class ConstrElimRewriteStep : public RewriteStep {
 public:
  ConstrElimRewriteStep(const Term_* term, const Term_* constant)
      : term(term), constant(constant) {}
  void undo() override {}
  const Term_* src() const override { return term; }
  const Term_* dst() const override { return constant; }
  RewriteStep* new_copy() const override { return new ConstrElimRewriteStep(*this); }
  bool is_adhoc() const override { return false; }

 private:
  const Term_* term;
  const Term_* constant;
};

}  // namespace

ConstraintEncoder::chain_enc::~chain_enc() {
  for (enc_fun* f : members) delete f;
}

bool ConstraintEncoder::chain_enc::operator()(TermManager* mgr, const Term_* t,
                                              TermList& constraints, TermSet& added) {
  // Order matters, since a member that answers true hides the ones after it. Constraints appended
  // by a member that answers false stay in the list.
  for (enc_fun* f : members) {
    if ((*f)(mgr, t, constraints, added)) return true;
  }
  return false;
}

// The map is also what the destructor deletes from, so each tag may be registered only once: a
// second encoder would displace the first without freeing it. Two encoders for products therefore
// share a chain.
void ConstraintEncoder::add_encoder(enc_fun* f) {
  encoders[f->get_tag()] = f;
}

ConstraintEncoder::ConstraintEncoder(TermManager* mgr, config cfg, RewriteStack* stack)
    : mgr(mgr), cfg(cfg), rewrite_stack(stack) {
  try {
    // ite_encoder is a second pointer to an object the map owns, kept for calls to simplify and
    // set_termination_test; it must not be deleted separately.
    ite_encoder = new TermIteEncoder(mgr, cfg.ite_minimization, cfg.ite_minimization_call_limit,
                                     cfg.ite_simplification);
    add_encoder(ite_encoder);
    add_encoder(new IntModCongrEncoder(cfg.congruence_cases));
    add_encoder(new FloorEncoder(cfg.floor_remainders));
    if (cfg.times_zero_line) {
      auto* chain = new chain_enc(SymbolTag::TIMES);
      // Registered before its members are made, so that the handler below can reach and free the
      // chain if making one of them throws.
      add_encoder(chain);
      chain->add(new TimesIteEncoder());
      chain->add(new TimesZeroLineEncoder());
    } else {
      add_encoder(new TimesIteEncoder());
    }
    add_encoder(new DivideEncoder());
    add_encoder(new IntToBvEncoder());
    add_encoder(new IntFromBvEncoder(SymbolTag::INT_FROM_UBV));
    add_encoder(new IntFromBvEncoder(SymbolTag::INT_FROM_SBV));
    add_encoder(new LogEncoder());
    if (cfg.bv_div_by_zero_uf) {
      for (SymbolTag::tag t :
           {SymbolTag::BV_UDIV, SymbolTag::BV_SDIV, SymbolTag::BV_UREM, SymbolTag::BV_SREM}) {
        add_encoder(new BvDivEncoder(t));
      }
    }
    if (cfg.fp_minmax_zero_uf) {
      add_encoder(new FpMinMaxEncoder(SymbolTag::FP_MIN));
      add_encoder(new FpMinMaxEncoder(SymbolTag::FP_MAX));
    }
    add_encoder(new PowEncoder());
    add_encoder(new ASinEncoder());
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the encoders
    // registered so far are freed here.
    for (auto& entry : encoders) delete entry.second;
    throw;
  }
}

ConstraintEncoder::~ConstraintEncoder() {
  for (auto& entry : encoders) delete entry.second;
}

void ConstraintEncoder::set_termination_test(TerminationTest* t) {
  termination_test = t;
  ite_encoder->set_termination_test(t);
}

VisitResult ConstraintEncoder::visit(const Term_* t, bool preorder) {
  if (!preorder) return PROCEED;
  auto it = encoders.find(mgr->get_tag(t->get_symbol()));
  if (it == encoders.end()) return PROCEED;
  if (termination_test != nullptr) (*termination_test)();
  // The encoder runs first, whatever the configuration, because its constraints are needed even
  // when the term stays. The walk then goes on into the term's children, so nested operators get
  // their constraints too.
  if ((*it->second)(mgr, t, constraints, added_constants) && cfg.term_elimination) {
    eliminated.push_back(t);
  }
  return PROCEED;
}

const Term_* ConstraintEncoder::make_constr_const(const Term_* t) {
  // A term with id 12 becomes .constr12, or .constr12@3 when a classifier is set and its current
  // group is 3.
  std::string name = ".constr" + std::to_string(t->get_id());
  if (classifier != nullptr) name += "@" + std::to_string(classifier->current_group);
  const Term_* k = mgr->make_constant(mgr->make_symbol(name, t->get_type(), t));
  added_constants.insert(k);
  return k;
}

// Replaces the eliminated terms by their constants in f and in out[from...].
const Term_* ConstraintEncoder::eliminate(const Term_* f, TermList* out, size_t from,
                                          std::vector<bool>& marks) {
  if (!cfg.term_elimination) return f;
  hsh::HashMap<const Term_*, const Term_*> map;
  for (const Term_* t : eliminated) {
    const Term_* k = make_constr_const(t);
    map[t] = k;
    if (rewrite_stack != nullptr) rewrite_stack->push_rewrite(ConstrElimRewriteStep(t, k));
  }
  if (map.empty()) return f;
  f = mgr->substitute(f, map, marks, false);
  if (out != nullptr) {
    // Entries before from were in the caller's list already and are left alone. The new ones need
    // the same map as f: a constraint t = s has to become k = s, or it would no longer define the
    // constant that f now mentions.
    for (size_t i = from; i < out->size(); ++i)
      (*out)[i] = mgr->substitute((*out)[i], map, marks, false);
  }
  return f;
}

const Term_* ConstraintEncoder::operator()(const Term_* f) {
  // Simplifying comes before the walk, so that the constraints are made for the if-then-else terms
  // that remain in the result.
  f = ite_encoder->simplify(f);
  constraints.clear();
  eliminated.clear();
  TermVisitor<ConstraintEncoder> walk(*this, true, &mgr->subst_bits);
  walk.visit(f, true);
  // Conjoined before eliminate runs, so a single substitution covers the formula and its
  // constraints; hence the null list below.
  for (const Term_* c : constraints) f = mgr->make_and(f, c);
  constraints.clear();
  return eliminate(f, nullptr, 0, mgr->subst_bits);
}

const Term_* ConstraintEncoder::encode(const Term_* f, TermList* out, bool simplify_ites) {
  if (simplify_ites) f = ite_encoder->simplify(f);
  // Cleared on entry as well, so that a call left by an exception passes nothing on to the next
  // one.
  constraints.clear();
  eliminated.clear();
  TermVisitor<ConstraintEncoder> walk(*this, true, &own_marks);
  walk.visit(f, true);
  // Remembers where this call's constraints begin, since out may already hold those of earlier
  // calls.
  const size_t from = out->size();
  out->insert(out->end(), constraints.begin(), constraints.end());
  constraints.clear();
  return eliminate(f, out, from, own_marks);
}

// The if-then-else encoder is kept with its caches: they map terms to the
// forms simplification gives them, which depend on the terms alone, and
// terms outlive every backtrack point (only a collection frees them, and it
// builds a new encoder). Forgetting them made every check after a pop
// simplify each assumed atom's nested if-then-else terms from scratch.
void ConstraintEncoder::reset() {
  added_constants.clear();
  constraints.clear();
  eliminated.clear();
  own_marks.clear();
}

}  // namespace brox
