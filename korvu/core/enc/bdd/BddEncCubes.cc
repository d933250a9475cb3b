// Cubes of variable sets, minterm enumeration and forced orders.

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/enc/bdd/BddEnc_private.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/node/node_env.h"

namespace {

bool cubes_verbose_above(const BddEnc_ptr self, int level) {
  return opt_verbose_level_gt(node_env_options(bdd_enc_env_of(self)), level);
}
Logger_ptr cubes_logger_of(const BddEnc_ptr self) {
  return node_env_logger(bdd_enc_env_of(self));
}

// Conjoins into cube the Boolean variable v when its class is selected.
void add_selected(BddEnc_ptr self, bdd_ptr* cube, node_ptr v, int mask) {
  // The mask selects classes by bit: 1 current state, 2 next state, 4 input, 8 frozen. A symbol
  // that is none of input, state or frozen leaves the cube untouched, whatever the mask.
  SymbTable_ptr st = bdd_enc_table_of(self);
  const bool input = SymbTable_is_symbol_input_var(st, v);
  const bool state = SymbTable_is_symbol_state_var(st, v);
  const bool frozen = SymbTable_is_symbol_frozen_var(st, v);
  if (!input && !state && !frozen) return;
  bdd_ptr b = BddEnc_expr_to_bdd(self, v, nullptr);
  if ((input && (mask & 4)) || (state && (mask & 1)) || (frozen && (mask & 8))) {
    bdd_and_accumulate(self->dd, cube, b);
  }
  // Tested apart from the current copy, so a mask of 3 puts both copies of a state variable into
  // the cube. The next copy is derived from b by renaming, which is why b is freed only at the
  // end.
  if (state && (mask & 2)) {
    bdd_ptr n = BddEnc_state_var_to_next_state_var(self, b);
    bdd_and_accumulate(self->dd, cube, n);
    bdd_free(self->dd, n);
  }
  bdd_free(self->dd, b);
}

// The variable itself when Boolean, else its bits.
void add_var_or_bits(BddEnc_ptr self, bdd_ptr* cube, node_ptr v, int mask) {
  if (SymbTable_is_symbol_bool_var(bdd_enc_table_of(self), v)) {
    add_selected(self, cube, v, mask);
    return;
  }
  // A non-Boolean variable has no diagram variable of its own, so the class test is applied to
  // each of its bits. The list of bits belongs to this function.
  NodeList_ptr bits = BoolEnc_get_var_bits(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self)), v);
  NODE_LIST_FOREACH(bits, it) add_selected(self, cube, NodeList_get_elem_at(bits, it), mask);
  NodeList_destroy(bits);
}

// Chooses one minterm of b over the variables of one class. With no variables in the class there
// is nothing to choose, and the caller gets its own reference to b itself.
bdd_ptr pick(const BddEnc_ptr self, bdd_ptr b, BddEncMintermArray which, bool random) {
  std::vector<bdd_ptr>& vars = self->minterms[which];
  if (vars.empty()) return bdd_dup(b);
  return random ? bdd_pick_one_minterm_rand(self->dd, b, vars.data(), static_cast<int>(vars.size()))
                : bdd_pick_one_minterm(self->dd, b, vars.data(), static_cast<int>(vars.size()));
}

// Fills the first n entries of result, which the caller must have allocated. A class without
// variables has only the empty minterm, so every entry becomes true and no failure is reported.
// Otherwise a non-zero answer from the enumeration is turned into true, meaning failure.
bool pick_all(const BddEnc_ptr self, bdd_ptr b, BddEncMintermArray which, bdd_ptr* result, int n) {
  std::vector<bdd_ptr>& vars = self->minterms[which];
  if (vars.empty()) {
    for (int i = 0; i < n; ++i) result[i] = bdd_true(self->dd);
    return false;
  }
  return bdd_pick_all_terms(self->dd, b, vars.data(), static_cast<int>(vars.size()), result, n) !=
         0;
}

