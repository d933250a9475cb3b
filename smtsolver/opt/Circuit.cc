/*
 * Builds the formulas that tie an output to its weight times the number of true inputs. Both
 * encodings turn their inputs into signals ordered true first, then share the range and the
 * connection to the output. The sequential counter asserts its register definitions as inputs
 * arrive, while the sorting network puts its comparator definitions into the returned formula.
 * Either way the formula is cached until an input is pushed or popped.
 */
#include "smtsolver/opt/Circuit.h"

#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::opt {

// The sign test compares pointers: the weight counts as nonnegative when `0 <= weight` simplifies
// to the manager's true term. Otherwise the inequalities for negative weights are used.
Circuit::Circuit(OptEnvironment* env, const Term_* output, const Term_* weight)
    : env(env),
      manager(env->get_term_manager()),
      output(output),
      weight(weight),
      zero(manager->make_number(0)),
      nonnegative(manager->make_leq(zero, weight) == manager->true_term) {}

const Term_* Circuit::times_weight(size_t k) const {
  return manager->make_times(weight, manager->make_number(static_cast<int32_t>(k)));
}

// A negative weight reverses the range: weight -3 with two inputs gives -6 <= o <= 0.
const Term_* Circuit::make_circuit_bounded(size_t n) const {
  if (n == 0) return manager->make_equal(output, zero);
  const Term_* most = times_weight(n);
  return nonnegative
             ? manager->make_and(manager->make_leq(zero, output), manager->make_leq(output, most))
             : manager->make_and(manager->make_leq(most, output), manager->make_leq(output, zero));
}

// With weight 3 and signals true, false, the first forces o >= 3 and the second o <= 3, so o is 3.
// Both directions are needed to fix the value.
const Term_* Circuit::circuit_connector(const Term_* f,
                                        const std::vector<const Term_*>& signals) const {
  TermManager* m = manager;
  for (size_t i = 0; i < signals.size(); ++i) {
    const Term_* above = times_weight(i + 1);
    const Term_* below = times_weight(i);
    // ge: o has reached c*(i+1); le: o has not left c*i.
    const Term_* ge = nonnegative ? m->make_leq(above, output) : m->make_leq(output, above);
    const Term_* le = nonnegative ? m->make_leq(output, below) : m->make_leq(below, output);
    const Term_* s = signals[i];
    f = m->make_and(f, m->make_or(m->make_not(s), ge));
    f = m->make_and(f, m->make_or(s, le));
    // Implied for a nonzero weight, since o cannot reach one multiple while staying at or below
    // the previous one. The clause relies on the weight not being zero.
    f = m->make_and(f, m->make_or(m->make_not(ge), m->make_not(le)));
    // States the order of the signals directly: i+1 true inputs include i true inputs.
    if (i > 0) f = m->make_and(f, m->make_or(m->make_not(s), signals[i - 1]));
  }
  return f;
}

SeqCounter::SeqCounter(OptEnvironment* env, const Term_* output, const Term_* weight)
    : Circuit(env, output, weight) {}

void SeqCounter::push_clause(const Term_* x) {
  const size_t k = n++;
  cached = nullptr;
  // The first input serves as its own register, so nothing is asserted.
  if (k == 0) {
    registers.push_back(x);
    return;
  }
  TermManager* m = manager;
  // The previous layer starts at k(k-1)/2 and holds k registers.
  const size_t previous = k * (k - 1) / 2;
  for (size_t i = 0; i <= k; ++i) {
    // The previous layer has no register k, as k inputs cannot hold k+1 true ones. The new last
    // register therefore needs x and the previous last one.
    const Term_* p_i = i < k ? registers[previous + i] : m->false_term;
    // Fresh names keep definitions left by a popped input from constraining a later one.
    const Term_* r = m->make_constant(m->make_unique_symbol(".s_i_j", m->bool_type));
    const Term_* defined =
        i == 0 ? m->make_or(x, p_i) : m->make_or(m->make_and(x, registers[previous + i - 1]), p_i);
    env->assert_formula(m->make_iff(r, defined));
    registers.push_back(r);
  }
}

void SeqCounter::pop_clause() {
  if (n == 0) return;
  --n;
  // Drops the last layer: three inputs own 1+2+3 = 6 registers, and popping one leaves 3.
  registers.resize(n * (n + 1) / 2);
  cached = nullptr;
}

bool SeqCounter::has_pending_push(const Term_*& out) {
  if (n == 0) return false;
  if (cached == nullptr) {
    // The last layer alone counts all inputs.
    const auto last = registers.begin() + static_cast<std::ptrdiff_t>(n * (n - 1) / 2);
    cached = circuit_connector(make_circuit_bounded(n),
                               std::vector<const Term_*>(last, registers.end()));
  }
  out = cached;
  return true;
}

