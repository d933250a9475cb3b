/*
 * Turns the equality proof of a conflict into an interpolant in three passes. get_interpolant
 * first has make_graph flatten the proof into a main path and argument paths, with a second
 * attempt on a proof rederived by a private engine. make_colored then copies that graph, gives its
 * edges a side and puts a middle term where a congruence crosses sides. Last, get_B_interpolant or
 * get_A_interpolant, picked by the side of the disequality, reads the formula off the coloured
 * copy. The walks that build paths or formulas finish children first on explicit stacks, so the
 * proof must be acyclic. Two caches are keyed by path address, so no entry may be looked up once
 * its path is freed.
 */
#include "smtsolver/euf/Interpolator.h"

#include <memory>

#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/euf/EqProof.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::euf {

using itp::TheoryAtomClassifier;

Interpolator::EufItpGraph::~EufItpGraph() {
  clear();
}

// Leaves the graph empty and ready for reuse. The graph owns its main path and the argument paths
// under parents, where a null entry marks a position without a path. The main path is deleted
// apart because it is not an argument path of its own graph.
void Interpolator::EufItpGraph::clear() {
  delete path;
  path = nullptr;
  colors.clear();
  // One argument path may stand behind several congruence edges.
  PathSet distinct;
  for (auto& entry : parents) {
    for (Path* p : entry.second) {
      if (p != nullptr) distinct.insert(p);
    }
  }
  parents.clear();
  for (Path* p : distinct) delete p;
}

// Both private engines are owned here and run with proofs on, since recompute_proof needs a proof
// object back. The same engine serves later calls, so each use has to undo what it asserted.
Interpolator::Interpolator(TermManager* manager, Solver* solver)
    : manager(manager), solver(solver) {
  recompute_solver = new Solver(manager);
  recompute_solver->deduction_level = 0;
  recompute_solver->proofs_enabled = true;
  split_solver = new Solver(manager);
  split_solver->deduction_level = 0;
  split_solver->proofs_enabled = true;
  // A middle term that colouring rebuilt over an Int and a Real argument is
  // a rational sum or product where the sides have an integer one; only
  // congruence across the two forms puts it into both sides' classes.
  split_solver->sort_forms_congruent = true;
  recompute_solver->sort_forms_congruent = true;
}

Interpolator::~Interpolator() {
  clear_premise_cache();
  clear_factorization_cache();
  delete split_solver;
  delete recompute_solver;
}

// ---- the congruence graph ----------------------------------------------

namespace {

// Collects the subterms of the terms walked, without entering term-level
// if-then-else terms; the visited set is shared by every walk of one graph.
class SubtermExtractor {
 public:
  SubtermExtractor(TermManager* m, Interpolator::TermSet& out) : manager(m), out(out) {}
  void walk(const Term_* t) {
    std::vector<const Term_*> stack{t};
    while (!stack.empty()) {
      const Term_* u = stack.back();
      stack.pop_back();
      if (!out.insert(u).second) continue;
      // The if-then-else term itself is recorded but not its condition or branches. A congruence
      // over an application found only inside one therefore counts as foreign and sends make_graph
      // to its second attempt.
      if (manager->is_term_ite(u->get_symbol())) continue;
      for (uint64_t i = 0; i < u->get_arity(); ++i) stack.push_back(u->get_child(i));
    }
  }

 private:
  TermManager* manager;
  Interpolator::TermSet& out;
};

}  // namespace

// The first attempt reads the proof as given and fails when a congruence joins applications that
// occur neither in p nor in a hypothesis. The second reads a proof rebuilt from the same
// hypotheses and checks it against the terms told to the engine. p may be null, as it is for two
// numbers proved equal. If the second attempt fails too, that is an error.
void Interpolator::make_graph(const Term_* p, EqProof* proof, EufItpGraph* graph) {
  if (do_make_graph(p, proof, graph, nullptr)) return;
  TermSet told;
  EqProof* again = recompute_proof(p, proof, &told);
  bool ok = false;
  try {
    ok = do_make_graph(p, again, graph, &told);
  } catch (...) {
    // The rebuilt proof carries one reference for this method, dropped on both ways out. The graph
    // holds terms and its own paths but no proof nodes, so it may outlive the proof.
    proof::unref(again);
    throw;
  }
  proof::unref(again);
  if (!ok) throw error("impossible to build a suitable congruence graph!");
}