// Calls f with the DD index of each variable of a positive ADD cube.
template <typename F>
void for_each_cube_index(DDMgr_ptr dd, add_ptr cube, F f) {
  // In a positive cube the else branches lead to zero, so following the then branches to the leaf
  // meets each variable once.
  for (add_ptr node = cube; !add_isleaf(node); node = add_then(dd, node)) f(add_index(dd, node));
}

}  // namespace

bdd_ptr BddEnc_get_layer_vars_cube(const BddEnc_ptr self, SymbLayer_ptr layer, int mask) {
  bdd_ptr cube = bdd_true(self->dd);
  bool ignored = false;
  NodeList_ptr layers = NodeList_create_from_element(reinterpret_cast<node_ptr>(layer));
  // The list function takes a list of layers, hence the one-element list. Its result goes straight
  // to add_selected, without the expansion into bits that the set versions below perform.
  NodeList_ptr vars = bdd_enc_get_vars_list(self, layers, &ignored);
  NodeList_destroy(layers);
  NODE_LIST_FOREACH(vars, it) add_selected(self, &cube, NodeList_get_elem_at(vars, it), mask);
  NodeList_destroy(vars);
  return cube;
}

bdd_ptr BddEnc_get_vars_cube(const BddEnc_ptr self, Set_t vars, int mask) {
  // The cube starts as true, the neutral element of conjunction, and an empty set returns just
  // that.
  bdd_ptr cube = bdd_true(self->dd);
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    add_var_or_bits(self, &cube, static_cast<node_ptr>(Set_GetMember(vars, it)), mask);
  }
  return cube;
}

bdd_ptr BddEnc_get_unfiltered_vars_cube(const BddEnc_ptr self, Set_t vars) {
  bdd_ptr cube = bdd_true(self->dd);
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr v = static_cast<node_ptr>(Set_GetMember(vars, it));
    // The form of each member decides the copy: NEXT(v) selects only the next copy (2), while a
    // plain v selects current state, input or frozen (13 = 1 + 4 + 8). For Boolean state variables
    // x and y, the set {x, NEXT(y)} gives x and the next copy of y.
    if (node_get_type(v) == NEXT) {
      add_var_or_bits(self, &cube, car(v), 2);
    } else {
      add_var_or_bits(self, &cube, v, 13);
    }
  }
  return cube;
}

bool BddEnc_is_var_in_cube(const BddEnc_ptr self, node_ptr name, add_ptr cube) {
  // The support of the last cube asked about is remembered, so testing many names against one cube
  // computes it once. Holding a reference to the cube keeps its node alive; without it the address
  // could be reused by another diagram and the pointer comparison would wrongly match.
  if (self->support_cube != cube) {
    if (self->support_cube != nullptr) add_free(self->dd, self->support_cube);
    self->support_cube = add_dup(cube);
    self->support_cube_indices.clear();
    add_ptr vars = add_support(self->dd, cube);
    for_each_cube_index(self->dd, vars, [&](int index) {
      if (static_cast<size_t>(index) >= self->support_cube_indices.size())
        self->support_cube_indices.resize(index + 1, 0);
      // Flags are kept by variable index and not by level, since an index goes on naming the same
      // variable when the order changes.
      self->support_cube_indices[index] = 1;
    });
    add_free(self->dd, vars);
  }
  // The bits' own nodes are walked: a support computation costs as much as
  // the whole variable count, which made a trace step quadratic.
  const std::vector<char>& in_cube = self->support_cube_indices;
  AddArray_ptr value = BddEnc_expr_to_addarray(self, name, nullptr);
  std::vector<add_ptr> pending;
  std::unordered_set<add_ptr> seen;
  for (int i = AddArray_get_size(value) - 1; i >= 0; --i)
    pending.push_back(AddArray_get_n(value, i));
  bool found = false;
  while (!pending.empty() && !found) {
    add_ptr node = pending.back();
    pending.pop_back();
    // Leaves carry no variable, and the seen set stops a shared node from being expanded again;
    // without it the walk could take time exponential in the depth of the diagram.
    if (add_isleaf(node) || !seen.insert(node).second) continue;
    const size_t index = static_cast<size_t>(add_index(self->dd, node));
    // The table reaches only to the highest index in the cube, so a larger index is simply not in
    // it. The first hit ends the loop: one common variable is enough.
    found = index < in_cube.size() && in_cube[index] != 0;
    pending.push_back(add_then(self->dd, node));
    pending.push_back(add_else(self->dd, node));
  }
  // The pending nodes are borrowed from this array, so it must outlive the walk.
  AddArray_destroy(self->dd, value);
  return found;
}

