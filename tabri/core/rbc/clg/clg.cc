// Clause graphs and their clause enumeration.
#include "tabri/core/rbc/clg/clg.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "korvu/core/utils/util.h"
#include "tabri/core/rbc/rbcInt.h"

struct Clg_Vertex_TAG {
  int label;  // the literal of a leaf, CLG_CONJ or CLG_DISJ
  int size;   // number of clauses denoted
  clause_graph left;
  clause_graph right;
};

namespace {

// The process-wide store: vertices come from chunks whose total room starts
// at 4096 and doubles whenever it is exhausted.
struct ClgStore {
  std::vector<Clg_Vertex_TAG*> chunks;
  size_t room = 0;
  size_t count = 0;
  size_t chunk_left = 0;
  Clg_Vertex_TAG* next = nullptr;
};
ClgStore clg_store;

clause_graph clg_new(int label, int size, clause_graph left, clause_graph right) {
  ClgStore& s = clg_store;
  if (s.chunk_left == 0) {
    size_t grow = s.room == 0 ? 4096 : s.room;
    s.next = ALLOC(Clg_Vertex_TAG, grow);
    s.chunks.push_back(s.next);
    s.room += grow;
    s.chunk_left = grow;
  }
  clause_graph v = s.next++;
  --s.chunk_left;
  ++s.count;
  v->label = label;
  v->size = size;
  v->left = left;
  v->right = right;
  return v;
}

// Clause counts saturate rather than overflow: a count that large is only
// ever compared against small thresholds.
int clamp_size(int64_t n) {
  return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

inline bool clg_is_leaf(clause_graph v) {
  return v->left == nullptr && v->right == nullptr;
}

// A continuation cell: the vertex to enumerate next and the rest.
struct Cont {
  clause_graph vertex;
  int next;  // index of the rest, -1 for none
};

struct Task {
  clause_graph vertex;
  int cont;          // continuation cell, -1 for none
  int prefix_len;    // prefix length when the task was made
  size_t arena_len;  // continuation cells alive when the task was made
};

}  // namespace

clause_graph Clg_Lit(int literal) {
  return clg_new(literal, 1, nullptr, nullptr);
}

clause_graph Clg_Conj(clause_graph left, clause_graph right) {
  if (left == nullptr) return right;
  if (right == nullptr) return left;
  return clg_new(CLG_CONJ, clamp_size(static_cast<int64_t>(left->size) + right->size), left, right);
}

clause_graph Clg_Disj(clause_graph left, clause_graph right) {
  if (left == nullptr) return right;
  if (right == nullptr) return left;
  return clg_new(CLG_DISJ, clamp_size(static_cast<int64_t>(left->size) * right->size), left, right);
}

int Clg_Size(clause_graph graph) {
  return graph == nullptr ? 0 : graph->size;
}

void Clg_Free(clause_graph) {
  for (Clg_Vertex_TAG* chunk : clg_store.chunks) MMfree(chunk);
  clg_store = ClgStore();
}

void Clg_Extract(KorvuEnv_ptr env, clause_graph graph, int type, Clg_Commit commit, void* data) {
  if (type != CLG_EXTRACT_SIGNED && type != CLG_EXTRACT_PACKED && type != CLG_EXTRACT_DEFINITIONS) {
    rbc_internal_error(env, "Clg_Extract: Bad extract type\n");
  }
  if (graph == nullptr) return;
  // Literals as compared and passed: the 2l / 2|l|+1 coding for type 21,
  // where a complement differs in the lowest bit.
  auto code = [type](int lit) {
    return type == CLG_EXTRACT_PACKED ? (lit > 0 ? 2 * lit : 2 * -lit + 1) : lit;
  };
  auto complement = [type](int c) { return type == CLG_EXTRACT_PACKED ? (c ^ 1) : -c; };

  std::vector<int> prefix;
  prefix.reserve(256);
  std::vector<Cont> arena;
  std::vector<Task> stack;
  stack.push_back({graph, -1, 0, 0});
  while (!stack.empty()) {
    Task t = stack.back();
    stack.pop_back();
    // Cells made after this task was pushed belong to tasks already done.
    arena.resize(t.arena_len);
    prefix.resize(static_cast<size_t>(t.prefix_len));
    clause_graph v = t.vertex;
    if (clg_is_leaf(v)) {
      int c = code(v->label);
      bool present = false, tautology = false;
      for (int p : prefix) {
        if (p == c) present = true;
        if (p == complement(c)) tautology = true;
      }
      if (tautology) continue;
      if (!present) prefix.push_back(c);
      if (t.cont >= 0) {
        const Cont& k = arena[static_cast<size_t>(t.cont)];
        stack.push_back({k.vertex, k.next, static_cast<int>(prefix.size()), arena.size()});
      } else {
        commit(data, prefix.data(), static_cast<int>(prefix.size()));
      }
    } else if (v->label == CLG_CONJ) {
      stack.push_back({v->right, t.cont, t.prefix_len, arena.size()});
      stack.push_back({v->left, t.cont, t.prefix_len, arena.size()});
    } else if (v->label == CLG_DISJ) {
      clause_graph first = v->right, other = v->left;
      if (v->left->size < v->right->size) {
        first = v->left;
        other = v->right;
      }
      arena.push_back({other, t.cont});
      int cell = static_cast<int>(arena.size()) - 1;
      stack.push_back({first, cell, t.prefix_len, arena.size()});
    } else {
      rbc_internal_error(env, "Clg_Extract: Nonsense clause graph vertex\n");
    }
  }
}
