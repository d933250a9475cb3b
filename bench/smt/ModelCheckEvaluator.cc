#include "ModelCheckEvaluator.h"

#include <algorithm>
#include <string>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/terms/SymbolTag.h"

namespace brox {

namespace {

bool is_array_sort(const TermManager* m, const DataType* sort) {
  return !sort->is_simple() && sort->get_num_components() == 3 &&
         sort->get_component(0) == m->array_type;
}

}  // namespace

const Term_* ModelCheckEvaluator::eval(const Term_* t) {
  auto hit = values.find(t);
  if (hit != values.end()) return hit->second;
  const Term_* v = eval_term(t);
  values[t] = v;
  return v;
}

const Term_* ModelCheckEvaluator::eval_term(const Term_* t) {
  const Symbol* s = t->get_symbol();
  auto arg = [&](uint64_t i) { return eval(t->get_child(i)); };
  if (manager->is_array_read(s)) return read(arg(0), arg(1));
  if (manager->is_array_write(s)) return manager->make_array_write(arg(0), arg(1), arg(2));
  if (manager->is_array_const(s)) return manager->make_array_const(t->get_type(), arg(0));
  if (t->get_arity() == 0) return value_of(t);
  if (manager->is_uninterpreted_function(s)) return function_value(t);
  if (manager->equality_symbol_set.contains(s)) return boolean(same(arg(0), arg(1)));
  switch (manager->get_tag(s)) {
    case SymbolTag::ITE:
      return arg(0) == manager->true_term ? arg(1) : arg(2);
    case SymbolTag::NOT:
      return boolean(arg(0) != manager->true_term);
    case SymbolTag::AND:
    case SymbolTag::OR: {
      const bool is_and = manager->get_tag(s) == SymbolTag::AND;
      for (uint64_t i = 0; i < t->get_arity(); ++i) {
        if ((arg(i) == manager->true_term) != is_and) return boolean(!is_and);
      }
      return boolean(is_and);
    }
    case SymbolTag::IFF:
      return boolean(arg(0) == arg(1));
    default:
      break;
  }
  if (manager->is_term_ite(s)) return arg(0) == manager->true_term ? arg(1) : arg(2);
  // Any other operator over scalar values (an arithmetic or bit-vector
  // operation on reads): the model folds the ground term.
  TermList args;
  for (uint64_t i = 0; i < t->get_arity(); ++i) args.push_back(arg(i));
  return value_of(manager->make_term(s, args));
}

const Term_* ModelCheckEvaluator::read(const Term_* array, const Term_* index) {
  const Term_* a = array;
  for (; manager->is_array_write(a->get_symbol()); a = a->get_child(0)) {
    if (same(a->get_child(1), index)) return a->get_child(2);
  }
  if (!manager->is_array_const(a->get_symbol())) {
    throw Exception("model check failed: an array value ends in " + a->to_shallow_str() +
                    ", not in a constant array");
  }
  return a->get_child(0);
}

bool ModelCheckEvaluator::same(const Term_* a, const Term_* b) {
  if (a == b) return true;
  if (!is_array_sort(manager, a->get_type())) return false;
  TermList indices;
  if (is_array_sort(manager, a->get_type()->get_component(1))) {
    // Array indices are equal by their cells, not as terms.
    for (const Term_* x : {a, b}) {
      for (; manager->is_array_write(x->get_symbol()); x = x->get_child(0)) {
        const Term_* i = x->get_child(1);
        auto seen = [&](const Term_* j) { return same(i, j); };
        if (std::none_of(indices.begin(), indices.end(), seen)) indices.push_back(i);
      }
    }
    for (const Term_* i : indices) {
      if (!same(read(a, i), read(b, i))) return false;
    }
  } else if (!same_cells(a, b, indices)) {
    return false;
  }
  // Writes at every index of a finite index sort hide the constant arrays.
  QNumber count;
  const DataType* index_sort = a->get_type()->get_component(1);
  if (manager->is_finite_domain_type(index_sort, &count) &&
      !(static_cast<int64_t>(indices.size()) < count)) {
    return true;
  }
  const Term_* zero = nullptr;
  for (const Term_* x : {a, b}) {
    while (manager->is_array_write(x->get_symbol())) x = x->get_child(0);
    if (!manager->is_array_const(x->get_symbol())) {
      throw Exception("model check failed: an array value ends in " + x->to_shallow_str() +
                      ", not in a constant array");
    }
    if (zero == nullptr) {
      zero = x->get_child(0);
    } else {
      return same(zero, x->get_child(0));
    }
  }
  return false;
}

// Scalar indices are equal exactly when they are one term: the cells of
// both chains are looked up by index, where reading every index down both
// chains cost the product of their lengths (long write chains in a model).
bool ModelCheckEvaluator::same_cells(const Term_* a, const Term_* b, TermList& indices) {
  std::unordered_map<const Term_*, const Term_*> cells[2];
  const Term_* bottoms[2] = {a, b};
  for (int side = 0; side < 2; ++side) {
    const Term_*& x = bottoms[side];
    for (; manager->is_array_write(x->get_symbol()); x = x->get_child(0)) {
      // The outermost write of an index is the one a read sees.
      if (cells[side].emplace(x->get_child(1), x->get_child(2)).second) {
        if (side == 0 || !cells[0].contains(x->get_child(1))) indices.push_back(x->get_child(1));
      }
    }
  }
  for (const Term_* i : indices) {
    const Term_* elements[2];
    for (int side = 0; side < 2; ++side) {
      auto hit = cells[side].find(i);
      elements[side] = hit != cells[side].end() ? hit->second : read(bottoms[side], i);
    }
    if (!same(elements[0], elements[1])) return false;
  }
  return true;
}

// An application's value is the model's; its arguments' values must not
// meet an earlier application of the same function with another value.
const Term_* ModelCheckEvaluator::function_value(const Term_* application) {
  Application here{application->get_symbol(), {}, value_of(application)};
  for (uint64_t i = 0; i < application->get_arity(); ++i) {
    here.args.push_back(eval(application->get_child(i)));
  }
  for (const Application& other : applications) {
    if (other.function != here.function) continue;
    bool equal_args = true;
    for (size_t i = 0; equal_args && i < here.args.size(); ++i) {
      equal_args = same(other.args[i], here.args[i]);
    }
    if (equal_args && !same(other.value, here.value)) {
      throw Exception(std::string("model check failed: ") + here.function->get_name() +
                      " has two values at the same arguments");
    }
  }
  applications.push_back(std::move(here));
  return applications.back().value;
}

}  // namespace brox