double BddEnc_count_states_of_add(const BddEnc_ptr self, add_ptr add) {
  // The state count includes the next copies, hence the halving. With 6 state bits (3 current, 3
  // next) and 2 frozen ones, the count runs over 3 + 2 = 5 variables, and a constant 1 has 32
  // minterms.
  return add_count_minterm(self->dd, add, self->state_vars_num / 2 + self->frozen_vars_num);
}
double BddEnc_get_minterms_of_bdd(const BddEnc_ptr self, bdd_ptr bdd) {
  return bdd_count_minterm(self->dd, bdd, static_cast<int>(self->minterms[MINTERM_ALL].size()));
}
double BddEnc_get_minterms_of_add(const BddEnc_ptr self, add_ptr add) {
  return add_count_minterm(self->dd, add, static_cast<int>(self->minterms[MINTERM_ALL].size()));
}

bdd_ptr BddEnc_pick_one_input_state(const BddEnc_ptr self, bdd_ptr b) {
  return pick(self, b, MINTERM_ALL, false);
}
bdd_ptr BddEnc_pick_one_state_rand(const BddEnc_ptr self, bdd_ptr b) {
  return pick(self, b, MINTERM_STATE_FROZEN, true);
}
bdd_ptr BddEnc_pick_one_input_rand(const BddEnc_ptr self, bdd_ptr b) {
  return pick(self, b, MINTERM_INPUT, true);
}
bdd_ptr BddEnc_pick_one_input_state_rand(const BddEnc_ptr self, bdd_ptr b) {
  return pick(self, b, MINTERM_ALL, true);
}

bool BddEnc_pick_all_terms_states(const BddEnc_ptr self, bdd_ptr b, bdd_ptr* result, int n) {
  return pick_all(self, b, MINTERM_STATE_FROZEN, result, n);
}
bool BddEnc_pick_all_terms_inputs(const BddEnc_ptr self, bdd_ptr b, bdd_ptr* result, int n) {
  return pick_all(self, b, MINTERM_INPUT, result, n);
}
bool BddEnc_pick_all_terms_states_inputs(const BddEnc_ptr self, bdd_ptr b, bdd_ptr* result, int n) {
  return pick_all(self, b, MINTERM_ALL, result, n);
}

add_ptr BddEnc_apply_input_vars_mask_add(BddEnc_ptr self, add_ptr a) {
  add_ptr mask = BddEnc_get_input_vars_mask_add(self);
  // The conjunction is a new diagram for the caller; the mask is only a temporary reference, and a
  // stays with the caller.
  add_ptr r = add_and(self->dd, a, mask);
  add_free(self->dd, mask);
  return r;
}
add_ptr BddEnc_apply_state_frozen_vars_mask_add(BddEnc_ptr self, add_ptr a) {
  add_ptr mask = BddEnc_get_state_frozen_vars_mask_add(self);
  add_ptr r = add_and(self->dd, a, mask);
  add_free(self->dd, mask);
  return r;
}
add_ptr BddEnc_apply_state_frozen_input_vars_mask_add(BddEnc_ptr self, add_ptr a) {
  add_ptr mask = BddEnc_get_state_frozen_input_vars_mask_add(self);
  add_ptr r = add_and(self->dd, a, mask);
  add_free(self->dd, mask);
  return r;
}

