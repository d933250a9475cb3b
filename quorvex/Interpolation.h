// Shared pieces of the interpolation engines: an unroller that gives every
// latch and input a fresh variable in each time frame (and maps formulas
// over frame variables back onto the model), and a manager that clausifies
// formulas into numbered clause groups of one proof-logging solver and
// turns its refutations into McMillan interpolants for a split of the
// groups.
#ifndef QUORVEX_INTERPOLATION_H
#define QUORVEX_INTERPOLATION_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "quorvex/AigCollapse.h"
#include "quorvex/AigManager.h"
#include "quorvex/CnfSink.h"
#include "quorvex/SatTypes.h"

namespace quorvex {

class CnfConv;
class Model;
class SatSolver;
class SatSolverFactory;

// The transition relation and the bad states of the interpolation engines,
// both under the invariant constraint: a transition asserts it on the frame
// it leaves (that frame's inputs included), a bad state satisfies it. The
// model's own transition relation would put an input-reading constraint on
// the next frame with the old inputs.
literal constrained_trans(Model& model);
literal constrained_bad(Model& model, uint64_t prop_index);

// The fixpoint test of a sequence of reachable-state approximations: true
// when some seq[i] (i >= 1) implies the union of seq[0..i-1], asked
// incrementally of `solver` over `conv`'s clauses. `assumptions` is the
// caller's scratch vector; the counters and timers are the caller's.
struct FixpointStats {
  int& num_sat_checks;
  double& clausify_time;
  double& solve_time;
};
bool sequence_reaches_fixpoint(const std::vector<literal>& seq, CnfConv& conv, SatSolver& solver,
                               std::vector<SatLit>& assumptions, FixpointStats stats);

// Whether root has no model, asked of a fresh solver of the factory with
// the simple encoding: the engines' self-checks build their queries in one
// formula and ask this.
bool aig_unsatisfiable(SatSolverFactory* factory, AigManager* m, literal root);

class ItpUnroll {
 public:
  explicit ItpUnroll(Model* model);
  ItpUnroll(const ItpUnroll&) = delete;
  ItpUnroll& operator=(const ItpUnroll&) = delete;

  // f at frame k, in the unroller's own manager: frame 0 keeps the model's
  // variable numbers, later frames have fresh latch and input variables,
  // and a next-state variable at k is its latch at k + 1.
  literal unroll(literal f, int k);
  // A formula over frame variables as one over the model's latches and
  // inputs (frames dropped), built in the model's manager.
  literal base(literal g);
  AigManager* manager() { return &own; }
  Model* get_model() const { return model; }
  // Drops what it remembers of the model's nodes a collection of the
  // model's manager frees (called from that collection's forget): they are
  // made anew when asked again.
  void forget_freed();

  // Self-checks: the copies of f at frames i and j agree when their leaves
  // do; base(unroll(f, i)) is f.
  bool debug_check_unroll(literal f, int i, int j);
  bool debug_check_base(literal f, int i);

 private:
  struct Key {
    literal lit;
    int32_t frame;
    bool operator==(const Key& o) const { return lit == o.lit && frame == o.frame; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return size_t(k.lit * 31 + uint64_t(int64_t(k.frame)));
    }
  };

  Model* model;
  AigManager own;
  std::unordered_map<Key, literal, KeyHash> cache;
  int32_t next_fresh;
  // By node id of the own manager: the model literal a variable stands for,
  // or what base built for an AND node.
  AigIdMap<literal> var_origin;
};

// The manager interpolant labels are built in, apart from the model's (see
// ItpManager::collapse_results); growth is in nodes.
class ItpLabelSpace {
 public:
  explicit ItpLabelSpace(size_t growth = size_t(1) << 20) : growth(growth) {}
  ItpLabelSpace(const ItpLabelSpace&) = delete;
  ItpLabelSpace& operator=(const ItpLabelSpace&) = delete;
  // How often its manager was made anew with kept labels.
  int num_rebuilds() const { return rebuilds; }

