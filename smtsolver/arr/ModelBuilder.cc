#include "smtsolver/arr/ModelBuilder.h"

#include <algorithm>
#include <string>

#include "smtsolver/arr/ModelComputer.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::arr {

namespace {

bool is_array_sort(const TermManager* m, const DataType* sort) {
  return !sort->is_simple() && sort->get_num_components() == 3 &&
         sort->get_component(0) == m->array_type;
}

}  // namespace

ModelBuilder::ModelBuilder(TermManager* mgr, ModelComputer* computer, euf::Solver* euf)
    : manager(mgr), computer(computer), euf(euf) {}

void ModelBuilder::add_read(const Term_* read, const Term_* array) {
  reads[array].push_back(read);
  class_values.clear();
}

const Term_* ModelBuilder::base_of(const Term_* member) const {
  const Symbol* s = member->get_symbol();
  if (manager->is_array_const(s)) return member;
  if (!manager->is_array_write(s)) return nullptr;
  const Term_* t = member->get_child(0);
  while (manager->is_array_write(t->get_symbol())) t = t->get_child(0);
  return manager->is_array_const(t->get_symbol()) ? t : nullptr;
}

const Term_* ModelBuilder::get_base_value(size_t cls) const {
  for (const Term_* m : classes[cls]) {
    if (const Term_* b = base_of(m)) return b;
  }
  return nullptr;
}

void ModelBuilder::add_class(const TermList& members) {
  const size_t index = classes.size();
  classes.push_back(members);
  for (const Term_* m : members) class_of[m] = index;
  base_values.push_back(get_base_value(index));
}

void ModelBuilder::build_model() {
  class_values.clear();
  class_of.clear();
  classes.clear();
  base_values.clear();
  TermList reps;
  TermList members;
  euf->get_all_representatives(&reps);
  for (const Term_* r : reps) {
    if (!is_array_sort(manager, r->get_type())) continue;
    euf->get_congruence_class(r, members);
    // The engine lists the representative first; make sure of it.
    auto it = std::find(members.begin(), members.end(), r);
    if (it != members.end()) std::rotate(members.begin(), it, it + 1);
    add_class(members);
  }
  for (const auto& [array, list] : reads) {
    if (!class_of.contains(array)) add_class({array});
  }
  share_bases_through_writes();
  separate_default_bases();
}

// A write and its base agree at every index but the written one, so a class
// without a constant array of its own takes the base of a class it is
// joined to by a write: otherwise the default base would make the two
// arrays differ at indices no read looks at.
void ModelBuilder::share_bases_through_writes() {
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t c = 0; c < classes.size(); ++c) {
      for (const Term_* w : classes[c]) {
        if (!manager->is_array_write(w->get_symbol())) continue;
        auto b = class_of.find(w->get_child(0));
        if (b == class_of.end() || b->second == c) continue;
        const Term_*& mine = base_values[c];
        const Term_*& theirs = base_values[b->second];
        if (mine == nullptr && theirs != nullptr) {
          mine = theirs;
          changed = true;
        } else if (theirs == nullptr && mine != nullptr) {
          theirs = mine;
          changed = true;
        }
      }
    }
  }
}

// Arrays joined by no write chain are kept apart by the search only
// through their classes (a disequality may have no extensionality lemma,
// an argument of a function none when "theory.arr.enable_ext_arg" is off),
// so one default base for all would make such arrays equal wherever no
// read looks, and break the congruence of the functions they are
// arguments of. Each group of classes joined by writes and without a
// constant array of its own takes a default base of its own.
void ModelBuilder::separate_default_bases() {
  if (computer == nullptr) return;
  std::vector<size_t> group(classes.size());
  for (size_t c = 0; c < classes.size(); ++c) group[c] = c;
  auto find = [&group](size_t c) {
    while (group[c] != c) c = group[c] = group[group[c]];
    return c;
  };
  for (size_t c = 0; c < classes.size(); ++c) {
    if (base_values[c] != nullptr) continue;
    for (const Term_* w : classes[c]) {
      if (!manager->is_array_write(w->get_symbol())) continue;
      auto b = class_of.find(w->get_child(0));
      if (b != class_of.end()) group[find(c)] = find(b->second);
    }
  }
  // A default base must not be a constant array some class holds already:
  // an array without reads would take the very value of that constant.
  hsh::HashSet<const Term_*> taken;
  for (const Term_* b : base_values) {
    if (b != nullptr) taken.insert(b);
  }
  hsh::HashMap<const DataType*, size_t> used;
  std::vector<const Term_*> group_base(classes.size(), nullptr);
  for (size_t c = 0; c < classes.size(); ++c) {
    if (base_values[c] != nullptr) continue;
    const Term_*& base = group_base[find(c)];
    if (base == nullptr) {
      const DataType* sort = classes[c].front()->get_type();
      // Bounded: a narrow element sort may have no value left.
      for (size_t tries = 0; tries <= taken.size(); ++tries) {
        base = default_base(sort, used[sort]++);
        if (!taken.contains(base)) break;
      }
    }
    base_values[c] = base;
  }
}