// ---------------------------------------------------------------------------
// Forced orders

void bdd_enc_dissolve_committed_groups(BddEnc_ptr self) {
  // Automatic reordering is held off until the groups are dissolved and the map is emptied, so the
  // order does not move while only some of the blocks are gone.
  bdd_enc_lock_reordering(self);
  for (auto& [layer, groups] : self->layer2groups) {
    if (cubes_verbose_above(self, 5)) {
      Logger_log(cubes_logger_of(self), "BddEnc: dissolving dd groups associated with layer '%s'\n",
                 SymbLayer_get_name(layer));
    }
    for (GroupInfo_ptr id : groups) VarsHandler_dissolve_group(self->dd_vars_hndr, id);
  }
  // The identifiers mean nothing once their groups are dissolved, so they must not stay in the
  // map.
  self->layer2groups.clear();
  bdd_enc_unlock_reordering(self);
}

// One line of the reshuffle log: a label and a right-aligned column per
// entry.
static void log_columns(BddEnc_ptr self, const char* label, int width,
                        const std::vector<int>& values) {
  // Formatted here: the logger's stream takes no field widths.
  std::string line = label;
  for (int v : values) {
    char cell[32];
    // The star takes the column width from the argument: width 3 and value 7 give two spaces, the
    // 7 and a separating space.
    snprintf(cell, sizeof(cell), "%*d ", width, v);
    line += cell;
  }
  Logger_log(cubes_logger_of(self), "%s\n", line.c_str());
}

static std::vector<int> levels_of_indexes(BddEnc_ptr self, int s) {
  std::vector<int> levels(static_cast<size_t>(s));
  for (int i = 0; i < s; ++i) levels[static_cast<size_t>(i)] = dd_get_level_at_index(self->dd, i);
  return levels;
}

