// Craig interpolants of equality conflicts. The equality proof of a conflict
// becomes a congruence graph: a main path of edges between the two sides of
// the violated equality, the argument paths behind every congruence edge and
// an A or B colour per edge (congruence edges between an A-local and a
// B-local application are split through a middle term of common
// arguments). The interpolant is built from the main path out of its
// single-coloured runs, B-premises and the B-interpolants of sub-paths.
// Proofs with AB-mixed equalities are first split into A and B halves.
//
// Paths are compared and memoised by identity. The interpolator serves one
// call at a time; its two private engines are never the search's. Errors are
// Interpolator::error; the term manager's pass through. Terms belong to the
// term manager; proofs handed back carry one reference for the caller.
#ifndef SMTSOLVER_EUF_INTERPOLATOR_H
#define SMTSOLVER_EUF_INTERPOLATOR_H

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

class Symbol;
class TermManager;

namespace itp {
class TheoryAtomClassifier;
class EqItpMap;
}  // namespace itp

namespace euf {

class EqProof;
class Solver;

class Interpolator {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  // Two terms stated equal; unordered as a key.
  struct EufItpEdge {
    const Term_* left;
    const Term_* right;
    bool operator==(const EufItpEdge& o) const {
      return (left == o.left && right == o.right) || (left == o.right && right == o.left);
    }
  };
  struct EdgeHash {
    uint64_t operator()(const EufItpEdge& e) const {
      const auto a = reinterpret_cast<uintptr_t>(e.left);
      const auto b = reinterpret_cast<uintptr_t>(e.right);
      return static_cast<uint64_t>(a ^ b);
    }
  };
  using Path = std::vector<EufItpEdge>;
  using Factorization = std::vector<std::pair<Path*, bool>>;
  using PathSet = hsh::HashSet<Path*>;
  using TermSet = hsh::HashSet<const Term_*>;

  struct EufItpGraph {
    EufItpGraph() = default;
    ~EufItpGraph();
    EufItpGraph(const EufItpGraph&) = delete;
    EufItpGraph& operator=(const EufItpGraph&) = delete;
    void clear();

    Path* path = nullptr;
    hsh::HashMap<EufItpEdge, std::vector<Path*>, EdgeHash> parents;
    hsh::HashMap<EufItpEdge, bool, EdgeHash> colors;  // true = B
  };

  Interpolator(TermManager* manager, Solver* solver);
  ~Interpolator();
  Interpolator(const Interpolator&) = delete;
  Interpolator& operator=(const Interpolator&) = delete;

  void set_classifier(itp::TheoryAtomClassifier* c) { classifier = c; }

  // --- the graph ---
  void make_graph(const Term_* p, EqProof* proof, EufItpGraph* graph);
  bool do_make_graph(const Term_* p, EqProof* proof, EufItpGraph* graph, const TermSet* terms);
  EqProof* recompute_proof(const Term_* p, EqProof* proof, TermSet* told);

  // --- the interpolant ---
  const Term_* get_interpolant(itp::TheoryAtomClassifier* c, EqProof* proof);
  bool make_colored(EufItpGraph* source, EufItpGraph* target);
  const Term_* get_B_interpolant(EufItpGraph* g, Path* path);
  const Term_* get_A_interpolant(EufItpGraph* g);
  Factorization* get_factorization(EufItpGraph* g, Path* path);
  PathSet* get_B_premise_set(EufItpGraph* g, Path* path);
  const Term_* get_A_justification(EufItpGraph* g, Path* path);
  const Term_* path_to_term(const Path* path);
  bool are_compatible(const Term_* x, const Term_* y);
  const Term_* split_AB_mixed_path(const Path* path, Path*& first, Path*& second);
  const Term_* make_term_nosimpl(const Symbol* f, const TermList& args);
  // The stored value of a path, or null. A store is made once per path and
  // returns the new empty value, which the cache owns.
  Factorization* find_in_factorization_cache(Path* path) const;
  Factorization* store_in_factorization_cache(Path* path);
  PathSet* find_in_premise_cache(Path* path) const;
  PathSet* store_in_premise_cache(Path* path);
  void clear_factorization_cache();
  void clear_premise_cache();

  // --- splitting proofs with AB-mixed equalities ---
  std::pair<EqProof*, EqProof*> split_mixed_proof(itp::TheoryAtomClassifier* c, EqProof* proof,
                                                  itp::EqItpMap& map);
  static void extract_constraints(EqProof* proof, TermSet& out);

  // --- diagnostics ---
  std::string edge_to_str(const EufItpEdge& e) const;
  std::string path_to_str(const Path* p) const;
  std::string graph_to_str(const EufItpGraph& g) const;
  void dump_edge(const EufItpEdge& e, std::ostream& out) const { out << edge_to_str(e); }
  void dump_path(const Path* p, std::ostream& out) const { out << path_to_str(p); }
  void dump_graph(const EufItpGraph& g, std::ostream& out) const;
  void dump_proof(EqProof* proof) const;
  void do_dump_proof(EqProof* proof, int depth) const;
  void debug_dump_interpolation_check(EqProof* proof, const Term_* interpolant);

 private:
  bool status_B(const Term_* t) const;
  std::pair<EqProof*, EqProof*> do_split(EqProof* proof, const Term_* atom, bool mixed,
                                         itp::EqItpMap& map);

  hsh::HashMap<Path*, Factorization*> factorization_cache;
  hsh::HashMap<Path*, PathSet*> premise_cache;
  TermManager* manager;
  Solver* solver;
  itp::TheoryAtomClassifier* classifier = nullptr;
  Solver* recompute_solver;
  Solver* split_solver;
  hsh::HashMap<const Term_*, const Term_*> simpl_map;
  TermList scratch_atoms;
  TermSet constraints;
};

}  // namespace euf
}  // namespace brox

#endif