// Gives each proof node one path, children before parents, so a shared subproof is flattened once.
// False means that some congruence end is not among the collected terms and leaves the graph empty
// for another attempt; mixed hypotheses and unknown proof steps throw instead. With terms given,
// the collected terms come from that set and not from p and the hypotheses.
bool Interpolator::do_make_graph(const Term_* p, EqProof* proof, EufItpGraph* graph,
                                 const TermSet* terms) {
  hsh::HashMap<EqProof*, Path*> memo;
  PathSet kept;
  TermSet extracted;
  TermSet endpoints;
  SubtermExtractor extractor(manager, extracted);
  // The memo owns the paths until they are marked as kept, which hands them to the graph.
  // Intermediate paths, whose edges were copied into longer ones, are freed here.
  auto free_unkept = [&] {
    for (auto& entry : memo) {
      if (!kept.contains(entry.second)) delete entry.second;
    }
    memo.clear();
  };
  try {
    if (terms != nullptr) {
      for (const Term_* t : *terms) extractor.walk(t);
    } else if (p != nullptr) {
      extractor.walk(p);
    }
    std::vector<EqProof*> stack{proof};
    while (!stack.empty()) {
      EqProof* n = stack.back();
      if (memo.contains(n)) {
        stack.pop_back();
        continue;
      }
      if (auto* hyp = dynamic_cast<EqHyp*>(n)) {
        stack.pop_back();
        memo[n] = new Path{EufItpEdge{hyp->get_left(), hyp->get_right()}};
        if (terms == nullptr) extractor.walk(hyp->atom);
        const TheoryAtomClassifier::status s = classifier->classify_atom(hyp->atom);
        if (s == TheoryAtomClassifier::AB_MIXED || s == TheoryAtomClassifier::UNKNOWN) {
          throw error("AB-mixed or UNKNOWN basic edge");
        }
        // Edges compare and hash without regard to direction, so the colour is found again when a
        // transitivity step walks this edge backwards.
        graph->colors[{hyp->get_left(), hyp->get_right()}] = classifier->is_B_colorable(s);
      } else if (auto* trans = dynamic_cast<EqTrans*>(n)) {
        bool pushed = false;
        for (EqProof* s : trans->steps) {
          if (!memo.contains(s)) {
            stack.push_back(s);
            pushed = true;
          }
        }
        if (pushed) continue;
        stack.pop_back();
        auto* out = new Path;
        const Term_* end = trans->get_left();
        for (EqProof* s : trans->steps) {
          const Path* q = memo[s];
          if (q->empty()) continue;
          // Steps may be proved in either direction, so a path that does not start at the current
          // end is appended reversed. From a, the steps a=b and c=b give a-b and then b-c. Empty
          // paths were skipped above, as they have no front to compare.
          if (q->front().left == end) {
            out->insert(out->end(), q->begin(), q->end());
          } else {
            for (auto it = q->rbegin(); it != q->rend(); ++it)
              out->push_back({it->right, it->left});
          }
          end = out->back().right;
        }
        memo[n] = out;
      } else if (auto* congr = dynamic_cast<EqCongr*>(n)) {
        bool pushed = false;
        for (EqProof* a : congr->args) {
          if (a != nullptr && !memo.contains(a)) {
            stack.push_back(a);
            pushed = true;
          }
        }
        if (pushed) continue;
        stack.pop_back();
        endpoints.insert(congr->get_left());
        endpoints.insert(congr->get_right());
        // Choice: a congruence edge met again through another node keeps the
        // argument paths it got first, one per argument position.
        std::vector<Path*>& args = graph->parents[{congr->get_left(), congr->get_right()}];
        const bool fresh = args.empty();
        for (EqProof* a : congr->args) {
          if (!fresh) break;
          Path* q = a == nullptr ? nullptr : memo[a];
          if (q != nullptr) kept.insert(q);
          args.push_back(q);
        }
        memo[n] = new Path{EufItpEdge{congr->get_left(), congr->get_right()}};
      } else {
        throw error("Unrecognized proof step");
      }
    }
  } catch (...) {
    // The paths listed in parents are still in the memo, so the graph has to let go of them before
    // the memo frees everything. Otherwise the graph's destructor would delete them a second time.
    kept.clear();
    graph->parents.clear();
    graph->colors.clear();
    free_unkept();
    throw;
  }
  bool ok = true;
  // Colouring classifies the ends of congruence edges and throws on a term the classifier does not
  // know, so an application from outside the collected terms is caught here, while a different
  // proof can still be tried.
  for (const Term_* t : endpoints) {
    if (!extracted.contains(t)) {
      ok = false;
      break;
    }
  }
  if (ok) {
    graph->path = memo[proof];
    kept.insert(graph->path);
  } else {
    graph->path = nullptr;
    graph->parents.clear();
    graph->colors.clear();
    kept.clear();
  }
  free_unkept();
  return ok;
}