 private:
  friend class ItpManager;
  std::unique_ptr<AigManager> mgr;
  std::unique_ptr<AigCollapse> simplifier;
  // The model's manager, the id its nodes are copied up to, and the copy's
  // variable of each index.
  AigManager* home = nullptr;
  uint64_t copied = 0;
  std::unordered_map<int, literal> vars;
  // Nodes of the manager when last made anew, and of the copy of home then.
  size_t live = 0, base = 0;
  size_t growth;
  int rebuilds = 0;
  // Counts the managers made, so that labels kept in an earlier one are not
  // read in a later one.
  uint64_t generation = 0;
  // By node id of the manager copied from: the copy of each node met.
  AigIdMap<literal> copy_map;
};

class ItpManager {
 public:
  // Neither the manager nor the solver is owned; the solver must log proofs.
  ItpManager(AigManager* aig_manager, SatSolver* solver, bool simple_cnf);
  ~ItpManager();
  ItpManager(const ItpManager&) = delete;
  ItpManager& operator=(const ItpManager&) = delete;

  int new_group();
  int num_groups() const { return int(convs.size()); }
  SatLit clausify(literal f, int group);
  SatLit lookup(literal f, int group);
  void add_vars(literal f, int group);
  // Records a variable the caller made itself (activation literals), so
  // that the interpolant sees it on the right side.
  void set_group(int var, int group);
  bool solve(const std::vector<SatLit>& assumptions);
  void gc();
  void setup_groups_mask(const std::vector<int>& groups);
  bool in_groups(SatLit l, const std::vector<int>& groups) const;
  literal getvar(SatLit l, ItpUnroll* unroller);
  // McMillan's interpolant of the refutation below root, with the clauses
  // over variables of the listed groups only as the B side; over the
  // unroller's model when one is given.
  literal interpolant_base(uint64_t root, const std::vector<int>& b_groups, ItpUnroll* unroller);
  literal interpolant(uint64_t root, const std::vector<int>& b_groups) {
    return interpolant_base(root, b_groups, nullptr);
  }
  // interpolant_base for each B list in turn over the same refutation, the
  // proof walked once: engines that cut one refutation at every frame ask
  // this instead of walking the proof once per cut.
  // With labels kept (below) and a key per list, each list's labels are
  // kept under its key from call to call: an engine that cuts every bound's
  // refutation at every frame gives the cut before a frame the same key at
  // each bound, and that cut finds the labels of the nodes its earlier calls
  // met, though its list gained the new bound's groups. Without keys a call
  // of several lists keeps nothing.
  std::vector<literal> interpolants_base(uint64_t root,
                                         const std::vector<std::vector<int>>& b_lists,
                                         ItpUnroll* unroller,
                                         const std::vector<int>* keys = nullptr);
  // Whether interpolant_base remembers the partial interpolant of each
  // proof node for later calls. An incremental solver's refutations rest on
  // the learnt clauses of all its earlier solves, so without it every call
  // walks and rebuilds the derivations of the whole run; with it a call
  // stops at the nodes an earlier call already labelled. What is remembered
  // is dropped when the B list (not for a keyed list), the unroller, or the
  // B side of a variable the remembered nodes mention changes, and is never
  // used for a node the solver cannot tell from a later one at the same
  // handle.
  // With a simplifier (over the manager the labels are built in), the
  // labels a call keeps are replaced by its diagram formulas: a label is
  // built from the labels below it, so raw ones grow from call to call
  // with the whole run's derivations, and collapsing each call's
  // interpolant costs ever more.
  void keep_partial_interpolants(bool keep, AigCollapse* simplifier = nullptr);
  // With a label space, interpolants over an unroller's model come back
  // collapsed, as AigCollapse::collapse leaves them, and their labels are
  // built in the space's manager instead of the model's: only the collapsed
  // results are copied into the model's manager. A manager keeps every node
  // it ever made, and the labels of a refutation, with their diagram
  // formulas when kept, run to millions of nodes of which the next calls
  // need few. The space's manager is made anew with the calling manager's
  // kept labels alone once it has grown by the space's growth and by more
  // than those labels took when it was last made (the labels other
  // managers of the space kept are then dropped). It starts as a copy of
  // the model's manager and copies what that gains before each call, and
  // every copy makes its nodes in the order of their ids where they come
  // from: each node's operands keep their order (a walk over a result, its
  // diagram and its clauses follow it), and the managers of one engine
  // share a space so that its nodes outlive each of them, as they would in
  // the model's manager. Null: results as built. Switching drops the kept
  // labels.
  void collapse_results(std::shared_ptr<ItpLabelSpace> space);

 private:
  class GroupSink;

