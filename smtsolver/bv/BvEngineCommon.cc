/*
 * Holds helpers around bit-blasting: choosing the clausifier, turning theory literals into
 * conflict explanations and proofs, classifying atoms and terms, evaluating terms to model values,
 * and steering decisions towards an objective's best value. Explanation and evaluation gather
 * results in shared buffers or a cache, so their steps depend on order. The other helpers keep no
 * state of their own and work on what the caller passes.
 */
#include "smtsolver/bv/BvEngineCommon.h"

#include <utility>
#include <vector>

#include "smtsolver/bv/AigWordClausifier.h"
#include "smtsolver/bv/WordBuilder.h"
#include "smtsolver/bv/WordClausifier.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/TheoryCombinationChain.h"
#include "smtsolver/dpll/TheoryEq.h"
#include "smtsolver/opt/BvOptSearch.h"
#include "smtsolver/proofs/ProofManager.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox::bv {

// Config must not be null here, although the graph-level class accepts null. Every nonzero mode
// gets that class, which uses cuts for mode 2 and Tseitin conversion otherwise.
std::unique_ptr<WordClausifierInterface> make_word_clausifier(
    TermManager* tm, const Configuration::Theory::Bv* config) {
  if (config->bit_blast_mode == 0) return std::make_unique<WordClausifier>(tm, config);
  return std::make_unique<AigWordClausifier>(tm, config);
}

// The cache is keyed by p alone, so on a hit lits and name are ignored. Otherwise the node gets
// one child per literal, in the order of lits, with a negative literal entering as the negation of
// its atom.
ExternalProof* conflict_external_proof(ProofManager* pm, TermManager* tm, proof::Proof* p,
                                       const std::vector<TheoryLit>& lits, const char* name) {
  if (ExternalProof* cached = pm->find_in_cache(p)) return cached;
  std::vector<ExternalProof*> children;
  children.reserve(lits.size());
  for (const TheoryLit x : lits) {
    children.push_back(pm->get_term_proof(x.negative() ? tm->make_not(x.atom()) : x.atom()));
  }
  ExternalProof* node = pm->new_ExternalProof(name, children.size(), children.data());
  pm->store_in_cache(p, node);
  return node;
}

// Without an equality, x explains itself. With one, x is replaced by the literals that eq->explain
// puts in why, and if proofs are kept (own is set) the step joins the chain.
void ConflictExplainer::add(TheoryLit x, TheoryEq* eq) {
  if (eq == nullptr) {
    out.push_back(x);
    return;
  }
  why.clear();
  dpll::proof::TheoryProof* step = nullptr;
  // On failure x itself goes out and whatever explain left in why is dropped, since why is cleared
  // before the next use.
  if (!eq->explain(why, own != nullptr ? &step : nullptr)) {
    proof::unref(step);
    out.push_back(x);
    return;
  }
  out.insert(out.end(), why.begin(), why.end());
  if (own == nullptr) return;
  // The chain is made at the first explained equality, so a conflict without one leaves
  // conflict_proof untouched here.
  if (chain == nullptr) {
    chain = new proof::TheoryCombinationChain(new dpll::proof::TheoryProof(engine, own));
    conflict_proof = chain;
  }
  chain->add_to_chain(eq->new_copy(), step);
}

bool is_bv_predicate(const TermManager* tm, const Term_* atom) {
  uint64_t w = 0;
  switch (tm->get_tag(atom->get_symbol())) {
    case SymbolTag::BV_ULT:
    case SymbolTag::BV_SLT:
    case SymbolTag::BV_ULE:
    case SymbolTag::BV_SLE:
      return true;
    case SymbolTag::EQ:
      // Both sides of an equality share a sort, so testing the first argument is enough.
      return bv_sort_width(tm, atom->get_child(0)->get_type(), &w);
    default:
      return false;
  }
}

bool is_alien_to_bv(const TermManager* tm, const Term_* t) {
  const SymbolTag::tag tag = tm->get_tag(t->get_symbol());
  // This range test relies on the order of the tag enumeration: a tag placed between these two
  // counts as a bit-vector operator.
  if (tag >= SymbolTag::BV_CONCAT && tag <= SymbolTag::BV_SEXT) return false;
  if (tag == SymbolTag::FP_TO_BV || tag == SymbolTag::FP_AS_IEEEBV || tag == SymbolTag::INT_TO_BV) {
    return false;
  }
  uint64_t w = 0;
  if (!bv_sort_width(tm, t->get_type(), &w)) return true;
  const Symbol* s = t->get_symbol();
  // A term of bit-vector sort still belongs here if it is a constant, an if-then-else or a number;
  // any other operator's result is alien.
  return !(tm->is_constant(s) || tm->is_term_ite(s) || tm->number_values.contains(s));
}