// Asserts the hypotheses of the old proof in the private engine and asks it for a new proof that
// the same two ends are equal. told receives the ends, the hypotheses and p, which become the
// permitted terms of the second attempt. The checkpoint is undone on success and on error, and the
// result carries a reference for the caller.
EqProof* Interpolator::recompute_proof(const Term_* p, EqProof* proof, TermSet* told) {
  Solver* e = recompute_solver;
  e->push_checkpoint();
  EqProof* result = nullptr;
  try {
    // The proof's ends may be terms no hypothesis names (a product in one
    // sort form, met through congruence with its other form): without
    // their nodes the hypotheses alone cannot join them again.
    const Term_* ends[] = {proof->get_left(), proof->get_right()};
    for (const Term_* t : ends) {
      if (e->find_node(t) == nullptr) e->tell_atom(t);
      told->insert(t);
    }
    hsh::HashSet<EqProof*> seen;
    std::vector<EqProof*> stack{proof};
    while (!stack.empty()) {
      EqProof* n = stack.back();
      if (seen.contains(n)) {
        stack.pop_back();
        continue;
      }
      // Marked on the first visit, a node with steps stays on the stack below its children and is
      // dropped when it surfaces again.
      seen.insert(n);
      if (auto* hyp = dynamic_cast<EqHyp*>(n)) {
        stack.pop_back();
        e->tell_atom(hyp->atom);
        e->push_constraint(hyp->atom, true);
        told->insert(hyp->atom);
      } else if (auto* trans = dynamic_cast<EqTrans*>(n)) {
        for (EqProof* s : trans->steps) stack.push_back(s);
      } else if (auto* congr = dynamic_cast<EqCongr*>(n)) {
        for (EqProof* a : congr->args) {
          if (a != nullptr) stack.push_back(a);
        }
      } else {
        throw error("Unrecognized proof step");
      }
    }
    if (p != nullptr) {
      if (e->find_node(p) == nullptr) e->tell_atom(p);
      told->insert(p);
    }
    scratch_atoms.clear();
    if (e->check()) {
      // Without a conflict the hypotheses must have put both ends into one class; asking for a
      // reason makes sense only then. Both nodes exist because the ends were told first.
      if (e->find_node(ends[0])->root != e->find_node(ends[1])->root) {
        throw error("impossible to build a suitable congruence graph!");
      }
      result = e->get_congruence_reason(ends[0], ends[1], scratch_atoms);
    } else {
      bool flag = false;
      // The hypotheses can also clash by themselves. Such a conflict is usable when it is a
      // numeric one, whose inner proof becomes the result; other kinds are refused.
      EqProof* c = e->get_conflict(scratch_atoms, flag);
      auto* numeric = dynamic_cast<EqNumericNeq*>(c);
      // The inner proof gets its own reference before the conflict that holds it is released; in
      // the other order it could be freed along with the conflict.
      result = numeric == nullptr ? nullptr : static_cast<EqProof*>(proof::ref(numeric->proof));
      proof::unref(c);
      if (result == nullptr) throw error("impossible to build a suitable congruence graph!");
    }
  } catch (...) {
    e->backtrack(1);
    throw;
  }
  e->backtrack(1);
  return result;
}

// ---- colouring ---------------------------------------------------------

bool Interpolator::status_B(const Term_* t) const {
  return classifier->is_B_colorable(classifier->classify(t, true));
}