// The k-th default constant array of a sort: the model computer's default
// for k = 0, then one whose element is another value. An element sort
// without room for k (Bool, a narrow bit-vector) repeats values.
const Term_* ModelBuilder::default_base(const DataType* array_sort, size_t k) {
  const Term_* base = computer->get_base_array_value(array_sort);
  if (k == 0 || !manager->is_array_const(base->get_symbol())) return base;
  const Term_* e = base->get_child(0);
  const DataType* sort = e->get_type();
  const Term_* other = nullptr;
  if (sort == manager->int_type || sort == manager->rat_type) {
    other = manager->make_number(static_cast<int32_t>(k));
  } else if (!sort->is_simple() && sort->get_num_components() == 2 &&
             sort->get_component(0) == manager->bv_type) {
    const uint64_t width = manager->get_width_from_type(sort->get_component(1));
    const uint64_t room = width >= 31 ? (uint64_t{1} << 31) : (uint64_t{1} << width);
    other = manager->make_bv_number(static_cast<int32_t>(k % room), width);
  } else if (is_array_sort(manager, sort)) {
    other = default_base(sort, k);
  } else if (e->get_arity() == 0 && e->get_symbol()->get_name()[0] == '@') {
    other = manager->make_constant(manager->make_symbol(
        std::string(e->get_symbol()->get_name()) + "." + std::to_string(k), sort));
  }
  return other != nullptr ? manager->make_array_const(array_sort, other) : base;
}

bool ModelBuilder::read_idx_lt(const std::pair<const Term_*, const Term_*>& p,
                               const std::pair<const Term_*, const Term_*>& q) {
  return p.first->get_symbol()->get_id() < q.first->get_symbol()->get_id();
}

void ModelBuilder::add_cell(Cells& cells, const Term_* index, const Term_* element,
                            const Term_* fallback) {
  const Term_* iv = (*computer)(index);
  const Term_* ev =
      is_array_sort(manager, element->get_type()) ? get_value(element) : (*computer)(element);
  if (iv == nullptr || ev == nullptr || ev == fallback) return;
  cells.push_back({iv, ev});
}

const Term_* ModelBuilder::get_value(const Term_* t) {
  if (computer == nullptr || !is_array_sort(manager, t->get_type())) return nullptr;
  auto found = class_of.find(t);
  if (found == class_of.end()) return nullptr;
  const size_t cls = found->second;
  if (auto known = class_values.find(cls); known != class_values.end()) return known->second;
  TermList gathered;
  for (const Term_* m : classes[cls]) {
    auto r = reads.find(m);
    if (r != reads.end()) gathered.insert(gathered.end(), r->second.begin(), r->second.end());
  }
  const Term_* base = base_values[cls];
  if (base == nullptr) base = computer->get_base_array_value(t->get_type());
  const Term_* fallback = nullptr;
  if (base != nullptr && manager->is_array_const(base->get_symbol())) {
    fallback = base->get_child(0);
    // A constant array over a non-value element (a user constant, a read)
    // would not be a model value: it takes the element's value instead. An
    // array-valued element takes its own class's array value, built first,
    // so that it agrees with every other member of that class; the element
    // sort is strictly smaller, so this recursion ends.
    const Term_* v =
        is_array_sort(manager, fallback->get_type()) ? get_value(fallback) : (*computer)(fallback);
    if (v != nullptr && v != fallback) {
      fallback = v;
      base = manager->make_array_const(base->get_type(), v);
    }
  }
  Cells pairs;
  for (const Term_* r : gathered) add_cell(pairs, r->get_child(1), r, fallback);
  // A write in the class holds its element at its index even where no read
  // term looks there (the lemmas-on-demand engine makes none for it).
  for (const Term_* m : classes[cls]) {
    if (manager->is_array_write(m->get_symbol())) {
      add_cell(pairs, m->get_child(1), m->get_child(2), fallback);
    }
  }
  // Newest index outermost, as the model store keeps array values: the
  // arrays of a write chain at ever newer indices then share their values'
  // writes, where the opposite order made every array's value a chain of its
  // own, and the store rebuilt each of them write by write (cubic in the
  // length of the chain). Equal indices are adjacent once sorted by the
  // index term too; the cell gathered last among them holds.
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& p, const auto& q) {
    if (read_idx_lt(p, q)) return true;
    if (read_idx_lt(q, p)) return false;
    return p.first->get_id() < q.first->get_id();
  });
  const Term_* result = base;
  for (size_t k = 0; k < pairs.size(); ++k) {
    if (k + 1 < pairs.size() && pairs[k + 1].first == pairs[k].first) continue;
    result = manager->make_array_write(result, pairs[k].first, pairs[k].second);
  }
  class_values[cls] = result;
  return result;
}

VisitResult ModelEvaluator::visit(const Term_* t, bool pre) {
  if (cache.contains(t)) return SKIP;
  const Symbol* s = t->get_symbol();
  if (pre) return manager->is_term_ite(s) ? SKIP : PROCEED;
  if ((s->get_arity() == 0 && manager->number_values.contains(s)) || t == manager->true_term ||
      t == manager->false_term) {
    cache[t] = t;
    return PROCEED;
  }
  // A term the theories give as its own value (an EUF class value) is a
  // value: rebuilding it from its arguments' values would name another
  // member of its class and make one value look like two.
  const Term_* v = computer(t);
  if (v != nullptr) {
    cache[t] = v;
    return PROCEED;
  }
  if (manager->is_term_ite(s) || t->get_arity() == 0) {
    cache[t] = t;
    return PROCEED;
  }
  args.clear();
  for (uint64_t i = 0; i < t->get_arity(); ++i) args.push_back(cache[t->get_child(i)]);
  cache[t] = manager->make_term(s, args);
  return PROCEED;
}

}  // namespace brox::arr