  AigManager* aig_manager;
  SatSolver* solver;
  bool simple_cnf;
  AigIdMap<int32_t> node_var;
  std::unordered_map<int32_t, literal> var_aig;
  std::vector<literal> add_stack;
  // The groups' converters run one at a time and share one scratch area:
  // each has an entry per node id of the manager, which an engine that
  // makes a group per frame would otherwise hold once per group.
  AigManager::CnfData cnf_scratch;
  std::vector<std::unique_ptr<CnfConv>> convs;
  std::vector<std::unique_ptr<std::unordered_set<int32_t>>> group_vars;
  std::vector<std::unique_ptr<GroupSink>> adapters;
  std::unordered_set<literal> add_seen;
  std::vector<bool> mask;
  int32_t max_var;

  // The refutation below a root flattened in the order the walk finishes
  // its nodes: a leaf's literals, or a chain's pivots and antecedents (by
  // position in that order), each a slice of `proof_items`.
  // A known step is a node labelled by an earlier call: `first` indexes
  // known_lits, and the walk does not go below it.
  enum StepKind : uint8_t { LEAF, CHAIN, KNOWN };
  struct ProofStep {
    StepKind kind;
    uint32_t first, size;
  };
  std::vector<ProofStep> proof_steps;
  std::vector<std::pair<SatLit, uint32_t>> proof_items;
  // With the labels kept: each step's node, and the labels of known steps.
  std::vector<uint64_t> proof_nodes;
  std::vector<literal> known_lits;

  // The labels kept across calls, by node handle, each with the node's
  // serial and the call that last met it (stale entries age out). Open
  // addressing over a power-of-two table: a cut's walk looks up every node
  // it meets from earlier calls, and an engine keeps a table per cut.
  class LabelTable {
   public:
    struct Entry {
      uint64_t node;  // 0: a free slot
      uint64_t serial;
      literal itp;
      uint32_t used;
    };
    Entry* find(uint64_t node);
    // Adds the node's label or replaces the one it had.
    void put(const Entry& e);
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    template <class F>
    void for_each(F f) {
      for (Entry& e : slots)
        if (e.node != 0) f(e);
    }
    void clear();
    // Keeps the entries used at `since` or later.
    void keep_used(uint32_t since);

   private:
    size_t slot(uint64_t node) const;
    std::vector<Entry> slots;
    size_t count = 0;
  };
  struct LabelStore {
    LabelTable known;
    std::vector<int> groups;
    ItpUnroll* unroller = nullptr;
    AigManager* target = nullptr;
    uint64_t generation = 0;
    // The B mask the labels were made under, and the largest variable of a
    // labelled leaf: only a change at or below it can alter a label.
    std::vector<bool> mask;
    int32_t max_var = 0;
    uint32_t call = 0;
    size_t prune_at = size_t(1) << 16;
  };
  bool keep_known;
  AigCollapse* label_simplifier;
  LabelStore unkeyed;
  std::unordered_map<int, LabelStore> keyed;

  std::shared_ptr<ItpLabelSpace> space;
  // Makes the space's manager anew as a copy of home, or copies what home
  // gained since.
  void open_space(AigManager* home);
  literal space_var(int index);
  // Replaces each root of `from` by its copy in `to`, every node of their
  // cones made in the order of the ids in `from`, so that the operands of
  // each node sort alike in both; a variable becomes to's variable of the
  // same index.
  void copy_cones(AigManager& from, const std::vector<literal*>& roots, AigManager& to,
                  bool to_space);
  // The space's manager made anew with this manager's kept labels alone
  // beside the copy of home.
  void rebuild_space();

  void flatten_proof(uint64_t root, LabelStore* store);
  // Readies the store for a call under the current mask, dropping its labels
  // when they no longer hold (a keyed list may have gained groups).
  void open_store(LabelStore& store, const std::vector<int>& b_groups, ItpUnroll* unroller,
                  AigManager* target, bool same_list, bool in_space);
  // The label of every flattened step under the current mask, into memo;
  // the store (when given) learns the largest leaf variable.
  void label_steps(AigManager& m, LabelStore* store, std::vector<literal>& memo,
                   const std::function<literal(SatLit)>& leaf_lit);
  // Keeps the call's labels (simplified first when a simplifier is set) and
  // ages out the old ones; the last step's label may be replaced.
  void save_labels(AigManager& m, LabelStore& store, std::vector<literal>& memo);
};

}  // namespace quorvex

#endif