CardConstr::CardConstr(OptEnvironment* env, const Term_* output, const Term_* weight)
    : Circuit(env, output, weight) {}

void CardConstr::push_clause(const Term_* x) {
  inputs.push_back(x);
  cached = nullptr;
}

void CardConstr::pop_clause() {
  if (inputs.empty()) return;
  inputs.pop_back();
  cached = nullptr;
}

bool CardConstr::has_pending_push(const Term_*& out) {
  if (inputs.empty()) return false;
  if (cached == nullptr) {
    // The network extends `f` by reference with its comparator definitions, so it must run before
    // the connector uses the sorted signals.
    const Term_* f = make_circuit_bounded(inputs.size());
    Terms sorted;
    sorting_network(inputs, sorted, f);
    cached = circuit_connector(f, sorted);
  }
  out = cached;
  return true;
}

// Sorts each half, then merges; `out` ends with the true values first.
void CardConstr::sorting_network(const Terms& in, Terms& out, const Term_*& f) {
  if (in.size() == 1) {
    out.push_back(in[0]);
    return;
  }
  if (in.size() == 2) {
    merge_network({in[0]}, {in[1]}, out, f);
    return;
  }
  const auto half = in.begin() + static_cast<std::ptrdiff_t>(in.size() / 2);
  Terms low;
  Terms high;
  sorting_network(Terms(in.begin(), half), low, f);
  sorting_network(Terms(half, in.end()), high, f);
  merge_network(low, high, out, f);
}

// Odd-even merge of two lists already sorted true first: even and odd positions are merged apart,
// then neighbours are compared.
void CardConstr::merge_network(const Terms& a, const Terms& b, Terms& out, const Term_*& f) {
  if (a.size() == 1 && b.size() == 1) {
    two_comparator(a[0], b[0], out, f);
    return;
  }
  if (a.empty()) {
    out.insert(out.end(), b.begin(), b.end());
    return;
  }
  // Swaps at most once: an empty b returns at the test above, and with mixed parity a becomes the
  // even list.
  if (b.empty() || (a.size() % 2 == 1 && b.size() % 2 == 0)) {
    merge_network(b, a, out, f);
    return;
  }
  const auto take = [](const Terms& from, size_t parity) {
    Terms picked;
    for (size_t i = parity; i < from.size(); i += 2) picked.push_back(from[i]);
    return picked;
  };
  Terms v;
  Terms w;
  merge_network(take(a, 0), take(b, 0), v, f);
  merge_network(take(a, 1), take(b, 1), w, f);
  // The head of the even merge is the overall maximum and needs no comparator.
  out.push_back(v[0]);
  for (size_t i = 0; i < w.size() && i + 1 < v.size(); ++i) two_comparator(w[i], v[i + 1], out, f);
  const bool a_even = a.size() % 2 == 0;
  const bool b_even = b.size() % 2 == 0;
  // Equal parities leave one signal unpaired. Merging 2+2 gives v and w of size 2 and leaves the
  // last of w; 3+3 gives sizes 4 and 2 and leaves the last of v.
  if (a_even && b_even) out.push_back(w.back());
  if (!a_even && !b_even) out.push_back(v.back());
}

// Both outputs are defined in both directions, because the connector uses each signal and its
// negation. The disjunction goes out first to keep the true-first order.
void CardConstr::two_comparator(const Term_* a, const Term_* b, Terms& out, const Term_*& f) {
  TermManager* m = manager;
  const Term_* y1 = m->make_constant(m->make_unique_symbol(".cc_y_1", m->bool_type));
  const Term_* y2 = m->make_constant(m->make_unique_symbol(".cc_y_2", m->bool_type));
  const Term_* na = m->make_not(a);
  const Term_* nb = m->make_not(b);
  // y1 = a or b, y2 = a and b.
  const Term_* g = m->make_or(m->make_or(a, b), m->make_not(y1));
  g = m->make_and(m->make_or(b, m->make_not(y2)), g);
  g = m->make_and(m->make_or(a, m->make_not(y2)), g);
  g = m->make_and(m->make_or(m->make_not(m->make_and(a, b)), y2), g);
  g = m->make_and(m->make_or(nb, y1), g);
  g = m->make_and(m->make_or(na, y1), g);
  f = m->make_and(f, g);
  out.push_back(y1);
  out.push_back(y2);
}

}  // namespace brox::opt