// Tells whether one side can hold both ends of a congruence edge. An end that only A can colour
// and one that only B can colour give false, which makes make_colored split the edge. A mixed end
// gives false too, while an unknown one throws.
bool Interpolator::are_compatible(const Term_* x, const Term_* y) {
  const TheoryAtomClassifier::status sx = classifier->classify(x, true);
  const TheoryAtomClassifier::status sy = classifier->classify(y, true);
  if (sx == TheoryAtomClassifier::UNKNOWN || sy == TheoryAtomClassifier::UNKNOWN) {
    throw error("UKNOWN reported by the classifier");
  }
  if (sx == TheoryAtomClassifier::AB_MIXED || sy == TheoryAtomClassifier::AB_MIXED) return false;
  if (classifier->is_B_colorable(sx) && classifier->is_B_colorable(sy)) return true;
  return classifier->is_A_colorable(sx) && classifier->is_A_colorable(sy);
}

// Cuts an argument path at its first common term and returns that term. For a-c, c-b with c
// common, first is a-c, second is c-b and c is returned. If the path already starts with a common
// term, first stays null and second is the whole path. If no left term qualifies, first is the
// whole path, second stays null and the last right term is returned without being classified. The
// caller owns both new paths.
const Term_* Interpolator::split_AB_mixed_path(const Path* path, Path*& first, Path*& second) {
  first = nullptr;
  second = nullptr;
  if (path->empty()) throw error("empty argument path in a split congruence");
  for (size_t k = 0; k < path->size(); ++k) {
    const Term_* x = (*path)[k].left;
    // Only uninterpreted symbols count: a middle term built below over an
    // Int and a Real argument has a rational sum or product that neither
    // side's atoms name, and taken for unknown the split would pass on to
    // the path's last term, local to the other side.
    const TheoryAtomClassifier::status s = classifier->classify(x, false);
    const bool qualifies =
        s == TheoryAtomClassifier::AB_COMMON ||
        (s == TheoryAtomClassifier::UNKNOWN && manager->number_values.contains(x->get_symbol()));
    if (!qualifies) continue;
    if (k > 0) first = new Path(path->begin(), path->begin() + static_cast<std::ptrdiff_t>(k));
    second = new Path(path->begin() + static_cast<std::ptrdiff_t>(k), path->end());
    return x;
  }
  first = new Path(*path);
  return path->back().right;
}

const Term_* Interpolator::make_term_nosimpl(const Symbol* f, const TermList& args) {
  // A middle term of an Int argument may be a Real term that the
  // congruence closure put into the same class (Int terms are Real ones
  // too); over such arguments an integer operation takes its rational
  // counterpart, which has the same value. Type checking is off while
  // interpolating, so a term that still does not fit is refused here.
  auto fits = [this, &f, &args] {
    for (size_t i = 0; i < args.size(); ++i) {
      if (!manager->is_subtype(args[i]->get_type(), f->get_type()->get_component(i + 1))) {
        return false;
      }
    }
    return true;
  };
  // The argument to start from lets an if-then-else skip its condition, which is a formula and not
  // a number; just the two branches have to be numeric.
  auto numeric = [this, &args](size_t from) {
    for (size_t i = from; i < args.size(); ++i) {
      if (!manager->is_subtype(args[i]->get_type(), manager->rat_type)) return false;
    }
    return true;
  };
  if (args.size() == f->get_arity() && !fits()) {
    switch (manager->get_tag(f)) {
      case SymbolTag::PLUS:
        if (numeric(0)) f = manager->rat_plus_symbol;
        break;
      case SymbolTag::TIMES:
        if (numeric(0)) f = manager->rat_times_symbol;
        break;
      case SymbolTag::LEQ:
        if (numeric(0)) f = manager->rat_leq_symbol;
        break;
      case SymbolTag::EQ:
        if (numeric(0)) f = manager->make_equality_symbol(manager->rat_type);
        break;
      case SymbolTag::ITE:
        if (numeric(1)) f = manager->make_term_ite_symbol(manager->rat_type);
        break;
      default:
        break;
    }
    // Symbols without a rational counterpart come through the switch unchanged and end here, as do
    // arguments that are not numeric.
    if (!fits()) throw error("ill-typed middle term in a split congruence");
  }
  // The term is built twice. The graph needs the plain application, because its edges pair the
  // arguments of both ends by position and simplification could change the symbol or the
  // arguments. simpl_map remembers the simplified form, which get_interpolant puts in at the end.
  // The flag is restored on a throw as well, since the term manager is shared.
  const Term_* s = manager->make_term(f, TermList(args));
  const bool saved = manager->simplify_enabled;
  manager->simplify_enabled = false;
  const Term_* r = nullptr;
  try {
    r = manager->make_term(f, args);
  } catch (...) {
    manager->simplify_enabled = saved;
    throw;
  }
  manager->simplify_enabled = saved;
  if (s != r) simpl_map[r] = s;
  return r;
}