// Returns 0 for equal, 1 for different and 2 when either side is missing or not a number. Equality
// is by pointer, which relies on equal numbers being the same term.
int32_t compare_model_values(const TermManager* tm, const Term_* a, const Term_* b) {
  if (a == nullptr || b == nullptr || !tm->number_values.contains(a->get_symbol()) ||
      !tm->number_values.contains(b->get_symbol())) {
    return 2;
  }
  return a == b ? 0 : 1;
}

namespace {

// One evaluation's walk: a term with a value of its own keeps it, a term the
// caller says to expand is rebuilt from its arguments' values, anything else
// is zero.
class BVEvaluatorVisitor {
 public:
  BVEvaluatorVisitor(TermManager* tm, const std::function<const Term_*(const Term_*)>& value_of,
                     const std::function<bool(const Term_*)>& expand,
                     hsh::HashMap<const Term_*, const Term_*>* cache)
      : tm(tm), value_of(value_of), expand(expand), cache(cache) {}

  VisitResult visit(const Term_* u, bool before) {
    if (cache->contains(u)) return SKIP;
    if (!before) {
      args.clear();
      for (uint64_t i = 0; i < u->get_arity(); ++i) {
        // The result of find is used unchecked: each argument must have been cached by its own
        // visit before its parent is rebuilt.
        args.push_back(cache->find(u->get_child(i))->second);
      }
      cache->insert({u, tm->make_term(u->get_symbol(), args)});
      return PROCEED;
    }
    // A value from the caller wins over expansion, so the arguments of a term that has one are not
    // visited on its behalf.
    const Term_* v = value_of(u);
    if (v == nullptr && expand(u)) return PROCEED;
    uint64_t w = 0;
    bv_sort_width(tm, u->get_type(), &w);
    cache->insert({u, v != nullptr ? v : tm->make_bv_number(0, w)});
    return SKIP;
  }

 private:
  TermManager* tm;
  const std::function<const Term_*(const Term_*)>& value_of;
  const std::function<bool(const Term_*)>& expand;
  hsh::HashMap<const Term_*, const Term_*>* cache;
  TermList args;
};

}  // namespace

const Term_* evaluate_bottom_up(TermManager* tm, const Term_* t,
                                const std::function<const Term_*(const Term_*)>& value_of,
                                const std::function<bool(const Term_*)>& expand) {
  // Puts the caller's simplification setting back on every way out, exceptions included.
  struct Restore {
    TermManager* tm;
    bool saved;
    ~Restore() { tm->simplify_enabled = saved; }
  } restore{tm, tm->simplify_enabled};
  // Rebuilding needs simplification on, so that an operator over number arguments can fold to a
  // number instead of staying an application.
  tm->simplify_enabled = true;
  hsh::HashMap<const Term_*, const Term_*> values;
  BVEvaluatorVisitor evaluator(tm, value_of, expand, &values);
  TermVisitor<BVEvaluatorVisitor> visitor(evaluator, true);
  visitor.visit(t, false);
  const auto it = values.find(t);
  return it == values.end() ? nullptr : it->second;
}

namespace {

// Bit i of an integer; a machine integer has no bits above its 64.
class ValueBits {
 public:
  explicit ValueBits(const QNumber& v) : small(v.is_small()), value(v.to_mpq()) {}
  bool operator[](uint64_t i) const {
    // GMP reads negative numbers as two's complement with endless sign bits, so the cut is
    // visible: for a small -1, bit 63 is true but bit 64 is false.
    if (small && i >= 64) return false;
    return mpz_tstbit(value.get_num_mpz_t(), i) != 0;
  }

 private:
  bool small;
  mpq_class value;
};

}  // namespace

void hint_objective_bits(const Configuration::Theory::Bv& options,
                         WordClausifierInterface& clausifier, DpllSolver& dpll,
                         const opt::OptSearch* search) {
  const auto* bv_search = dynamic_cast<const opt::BvOptSearch*>(search);
  if (bv_search == nullptr || (!options.opt_set_phase && !options.opt_prefer_branching)) return;
  // Choice: the value the bits are steered to is the objective's best value,
  // the bit pattern of the optimum its domain allows; the search holds no
  // other value the solvers could read.
  const opt::BvObjective& objective = bv_search->get_objective();
  Word bits;
  if (!clausifier.get_bits(objective.term, bits)) return;
  const ValueBits value(objective.best_value);
  // Runs from the most significant bit down, so variables are handed to the branching preference
  // in that order. For four bits and best value 5, the wanted values are false, true, false, true.
  for (size_t i = bits.size(); i-- > 0;) {
    // Constant and undefined bits have no variable to steer.
    if (bits[i].is_const() || bits[i].is_undef()) continue;
    const int32_t v = bits[i].var();
    if (options.opt_set_phase) {
      // Whatever the literal's sign: the variable takes the bit's value.
      dpll.preferred_phase_of(v) = value[i] ? l_True : l_False;
      dpll.polarity_of(v) = value[i] ? 0 : 1;
    }
    if (options.opt_prefer_branching) dpll.add_preferred_for_branching(v);
  }
}

}  // namespace brox::bv
