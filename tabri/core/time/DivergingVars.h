// Which variables of an untimed model may grow without bound along a lasso,
// and under which conditions: the k-zeno engine lets such a variable differ
// between the two ends of a loop, so a counterexample need not repeat the
// value of `time` or of a clock.
//
// A candidate map sends each candidate variable (an expression node of the
// discrete environment) to the conditions that must hold for it to diverge.
// Walking a constraint keeps a candidate only where every use of it is a
// next assignment that does not decrease it, a relation next(v) >= v + s
// (or >) met in positive position with s >= 0, or a comparison against a
// candidate-free bound; any other use removes it. Differences next(v) - v,
// which shifting v by a constant leaves alone, are no use of v, and a step
// of a next assignment may add them. A next value other than a step resets
// v; where it reads no other candidate, the loop taken again is still a
// run, but v no longer grows along it. The time, whose growth a lasso
// shows, must therefore stay above a constant it is reset to, and a reset
// of it to anything else takes it away; a reset of another candidate (a
// clock set back while the time goes on) keeps it, unless it is compared
// against a bound that changes between states. Only the time may count
// down by a step in a case branch.
#ifndef TABRI_CORE_TIME_DIVERGING_VARS_H
#define TABRI_CORE_TIME_DIVERGING_VARS_H

#include <unordered_map>
#include <unordered_set>
#include <vector>

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct node_TAG* node_ptr;
typedef struct st_table* hash_ptr;

// The candidates with their conditions, and two facts the conditions do
// not keep from one walk to the next: which candidates other than the time
// were reset, and which were compared against a bound that may change from
// state to state. A candidate with both goes (see reset in the walk).
struct DivergingMap : std::unordered_map<node_ptr, std::vector<node_ptr>> {
  using std::unordered_map<node_ptr, std::vector<node_ptr>>::unordered_map;
  std::unordered_set<node_ptr> reset;
  std::unordered_set<node_ptr> moving_bound;
};

// The walker of one environment; the nodes it has handled are remembered
// across walks (hash-consed nodes: a constraint shared by two walks is
// looked at once).
struct DivergingVarsWalker {
  KorvuEnv_ptr env;
  DivergingMap* map;  // the map being worked on; null between walks
  node_ptr time;      // the candidate whose growth the lasso shows; null for none
  std::unordered_set<node_ptr> visited;
};

void diverging_vars_walker_init(DivergingVarsWalker* self, KorvuEnv_ptr env,
                                node_ptr time = nullptr);
void diverging_vars_walker_deinit(DivergingVarsWalker* self);

// Updates the map (borrowed) with what the expression says of its
// candidates.
void collect_diverging_vars(DivergingVarsWalker* self, DivergingMap* map, node_ptr expr);
// Removes the candidates whose next value is fixed by an equality met in
// negative position (polarity 1 is positive).
void check_next_assignment_polarity(DivergingVarsWalker* self, node_ptr expr, int polarity);

// At verbose level at least level: "diverging symbols map:" and one line
// per candidate with its conditions.
void log_diverging_vars_map(KorvuEnv_ptr env, const DivergingMap& map, int level);

// The map as an association of NodeLists, the k-zeno engine's form; an
// empty list becomes the single condition TRUE. The caller frees it with
// diverging_vars_free_assoc.
hash_ptr diverging_vars_to_assoc(KorvuEnv_ptr env, const DivergingMap& map);
void diverging_vars_free_assoc(hash_ptr assoc);

#endif