// Builds target as a coloured copy of source, argument paths before the paths that use them.
// Hypothesis edges keep their colour, a congruence within one side is copied with its arguments,
// and one across sides becomes two edges. For f(a)-f(b) with argument path a-c, c-b and c common,
// the result is f(a)-f(c) backed by a-c and f(c)-f(b) backed by c-b.
bool Interpolator::make_colored(EufItpGraph* source, EufItpGraph* target) {
  hsh::HashMap<Path*, Path*> copy;
  PathSet kept;
  std::vector<Path*> stack{source->path};
  auto parents_of = [source](const EufItpEdge& e) -> const std::vector<Path*>* {
    auto it = source->parents.find(e);
    return it == source->parents.end() ? nullptr : &it->second;
  };
  auto colour_of = [](EufItpGraph* g, const EufItpEdge& e) -> bool {
    auto it = g->colors.find(e);
    if (it != g->colors.end()) return it->second;
    g->colors[e] = false;
    return false;
  };
  auto free_unkept = [&] {
    for (auto& entry : copy) {
      if (!kept.contains(entry.second)) delete entry.second;
    }
  };
  try {
    while (!stack.empty()) {
      Path* sigma = stack.back();
      if (copy.contains(sigma)) {
        stack.pop_back();
        continue;
      }
      bool pushed = false;
      for (const EufItpEdge& e : *sigma) {
        const std::vector<Path*>* args = parents_of(e);
        if (args == nullptr) continue;
        for (Path* a : *args) {
          if (a != nullptr && !copy.contains(a)) {
            stack.push_back(a);
            pushed = true;
          }
        }
      }
      if (pushed) continue;
      stack.pop_back();
      auto* out = new Path;
      copy[sigma] = out;
      for (const EufItpEdge& e : *sigma) {
        const std::vector<Path*>* args = parents_of(e);
        if (args == nullptr) {
          out->push_back(e);
          target->colors[e] = colour_of(source, e);
          continue;
        }
        if (are_compatible(e.left, e.right)) {
          out->push_back(e);
          std::vector<Path*>& list = target->parents[e];
          for (Path* a : *args) {
            Path* c = a == nullptr ? nullptr : copy[a];
            if (c != nullptr) kept.insert(c);
            list.push_back(c);
          }
          // An edge whose ends both sides could colour goes to B; A gets the edge as soon as one
          // end is not B-colorable.
          target->colors[e] = status_B(e.left) && status_B(e.right);
          continue;
        }
        // An A-local and a B-local application: split through the middle
        // term made of the common terms of each argument path.
        const Term_* u = e.left;
        const Term_* v = e.right;
        TermList middle;
        std::vector<Path*> u_side;
        std::vector<Path*> v_side;
        for (size_t i = 0; i < args->size(); ++i) {
          Path* alpha = (*args)[i];
          // Without a path, or with an empty one, both applications have the same argument here,
          // so it goes into the middle term as it is and neither half needs a reason for it.
          if (alpha == nullptr || copy[alpha]->empty()) {
            middle.push_back(u->get_child(i));
            u_side.push_back(nullptr);
            v_side.push_back(nullptr);
            continue;
          }
          Path* c = copy[alpha];
          Path* p = nullptr;
          Path* q = nullptr;
          middle.push_back(split_AB_mixed_path(c, p, q));
          // An argument path may run from v's argument to u's. Its first part then belongs to v,
          // so the parts trade places: for b-c, c-a with u = f(a), u's side must get c-a.
          if (c->front().left != u->get_child(i)) std::swap(p, q);
          u_side.push_back(p);
          v_side.push_back(q);
        }
        const Term_* t = make_term_nosimpl(u->get_symbol(), middle);
        // Takes over the parts. If the edge already has argument paths from an earlier split,
        // those stay and the new parts are deleted, as nothing else would own them.
        auto attach = [&](const EufItpEdge& edge, std::vector<Path*>& parts) {
          if (target->parents.contains(edge)) {
            for (Path* part : parts) delete part;
          } else {
            target->parents[edge] = parts;
          }
        };
        const EufItpEdge e1{u, t};
        const EufItpEdge e2{t, v};
        attach(e1, u_side);
        attach(e2, v_side);
        out->push_back(e1);
        out->push_back(e2);
        // The ends are incompatible, so the halves cannot share a side; each takes the colour of
        // its outer end, the middle term being meant to fit both.
        target->colors[e1] = status_B(u);
        target->colors[e2] = status_B(v);
      }
    }
  } catch (...) {
    free_unkept();
    throw;
  }
  target->path = copy[source->path];
  kept.insert(target->path);
  // A copy used only for splitting has had its edges copied into the parts, so it is freed here.
  // Copies serving as argument paths, and the main path, now belong to target.
  free_unkept();
  return true;
}