// Builds a complete level-to-index table and hands it to the manager. Index 0 comes first, then
// the listed variables with their next copies, then all others by index. With 6 variables and a
// listed state variable at index 3 whose copy is at 4, the table is 0 3 4 1 2 5, followed by -1.
void bdd_enc_shuffle_variables_order(BddEnc_ptr self, NodeList_ptr vars) {
  const int s = dd_get_size(self->dd);
  const bool logs = cubes_verbose_above(self, 5);
  // The number of digits of s: 120 gives 2 + 1 = 3. Zero is handled apart because its logarithm is
  // not finite.
  const int width = s > 0 ? static_cast<int>(std::log10(s)) + 1 : 1;
  if (logs) {
    std::vector<int> indexes(static_cast<size_t>(s));
    for (int i = 0; i < s; ++i) indexes[static_cast<size_t>(i)] = i;
    log_columns(self, "BddEnc:        Index: \t", width, indexes);
    log_columns(self, "BddEnc: Before Level: \t", width, levels_of_indexes(self, s));
  }
  std::vector<int>& table = self->level2index;
  // One entry more than there are variables: the last is never filled and stays -1 after the
  // order.
  table.assign(static_cast<size_t>(s) + 1, -1);
  std::vector<bool> placed(static_cast<size_t>(s), false);
  size_t p = 0;
  auto place = [&](int index) {
    // Skipping indexes already placed or out of range makes the table a permutation, even when the
    // list repeats a variable or names both a variable and its copy.
    if (index >= 0 && index < s && !placed[static_cast<size_t>(index)]) {
      placed[static_cast<size_t>(index)] = true;
      table[p++] = index;
    }
  };
  place(0);
  NODE_LIST_FOREACH(vars, it) {
    node_ptr v = NodeList_get_elem_at(vars, it);
    const int index = BddEnc_get_var_index_from_name(self, v);
    place(index);
    // A listed NEXT node is placed where it stands. For a plain state variable the copy follows at
    // once, unless the list gives that copy a position of its own. The variable must already be
    // encoded, as its index is used directly to find the copy.
    const bool plain_state =
        node_get_type(v) != NEXT && SymbTable_is_symbol_state_var(bdd_enc_table_of(self), v);
    if (plain_state &&
        !NodeList_belongs_to(
            vars, NodeMgr_find_node(node_env_node_mgr(bdd_enc_env_of(self)), NEXT, v, nullptr))) {
      place(self->current2next[static_cast<size_t>(index)]);
    }
  }
  // Variables not listed follow in index order, so their former relative levels are not preserved.
  for (int i = 1; i < s; ++i) place(i);
  bool change = false;
  for (int level = 0; level < s; ++level) {
    // Compares the present order with the table, so that the manager is asked to reorder only if
    // some level differs.
    change = change || dd_get_index_at_level(self->dd, level) != table[static_cast<size_t>(level)];
  }
  if (change) {
    dd_set_order(self->dd, table.data());
  } else if (logs) {
    Logger_log(cubes_logger_of(self), "(No reordering was needed)\n");
  }
  if (!change || !logs) return;
  log_columns(self, "BddEnc:   Lev2Index:  \t", width,
              std::vector<int>(table.begin(), table.begin() + s));
  // The level asked for each index, in the index's column.
  std::string wanted(static_cast<size_t>(s) * static_cast<size_t>(width + 1), ' ');
  for (int level = 0; level < s; ++level) {
    const int index = table[static_cast<size_t>(level)];
    // Inverts the table for the log: each level is written into the column of the index it was
    // assigned to.
    if (index < 0 || index >= s) continue;
    // The level right-aligned in the column, then the column's space.
    std::string cell = std::to_string(level);
    cell.insert(0, cell.size() < static_cast<size_t>(width) ? width - cell.size() : 0, ' ');
    cell += ' ';
    // Each column is width + 1 characters, so with width 2 the cell of index 5 starts at offset
    // 15.
    wanted.replace(static_cast<size_t>(index) * static_cast<size_t>(width + 1),
                   static_cast<size_t>(width + 1), cell);
  }
  Logger_log(cubes_logger_of(self), "BddEnc:    Req Level: \t%s\n", wanted.c_str());
  // Levels are read back from the manager, so this row shows the order obtained, next to the one
  // requested.
  log_columns(self, "BddEnc:  After Level: \t", width, levels_of_indexes(self, s));
}

void BddEnc_place_below(BddEnc_ptr self, node_ptr var, node_ptr below) {
  // Only records the wish; no variable moves here. A later request for the same variable replaces
  // the earlier one.
  self->placement[var] = below;
}

