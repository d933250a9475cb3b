/*
 * Decides from a stored assignment whether a clause holds in that state, without a solver call.
 * Values are collected as variable and constant pairs, sorted once by finish, and then found by
 * binary search. A clause is tested through the cube it negates, literal by literal, with a
 * recursive evaluator for atoms that are not plain Booleans. Failure to evaluate travels up as
 * false and leaves the literal undecided.
 */
#include "ic3smt/core/PushWitness.h"

#include <algorithm>

#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

// The flag boolean selects the valid member: truth when it is set, number otherwise.
struct PushWitness::Value {
  bool boolean = false;
  bool truth = false;
  QNumber number;
};

namespace {

// The truth of a Boolean constant, or -1 for any other term.
int truth_of(TermManager* tm, const Term_* t) {
  const Symbol* s = t->get_symbol();
  if (s == tm->true_symbol) return 1;
  return s == tm->false_symbol ? 0 : -1;
}

}  // namespace

bool PushWitness::constant_value(TermManager* tm, const Term_* t, Value& out) {
  const Symbol* s = t->get_symbol();
  if (s == tm->true_symbol || s == tm->false_symbol) {
    out.boolean = true;
    out.truth = s == tm->true_symbol;
    return true;
  }
  if (t->get_arity() != 0 || (t->get_type() != tm->int_type && t->get_type() != tm->rat_type)) {
    return false;
  }
  const auto it = tm->number_values.find(s);
  // A variable of arithmetic type has no entry here, which is how it is told from a numeral.
  if (it == tm->number_values.end()) return false;
  out.boolean = false;
  out.number = it->second;
  return true;
}

void PushWitness::add_value(const Term_* var, const Term_* value) {
  values.emplace_back(var->get_id(), value);
}

void PushWitness::finish() {
  std::sort(values.begin(), values.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
}

const Term_* PushWitness::value_of(const Term_* var) const {
  const uint64_t id = var->get_id();
  const auto it = std::lower_bound(values.begin(), values.end(), id,
                                   [](const auto& e, uint64_t k) { return e.first < k; });
  // The search stops at the first id not below the wanted one: with ids 2, 5 and 9, looking for 6
  // lands on 9, and the comparison turns that into null.
  return it != values.end() && it->first == id ? it->second : nullptr;
}

bool PushWitness::evaluate(TermManager* tm, const Term_* t, Value& out) const {
  if (constant_value(tm, t, out)) return true;
  if (t->get_arity() == 0) {
    const Term_* v = value_of(t);
    return v != nullptr && constant_value(tm, v, out);
  }
  const SymbolTag::tag tag = tm->get_tag(t->get_symbol());
  Value a, b;
  if (!evaluate(tm, t->get_child(0), a)) return false;
  if (tag == SymbolTag::NOT) {
    if (!a.boolean) return false;
    out.boolean = true;
    out.truth = !a.truth;
    return true;
  }
  if (tag == SymbolTag::ITE) {
    if (!a.boolean || t->get_arity() != 3) return false;
    // Only the chosen branch is evaluated, so an undecidable part in the other one does no harm.
    return evaluate(tm, t->get_child(a.truth ? 1 : 2), out);
  }
  // Both operands must have values, even where one would settle the result: false AND unknown
  // stays undecided, which can only cost a missed match.
  if (t->get_arity() != 2 || !evaluate(tm, t->get_child(1), b)) return false;
  if (a.boolean != b.boolean) return false;
  switch (tag) {
    case SymbolTag::AND:
    case SymbolTag::OR:
    case SymbolTag::IFF:
      if (!a.boolean) return false;
      out.boolean = true;
      out.truth = tag == SymbolTag::AND  ? a.truth && b.truth
                  : tag == SymbolTag::OR ? a.truth || b.truth
                                         : a.truth == b.truth;
      return true;
    case SymbolTag::EQ:
      if (a.boolean) return false;
      out.boolean = true;
      out.truth = a.number == b.number;
      return true;
    case SymbolTag::LEQ:
      if (a.boolean) return false;
      out.boolean = true;
      out.truth = !(b.number < a.number);
      return true;
    case SymbolTag::PLUS:
    case SymbolTag::TIMES:
    case SymbolTag::DIVIDE:
      // Division by zero gets no value, so the literal around it stays undecided.
      if (a.boolean || (tag == SymbolTag::DIVIDE && b.number.is_zero())) return false;
      out.boolean = false;
      out.number = tag == SymbolTag::PLUS    ? a.number + b.number
                   : tag == SymbolTag::TIMES ? a.number * b.number
                                             : a.number / b.number;
      return true;
    default:
      return false;
  }
}

bool PushWitness::satisfies_clause_of(TermManager* tm, const Cube& cube) const {
  for (TheoryLit l : cube) {
    // Nearly every literal of a frame clause is a Boolean variable: its
    // value decides it without an evaluation.
    const Term_* atom = l.atom();
    if (atom->get_arity() == 0) {
      int truth = truth_of(tm, atom);
      if (truth < 0) {
        const Term_* value = value_of(atom);
        truth = value != nullptr ? truth_of(tm, value) : -1;
      }
      if (truth >= 0) {
        // A literal is false when its atom's truth equals its sign: for ~x with x true, both sides
        // are true, so the clause holds.
        if ((truth == 1) == l.negative()) return true;
        continue;
      }
    }
    Value v;
    if (evaluate(tm, atom, v) && v.boolean && v.truth == l.negative()) {
      return true;
    }
  }
  // Also the answer for an empty cube, whose clause is the empty one and holds in no state.
  return false;
}

}  // namespace brox::ic3
