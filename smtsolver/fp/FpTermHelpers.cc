/*
 * Sorts terms into those the floating-point engines handle, stop at or reject, and computes a
 * term's value under an assignment. The classifiers look at symbols, sorts and arity and keep no
 * state. evaluate_with_model walks the term bottom-up with an Evaluator, which records an image
 * for the subterms it finishes and uses is_terminal and is_concrete_rounding to decide where the
 * descent ends. One leaf without a value ends the walk, and the whole result is null.
 */
#include "smtsolver/fp/FpTermHelpers.h"

#include <vector>

#include "smtsolver/terms/NoSimplify.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox::fp {
namespace {

SymbolTag::tag tag_of(const TermManager* mgr, const Term_* t) {
  return mgr->get_tag(t->get_symbol());
}

bool has_fp_sort(const TermManager* mgr, const Term_* t) {
  return mgr->get_fp_format(t->get_type()) != nullptr;
}

bool has_rounding_sort(const TermManager* mgr, const Term_* t) {
  return t->get_type() == mgr->get_fprounding_type();
}

bool is_numeral(const TermManager* mgr, const Term_* t) {
  return t->get_arity() == 0 && mgr->number_values.contains(t->get_symbol());
}

// The floating-point comparisons and classification predicates.
bool is_fp_predicate(SymbolTag::tag tag) {
  switch (tag) {
    case SymbolTag::FP_EQ:
    case SymbolTag::FP_LT:
    case SymbolTag::FP_LE:
    case SymbolTag::FP_ISNAN:
    case SymbolTag::FP_ISINF:
    case SymbolTag::FP_ISZERO:
    case SymbolTag::FP_ISSUBNORMAL:
    case SymbolTag::FP_ISNORMAL:
    case SymbolTag::FP_ISNEG:
    case SymbolTag::FP_ISPOS:
      return true;
    default:
      return false;
  }
}

// Visitor state for one evaluation: image maps a finished term to its value term and doubles as
// the visited set, so a shared subterm is rebuilt once. A failed run leaves image incomplete, so
// failed must be checked before the result is looked up.
struct Evaluator {
  TermManager* mgr;
  const FpAssignment& assignment;
  const hsh::HashMap<const Term_*, const Term_*>* roundings;
  hsh::HashMap<const Term_*, const Term_*> image;
  bool failed = false;

  VisitResult visit(const Term_* u, bool pre) {
    if (pre) return pre_visit(u);
    if (image.contains(u)) return PROCEED;
    TermList args;
    args.reserve(u->get_arity());
    // The lookups need no check: the pre-visit returned PROCEED, so the children were walked
    // first, and a child without a value would have stopped the walk.
    for (uint64_t i = 0; i < u->get_arity(); ++i)
      args.push_back(image.find(u->get_child(i))->second);
    image[u] = mgr->make_term(u->get_symbol(), args);
    return PROCEED;
  }

  VisitResult pre_visit(const Term_* u) {
    if (image.contains(u)) return SKIP;
    // The assignment is asked before the term's shape, so a compound term with an assigned value
    // is taken as a leaf and its arguments are not evaluated.
    if (auto v = assignment.find(u); v != assignment.end()) {
      const IEEEFloat::format& f = v->second.get_format();
      image[u] = mgr->make_fp_bits_number(v->second.get_bits(), f.exp_width, f.mant_width);
      return SKIP;
    }
    if (is_numeral(mgr, u) || u == mgr->true_term || u == mgr->false_term) {
      image[u] = u;
      return SKIP;
    }
    if (has_rounding_sort(mgr, u)) {
      if (is_concrete_rounding(mgr, u)) {
        image[u] = u;
        return SKIP;
      }
      if (roundings == nullptr) return stop();
      const auto fixed = roundings->find(u);
      if (fixed == roundings->end()) return stop();
      image[u] = fixed->second;
      return SKIP;
    }
    // Comes after the numeral and rounding cases because is_terminal is also true for terms
    // without arguments; a leaf that gets this far has no value.
    if (is_terminal(mgr, u)) return stop();
    return PROCEED;
  }

  VisitResult stop() {
    failed = true;
    return STOP;
  }
};

}  // namespace

bool should_handle(TermManager* mgr, const Term_* t) {
  const SymbolTag::tag tag = tag_of(mgr, t);
  if (is_fp_predicate(tag)) return true;
  if (tag != SymbolTag::EQ) return false;
  // Both sides of an equality have the same sort, so the first one decides.
  const Term_* a = t->get_child(0);
  return has_fp_sort(mgr, a) || has_rounding_sort(mgr, a);
}

bool is_terminal(TermManager* mgr, const Term_* t) {
  const Symbol* s = t->get_symbol();
  if (s->get_arity() == 0) return true;
  switch (tag_of(mgr, t)) {
    case SymbolTag::ITE:
    case SymbolTag::ARRAY_READ:
    case SymbolTag::FP_FROM_SBV:
    case SymbolTag::FP_FROM_UBV:
      return true;
    default:
      return mgr->is_uninterpreted_function(s);
  }
}

bool is_concrete_rounding(TermManager* mgr, const Term_* t) {
  const Symbol* s = t->get_symbol();
  return mgr->is_fprounding_even(s) || mgr->is_fprounding_zero(s) ||
         mgr->is_fprounding_plus_inf(s) || mgr->is_fprounding_minus_inf(s);
}

bool is_alien(TermManager* mgr, const Term_* t) {
  const SymbolTag::tag tag = tag_of(mgr, t);
  if (is_fp_predicate(tag)) return false;
  switch (tag) {
    case SymbolTag::FP_NEG:
    case SymbolTag::FP_ADD:
    case SymbolTag::FP_SUB:
    case SymbolTag::FP_MUL:
    case SymbolTag::FP_DIV:
    case SymbolTag::FP_SQRT:
    case SymbolTag::FP_ABS:
    case SymbolTag::FP_MIN:
    case SymbolTag::FP_MAX:
    case SymbolTag::FP_CAST:
    case SymbolTag::FP_ROUND_TO_INT:
    case SymbolTag::FP_FROM_SBV:
    case SymbolTag::FP_FROM_UBV:
    case SymbolTag::FP_FROM_IEEEBV:
      return false;
    case SymbolTag::EQ:
      return is_alien(mgr, t->get_child(0)) || is_alien(mgr, t->get_child(1));
    default:
      break;
  }
  const bool rounding = has_rounding_sort(mgr, t);
  if (!rounding && !has_fp_sort(mgr, t)) return true;
  const Symbol* s = t->get_symbol();
  if (mgr->is_constant(s) || mgr->is_term_ite(s) || is_numeral(mgr, t)) return false;
  // What is left has the right sort but no accepted symbol: a floating-point array read gives true
  // here, a rounding-mode constant without arguments false.
  return !(rounding && s->get_arity() == 0);
}

const Term_* evaluate_with_model(TermManager* mgr, const FpAssignment& assignment, const Term_* t,
                                 const hsh::HashMap<const Term_*, const Term_*>* roundings) {
  SimplifyAs simplify(mgr, true);
  Evaluator evaluator{mgr, assignment, roundings, {}};
  TermVisitor<Evaluator> visitor(evaluator, true);
  visitor.visit(t, true);
  if (evaluator.failed) return nullptr;
  return evaluator.image.find(t)->second;
}

}  // namespace brox::fp
