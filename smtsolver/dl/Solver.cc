/*
 * Translates arithmetic bounds into weighted edges of a constraint graph and passes the search's
 * calls on to that graph. A bound must be told before its id can be pushed, popped or retracted,
 * and a set of accepted ids guards those three calls. A check stores its verdict for later
 * queries, while conflicts and lemmas are read from the graph and handed out as constraint ids and
 * theory literals.
 */
#include "smtsolver/dl/Solver.h"

#include <cstdio>
#include <cstdlib>

#include "smtsolver/foundation/Logger.h"
#include "smtsolver/la/Equation.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::dl {

Solver::Solver(Configuration::Theory::La* config, la::LinearTermMapper* mapper, TermManager* mgr)
    : config_(config), manager_(mgr), graph_(config, mapper, mgr) {}

void Solver::set_logger(Logger* l) {
  logger_ = l;
  graph_.set_logger(l);
}

// Dereferences the logger unchecked, so callers test it for null first.
Logger& Solver::log(int32_t level) {
  return (*logger_)("DL") << loglevel(level) << "DL - ";
}

void Solver::do_tell_bound(int c, int x, const la::Equation* eq, const la::DNumber& k,
                           int32_t kind) {
  // A disequality stays with the simplex core (see the header).
  if (kind == DISEQ) return;
  // A bound on a lone variable becomes a difference with node 0, which stands for the number zero.
  int p = x;
  int n = 0;
  if (eq != nullptr) {
    p = n = -1;
    for (const la::Equation::VarCoeff& t : eq->terms()) {
      if (t.coeff.sign() < 0) {
        n = t.var;
      } else {
        p = t.var;
      }
    }
  }
  // Choice: an equation that is not the difference of two variables has no
  // graph form; the constraint stays with the simplex core alone.
  if (p < 0 || n < 0) return;
  Edge first;
  Edge second;
  bool two = false;
  switch (kind) {
    // An edge from u to v with weight w means v - u <= w. So x - y <= 3 gives y to x with weight
    // 3, while x - y >= 3 is turned into y - x <= -3 and gives x to y with weight -3.
    case LOWER:
      first = Edge(p, n, la::DNumber() - k, c);
      break;
    case EQUAL:
      // Both directions share the id c, so one push, pop or retract covers the pair.
      first = Edge(n, p, k, c);
      second = Edge(p, n, la::DNumber() - k, c);
      two = true;
      break;
    case UPPER:
      first = Edge(n, p, k, c);
      break;
    default:
      std::fprintf(stderr, "internal error: unknown difference-logic bound kind %d\n", kind);
      std::abort();
  }
  if (two) {
    graph_.tell_bi_edge(c, first, second);
  } else {
    graph_.tell_edge(c, first);
  }
  if (logger_ != nullptr) {
    Logger& l = log(log_level_) << "tell constraint: " << c << " -- " << first.to_str();
    if (two) l << ", " << second.to_str();
    l << endlog;
  }
  // Reached only once the graph holds the edge; bounds that returned early stay out of the set.
  constraints_.insert(c);
}

void Solver::retract_bound(int c) {
  if (!constraints_.contains(c)) return;
  graph_.retract_edge(c);
  constraints_.erase(c);
  if (logger_ != nullptr) log(log_level_) << "retract constraint: " << c << endlog;
}

bool Solver::push_constraint(int c) {
  // An id the graph does not hold counts as success, since it cannot cause a conflict here.
  if (!constraints_.contains(c)) return true;
  graph_.push_edge(c);
  if (logger_ != nullptr) log(log_level_ + 2) << "push constraint: " << c << endlog;
  return true;
}

void Solver::pop_constraint(int c) {
  if (!constraints_.contains(c)) return;
  graph_.pop_edge(c);
  if (logger_ != nullptr) log(log_level_ + 2) << "pop constraint: " << c << endlog;
  // With an edge gone the last conflict may no longer hold, so the verdict is reset until the next
  // check.
  unsat_ = false;
}

bool Solver::check(bool approx) {
  const int r = graph_.check(approx);
  unsat_ = r == 0;
  if (logger_ != nullptr) log(log_level_ + 1) << "check: " << (r == 1 ? "sat" : "unsat") << endlog;
  return r != 0;
}

bool Solver::get_conflict_set(std::vector<int>& out) {
  graph_.get_conflict_set(out);
  if (logger_ != nullptr) {
    Logger& l = log(log_level_) << "conflict set: { ";
    for (int c : out) l << c << " ";
    l << "}" << endlog;
  }
  return true;
}

TheorySolver::LemmaInfo Solver::get_lemma(std::vector<TheoryLit>& out) {
  const Graph::Lemma lemma = graph_.get_next_lemma();
  out.clear();
  for (const Term_* d : lemma.second) {
    // A negated disjunct is split into its atom and a sign, so no literal is built over a `not`
    // term.
    if (d->get_symbol() == manager_->not_symbol) {
      out.push_back(TheoryLit(d->get_child(0), true));
    } else {
      out.push_back(TheoryLit(d));
    }
  }
  TheorySolver::LemmaInfo info;
  info.handle = const_cast<Term_*>(lemma.first);
  info.flags = TheorySolver::LEMMA_FIRST | TheorySolver::LEMMA_INTERNAL_ATOMS |
               TheorySolver::LEMMA_ITP_GROUPS;
  return info;
}

void Solver::get_explanation(std::vector<int>&, int c) {
  std::fprintf(stderr, "internal error: difference-logic explanation asked for %d\n", c);
  std::abort();
}

void Solver::dump_debug_status(std::ostream& out) const {
  out << "DL - last status: " << (unsat_ ? "unsat" : "sat") << "\n";
  graph_.dump_debug_status(out);
}

}  // namespace brox::dl
