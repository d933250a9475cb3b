// The BDD encoding: decision-diagram variables of the committed layers,
// placed in blocks that follow the order groups, and the tables, cubes and
// minterm arrays of the variable classes.

#include "korvu/core/enc/bdd/BddEnc.h"

#include <algorithm>
#include <set>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/bdd/BddEnc_private.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/invalid_code.h"

// Maintains the decision-diagram variables of the committed layers. A commit works out the wanted
// order, reserves blocks of levels, creates the variables and conjoins them into the cubes of
// their classes; a removal undoes this and records the freed indices as gaps for later commits to
// reuse. Names and indices are tied together by name2index, index2name and the maps between
// current and next variables, from which cubes, masks and permutations are derived on first use.
// Code that adds or removes variables must therefore drop the cached diagrams it affects and set
// perms_stale. Cubes and masks handed out carry a reference that the caller frees.
KorvuEnv_ptr bdd_enc_env_of(const BddEnc_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}
NodeMgr_ptr bdd_enc_nodes_of(const BddEnc_ptr self) {
  return node_env_node_mgr(bdd_enc_env_of(self));
}
SymbTable_ptr bdd_enc_table_of(const BddEnc_ptr self) {
  return BaseEnc_get_symb_table(BASE_ENC(self));
}

namespace {

constexpr int kInitialTableSize = 4096;

OptsHandler_ptr opts_of(const BddEnc_ptr self) {
  return node_env_options(bdd_enc_env_of(self));
}
Logger_ptr logger_of(const BddEnc_ptr self) {
  return node_env_logger(bdd_enc_env_of(self));
}
MasterPrinter_ptr printer_of(const BddEnc_ptr self) {
  return node_env_wff_printer(bdd_enc_env_of(self));
}
BoolEnc_ptr bool_enc_of(const BddEnc_ptr self) {
  return BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self));
}
bool verbose_above(const BddEnc_ptr self, int level) {
  return opt_verbose_level_gt(opts_of(self), level);
}

// The result serves as a key of name2index, both when a state variable is created and when it is
// removed, so the code relies on the node manager returning the same node for the same variable.
node_ptr next_of(const BddEnc_ptr self, node_ptr var) {
  return NodeMgr_find_node(bdd_enc_nodes_of(self), NEXT, var, nullptr);
}

// Releases a cached diagram and clears its slot. The null slot is what tells the getters to build
// it again, and it makes a second drop harmless.
void drop_bdd(BddEnc_ptr self, bdd_ptr* b) {
  if (*b != nullptr) {
    bdd_free(self->dd, *b);
    *b = nullptr;
  }
}
void drop_add(BddEnc_ptr self, add_ptr* a) {
  if (*a != nullptr) {
    add_free(self->dd, *a);
    *a = nullptr;
  }
}

// The masks over state, frozen and input variables together are dropped here as well as in
// drop_state_frozen_cache, since they depend on both classes.
void drop_input_cache(BddEnc_ptr self) {
  drop_bdd(self, &self->input_vars_bdd);
  drop_add(self, &self->input_vars_mask_add);
  drop_bdd(self, &self->input_vars_mask_bdd);
  drop_add(self, &self->state_frozen_input_vars_mask_add);
  drop_bdd(self, &self->state_frozen_input_vars_mask_bdd);
}
void drop_state_frozen_cache(BddEnc_ptr self) {
  drop_bdd(self, &self->state_frozen_vars_bdd);
  drop_add(self, &self->state_frozen_vars_mask_add);
  drop_bdd(self, &self->state_frozen_vars_mask_bdd);
  drop_add(self, &self->state_frozen_input_vars_mask_add);
  drop_bdd(self, &self->state_frozen_input_vars_mask_bdd);
}

// Grows the three index tables together, by doubling, until index fits: index 4096 needs 4097
// entries and takes the size from 4096 to 8192. The doubling ends only because the tables never
// start empty, which BddEnc_create sees to. New slots have no name, so the permutations leave them
// in place.
void ensure_index(BddEnc_ptr self, int index) {
  const size_t need = static_cast<size_t>(index) + 1;
  if (self->index2name.size() < need) {
    size_t size = self->index2name.size();
    while (size < need) size *= 2;
    self->index2name.resize(size, nullptr);
    self->current2next.resize(size, 0);
    self->next2current.resize(size, 0);
    self->perms_stale = true;
  }
}