// ---- derived notions of a path -----------------------------------------

const Term_* Interpolator::path_to_term(const Path* path) {
  if (path->empty()) return manager->true_term;
  const Term_* s = path->front().left;
  const Term_* t = path->back().right;
  if (s->get_type() == manager->bool_type) return manager->make_iff(s, t);
  return make_interface_equality(manager, s, t);
}

// Frees the run paths along with the lists. Those runs also appear as keys and members in the
// premise cache, so the two caches are cleared together: a stale entry could otherwise match a new
// path allocated at the same address.
void Interpolator::clear_factorization_cache() {
  for (auto& entry : factorization_cache) {
    for (auto& factor : *entry.second) delete factor.first;
    delete entry.second;
  }
  factorization_cache.clear();
}

void Interpolator::clear_premise_cache() {
  for (auto& entry : premise_cache) delete entry.second;
  premise_cache.clear();
}

Interpolator::Factorization* Interpolator::find_in_factorization_cache(Path* path) const {
  auto it = factorization_cache.find(path);
  return it == factorization_cache.end() ? nullptr : it->second;
}

Interpolator::Factorization* Interpolator::store_in_factorization_cache(Path* path) {
  auto* f = new Factorization;
  factorization_cache[path] = f;
  return f;
}

Interpolator::PathSet* Interpolator::find_in_premise_cache(Path* path) const {
  auto it = premise_cache.find(path);
  return it == premise_cache.end() ? nullptr : it->second;
}

Interpolator::PathSet* Interpolator::store_in_premise_cache(Path* path) {
  auto* set = new PathSet;
  premise_cache[path] = set;
  return set;
}

// Cuts a path into maximal runs of one colour; edges coloured A, A, B give the run of the first
// two and the run of the last. An empty path has no runs.
Interpolator::Factorization* Interpolator::get_factorization(EufItpGraph* g, Path* path) {
  if (Factorization* cached = find_in_factorization_cache(path)) return cached;
  Factorization* f = store_in_factorization_cache(path);
  if (path->empty()) return f;
  auto colour = [g](const EufItpEdge& e) {
    auto c = g->colors.find(e);
    if (c != g->colors.end()) return c->second;
    g->colors[e] = false;
    return false;
  };
  size_t start = 0;
  bool current = colour((*path)[0]);
  for (size_t i = 1; i < path->size(); ++i) {
    const bool c = colour((*path)[i]);
    if (c == current) continue;
    f->emplace_back(new Path(path->begin() + static_cast<std::ptrdiff_t>(start),
                             path->begin() + static_cast<std::ptrdiff_t>(i)),
                    current);
    start = i;
    current = c;
  }
  // start moves only at a colour change, so zero means a single run. Null then stands for the path
  // itself, which the cache does not own and must not delete. Callers test for size one before
  // they use the pointers.
  if (start == 0) {
    f->emplace_back(nullptr, current);
  } else {
    f->emplace_back(new Path(path->begin() + static_cast<std::ptrdiff_t>(start), path->end()),
                    current);
  }
  return f;
}