void BddEnc_force_order(BddEnc_ptr self, OrdGroups_ptr groups) {
  SymbTable_ptr st = bdd_enc_table_of(self);
  BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self));
  NodeList_ptr layers = NodeList_create();
  NodeList_ptr committed = BaseEnc_get_committed_layers(BASE_ENC(self));
  NODE_LIST_FOREACH(committed, it) {
    SymbLayer_ptr l = SYMB_LAYER(NodeList_get_elem_at(committed, it));
    // Only committed layers whose Boolean counterpart exists in the symbol table contribute
    // variables to the new order.
    if (SymbTable_get_layer(
            st, BoolEnc_scalar_layer_to_bool_layer(bool_enc, SymbLayer_get_name(l))) != nullptr) {
      NodeList_append(layers, reinterpret_cast<node_ptr>(l));
    }
  }
  bool interleaved = false;
  NodeList_ptr all = bdd_enc_get_vars_list(self, layers, &interleaved);
  NodeList_destroy(layers);
  // The groups may name variables outside these layers; this set filters them out below.
  std::set<node_ptr> in_all;
  NODE_LIST_FOREACH(all, it) in_all.insert(NodeList_get_elem_at(all, it));
  NodeList_ptr wanted = NodeList_create();
  std::vector<std::vector<node_ptr>> new_groups;
  int g0 = 0;
  // Merges the encoded variables with the requested groups. Meeting a variable of group g emits
  // all groups up to g not yet emitted, so groups come out in number order. With variables b, a,
  // c, d, where b has no group and groups 0, 1, 2 hold c, d, a, the result is b c d a.
  NODE_LIST_FOREACH(all, it) {
    node_ptr v = NodeList_get_elem_at(all, it);
    const int g = OrdGroups_get_var_group(groups, v);
    // A variable without a group keeps its place relative to the emitted groups and gets no block
    // of its own.
    if (g < 0) {
      if (!NodeList_belongs_to(wanted, v)) NodeList_append(wanted, v);
      continue;
    }
    // This group went out earlier, together with a group of equal or higher number.
    if (g < g0) continue;
    for (int h = g0; h <= g; ++h) {
      NodeList_ptr members = OrdGroups_get_vars_in_group(groups, h);
      std::vector<node_ptr> group;
      NODE_LIST_FOREACH(members, m) {
        node_ptr u = NodeList_get_elem_at(members, m);
        if (in_all.count(u) == 0 || NodeList_belongs_to(wanted, u)) continue;
        NodeList_append(wanted, u);
        group.push_back(u);
      }
      // A group emptied by the filter is dropped; the code below relies on each group having a
      // first member.
      if (!group.empty()) new_groups.push_back(group);
    }
    g0 = g + 1;
  }
  NodeList_destroy(all);
  // Old blocks must go before their variables are moved apart. This also empties layer2groups,
  // which the last loop fills again.
  if (interleaved) bdd_enc_dissolve_committed_groups(self);
  struct Noted {
    SymbLayer_ptr layer;
    int index;
    int k;
    int size;
  };
  std::vector<Noted> noted;
  for (const std::vector<node_ptr>& group : new_groups) {
    // A state variable takes two adjacent levels, one for each copy, and others take one. The
    // first member decides for the whole group: three state bits make a block of 6 levels in units
    // of 2, three input bits one of 3 in units of 1.
    const int k = SymbTable_is_symbol_state_var(st, group.front()) ? 2 : 1;
    // The index is noted and not the level, because the shuffle changes levels. The block is filed
    // under the layer of the group's first variable.
    noted.push_back(Noted{SymbTable_variable_get_layer(st, group.front()),
                          BddEnc_get_var_index_from_name(self, group.front()), k,
                          static_cast<int>(group.size()) * k});
  }
  if (cubes_verbose_above(self, 4))
    Logger_log(cubes_logger_of(self), "BddEnc: Reshuffling all layers....");
  bdd_enc_shuffle_variables_order(self, wanted);
  if (cubes_verbose_above(self, 1)) Logger_log(cubes_logger_of(self), "done\n");
  NodeList_destroy(wanted);
  // The handler has to learn the new levels before blocks are reserved by level.
  VarsHandler_update_levels(self->dd_vars_hndr);
  for (const Noted& n : noted) {
    int obtained = -1;
    // The shuffle placed the group's members one after another, so the block starts at the level
    // its first variable has now.
    GroupInfo_ptr id = VarsHandler_reserve_group(
        self->dd_vars_hndr, dd_get_level_at_index(self->dd, n.index), n.size, n.k, true, &obtained);
    self->layer2groups[n.layer].push_back(id);
  }
}

void BddEnc_force_order_from_file(BddEnc_ptr self, FILE* orderfile) {
  // Reads the names, builds the groups from them and drops the names before forcing the order. The
  // groups remain this function's to destroy, and the file is not closed here.
  NodeList_ptr names = enc_utils_read_order_file(bdd_enc_env_of(self), orderfile);
  OrdGroups_ptr groups =
      enc_utils_create_vars_ord_groups(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self)), names);
  NodeList_destroy(names);
  BddEnc_force_order(self, groups);
  OrdGroups_destroy(groups);
}