// Frees the entry and leaves a null in its slot, so the other entries do not move during a
// removal. bdd_enc_remove_layer squeezes the nulls out once at its end, and the test for null here
// is needed until then.
void remove_from_array(BddEnc_ptr self, BddEncMintermArray which, int index) {
  for (bdd_ptr& b : self->minterms[which]) {
    if (b != nullptr && bdd_index(self->dd, b) == index) {
      bdd_free(self->dd, b);
      b = nullptr;
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Gaps of freed indices

void add_gap(BddEnc_ptr self, int i) {
  // A gap is a pair of first index and length, kept in ascending order of first index. With the
  // single gap (5,2), freeing 7 extends it to (5,3), freeing 4 instead gives (4,3), and freeing 9
  // adds a separate (9,1).
  auto& gaps = self->index_gaps;
  auto it = std::find_if(gaps.begin(), gaps.end(), [i](const auto& g) { return g.first > i; });
  if (it == gaps.end()) {
    if (!gaps.empty() && gaps.back().first + gaps.back().second == i) {
      ++gaps.back().second;
    } else {
      gaps.emplace_back(i, 1);
    }
  } else if (it != gaps.begin()) {
    auto prev = std::prev(it);
    if (prev->first + prev->second == i) {
      ++prev->second;
    } else {
      gaps.insert(it, {i, 1});
    }
  } else if (i + 1 == it->first) {
    it->first = i;
    ++it->second;
  } else {
    gaps.insert(it, {i, 1});
  }
}

// Takes size consecutive indices out of the one gap that holds them all. From (10,6), taking two
// at 10 leaves (12,4), taking two at 14 leaves (10,4), and taking two at 12 leaves (10,2) and
// (14,2). A request that no single gap covers is an internal error.
void remove_gap(BddEnc_ptr self, int index, int size) {
  auto& gaps = self->index_gaps;
  for (auto it = gaps.begin(); it != gaps.end(); ++it) {
    const int first = it->first, last = it->first + it->second - 1;
    if (index < first || index + size - 1 > last) continue;
    if (index == first && size == it->second) {
      gaps.erase(it);
    } else if (index == first) {
      it->first += size;
      it->second -= size;
    } else if (index + size - 1 == last) {
      it->second -= size;
    } else {
      gaps.insert(std::next(it), {index + size, last - (index + size) + 1});
      it->second = index - first;
    }
    return;
  }
  ErrorMgr_internal_error(node_env_error_mgr(bdd_enc_env_of(self)),
                          "bdd_enc_remove_gap: gap index=%d size=%d not found", index, size);
}

// The first level of a block of t levels made of members of size k: a run
// of freed levels when one fits, else above the top level.
int choose_block_level(BddEnc_ptr self, int t, int k, bool single_member) {
  std::vector<int> candidates;
  for (const auto& [first, size] : self->index_gaps) {
    std::vector<int> levels;
    // Gaps are runs of indices, but blocks need runs of levels, and reordering can pull the two
    // apart. The indices are therefore translated to levels before runs are looked for.
    for (int i = first; i < first + size; ++i) levels.push_back(dd_get_level_at_index(self->dd, i));
    size_t start = 0;
    bool accepted = false;
    for (size_t p = 1; p <= levels.size(); ++p) {
      // Stay in the run while levels follow one another; p reaching the size closes the last run.
      // Levels 4, 5, 9 give the runs 4-5 and 9.
      if (p < levels.size() && levels[p] == levels[p - 1] + 1) continue;
      const int length = static_cast<int>(p - start);
      // A run counts only if it holds at least one whole member and the handler agrees that it can
      // be grouped in units of k.
      if (length >= k && VarsHandler_can_group(self->dd_vars_hndr, levels[start], length, k)) {
        candidates.insert(candidates.end(), levels.begin() + static_cast<long>(start),
                          levels.begin() + static_cast<long>(p));
        accepted = true;
      }
      start = p;
    }
    // A block with one member needs only k levels, so the first gap with an accepted run is enough
    // and the remaining ones need not be searched.
    if (accepted && single_member) break;
  }
  // Levels were gathered in index order and from several gaps. Sorting them lets neighbouring runs
  // from different gaps join into a longer one.
  std::sort(candidates.begin(), candidates.end());
  int best_first = -1, best_length = 0;
  size_t start = 0;
  for (size_t p = 1; p <= candidates.size(); ++p) {
    if (p < candidates.size() && candidates[p] == candidates[p - 1] + 1) continue;
    const int length = static_cast<int>(p - start);
    // Best fit: the shortest run that holds t levels wins, and the lowest one on a tie. With runs
    // of 6 and 2 and t = 2 the run of 2 is used, which keeps the longer one for a larger block.
    if (length >= t && (best_first == -1 || length < best_length)) {
      best_first = candidates[start];
      best_length = length;
    }
    start = p;
  }
  // No run is long enough, so the block goes after the last level in use. In a fresh encoding
  // used_levels is 0 and the first block therefore asks for level 1.
  if (best_first == -1) return self->used_levels + 1;
  if (verbose_above(self, 4)) {
    Logger_log(logger_of(self),
               "BddEnc: removing gaps for reusing of %lu variables from level %d, index %d\n",
               static_cast<unsigned long>(t), best_first,
               dd_get_index_at_level(self->dd, best_first));
  }
  // The chosen levels may come from different gaps, so the indices are taken out one member of k
  // at a time and not as one stretch.
  for (int level = best_first; level < best_first + t; level += k) {
    remove_gap(self, dd_get_index_at_level(self->dd, level), k);
  }
  return best_first;
}

// Reserves a group with the handler and files its identifier under the layer, so that
// release_layer_groups can give it back later. The handler reports where the block really starts,
// and callers creating variables afterwards must use that level, not the one asked for.
int create_block(BddEnc_ptr self, SymbLayer_ptr layer, int level, int size, int chunk,
                 bool shared) {
  int obtained = -1;
  GroupInfo_ptr id =
      VarsHandler_reserve_group(self->dd_vars_hndr, level, size, chunk, shared, &obtained);
  self->layer2groups[layer].push_back(id);
  if (verbose_above(self, 4)) {
    Logger_log(logger_of(self),
               "BddEnc: created a (%s) block of %lu variables: Asked from level %d, obtained "
               "from level %d to level %lu\n",
               shared ? "shared" : "not shared", static_cast<unsigned long>(size), level, obtained,
               static_cast<unsigned long>(obtained + size - 1));
  }
  return obtained;
}

// Records var at index and returns its ADD variable (referenced).
add_ptr encode_var_at(BddEnc_ptr self, node_ptr name, int index) {
  add_ptr a = add_new_var_with_index(self->dd, index);
  // Both directions of the name map, the table sizes and the stale mark are brought up to date
  // here, so the callers may write current2next and next2current at this index straight
  // afterwards.
  BddEncCache_new_boolean_var(self->cache, name, a);
  ensure_index(self, index);
  self->index2name[static_cast<size_t>(index)] = name;
  self->name2index[name] = index;
  self->perms_stale = true;
  return a;
}

// Stores a reference of its own; the caller still has to release b.
void push_bdd(BddEnc_ptr self, BddEncMintermArray which, bdd_ptr b) {
  self->minterms[which].push_back(bdd_dup(b));
}

// The variables a commit adds to each of the encoding's cubes. Conjoining them
// one at a time, each new (deeper) variable walks the whole cube built so far:
// quadratic in the number of variables and as deep in recursion as the cube.
// They are collected here and conjoined once, bottom-up, at the end of the commit.
// The pending ADDs are owned here until conjoined: an error that unwinds the
// commit (the error manager throws) releases those not conjoined yet.
struct PendingCubes {
  explicit PendingCubes(DDMgr_ptr manager) : dd(manager) {}
  ~PendingCubes() {
    for (auto* vars : {&state, &next, &input, &frozen}) {
      for (const auto& [index, a] : *vars) add_free(dd, a);
    }
  }
  PendingCubes(const PendingCubes&) = delete;
  PendingCubes& operator=(const PendingCubes&) = delete;

  DDMgr_ptr dd;
  std::vector<std::pair<int, add_ptr>> state, next, input, frozen;  // (index, referenced ADD)
};

// Keeps dynamic reordering locked for a scope, however the scope is left.
class ReorderingLock {
 public:
  // The lock is counted, so these scopes may nest; reordering comes back only when the outermost
  // one ends.
  explicit ReorderingLock(BddEnc_ptr enc) : enc_(enc) { bdd_enc_lock_reordering(enc_); }
  ~ReorderingLock() { bdd_enc_unlock_reordering(enc_); }
  ReorderingLock(const ReorderingLock&) = delete;
  ReorderingLock& operator=(const ReorderingLock&) = delete;

 private:
  BddEnc_ptr enc_;
};

// A diagram released when the scope is left.
class ScopedBdd {
 public:
  ScopedBdd(DDMgr_ptr dd, bdd_ptr b) : dd_(dd), b_(b) {}
  ~ScopedBdd() { bdd_free(dd_, b_); }
  ScopedBdd(const ScopedBdd&) = delete;
  ScopedBdd& operator=(const ScopedBdd&) = delete;
  bdd_ptr get() const { return b_; }

 private:
  DDMgr_ptr dd_;
  bdd_ptr b_;
};

// Conjoins the pending variables into acc, deepest first: each step puts a
// variable above a cube that lies entirely below it, which costs one node.
void flush_pending_cube(BddEnc_ptr self, add_ptr* acc, std::vector<std::pair<int, add_ptr>>& vars) {
  if (vars.empty()) return;
  // Sorting is by level and not by index, since only the level says which variable lies deeper.
  // Pending variables at levels 3, 7 and 5 are conjoined in the order 7, 5, 3.
  std::vector<std::pair<int, add_ptr>> by_level;
  by_level.reserve(vars.size());
  for (const auto& [index, a] : vars)
    by_level.emplace_back(dd_get_level_at_index(self->dd, index), a);
  std::sort(by_level.begin(), by_level.end(),
            [](const auto& x, const auto& y) { return x.first > y.first; });
  add_ptr cube = add_true(self->dd);
  // If a conjunction throws, only the partial cube is released here. The pending variables stay in
  // vars, and the destructor of PendingCubes frees them.
  try {
    for (const auto& [level, a] : by_level) add_and_accumulate(self->dd, &cube, a);
    add_and_accumulate(self->dd, acc, cube);
  } catch (...) {
    add_free(self->dd, cube);
    throw;
  }
  add_free(self->dd, cube);
  // The variables are released only after everything has succeeded, and the list is then emptied
  // so that PendingCubes does not free them a second time.
  for (const auto& [index, a] : vars) add_free(self->dd, a);
  vars.clear();
}

void flush_pending_cubes(BddEnc_ptr self, PendingCubes& p) {
  flush_pending_cube(self, &self->state_vars_add, p.state);
  flush_pending_cube(self, &self->next_state_vars_add, p.next);
  flush_pending_cube(self, &self->input_vars_add, p.input);
  flush_pending_cube(self, &self->frozen_vars_add, p.frozen);
}

// Creates the DD variables of a block's members from the level d; their cube
// contributions go to pending.
void create_block_vars(BddEnc_ptr self, const std::vector<node_ptr>& members, int d,
                       PendingCubes& pending) {
  SymbTable_ptr st = bdd_enc_table_of(self);
  for (node_ptr v : members) {
    if (SymbTable_is_symbol_state_var(st, v)) {
      // A state variable takes two neighbouring levels, the current copy at d and the next copy at
      // d + 1. The indices are looked up from the levels because the two need not agree.
      const int c = dd_get_index_at_level(self->dd, d);
      const int n = dd_get_index_at_level(self->dd, d + 1);
      if (verbose_above(self, 4)) {
        Logger_nlog(logger_of(self), printer_of(self),
                    "BddEnc: creating state variable %N\n  BDD variable index %d, level %d\n", v, c,
                    d);
        Logger_log(logger_of(self), "  BDD next state variable index %d, level %d\n", n, d + 1);
      }
      d += 2;
      pending.state.emplace_back(c, encode_var_at(self, v, c));
      ScopedBdd cb(self->dd, bdd_new_var_with_index(self->dd, c));
      push_bdd(self, MINTERM_STATE, cb.get());
      push_bdd(self, MINTERM_STATE_FROZEN, cb.get());
      // The array of all variables takes the current copy only; the next copy goes into
      // MINTERM_NEXT alone.
      push_bdd(self, MINTERM_ALL, cb.get());
      pending.next.emplace_back(n, encode_var_at(self, next_of(self, v), n));
      ScopedBdd nb(self->dd, bdd_new_var_with_index(self->dd, n));
      push_bdd(self, MINTERM_NEXT, nb.get());
      // Both copies are counted, so three Boolean state variables make 6. Code that counts states
      // has to halve this.
      self->state_vars_num += 2;
      drop_bdd(self, &self->state_vars_bdd);
      drop_bdd(self, &self->next_state_vars_bdd);
      // Both maps send their target to itself. With c = 1 and n = 2, going to next sends 1 and 2
      // to 2, and going to current sends both to 1.
      self->current2next[static_cast<size_t>(c)] = n;
      self->current2next[static_cast<size_t>(n)] = n;
      self->next2current[static_cast<size_t>(n)] = c;
      self->next2current[static_cast<size_t>(c)] = c;
      self->perms_stale = true;
      drop_state_frozen_cache(self);
      continue;
    }
    const bool input = SymbTable_is_symbol_input_var(st, v);
    const int i = dd_get_index_at_level(self->dd, d);
    if (verbose_above(self, 4)) {
      Logger_nlog(logger_of(self), printer_of(self),
                  input
                      ? "BddEnc: creating input variable %N\n  BDD input variable index %d, "
                        "level %d\n"
                      : "BddEnc: creating frozen variable %N\n  BDD variable index %d, level %d\n",
                  v, i, d);
    }
    d += 1;
    (input ? pending.input : pending.frozen).emplace_back(i, encode_var_at(self, v, i));
    ScopedBdd b(self->dd, bdd_new_var_with_index(self->dd, i));
    // Input and frozen variables have no next copy, so they map to themselves and a shift between
    // current and next leaves them alone.
    self->current2next[static_cast<size_t>(i)] = i;
    self->next2current[static_cast<size_t>(i)] = i;
    self->perms_stale = true;
    if (input) {
      push_bdd(self, MINTERM_INPUT, b.get());
      push_bdd(self, MINTERM_ALL, b.get());
      ++self->input_vars_num;
      // The cached input cube and masks no longer cover all inputs once this one exists, so they
      // are built again on the next request.
      drop_input_cache(self);
    } else {
      push_bdd(self, MINTERM_FROZEN, b.get());
      push_bdd(self, MINTERM_STATE_FROZEN, b.get());
      push_bdd(self, MINTERM_ALL, b.get());
      ++self->frozen_vars_num;
      drop_bdd(self, &self->frozen_vars_bdd);
      drop_state_frozen_cache(self);
    }
  }
}

void encode_constants(BddEnc_ptr self, SymbLayer_ptr layer) {
  SymbLayerIter iter;
  for (SymbLayer_gen_iter(layer, &iter, STT_CONSTANT); !SymbLayer_iter_is_end(layer, &iter);
       SymbLayer_iter_next(layer, &iter)) {
    node_ptr c = SymbLayer_iter_get_symbol(layer, &iter);
    if (verbose_above(self, 4)) {
      Logger_nlog(logger_of(self), printer_of(self), "BddEnc: encoding constant %N\n", c);
    }
    // The local reference is held only until the constant has been entered in the cache.
    add_ptr leaf = add_leaf(self->dd, c);
    BddEncCache_new_constant(self->cache, c, leaf);
    add_free(self->dd, leaf);
  }
}

// Tracks how new variables lie in the wanted order: none met yet, new ones met with nothing old
// after them, or an old one met after a new one. Only the last calls for a reshuffle, because
// plain appending at the bottom already gives the second.
enum class CommitState { NONE, NEW, REORDER };

// The deepest level of a variable's bits, next-state copies included; -1
// when it has no encoded bit.
int deepest_level(BddEnc_ptr self, node_ptr name) {
  int deepest = -1;
  auto take = [&](node_ptr bit) {
    auto found = self->name2index.find(bit);
    // A bit that is not encoded yet adds nothing, so a variable with no encoded bit ends with -1.
    if (found == self->name2index.end()) return;
    const int index = found->second;
    deepest = std::max(deepest, dd_get_level_at_index(self->dd, index));
    // For an input or frozen bit this is the same index, so the second comparison changes nothing.
    // For a state bit it is the next copy, which also has to lie above an insertion point.
    const int next = self->current2next[static_cast<size_t>(index)];
    deepest = std::max(deepest, dd_get_level_at_index(self->dd, next));
  };
  BoolEnc_ptr bool_enc = bool_enc_of(self);
  // A variable without an encoding, or one that is not scalar, is looked up under its own name; a
  // scalar one is spread over several bits, and the deepest of them counts.
  if (BoolEnc_get_var_encoding(bool_enc, name) == nullptr ||
      !BoolEnc_is_var_scalar(bool_enc, name)) {
    take(name);
    return deepest;
  }
  NodeList_ptr bits = BoolEnc_get_var_bits(bool_enc, name);
  NODE_LIST_FOREACH(bits, it) take(NodeList_get_elem_at(bits, it));
  NodeList_destroy(bits);
  return deepest;
}

// Inserts the t levels of a block right below where the placement asks
// for it and returns the first of them; -1 leaves the block to the usual
// placement (at the bottom or in freed levels). New levels in the middle
// are taken only between blocks, and only when no freed variables wait
// for reuse, so that every block and the reuse of freed levels stay as
// they would be. The new variables get the indices an append would give.
// The handler's group levels are left stale: the caller reserves the
// block's group later, with the others of its batch.
int insert_placed_block(BddEnc_ptr self, node_ptr anchor, node_ptr after, int t) {
  if (!self->index_gaps.empty()) return -1;
  const int deepest = deepest_level(self, after != nullptr ? after : anchor);
  if (deepest < 0) return -1;
  const int level = deepest + 1;
  // An anchor that is already the last variable needs no insertion, since the usual append puts
  // the block there. With the deepest bit at level 6 the block would start at 7, and that level
  // must not cut an existing block.
  if (level > self->used_levels || !dd_level_between_blocks(self->dd, level)) return -1;
  // The reference returned is released at once, because create_block_vars asks for the same
  // variables again through their indices.
  for (int i = 0; i < t; ++i) add_free(self->dd, add_new_var_at_level(self->dd, level + i));
  self->used_levels += t;
  return level;
}

// Blocks inserted in the middle whose groups are not reserved yet. Each
// insertion moves every group below it, so the handler's levels are brought
// up to date once for the whole batch instead of after every insertion,
// which made a commit of many placed blocks quadratic. The fresh levels sit
// between blocks and no later insertion falls inside them, so each group is
// reserved where it would have been at once; the order of the reservations
// (and so of the identifiers) is kept.
struct PlacedBatch {
  struct Block {
    SymbLayer_ptr layer;
    int index;  // the variable at the block's first level
    int size;
    int chunk;
  };
  std::vector<Block> blocks;

  void reserve(BddEnc_ptr self) {
    if (blocks.empty()) return;
    VarsHandler_update_levels(self->dd_vars_hndr);
    for (const Block& b : blocks) {
      // The level is looked up again from the index, because blocks inserted later may have pushed
      // this one down while its index stayed the same. The variables already exist at that place,
      // so the level returned is not needed.
      create_block(self, b.layer, dd_get_level_at_index(self->dd, b.index), b.size, b.chunk, true);
    }
    blocks.clear();
  }
};

// The placement asked for a commit holds for that commit only, however it
// is left.
struct PlacementScope {
  explicit PlacementScope(BddEnc_ptr enc) : self(enc) {}
  ~PlacementScope() { self->placement.clear(); }
  PlacementScope(const PlacementScope&) = delete;
  PlacementScope& operator=(const PlacementScope&) = delete;
  BddEnc_ptr self;
};

// Commits the layer and its Boolean counterpart, encodes their constants, then creates the missing
// variables. The wanted order over the committed layers is computed first, new variables are
// gathered into blocks, and the blocks are placed. Existing variables are reshuffled only when the
// new ones could not simply follow them.
void bdd_enc_commit_layer(BaseEnc_ptr base, const char* layer_name) {
  BddEnc_ptr self = BDD_ENC(base);
  PlacementScope placement(self);
  SymbTable_ptr st = bdd_enc_table_of(self);
  if (opt_verbose_level_ge(opts_of(self), 4)) {
    Logger_log(logger_of(self), "BddEnc committing layer '%s'\n", layer_name);
  }
  // The base commit comes first because the list of committed layers, read further down to compute
  // the wanted order, must already include this layer.
  bool_enc_client_commit_layer(base, layer_name);
  const char* bool_name = BoolEnc_scalar_layer_to_bool_layer(bool_enc_of(self), layer_name);
  SymbLayer_ptr layer = SymbTable_get_layer(st, layer_name);
  SymbLayer_ptr bool_layer = SymbTable_get_layer(st, bool_name);
  if (bool_layer != nullptr) bool_enc_client_commit_layer(base, bool_name);
  encode_constants(self, layer);
  if (bool_layer != nullptr) encode_constants(self, bool_layer);

  bool ignored = false;
  NodeList_ptr just_layer = NodeList_create_from_element(reinterpret_cast<node_ptr>(layer));
  NodeList_ptr fresh = bdd_enc_get_vars_list(self, just_layer, &ignored);
  NodeList_destroy(just_layer);
  // Holds the variables and bits that belong to the layer being committed; the walk over all
  // layers uses it to tell new entries from old ones.
  std::set<node_ptr> in_new;
  NODE_LIST_FOREACH(fresh, iter) in_new.insert(NodeList_get_elem_at(fresh, iter));
  NodeList_destroy(fresh);

  NodeList_ptr layers = NodeList_create();
  NodeList_ptr committed = BaseEnc_get_committed_layers(base);
  NODE_LIST_FOREACH(committed, iter) {
    SymbLayer_ptr l = SYMB_LAYER(NodeList_get_elem_at(committed, iter));
    // Layers without a Boolean counterpart are left out of the ordering. The bits of scalar
    // variables are reached through their scalar layer by bdd_enc_get_vars_list.
    if (SymbTable_get_layer(st, BoolEnc_scalar_layer_to_bool_layer(
                                    bool_enc_of(self), SymbLayer_get_name(l))) != nullptr) {
      NodeList_append(layers, reinterpret_cast<node_ptr>(l));
    }
  }
  bool interleaved = false;
  NodeList_ptr all = bdd_enc_get_vars_list(self, layers, &interleaved);
  NodeList_destroy(layers);

  // The wanted order W and the new groups G.
  std::vector<node_ptr> wanted;
  std::set<node_ptr> in_wanted;
  std::vector<std::vector<node_ptr>> new_groups;
  std::unordered_map<int, size_t> group_of_ord;  // order group -> index in new_groups
  CommitState state = CommitState::NONE;
  int g0 = 0;
  node_ptr previous_new = nullptr;
  auto note = [&](bool is_new) {
    if (is_new) {
      if (state == CommitState::NONE) state = CommitState::NEW;
    } else if (state == CommitState::NEW) {
      state = CommitState::REORDER;
    }
  };
  std::set<node_ptr> in_all;
  NODE_LIST_FOREACH(all, iter) in_all.insert(NodeList_get_elem_at(all, iter));
  NODE_LIST_FOREACH(all, iter) {
    node_ptr v = NodeList_get_elem_at(all, iter);
    const int g = OrdGroups_get_var_group(self->ord_groups, v);
    // A variable outside the order groups takes its place as it is met. A new one opens a block of
    // its own, except that successive bits of the same scalar variable share one, so that they
    // stay together.
    if (g < 0) {
      if (in_wanted.insert(v).second) wanted.push_back(v);
      const bool is_new = in_new.count(v) > 0;
      if (is_new) {
        const bool same_scalar = previous_new != nullptr && node_get_type(v) == BIT &&
                                 node_get_type(previous_new) == BIT && car(v) == car(previous_new);
        if (!same_scalar) new_groups.emplace_back();
        new_groups.back().push_back(v);
        previous_new = v;
      }
      note(is_new);
      continue;
    }
    if (g < g0) continue;
    // The first variable met from group g brings in all groups from g0 up to g, so groups keep
    // their numbering whatever the layers say. If group 2 is met first, groups 0, 1 and 2 are
    // emitted and g0 becomes 3; later variables of those groups are then skipped.
    for (int h = g0; h <= g; ++h) {
      NodeList_ptr members = OrdGroups_get_vars_in_group(self->ord_groups, h);
      NODE_LIST_FOREACH(members, m) {
        node_ptr u = NodeList_get_elem_at(members, m);
        // A group may name variables that are not in the committed layers; these get no place in
        // the order.
        if (in_all.count(u) == 0 || in_wanted.count(u) > 0) continue;
        in_wanted.insert(u);
        wanted.push_back(u);
        const bool is_new = in_new.count(u) > 0;
        if (is_new) {
          auto found = group_of_ord.find(h);
          if (found == group_of_ord.end()) {
            found = group_of_ord.emplace(h, new_groups.size()).first;
            new_groups.emplace_back();
          }
          new_groups[found->second].push_back(u);
        }
        note(is_new);
      }
    }
    g0 = g + 1;
  }
  NodeList_destroy(all);

  {
    PendingCubes pending(self->dd);
    std::unordered_map<node_ptr, node_ptr> last_below;  // anchor -> last variable placed below it
    PlacedBatch batch;
    for (const std::vector<node_ptr>& members : new_groups) {
      // A state variable needs a level for its current and one for its next copy, other variables
      // need one. Three state variables give k = 2 and t = 6.
      const int k = SymbTable_is_symbol_state_var(st, members.front()) ? 2 : 1;
      const int t = static_cast<int>(members.size()) * k;
      if (t == 0) continue;
      // Reordering must not move levels between the choice of a level and the creation of the
      // variables there.
      ReorderingLock lock(self);
      // A placement request is honoured only for a block with a single member; larger blocks go
      // the usual way.
      auto hint =
          members.size() == 1 ? self->placement.find(members.front()) : self->placement.end();
      int level = -1;
      if (hint != self->placement.end()) {
        // Several variables may ask for the same anchor. The first goes right below it and the
        // next one below the first, so they end up in the order in which they were processed and
        // not reversed.
        node_ptr& last = last_below[hint->second];
        level = insert_placed_block(self, hint->second, last, t);
        last = members.front();
      }
      SymbLayer_ptr owner = SymbTable_variable_get_layer(st, members.front());
      if (owner == nullptr) owner = layer;
      if (level >= 0) {
        create_block_vars(self, members, level, pending);
        // The block is remembered by index because later insertions can shift its level.
        batch.blocks.push_back({owner, dd_get_index_at_level(self->dd, level), t, k});
        continue;
      }
      // The usual placement reads the group levels.
      batch.reserve(self);
      level = choose_block_level(self, t, k, members.size() == 1);
      const int obtained = create_block(self, owner, level, t, k, true);
      // A block placed in freed levels lies below the current maximum and must not lower it, hence
      // the max. A block of 2 obtained at level 9 raises used_levels to 10.
      self->used_levels = std::max(self->used_levels, obtained + t - 1);
      create_block_vars(self, members, obtained, pending);
    }
    // The remaining reservations and the cubes both read levels, so reordering stays off until
    // they are finished.
    ReorderingLock lock(self);
    batch.reserve(self);
    flush_pending_cubes(self, pending);
  }

  if (state == CommitState::REORDER) {
    // Blocks may have been inserted or moved since the handler last looked, and the steps below
    // read its levels.
    VarsHandler_update_levels(self->dd_vars_hndr);
    if (interleaved) bdd_enc_dissolve_committed_groups(self);
    // An order that dynamic reordering has improved is not overwritten. The count is compared with
    // the one taken at creation or at the last BddEnc_reset_reordering_count, so a reset allows
    // reshuffling again.
    if (dd_get_reorderings(self->dd) == self->curr_reorderings) {
      if (verbose_above(self, 4)) {
        Logger_log(logger_of(self), "BddEnc: Reshuffling layer '%s'...\n", layer_name);
      }
      NodeList_ptr order = NodeList_create();
      for (node_ptr v : wanted) NodeList_append(order, v);
      bdd_enc_shuffle_variables_order(self, order);
      NodeList_destroy(order);
    } else if (verbose_above(self, 0)) {
      Logger_log(logger_of(self),
                 "BddEnc: Warning:\nSkipping reshuffle as dynamic reordering occurred.\n");
    }
    VarsHandler_update_levels(self->dd_vars_hndr);
    // The groups were dissolved above whether or not the reshuffle ran, so they are built again in
    // both cases. Each variable now gets a block of its own, of two levels for a state variable,
    // because interleaving can separate the bits of one scalar variable.
    if (interleaved) {
      for (node_ptr v : wanted) {
        const int k = SymbTable_is_symbol_state_var(st, v) ? 2 : 1;
        SymbLayer_ptr owner = SymbTable_variable_get_layer(st, v);
        create_block(self, owner, dd_get_level_at_index(self->dd, self->name2index[v]), k, k,
                     false);
      }
    }
  }
}

// Does nothing for a layer without groups. The entry is erased at the end, so a second call for
// the same layer cannot release an identifier twice.
void release_layer_groups(BddEnc_ptr self, SymbLayer_ptr layer, const char* what) {
  auto it = self->layer2groups.find(layer);
  if (it == self->layer2groups.end()) return;
  if (verbose_above(self, 5)) {
    Logger_log(logger_of(self), what, SymbLayer_get_name(layer));
  }
  // Without the lock, a reordering could run while only some of the layer's groups are gone.
  bdd_enc_lock_reordering(self);
  for (GroupInfo_ptr id : it->second) VarsHandler_release_group(self->dd_vars_hndr, id);
  bdd_enc_unlock_reordering(self);
  self->layer2groups.erase(it);
}

// Returns the index to the gaps and wipes what the tables hold about it. The cleared name makes
// full_permutation treat the slot as unmapped, so the zeros written to the two maps are not used
// as targets.
void forget_var(BddEnc_ptr self, node_ptr name, int index) {
  add_gap(self, index);
  BddEncCache_remove_boolean_var(self->cache, name);
  self->index2name[static_cast<size_t>(index)] = nullptr;
  self->current2next[static_cast<size_t>(index)] = 0;
  self->next2current[static_cast<size_t>(index)] = 0;
  self->perms_stale = true;
  self->name2index.erase(name);
}

// Replaces the cube by one without the variable. The old cube is released only after the new one
// has been computed from it.
void cube_remove(BddEnc_ptr self, add_ptr* cube, int index) {
  add_ptr var = add_new_var_with_index(self->dd, index);
  add_ptr r = add_cube_diff(self->dd, *cube, var);
  add_free(self->dd, var);
  add_free(self->dd, *cube);
  *cube = r;
}

void remove_layer_vars(BddEnc_ptr self, SymbLayer_ptr layer) {
  SymbTable_ptr st = bdd_enc_table_of(self);
  SymbLayerIter iter;
  for (SymbLayer_gen_iter(layer, &iter, STT_CONSTANT); !SymbLayer_iter_is_end(layer, &iter);
       SymbLayer_iter_next(layer, &iter)) {
    node_ptr c = SymbLayer_iter_get_symbol(layer, &iter);
    if (verbose_above(self, 4)) {
      Logger_nlog(logger_of(self), printer_of(self), "BddEnc: removing constant %N\n", c);
    }
    if (BddEncCache_is_constant_encoded(self->cache, c))
      BddEncCache_remove_constant(self->cache, c);
  }
  for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
       SymbLayer_iter_next(layer, &iter)) {
    node_ptr v = SymbLayer_iter_get_symbol(layer, &iter);
    auto found = self->name2index.find(v);
    if (found == self->name2index.end()) continue;  // not a Boolean variable
    const int c = found->second;
    if (verbose_above(self, 4)) {
      Logger_nlog(logger_of(self), printer_of(self), "BddEnc: removing variable %N (index = %d)\n",
                  v, c);
    }
    if (SymbTable_is_symbol_state_var(st, v)) {
      // The next index must be read before forget_var clears the entry for c.
      const int n = self->current2next[static_cast<size_t>(c)];
      cube_remove(self, &self->state_vars_add, c);
      cube_remove(self, &self->next_state_vars_add, n);
      drop_bdd(self, &self->state_vars_bdd);
      drop_bdd(self, &self->next_state_vars_bdd);
      remove_from_array(self, MINTERM_STATE, c);
      remove_from_array(self, MINTERM_STATE_FROZEN, c);
      remove_from_array(self, MINTERM_ALL, c);
      remove_from_array(self, MINTERM_NEXT, n);
      // Both copies give back their index, so two neighbouring ones become free for another state
      // variable.
      forget_var(self, v, c);
      forget_var(self, next_of(self, v), n);
      self->state_vars_num -= 2;
      drop_state_frozen_cache(self);
    } else if (SymbTable_is_symbol_input_var(st, v)) {
      cube_remove(self, &self->input_vars_add, c);
      remove_from_array(self, MINTERM_INPUT, c);
      remove_from_array(self, MINTERM_ALL, c);
      forget_var(self, v, c);
      --self->input_vars_num;
      drop_input_cache(self);
    } else {
      cube_remove(self, &self->frozen_vars_add, c);
      drop_bdd(self, &self->frozen_vars_bdd);
      remove_from_array(self, MINTERM_FROZEN, c);
      remove_from_array(self, MINTERM_STATE_FROZEN, c);
      remove_from_array(self, MINTERM_ALL, c);
      forget_var(self, v, c);
      --self->frozen_vars_num;
      drop_state_frozen_cache(self);
    }
  }
}

void clean_cache_about(BddEnc_ptr self, SymbLayer_ptr layer) {
  SymbLayerIter iter;
  SymbLayer_gen_iter(layer, &iter, STT_ALL);
  // The symbols are listed while the layer is still committed, and the evaluations that the cache
  // holds about them are discarded. Otherwise a later lookup could return a diagram over variables
  // that are gone.
  NodeList_ptr symbols = SymbLayer_iter_to_list(layer, iter);
  BddEncCache_clean_evaluation_about(self->cache, symbols);
  NodeList_destroy(symbols);
}

// Undoes a commit in stages: groups first, then variables and constants, then cached evaluations,
// and the base bookkeeping last. Each stage covers both the layer and its Boolean counterpart
// before the next begins.
void bdd_enc_remove_layer(BaseEnc_ptr base, const char* layer_name) {
  BddEnc_ptr self = BDD_ENC(base);
  SymbTable_ptr st = bdd_enc_table_of(self);
  SymbLayer_ptr layer = SymbTable_get_layer(st, layer_name);
  const char* bool_name = BoolEnc_scalar_layer_to_bool_layer(bool_enc_of(self), layer_name);
  SymbLayer_ptr bool_layer = SymbTable_get_layer(st, bool_name);
  for (SymbLayer_ptr l : {layer, bool_layer}) {
    if (l != nullptr)
      release_layer_groups(self, l, "BddEnc: removing dd groups associated with layer '%s'\n");
  }
  for (SymbLayer_ptr l : {layer, bool_layer}) {
    if (l != nullptr) remove_layer_vars(self, l);
  }
  for (SymbLayer_ptr l : {layer, bool_layer}) {
    if (l != nullptr) clean_cache_about(self, l);
  }
  for (std::vector<bdd_ptr>& array : self->minterms) {
    // The removals above left nulls in the arrays. They have to go before pick_one passes an array
    // on as a plain list of variables.
    array.erase(std::remove(array.begin(), array.end(), nullptr), array.end());
  }
  bool_enc_client_remove_layer(base, layer_name);
  if (bool_layer != nullptr && BaseEnc_layer_occurs(base, bool_name)) {
    bool_enc_client_remove_layer(base, bool_name);
  }
}

// Releases the diagrams and groups while the manager and handler can still be reached through
// self, then tears down the base and deletes the record. The manager and the handler themselves
// are not destroyed here.
void bdd_enc_finalize(Object_ptr object, void*) {
  BddEnc_ptr self = BDD_ENC(object);
  BddEncCache_destroy(self->cache);
  OrdGroups_destroy(self->ord_groups);
  for (std::vector<bdd_ptr>& array : self->minterms) {
    for (bdd_ptr b : array) {
      if (b != nullptr) bdd_free(self->dd, b);
    }
  }
  for (add_ptr* a : {&self->input_vars_add, &self->state_vars_add, &self->next_state_vars_add,
                     &self->frozen_vars_add, &self->input_vars_mask_add,
                     &self->state_frozen_vars_mask_add, &self->state_frozen_input_vars_mask_add}) {
    drop_add(self, a);
  }
  for (bdd_ptr* b :
       {&self->input_vars_bdd, &self->state_vars_bdd, &self->next_state_vars_bdd,
        &self->frozen_vars_bdd, &self->state_frozen_vars_bdd, &self->input_vars_mask_bdd,
        &self->state_frozen_vars_mask_bdd, &self->state_frozen_input_vars_mask_bdd}) {
    drop_bdd(self, b);
  }
  std::vector<SymbLayer_ptr> layers;
  // The keys are copied first because release_layer_groups erases entries from the very map that
  // would be walked.
  for (auto& [layer, groups] : self->layer2groups) layers.push_back(layer);
  for (SymbLayer_ptr layer : layers) {
    release_layer_groups(self, layer, "BddEnc: releasing dd groups associated with layer '%s'\n");
  }
  for (add_ptr a : self->failure_checked) add_free(self->dd, a);
  if (self->support_cube != nullptr) add_free(self->dd, self->support_cube);
  for (BddEncPrintFrame* frame : self->print_stack) delete frame;
  bool_enc_client_deinit(BOOL_ENC_CLIENT(self));
  delete self;
}

// Converts the ADD cube on first use and keeps the result in the slot. The caller gets a reference
// of its own, so a later drop of the cache does not take the diagram away from it.
bdd_ptr cube_bdd(BddEnc_ptr self, bdd_ptr* cache, add_ptr cube) {
  if (*cache == nullptr) *cache = add_to_bdd(self->dd, cube);
  return bdd_dup(*cache);
}

double count_over(const BddEnc_ptr self, bdd_ptr b, int nvars) {
  return bdd_count_minterm(self->dd, b, nvars);
}

bdd_ptr pick_one(const BddEnc_ptr self, bdd_ptr b, BddEncMintermArray which) {
  std::vector<bdd_ptr>& vars = self->minterms[which];
  // With no variables in the class there is nothing to choose, and the set itself is returned with
  // a new reference, so the caller frees the result in both cases.
  if (vars.empty()) return bdd_dup(b);
  return bdd_pick_one_minterm(self->dd, b, vars.data(), static_cast<int>(vars.size()));
}

}  // namespace

// ---------------------------------------------------------------------------

void bdd_enc_lock_reordering(BddEnc_ptr self) {
  // Only the outermost lock saves the state and switches reordering off. A nested lock that saved
  // again would record "off" and lose the setting to restore.
  if (self->reord_locked_num == 0) {
    self->saved_reord_status = dd_reordering_status(self->dd, &self->saved_reord_method);
    if (self->saved_reord_status == 1) dd_autodyn_disable(self->dd);
  }
  ++self->reord_locked_num;
}

// Must match one earlier lock. Reordering is switched on again, with the saved method, only when
// the count returns to 0 and it was on at the first lock.
void bdd_enc_unlock_reordering(BddEnc_ptr self) {
  if (--self->reord_locked_num == 0 && self->saved_reord_status == 1) {
    dd_autodyn_enable(self->dd, self->saved_reord_method);
  }
}

// Lists the Boolean variables and bits of the given layers in the order chosen by the options; the
// caller destroys the list. Variables that cannot be turned into bits are passed over silently.
NodeList_ptr bdd_enc_get_vars_list(BddEnc_ptr self, NodeList_ptr layers, bool* interleaved) {
  SymbTable_ptr st = bdd_enc_table_of(self);
  const int kind = get_vars_order_type(opts_of(self));
  std::vector<uint32_t> masks;
  // Each mask is one pass over a layer, so their order decides whether inputs come before or after
  // the state and frozen variables. The topological kinds use a single pass and keep the layer's
  // own order.
  switch (kind) {
    case VARS_ORD_INPUTS_BEFORE:
    case VARS_ORD_INPUTS_BEFORE_BI:
      masks = {STT_INPUT_VAR, STT_SF_VAR};
      break;
    case VARS_ORD_INPUTS_AFTER:
    case VARS_ORD_INPUTS_AFTER_BI:
      masks = {STT_SF_VAR, STT_INPUT_VAR};
      break;
    case VARS_ORD_TOPOLOGICAL:
    case VARS_ORD_TOPOLOGICAL_BI:
      masks = {STT_VAR};
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  // Relies on the _BI kinds having the highest values of the enumeration. In those kinds the bits
  // are merged into a sorted list and not appended variable by variable.
  const bool bi = kind >= VARS_ORD_INPUTS_BEFORE_BI;
  const bool words_unbooleanizable = !opt_bdd_encoding_word_bits(opts_of(self));
  NodeList_ptr result = NodeList_create();
  node_ptr sorting_cache = nullptr;
  hash_ptr cache = new_assoc();
  auto take = [&](node_ptr v) {
    if (bi) {
      Enc_append_bit_to_sorted_list(st, result, v, &sorting_cache);
    } else {
      NodeList_append(result, v);
    }
  };
  NODE_LIST_FOREACH(layers, li) {
    SymbLayer_ptr layer = SYMB_LAYER(NodeList_get_elem_at(layers, li));
    for (uint32_t mask : masks) {
      SymbLayerIter iter;
      for (SymbLayer_gen_iter(layer, &iter, mask); !SymbLayer_iter_is_end(layer, &iter);
           SymbLayer_iter_next(layer, &iter)) {
        node_ptr v = SymbLayer_iter_get_symbol(layer, &iter);
        if (SymbTable_is_symbol_bool_var(st, v)) {
          take(v);
        } else if (Compile_is_expr_booleanizable(st, v, words_unbooleanizable, cache)) {
          NodeList_ptr bits = BoolEnc_get_var_bits(bool_enc_of(self), v);
          NODE_LIST_FOREACH(bits, b) take(NodeList_get_elem_at(bits, b));
          NodeList_destroy(bits);
        }
      }
    }
  }
  free_assoc(cache);
  free_list(bdd_enc_nodes_of(self), sorting_cache);
  *interleaved = bi && NodeList_get_length(layers) > 1;
  return result;
}

// Takes over ord_groups: the finalizer destroys it whether it was passed in or created here, so
// the caller must not. The symbol table, Boolean encoding and handler are only borrowed.
BddEnc_ptr BddEnc_create(SymbTable_ptr symb_table, BoolEnc_ptr bool_enc,
                         VarsHandler_ptr dd_vars_hndr, OrdGroups_ptr ord_groups) {
  BddEnc_ptr self = new BddEnc_TAG();
  bool_enc_client_init(BOOL_ENC_CLIENT(self), symb_table, bool_enc);
  self->type_checker = SymbTable_get_type_checker(symb_table);
  self->dd_vars_hndr = dd_vars_hndr;
  self->dd = VarsHandler_get_dd_manager(dd_vars_hndr);
  self->cache = BddEncCache_create(symb_table, self->dd);
  self->ord_groups = ord_groups != nullptr ? ord_groups : OrdGroups_create();
  self->saved_reord_method = 0;
  self->saved_reord_status = 0;
  self->reord_locked_num = 0;
  self->curr_reorderings = dd_get_reorderings(self->dd);
  self->input_vars_num = self->state_vars_num = self->frozen_vars_num = 0;
  // The three tables start with the same non-zero size, which the doubling in ensure_index needs,
  // and must keep equal sizes afterwards.
  self->index2name.assign(kInitialTableSize, nullptr);
  self->current2next.assign(kInitialTableSize, 0);
  self->next2current.assign(kInitialTableSize, 0);
  self->perms_stale = true;
  for (std::vector<bdd_ptr>& array : self->minterms) array.reserve(kInitialTableSize);
  self->used_levels = 0;
  // The constant true is the cube of no variables, so commits can conjoin to it without a special
  // case for the first one.
  self->input_vars_add = add_true(self->dd);
  self->state_vars_add = add_true(self->dd);
  self->next_state_vars_add = add_true(self->dd);
  self->frozen_vars_add = add_true(self->dd);
  self->input_vars_bdd = self->state_vars_bdd = self->next_state_vars_bdd = nullptr;
  self->frozen_vars_bdd = self->state_frozen_vars_bdd = nullptr;
  self->enforce_constant = false;
  self->input_vars_mask_add = self->state_frozen_vars_mask_add = nullptr;
  self->state_frozen_input_vars_mask_add = nullptr;
  self->input_vars_mask_bdd = self->state_frozen_vars_mask_bdd = nullptr;
  self->state_frozen_input_vars_mask_bdd = nullptr;
  // Installed after bool_enc_client_init, which sets its own versions of these three.
  OBJECT(self)->finalize = bdd_enc_finalize;
  BASE_ENC(self)->commit_layer = bdd_enc_commit_layer;
  BASE_ENC(self)->remove_layer = bdd_enc_remove_layer;
  return self;
}

void BddEnc_destroy(BddEnc_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

VarsHandler_ptr BddEnc_get_dd_vars_handler(const BddEnc_ptr self) {
  return self->dd_vars_hndr;
}
DDMgr_ptr BddEnc_get_dd_manager(const BddEnc_ptr self) {
  return self->dd;
}
OrdGroups_ptr BddEnc_get_ord_groups(const BddEnc_ptr self) {
  return self->ord_groups;
}

// Looking up a name can change the encoding: if the variable's layer is not committed yet, it is
// committed here. For a next-state name the layer is found through the variable inside it. The
// name must then be a Boolean variable or bit; a scalar name has no index and at() throws.
int BddEnc_get_var_index_from_name(BddEnc_ptr self, node_ptr name) {
  node_ptr var = node_get_type(name) == NEXT ? car(name) : name;
  SymbLayer_ptr layer = SymbTable_variable_get_layer(bdd_enc_table_of(self), var);
  if (layer != nullptr && !BaseEnc_layer_occurs(BASE_ENC(self), SymbLayer_get_name(layer))) {
    BaseEnc_commit_layer(BASE_ENC(self), SymbLayer_get_name(layer));
  }
  return self->name2index.at(name);
}

// Gives nullptr for an index whose variable was removed or that never had one, and throws for one
// beyond the table.
node_ptr BddEnc_get_var_name_from_index(const BddEnc_ptr self, int index) {
  return self->index2name.at(static_cast<size_t>(index));
}

bool BddEnc_has_var_at_index(const BddEnc_ptr self, int index) {
  return index >= 0 && static_cast<size_t>(index) < self->index2name.size();
}

namespace {
std::vector<int> full_permutation(const BddEnc_ptr self, const std::vector<int>& map) {
  // The array covers all the manager's variables, also those this encoding did not create, which
  // map to themselves. Freed slots are treated the same way.
  std::vector<int> perm(std::max(map.size(), static_cast<size_t>(dd_get_size(self->dd))));
  for (size_t i = 0; i < perm.size(); ++i) {
    const bool mapped = i < self->index2name.size() && self->index2name[i] != nullptr;
    perm[i] = mapped ? map[i] : static_cast<int>(i);
  }
  return perm;
}

// The permutation to the next (to_next) or the current variables.
int* permutation(const BddEnc_ptr self, bool to_next) {
  const size_t size =
      std::max(self->current2next.size(), static_cast<size_t>(dd_get_size(self->dd)));
  // Rebuilt when a variable changed or when the manager grew on its own, which the size shows.
  // Both directions are rebuilt together, so a single flag is enough. The pointer returned is good
  // until the next rebuild.
  if (self->perms_stale || self->to_next_perm.size() != size) {
    self->to_next_perm = full_permutation(self, self->current2next);
    self->to_current_perm = full_permutation(self, self->next2current);
    self->perms_stale = false;
  }
  return to_next ? self->to_next_perm.data() : self->to_current_perm.data();
}
}  // namespace

// Next variables already present in the diagram stay where they are, because the map sends them to
// themselves; so do inputs and frozen variables.
bdd_ptr BddEnc_state_var_to_next_state_var(const BddEnc_ptr self, bdd_ptr states) {
  return bdd_permute(self->dd, states, permutation(self, true));
}

bdd_ptr BddEnc_next_state_var_to_state_var(const BddEnc_ptr self, bdd_ptr next_states) {
  return bdd_permute(self->dd, next_states, permutation(self, false));
}

add_ptr BddEnc_state_var_to_next_state_var_add(const BddEnc_ptr self, add_ptr states) {
  return add_permute(self->dd, states, permutation(self, true));
}

add_ptr BddEnc_next_state_var_to_state_var_add(const BddEnc_ptr self, add_ptr next_states) {
  return add_permute(self->dd, next_states, permutation(self, false));
}

// Counts the reorderings since creation or since the last reset, not since the manager was made.
int BddEnc_get_reordering_count(const BddEnc_ptr self) {
  return dd_get_reorderings(self->dd) - self->curr_reorderings;
}

void BddEnc_reset_reordering_count(BddEnc_ptr self) {
  self->curr_reorderings = dd_get_reorderings(self->dd);
}

void BddEnc_clean_evaluation_cache(BddEnc_ptr self) {
  BddEncCache_clean_evaluation(self->cache);
}

// Counts the current and the next copies, so the result is twice the number of Boolean state
// variables.
int BddEnc_get_state_vars_num(const BddEnc_ptr self) {
  return self->state_vars_num;
}
int BddEnc_get_input_vars_num(const BddEnc_ptr self) {
  return self->input_vars_num;
}
int BddEnc_get_frozen_vars_num(const BddEnc_ptr self) {
  return self->frozen_vars_num;
}

bdd_ptr BddEnc_get_input_vars_cube(const BddEnc_ptr self) {
  return cube_bdd(self, &self->input_vars_bdd, self->input_vars_add);
}
bdd_ptr BddEnc_get_state_vars_cube(const BddEnc_ptr self) {
  return cube_bdd(self, &self->state_vars_bdd, self->state_vars_add);
}
bdd_ptr BddEnc_get_next_state_vars_cube(const BddEnc_ptr self) {
  return cube_bdd(self, &self->next_state_vars_bdd, self->next_state_vars_add);
}
bdd_ptr BddEnc_get_frozen_vars_cube(const BddEnc_ptr self) {
  return cube_bdd(self, &self->frozen_vars_bdd, self->frozen_vars_add);
}
bdd_ptr BddEnc_get_state_frozen_vars_cube(const BddEnc_ptr self) {
  // Built from the two class cubes and kept until a state or frozen variable is added or removed.
  // The temporary references are released, and the caller gets one of its own.
  if (self->state_frozen_vars_bdd == nullptr) {
    bdd_ptr s = BddEnc_get_state_vars_cube(self);
    bdd_ptr f = BddEnc_get_frozen_vars_cube(self);
    self->state_frozen_vars_bdd = bdd_cube_union(self->dd, s, f);
    bdd_free(self->dd, s);
    bdd_free(self->dd, f);
  }
  return bdd_dup(self->state_frozen_vars_bdd);
}
// Unlike the cubes above, this one is not cached, so it is put together again on each call.
bdd_ptr BddEnc_get_state_next_state_frozen_vars_cube(const BddEnc_ptr self) {
  bdd_ptr sf = BddEnc_get_state_frozen_vars_cube(self);
  bdd_ptr n = BddEnc_get_next_state_vars_cube(self);
  bdd_ptr r = bdd_cube_union(self->dd, sf, n);
  bdd_free(self->dd, sf);
  bdd_free(self->dd, n);
  return r;
}

// Picks over state and frozen variables together, since both make up a state.
bdd_ptr BddEnc_pick_one_state(const BddEnc_ptr self, bdd_ptr states) {
  return pick_one(self, states, MINTERM_STATE_FROZEN);
}
bdd_ptr BddEnc_pick_one_input(const BddEnc_ptr self, bdd_ptr inputs) {
  return pick_one(self, inputs, MINTERM_INPUT);
}

double BddEnc_count_states_of_bdd(const BddEnc_ptr self, bdd_ptr states) {
  // The halving leaves out the next copies: with three Boolean state variables and one frozen, 6 /
  // 2 + 1 = 4 variables are counted over. The diagram should range over these variables only.
  return count_over(self, states, self->state_vars_num / 2 + self->frozen_vars_num);
}
double BddEnc_count_inputs_of_bdd(const BddEnc_ptr self, bdd_ptr inputs) {
  return count_over(self, inputs, self->input_vars_num);
}
double BddEnc_count_states_inputs_of_bdd(const BddEnc_ptr self, bdd_ptr states_inputs) {
  return count_over(self, states_inputs,
                    self->frozen_vars_num + self->input_vars_num + self->state_vars_num / 2);
}

// ---------------------------------------------------------------------------
// Masks: every variable of a class holds one of its legal codes.

namespace {

add_ptr class_mask(BddEnc_ptr self, uint32_t mask) {
  SymbTable_ptr st = bdd_enc_table_of(self);
  add_ptr acc = add_true(self->dd);
  NodeList_ptr layers = BaseEnc_get_committed_layers(BASE_ENC(self));
  NODE_LIST_FOREACH(layers, li) {
    SymbLayer_ptr layer = SYMB_LAYER(NodeList_get_elem_at(layers, li));
    // Bits have no mask of their own; the constraint on their codes comes from the scalar variable
    // in the other layer.
    if (BoolEnc_is_bool_layer(SymbLayer_get_name(layer))) continue;
    SymbLayerIter iter;
    for (SymbLayer_gen_iter(layer, &iter, mask); !SymbLayer_iter_is_end(layer, &iter);
         SymbLayer_iter_next(layer, &iter)) {
      node_ptr v = SymbLayer_iter_get_symbol(layer, &iter);
      SymbType_ptr type = SymbTable_get_var_type(st, v);
      // Only enumerations can leave codes over: three values on two bits use three of four codes.
      // Variables of other types add nothing to the mask.
      if (type == nullptr || !SymbType_is_enum(type)) continue;
      add_ptr m = BddEnc_get_var_mask(self, v);
      add_and_accumulate(self->dd, &acc, m);
      add_free(self->dd, m);
    }
  }
  return acc;
}

add_ptr cached_mask_add(BddEnc_ptr self, add_ptr* slot, uint32_t mask) {
  // The slot is emptied by the drop functions when a variable of the class comes or goes, so a
  // filled slot matches the present variables.
  if (*slot == nullptr) *slot = class_mask(self, mask);
  return add_dup(*slot);
}

// Takes over the reference to mask_add and frees it even when the slot is already filled, so
// callers can pass a getter's result directly.
bdd_ptr cached_mask_bdd(BddEnc_ptr self, bdd_ptr* slot, add_ptr mask_add) {
  if (*slot == nullptr) *slot = add_to_bdd(self->dd, mask_add);
  add_free(self->dd, mask_add);
  return bdd_dup(*slot);
}

}  // namespace

add_ptr BddEnc_get_input_vars_mask_add(BddEnc_ptr self) {
  return cached_mask_add(self, &self->input_vars_mask_add, STT_INPUT_VAR);
}
add_ptr BddEnc_get_state_frozen_vars_mask_add(BddEnc_ptr self) {
  return cached_mask_add(self, &self->state_frozen_vars_mask_add, STT_SF_VAR);
}
add_ptr BddEnc_get_state_frozen_input_vars_mask_add(BddEnc_ptr self) {
  if (self->state_frozen_input_vars_mask_add == nullptr) {
    add_ptr i = BddEnc_get_input_vars_mask_add(self);
    add_ptr sf = BddEnc_get_state_frozen_vars_mask_add(self);
    // Derived from the two class masks, which stay cached, so no further walk over the layers is
    // needed.
    self->state_frozen_input_vars_mask_add = add_and(self->dd, i, sf);
    add_free(self->dd, i);
    add_free(self->dd, sf);
  }
  return add_dup(self->state_frozen_input_vars_mask_add);
}
bdd_ptr BddEnc_get_input_vars_mask_bdd(BddEnc_ptr self) {
  return cached_mask_bdd(self, &self->input_vars_mask_bdd, BddEnc_get_input_vars_mask_add(self));
}
bdd_ptr BddEnc_get_state_frozen_vars_mask_bdd(BddEnc_ptr self) {
  return cached_mask_bdd(self, &self->state_frozen_vars_mask_bdd,
                         BddEnc_get_state_frozen_vars_mask_add(self));
}
bdd_ptr BddEnc_get_state_frozen_input_vars_mask_bdd(BddEnc_ptr self) {
  return cached_mask_bdd(self, &self->state_frozen_input_vars_mask_bdd,
                         BddEnc_get_state_frozen_input_vars_mask_add(self));
}

namespace {
// Consumes the mask but only borrows b. The apply functions can therefore hand over a fresh
// reference from a getter, while their own argument still belongs to their caller.
bdd_ptr conjoin_with(BddEnc_ptr self, bdd_ptr b, bdd_ptr mask) {
  bdd_ptr r = bdd_and(self->dd, b, mask);
  bdd_free(self->dd, mask);
  return r;
}
}  // namespace

bdd_ptr BddEnc_apply_input_vars_mask_bdd(BddEnc_ptr self, bdd_ptr inputs) {
  return conjoin_with(self, inputs, BddEnc_get_input_vars_mask_bdd(self));
}
bdd_ptr BddEnc_apply_state_frozen_vars_mask_bdd(BddEnc_ptr self, bdd_ptr states) {
  return conjoin_with(self, states, BddEnc_get_state_frozen_vars_mask_bdd(self));
}
bdd_ptr BddEnc_apply_state_frozen_input_vars_mask_bdd(BddEnc_ptr self, bdd_ptr states_inputs) {
  return conjoin_with(self, states_inputs, BddEnc_get_state_frozen_input_vars_mask_bdd(self));
}