// Collects the B runs that the A side has to assume to derive this path. A B run is its own
// premise, an A run inherits the premises of the argument paths behind its congruences, and a
// mixed path unites those of its runs. The returned set belongs to the cache and stays in place
// while further entries are added.
Interpolator::PathSet* Interpolator::get_B_premise_set(EufItpGraph* g, Path* path) {
  std::vector<Path*> stack{path};
  while (!stack.empty()) {
    Path* tau = stack.back();
    if (find_in_premise_cache(tau) != nullptr) {
      stack.pop_back();
      continue;
    }
    Factorization* f = get_factorization(g, tau);
    std::vector<Path*> children;
    bool own = false;
    if (f->size() == 1 && f->front().second) {
      own = true;
    } else if (f->size() == 1) {
      for (const EufItpEdge& e : *tau) {
        auto it = g->parents.find(e);
        if (it == g->parents.end()) continue;
        for (Path* a : it->second) {
          if (a != nullptr) children.push_back(a);
        }
      }
    } else {
      for (auto& factor : *f) children.push_back(factor.first);
    }
    bool pushed = false;
    for (Path* c : children) {
      if (find_in_premise_cache(c) == nullptr) {
        stack.push_back(c);
        pushed = true;
      }
    }
    if (pushed) continue;
    stack.pop_back();
    PathSet* set = store_in_premise_cache(tau);
    if (own) set->insert(tau);
    for (Path* c : children) {
      for (Path* q : *find_in_premise_cache(c)) set->insert(q);
    }
  }
  return find_in_premise_cache(path);
}

// States that the B premises of the path together imply its equality. Without premises the
// antecedent is true and the equality stands alone.
const Term_* Interpolator::get_A_justification(EufItpGraph* g, Path* path) {
  const Term_* c = manager->true_term;
  for (Path* sigma : *get_B_premise_set(g, path)) c = manager->make_and(c, path_to_term(sigma));
  return manager->make_or(manager->make_not(c), path_to_term(path));
}

// A B run contributes what its argument paths need, an A run contributes its justification and the
// interpolants of its premises, and a mixed path is the conjunction over its runs. For hypothesis
// edges x-y in A and y-z in B, the A run gives x = y and the B run gives true.
const Term_* Interpolator::get_B_interpolant(EufItpGraph* g, Path* path) {
  hsh::HashMap<Path*, const Term_*> memo;
  std::vector<Path*> stack{path};
  while (!stack.empty()) {
    Path* tau = stack.back();
    if (memo.contains(tau)) {
      stack.pop_back();
      continue;
    }
    Factorization* f = get_factorization(g, tau);
    const Term_* start = manager->true_term;
    std::vector<Path*> children;
    if (f->size() == 1 && f->front().second) {
      for (const EufItpEdge& e : *tau) {
        auto it = g->parents.find(e);
        if (it == g->parents.end()) continue;
        for (Path* a : it->second) {
          if (a != nullptr) children.push_back(a);
        }
      }
    } else if (f->size() == 1) {
      start = get_A_justification(g, tau);
      for (Path* p : *get_B_premise_set(g, tau)) children.push_back(p);
    } else {
      for (auto& factor : *f) children.push_back(factor.first);
    }
    bool pushed = false;
    for (Path* c : children) {
      if (!memo.contains(c)) {
        stack.push_back(c);
        pushed = true;
      }
    }
    if (pushed) continue;
    stack.pop_back();
    const Term_* itp = start;
    for (Path* c : children) itp = manager->make_and(itp, memo[c]);
    memo[tau] = itp;
  }
  return memo[path];
}

// Used when the disequality is on the A side. A edges at either end of the main path can be
// absorbed into A's own reasoning, so the path is cut at its first and last B edge: colours A, B,
// A, B, A give i = 1 and j = 3, hence a prefix of one edge, a middle of three and a suffix of one.
const Term_* Interpolator::get_A_interpolant(EufItpGraph* g) {
  Path* pi = g->path;
  const auto n = static_cast<ptrdiff_t>(pi->size());
  ptrdiff_t i = n;
  ptrdiff_t j = -1;
  auto colour = [g](const EufItpEdge& e) {
    auto c = g->colors.find(e);
    return c != g->colors.end() && c->second;
  };
  for (ptrdiff_t k = 0; k < n; ++k) {
    if (!colour((*pi)[k])) continue;
    if (i == n) i = k;
    j = k;
  }
  // With B edges at both ends there is nothing to cut off. An empty path lands here as well, with
  // i = 0 and j = -1, and contributes the negation of true.
  if (i == 0 && j == n - 1) {
    return manager->make_and(get_B_interpolant(g, pi), manager->make_not(path_to_term(pi)));
  }
  // Without a B edge the whole path becomes the prefix, and middle and suffix are empty.
  if (j < 0) {
    i = n;
    j = n - 1;
  }
  // Owned here; they are keys of the caches until these are cleared.
  auto prefix = std::make_unique<Path>(pi->begin(), pi->begin() + i);
  auto middle = std::make_unique<Path>(pi->begin() + i, pi->begin() + j + 1);
  auto suffix = std::make_unique<Path>(pi->begin() + j + 1, pi->end());
  const Term_* im = middle->empty() ? manager->true_term : get_B_interpolant(g, middle.get());
  const Term_* p = manager->true_term;
  const Term_* e = manager->true_term;
  for (Path* part : {prefix.get(), suffix.get()}) {
    if (part->empty()) continue;
    for (Path* sigma : *get_B_premise_set(g, part)) {
      p = manager->make_and(p, get_B_interpolant(g, sigma));
      e = manager->make_and(e, path_to_term(sigma));
    }
  }
  // Beside the interpolants of the middle and of the outer premises, this says that those premises
  // and the middle's equality cannot all hold, as A would then join the two sides of its
  // disequality.
  const Term_* result = manager->make_and(
      im, manager->make_and(p, manager->make_or(manager->make_not(e),
                                                manager->make_not(path_to_term(middle.get())))));
  clear_premise_cache();
  clear_factorization_cache();
  return result;
}

// ---- the driver ----------------------------------------------------------

const Term_* Interpolator::get_interpolant(TheoryAtomClassifier* c, EqProof* proof) {
  classifier = c;
  // A call that threw may have left entries behind, so the map is emptied before use. The caches
  // get the same treatment once the coloured graph exists.
  simpl_map.clear();
  EufItpGraph g;
  bool in_B = false;
  if (proof == nullptr) throw error("unrecognized proof");
  if (auto* neq = dynamic_cast<EqNeq*>(proof)) {
    const TheoryAtomClassifier::status s = classifier->classify_atom(neq->atom);
    if (s == TheoryAtomClassifier::AB_MIXED || s == TheoryAtomClassifier::UNKNOWN) {
      throw error("AB-mixed term in get_interpolant");
    }
    in_B = classifier->is_B_colorable(s);
    make_graph(neq->atom, neq->proof, &g);
  } else if (auto* num = dynamic_cast<EqNumericNeq*>(proof)) {
    in_B = status_B(num->left) && status_B(num->right);
    make_graph(nullptr, num->proof, &g);
  } else if (dynamic_cast<EqNumericRel*>(proof) != nullptr) {
    throw error("EqNumericRel unsupported");
  } else {
    throw error("unrecognized proof");
  }
  EufItpGraph g2;
  make_colored(&g, &g2);
  clear_premise_cache();
  clear_factorization_cache();
  const Term_* itp = in_B ? get_B_interpolant(&g2, g2.path) : get_A_interpolant(&g2);
  // The cache keys point into g2, whose paths are freed on return.
  clear_premise_cache();
  clear_factorization_cache();
  // The formula may mention middle terms built without simplification; they are replaced by their
  // simplified forms here, after the graph no longer needs their shape.
  if (!simpl_map.empty()) {
    TermList from;
    TermList to;
    for (const auto& [k, v] : simpl_map) {
      from.push_back(k);
      to.push_back(v);
    }
    std::vector<bool> marks;
    itp = manager->substitute(itp, from, to, simpl_map, marks);
    simpl_map.clear();
  }
  return itp;
}

}  // namespace brox::euf
