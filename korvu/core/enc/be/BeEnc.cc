/*
 * Keeps Boolean model variables as variables of a Boolean expression manager, both untimed and as
 * copies at time steps. Each has a physical index, which the manager knows, and a logical
 * position, whose layout tells class and time by arithmetic; two maps link them. Committing a
 * layer shifts the blocks apart and fills the gaps, while removing one releases entries and then
 * closes the holes. Timed blocks are added on demand before an expression is moved to a time.
 * Moved expressions are memoized, and since they depend on the layout, the memo is emptied after a
 * commit or removal.
 */
#include "korvu/core/enc/be/BeEnc.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/base/BoolEncClient_private.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/node/node_env.h"

namespace {

// Key of one memoized move: the expression, compared by pointer, and the target of each class. A
// target is a time when it is 0 or more, otherwise one of the symbolic codes read by
// moved_position.
struct ShiftKey {
  be_ptr expr;
  int times[4];  // current, frozen, input, next
  bool operator==(const ShiftKey& o) const {
    return expr == o.expr && times[0] == o.times[0] && times[1] == o.times[1] &&
           times[2] == o.times[2] && times[3] == o.times[3];
  }
};

// The targets are mixed in one after another, so swapping two of them normally changes the hash.
// Collisions do no harm, as operator== compares all five parts.
struct ShiftKeyHash {
  size_t operator()(const ShiftKey& k) const {
    uint64_t h = reinterpret_cast<uint64_t>(k.expr);
    for (int t : k.times) h = (h << 2) ^ static_cast<uint64_t>(static_cast<int64_t>(t));
    return static_cast<size_t>(h << 2);
  }
};

}  // namespace

struct BeEnc_TAG {
  BoolEncClient_TAG parent;
  Be_Manager_ptr be_mgr;

  // Entries reserved in the manager and in phy2log. Physical index 0 is not handed out, so the
  // highest index needs one entry more than its own value.
  int phy_capacity;
  int max_phy;  // highest physical index handed out; the first is 1
  int log_capacity;
  // Slack added when a map grows. It is halved towards the latest request by reserve and shared by
  // the physical and the logical side.
  int grow_chunk;
  // The last time that has a block, -1 while there is none.
  int max_time;
  int state_count;
  int frozen_count;
  int input_count;

  std::deque<int> free_phy;  // released physical indices, reused in release order
  // Maps a name to its manager variable, for untimed variables only; a next-state variable is
  // filed under the NEXT node of its name.
  hash_ptr name2var;
  std::vector<node_ptr> index2name;  // untimed logical index -> name
  // Logical to physical; -1 marks a position that is released or not yet filled. The timed
  // positions of a frozen variable repeat its one physical index, so this map is not one-to-one.
  std::vector<int> log2phy;
  std::vector<int> phy2log;
  // Scratch table of shift, kept between calls to spare the allocation. It has meaning only during
  // one substitution.
  std::vector<int> subst;
  // Survives the adding of timed blocks, which go at the end and leave existing positions alone,
  // but not a change of the class sizes.
  std::unordered_map<ShiftKey, be_ptr, ShiftKeyHash> shift_cache;
};

namespace {

KorvuEnv_ptr env_of(const BeEnc_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}
OptsHandler_ptr opts_of(const BeEnc_ptr self) {
  return node_env_options(env_of(self));
}
Logger_ptr logger_of(const BeEnc_ptr self) {
  return node_env_logger(env_of(self));
}
NodeMgr_ptr nodes_of(const BeEnc_ptr self) {
  return node_env_node_mgr(env_of(self));
}
bool verbose_gt(const BeEnc_ptr self, int level) {
  return opt_verbose_level_gt(opts_of(self), level);
}
MasterPrinter_ptr printer_of(const BeEnc_ptr self) {
  return node_env_wff_printer(env_of(self));
}

int n_state(const BeEnc_ptr self) {
  return self->state_count;
}
int n_frozen(const BeEnc_ptr self) {
  return self->frozen_count;
}
int n_input(const BeEnc_ptr self) {
  return self->input_count;
}
// Size of one timed block: current, frozen and input variables. Next-state variables have no place
// of their own there, because at time t they are the state variables of block t + 1.
int n_block(const BeEnc_ptr self) {
  return n_state(self) + n_frozen(self) + n_input(self);
}
// State variables count twice, for their current and next copies.
int n_untimed(const BeEnc_ptr self) {
  return 2 * n_state(self) + n_frozen(self) + n_input(self);
}
// With 2 state, 1 frozen and 1 input variable, the current ones are at 0-1, frozen at 2, input at
// 3 and next at 4-5. Blocks of 4 follow from 6, so time 3 starts at 18. When max_time is -1 the
// timed part is empty.
int log_size(const BeEnc_ptr self) {
  return n_untimed(self) + (self->max_time + 1) * n_block(self);
}

int phy2log(const BeEnc_ptr self, int index) {
  if (index < 0 || index >= static_cast<int>(self->phy2log.size())) return -1;
  return self->phy2log[static_cast<size_t>(index)];
}
int& log2phy(BeEnc_ptr self, int log) {
  return self->log2phy[static_cast<size_t>(log)];
}

// Builds the key under which the next copy is filed. Encoding and removal both go through here, so
// that the removal finds what the encoding inserted.
node_ptr next_of(const BeEnc_ptr self, node_ptr name) {
  return NodeMgr_find_node(nodes_of(self), NEXT, name, nullptr);
}

// The class of a logical index: 1 current, 2 frozen, 4 input, 8 next, 16
// timed; 0 for a released (negative) one.
int class_of(const BeEnc_ptr self, int log) {
  // The tests run in layout order, so each needs only its upper bound. There is no check against
  // the end of the last block: a position past it also counts as timed.
  if (log < 0) return 0;
  if (log < n_state(self)) return BE_VAR_TYPE_CURR;
  if (log < n_state(self) + n_frozen(self)) return BE_VAR_TYPE_FROZEN;
  if (log < n_block(self)) return BE_VAR_TYPE_INPUT;
  if (log < n_untimed(self)) return BE_VAR_TYPE_NEXT;
  return BE_VAR_TYPE_ERROR;
}

// First logical index of a class (-1 when it is empty).
int class_start(const BeEnc_ptr self, int cls) {
  switch (cls) {
    case BE_VAR_TYPE_CURR:
      return n_state(self) > 0 ? 0 : -1;
    case BE_VAR_TYPE_FROZEN:
      return n_frozen(self) > 0 ? n_state(self) : -1;
    case BE_VAR_TYPE_INPUT:
      return n_input(self) > 0 ? n_state(self) + n_frozen(self) : -1;
    case BE_VAR_TYPE_NEXT:
      return n_state(self) > 0 ? n_block(self) : -1;
    default:
      return -1;
  }
}

// The first non-empty class in the mask strictly after cls (0: from the
// start), as the physical index of its first entry, or -1.
int first_index_after(const BeEnc_ptr self, int cls, int mask) {
  // The classes are single bits in layout order, so doubling c walks them in that order. Classes
  // without variables are passed over.
  for (int c = BE_VAR_TYPE_CURR; c <= BE_VAR_TYPE_NEXT; c <<= 1) {
    if (c <= cls || (mask & c) == 0) continue;
    const int start = class_start(self, c);
    if (start >= 0) return self->log2phy[static_cast<size_t>(start)];
  }
  return -1;
}

void clean_shift_cache(BeEnc_ptr self) {
  if (verbose_gt(self, 4)) {
    Logger_log(logger_of(self), "BeEnc: Cleaning up the shifting memoizing cache.\n");
  }
  self->shift_cache.clear();
}

// Makes room for n more entries in both maps; call it before the new positions are written.
// Released indices lower the physical need. From an empty encoding with n = 6, the physical need
// is 7, the slack becomes 3 and the capacity 10; the logical need is 6, the slack then becomes 4
// and that capacity is also 10.
void reserve(BeEnc_ptr self, int n) {
  const int phy_needed = self->max_phy + n - static_cast<int>(self->free_phy.size()) + 1;
  if (self->phy_capacity < phy_needed) {
    self->grow_chunk = (n + self->grow_chunk) / 2;
    self->phy_capacity = phy_needed + self->grow_chunk;
    Be_RbcManager_Reserve(self->be_mgr, static_cast<size_t>(self->phy_capacity));
    self->phy2log.resize(static_cast<size_t>(self->phy_capacity), -1);
  }
  const int log_needed = n + log_size(self);
  if (self->log_capacity < log_needed) {
    self->grow_chunk = (n + self->grow_chunk) / 2;
    self->log_capacity = log_needed + self->grow_chunk;
    self->log2phy.resize(static_cast<size_t>(self->log_capacity), -1);
  }
}

// Links a logical position to a physical index, taking the longest released one before a fresh
// one. The caller must have reserved the space. A null name means a timed copy, which is entered
// in the two maps but cannot be looked up by name.
void create_var(BeEnc_ptr self, int log, node_ptr name) {
  int phy;
  if (!self->free_phy.empty()) {
    phy = self->free_phy.front();
    self->free_phy.pop_front();
  } else {
    phy = ++self->max_phy;
  }
  if (verbose_gt(self, 4)) {
    if (name != nullptr) {
      Logger_nlog(logger_of(self), printer_of(self),
                  "BeEnc: creating untimed variable '%N' at log index %d, phy index %d\n", name,
                  log, phy);
    } else {
      Logger_log(logger_of(self), "BeEnc: creating timed variable at log index %d, phy index %d\n",
                 log, phy);
    }
  }
  log2phy(self, log) = phy;
  self->phy2log[static_cast<size_t>(phy)] = log;
  if (name != nullptr) {
    insert_assoc(self->name2var, name, Be_Index2Var(self->be_mgr, phy));
    if (log < static_cast<int>(self->index2name.size())) {
      self->index2name[static_cast<size_t>(log)] = name;
    }
  }
}

// Undoes create_var. Negative or already released indices are ignored, so a second release does
// not put an index in the queue twice. The logical position is only marked with -1; the hole stays
// until compact runs, and the class sizes do not change here.
void release_phy(BeEnc_ptr self, int phy) {
  if (phy < 0) return;
  const int log = phy2log(self, phy);
  if (log < 0) return;
  node_ptr name = log < static_cast<int>(self->index2name.size())
                      ? self->index2name[static_cast<size_t>(log)]
                      : nullptr;
  if (verbose_gt(self, 4)) {
    if (name != nullptr) {
      Logger_nlog(logger_of(self), printer_of(self),
                  "BeEnc: removing untimed variable '%N' at log index %d, phy index %d\n", name,
                  log, phy);
    } else {
      Logger_log(logger_of(self), "BeEnc: removing timed variable at log index %d, phy index %d\n",
                 log, phy);
    }
  }
  if (name != nullptr) {
    remove_assoc(self->name2var, name);
    self->index2name[static_cast<size_t>(log)] = nullptr;
  }
  self->phy2log[static_cast<size_t>(phy)] = -1;
  log2phy(self, log) = -1;
  self->free_phy.push_back(phy);
  // The timed copies of a frozen variable share the index just released. They are marked as well,
  // or compact would keep positions that name a free index.
  if (log >= n_state(self) && log < n_state(self) + n_frozen(self)) {
    for (int t = 0; t <= self->max_time; ++t)
      log2phy(self, n_untimed(self) + t * n_block(self) + log) = -1;
  }
}

// Appends blocks up to time t; a negative t or one already covered changes nothing. With no
// variables at all max_time still moves to t, so a layer committed later gets its copies for these
// times from encode_layer.
void extend_timed_blocks(BeEnc_ptr self, int t) {
  if (t <= self->max_time) return;
  const int b = n_block(self);
  if (b > 0) {
    reserve(self, (t - self->max_time) * b);
    // Taken while max_time still has its old value: this is the first position after the existing
    // blocks.
    const int first = log_size(self);
    const int end = n_untimed(self) + (t + 1) * b;
    for (int p = first; p < end; ++p) {
      // The untimed part is one block plus the next copies, so subtracting the state count leaves
      // whole blocks in front of p. With 2 state, 1 frozen and 1 input variable, position 12 gives
      // 10 % 4 = 2, the frozen one.
      const int o = (p - n_state(self)) % b;
      if (o >= n_state(self) && o < n_state(self) + n_frozen(self)) {
        // A frozen variable does not change over time, so the copy reuses the untimed index and
        // takes no new one. phy2log is left as it is.
        log2phy(self, p) = log2phy(self, o);
      } else {
        create_var(self, p, nullptr);
      }
    }
  }
  self->max_time = t;
}

// Moves n logical entries from a to b, keeping the two maps in step.
void move_block(BeEnc_ptr self, int a, int b, int n) {
  if (n <= 0 || a == b) return;
  if (verbose_gt(self, 5)) {
    Logger_log(logger_of(self), "BeEnc: moving a log block of %d indices from %d to %d\n", n, a, b);
  }
  const int names = static_cast<int>(self->index2name.size());
  auto move_one = [&](int i) {
    const int phy = log2phy(self, a + i);
    log2phy(self, b + i) = phy;
    // A released entry has no physical index, hence nothing to update on that side.
    if (phy >= 0) self->phy2log[static_cast<size_t>(phy)] = b + i;
    if (a + i < names && b + i < names) {
      self->index2name[static_cast<size_t>(b + i)] = self->index2name[static_cast<size_t>(a + i)];
      self->index2name[static_cast<size_t>(a + i)] = nullptr;
    }
  };
  // The ranges may overlap, so the copy starts at the end that faces the target. Moving 3 entries
  // from 2 to 3 goes 4 to 5, 3 to 4, 2 to 3; the other order would overwrite entry 3 before it is
  // read. The old logical entries are not cleared, which suits encode_layer, since it fills the
  // gaps at once.
  if (a >= b) {
    for (int i = 0; i < n; ++i) move_one(i);
  } else {
    for (int i = n - 1; i >= 0; --i) move_one(i);
  }
}

bool is_boolean_var(const SymbLayer_ptr, const node_ptr sym, void* arg) {
  SymbTable_ptr st = static_cast<SymbTable_ptr>(arg);
  return SymbType_is_boolean(SymbTable_get_var_type(st, sym));
}

// Collects the variables of Boolean type that match the mask; others are left out, and are
// represented by the bits of the companion layer. The caller destroys the list.
NodeList_ptr layer_bool_vars(BeEnc_ptr self, SymbLayer_ptr layer, uint32_t mask) {
  SymbLayerIter iter;
  SymbLayer_gen_iter(layer, &iter, mask);
  SymbLayer_iter_set_filter(layer, &iter, is_boolean_var, BaseEnc_get_symb_table(BASE_ENC(self)));
  return SymbLayer_iter_to_list(layer, iter);
}

// Adds a layer's Boolean variables at the end of their classes, which keeps the earlier ones in
// order. All blocks behind a grown class must shift first. New variables also get copies for the
// times that already exist, so max_time holds for them too.
void encode_layer(BeEnc_ptr self, SymbLayer_ptr layer) {
  Logger_ptr logger = logger_of(self);
  if (verbose_gt(self, 2)) {
    Logger_log(logger, "BeEnc: encoding layer %s\n", SymbLayer_get_name(layer));
    Logger_inc_indent_size(logger);
  }
  NodeList_ptr inputs = layer_bool_vars(self, layer, STT_INPUT_VAR);
  NodeList_ptr states = layer_bool_vars(self, layer, STT_STATE_VAR);
  NodeList_ptr frozens = layer_bool_vars(self, layer, STT_FROZEN_VAR);
  const int s = n_state(self), f = n_frozen(self), i = n_input(self), t_max = self->max_time;
  const int ds = static_cast<int>(NodeList_get_length(states));
  const int df = static_cast<int>(NodeList_get_length(frozens));
  const int di = static_cast<int>(NodeList_get_length(inputs));
  // A state variable takes a current, a next and t_max + 1 timed positions; a frozen or input
  // variable takes one fewer, having no next. With t_max = 0, one new state variable needs 3.
  // Frozen copies need no physical index, so the physical side may be reserved more generously
  // than used.
  const int n = ds * (t_max + 3) + (df + di) * (t_max + 2);
  if (n > 0) {
    reserve(self, n);
    // Plain names are the old sizes and those ending in 2 the new ones; b is a block and u the
    // untimed part. Adding 1 state variable to 2 state, 1 frozen and 1 input variable turns b = 4,
    // u = 6 into b2 = 5, u2 = 8.
    const int s2 = s + ds, f2 = f + df, i2 = i + di;
    const int b = s + f + i, u = 2 * s + f + i;
    const int b2 = s2 + f2 + i2, u2 = 2 * s2 + f2 + i2;
    // Must come before the moves, since move_block carries a name along only when both positions
    // lie inside index2name.
    if (static_cast<int>(self->index2name.size()) < u2) {
      self->index2name.resize(static_cast<size_t>(u2), nullptr);
    }
    // Open the new positions: every block moves right, the highest first.
    for (int t = t_max; t >= 0; --t) {
      // Within a block the last class goes first, for the same reason as the blocks themselves. In
      // the example at time 0, the input goes from 9 to 12, the frozen variable from 8 to 11 and
      // the states from 6-7 to 8-9.
      move_block(self, u + t * b + s + f, u2 + t * b2 + s2 + f2, i);
      move_block(self, u + t * b + s, u2 + t * b2 + s2, f);
      move_block(self, u + t * b, u2 + t * b2, s);
    }
    // The untimed part follows, next copies first: 4-5 go to 5-6, the input from 3 to 4 and the
    // frozen variable from 2 to 3. The current state variables stay at 0-1, leaving position 2
    // free for the new one.
    move_block(self, b, s2 + f2 + i2, s);
    move_block(self, s + f, s2 + f2, i);
    move_block(self, s, s2, f);

    if (verbose_gt(self, 3)) {
      Logger_log(logger, "BeEnc: encoding %d input variables...\n", di);
      Logger_inc_indent_size(logger);
    }
    int j = 0;
    for (ListIter_ptr it = NodeList_get_first_iter(inputs); !ListIter_is_end(it);
         it = ListIter_get_next(it), ++j) {
      const int offset = s2 + f2 + i + j;
      create_var(self, offset, NodeList_get_elem_at(inputs, it));
      for (int t = 0; t <= t_max; ++t) create_var(self, u2 + t * b2 + offset, nullptr);
    }
    if (verbose_gt(self, 3)) {
      Logger_dec_indent_size(logger);
      Logger_log(logger, "BeEnc: encoding %d state variables...\n", ds);
      Logger_inc_indent_size(logger);
    }
    j = 0;
    for (ListIter_ptr it = NodeList_get_first_iter(states); !ListIter_is_end(it);
         it = ListIter_get_next(it), ++j) {
      node_ptr var = NodeList_get_elem_at(states, it);
      create_var(self, s + j, var);
      // The next copy stands exactly one new block after its current one, the distance that the
      // conversions between current and next rely on. In the example these are 2 and 7.
      create_var(self, s + j + s2 + f2 + i2, next_of(self, var));
      for (int t = 0; t <= t_max; ++t) create_var(self, u2 + t * b2 + s + j, nullptr);
    }
    if (verbose_gt(self, 3)) {
      Logger_dec_indent_size(logger);
      Logger_log(logger, "BeEnc: encoding %d frozen variables...\n", df);
      Logger_inc_indent_size(logger);
    }
    j = 0;
    for (ListIter_ptr it = NodeList_get_first_iter(frozens); !ListIter_is_end(it);
         it = ListIter_get_next(it), ++j) {
      const int offset = s2 + f + j;
      create_var(self, offset, NodeList_get_elem_at(frozens, it));
      for (int t = 0; t <= t_max; ++t) {
        log2phy(self, u2 + t * b2 + offset) = log2phy(self, offset);
      }
    }
    if (verbose_gt(self, 3)) Logger_dec_indent_size(logger);
    // Stored only now: reserve needed the old sizes to compute how much was in use.
    self->input_count = i2;
    self->state_count = s2;
    self->frozen_count = f2;
  }
  NodeList_destroy(frozens);
  NodeList_destroy(states);
  NodeList_destroy(inputs);
  if (verbose_gt(self, 2)) Logger_dec_indent_size(logger);
}

// Walks the logical space dropping released entries; frozen copies in the
// timed blocks keep pointing phy2log at the untimed frozen entry.
void compact(BeEnc_ptr self) {
  // The old boundaries, fixed for the whole walk. They tell the class of each position read, while
  // w is where the next kept entry is written.
  const int s = n_state(self), f = n_frozen(self), b = n_block(self), u = n_untimed(self);
  const int total = log_size(self);
  const int names = static_cast<int>(self->index2name.size());
  int removed_s = 0, removed_f = 0, removed_i = 0, removed = 0;
  int w = 0;
  for (int p = 0; p < total; ++p) {
    const int phy = log2phy(self, p);
    if (phy < 0) {
      // Only the first block is counted by class. A released next or timed copy adds to the total
      // alone, as its variable has been counted at its untimed position.
      if (p < s) {
        ++removed_s;
      } else if (p < s + f) {
        ++removed_f;
      } else if (p < b) {
        ++removed_i;
      }
      ++removed;
      continue;
    }
    if (w != p) {
      // w never passes p, so nothing is overwritten before it is read. With 2 state, 1 frozen and
      // 1 input variable and time 0, removing the first state variable frees 0, 4 and 6. The seven
      // others close up to 0-6, which is the layout for sizes 1, 1, 1.
      log2phy(self, w) = phy;
      if (p < names && w < names) {
        self->index2name[static_cast<size_t>(w)] = self->index2name[static_cast<size_t>(p)];
        self->index2name[static_cast<size_t>(p)] = nullptr;
      }
    }
    bool frozen_copy = false;
    if (p >= u && b > 0) {
      const int o = (p - u) % b;
      frozen_copy = o >= s && o < s + f;
    }
    if (!frozen_copy) self->phy2log[static_cast<size_t>(phy)] = w;
    ++w;
  }
  // The tail still holds the old values of entries that moved down.
  for (int p = w; p < total; ++p) log2phy(self, p) = -1;
  self->state_count -= removed_s;
  self->frozen_count -= removed_f;
  self->input_count -= removed_i;
  if (verbose_gt(self, 5) && removed > 0) {
    Logger_log(logger_of(self),
               "BeEnc: compacted the log block of %d untimed indices, %d total indices\n",
               removed_i + 2 * removed_s + removed_f, removed);
  }
}

// Releases the untimed and timed entries of the layer's Boolean variables and closes the holes
// once at the end. Until then the positions and sizes stand still, so p remains usable after its
// own entry is released. A name that is not encoded gives index -1 and class 0, and nothing is
// released for it.
void remove_layer_vars(BeEnc_ptr self, SymbLayer_ptr layer) {
  Logger_ptr logger = logger_of(self);
  if (verbose_gt(self, 3)) {
    Logger_log(logger, "BeEnc: removing layer %s\n", SymbLayer_get_name(layer));
    Logger_inc_indent_size(logger);
  }
  NodeList_ptr vars = layer_bool_vars(self, layer, STT_VAR);
  for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr var = NodeList_get_elem_at(vars, it);
    if (verbose_gt(self, 4)) {
      Logger_nlog(logger, printer_of(self), "Preparing to remove var '%N' ... \n", var);
    }
    const int phy = BeEnc_name_to_index(self, var);
    const int p = phy2log(self, phy);
    const int cls = class_of(self, p);
    if (cls == BE_VAR_TYPE_CURR) {
      release_phy(self, phy);
      release_phy(self, BeEnc_name_to_index(self, next_of(self, var)));
    } else {
      release_phy(self, phy);
    }
    // Frozen variables are left out because release_phy clears their timed positions along with
    // the untimed one.
    if (cls == BE_VAR_TYPE_CURR || cls == BE_VAR_TYPE_INPUT) {
      for (int t = 0; t <= self->max_time; ++t) {
        release_phy(self, log2phy(self, n_untimed(self) + t * n_block(self) + p));
      }
    }
  }
  NodeList_destroy(vars);
  compact(self);
  if (verbose_gt(self, 3)) Logger_dec_indent_size(logger);
}

// The scalar layer and, when declared, its companion layer of bits.
std::vector<SymbLayer_ptr> layer_and_bits(BeEnc_ptr self, const char* layer_name) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(self));
  std::vector<SymbLayer_ptr> layers = {SymbTable_get_layer(st, layer_name)};
  const char* bits = BoolEnc_scalar_layer_to_bool_layer(
      BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self)), layer_name);
  SymbLayer_ptr bits_layer = SymbTable_get_layer(st, bits);
  if (bits_layer != nullptr) layers.push_back(bits_layer);
  return layers;
}

void be_enc_commit_layer(BaseEnc_ptr base, const char* layer_name) {
  BeEnc_ptr self = BE_ENC(base);
  std::vector<SymbLayer_ptr> layers = layer_and_bits(self, layer_name);
  // Both layers are registered with the base class before either is encoded. The removal runs the
  // other way round and releases the variables first.
  for (SymbLayer_ptr layer : layers) bool_enc_client_commit_layer(base, SymbLayer_get_name(layer));
  for (SymbLayer_ptr layer : layers) encode_layer(self, layer);
  // The sizes may have changed, and memoized results were computed with the old positions.
  clean_shift_cache(self);
}

void be_enc_remove_layer(BaseEnc_ptr base, const char* layer_name) {
  BeEnc_ptr self = BE_ENC(base);
  std::vector<SymbLayer_ptr> layers = layer_and_bits(self, layer_name);
  for (SymbLayer_ptr layer : layers) remove_layer_vars(self, layer);
  for (SymbLayer_ptr layer : layers) bool_enc_client_remove_layer(base, SymbLayer_get_name(layer));
  clean_shift_cache(self);
}

// Called through Object_destroy. The table of names and the memo hold pointers to expressions of
// the manager, so they go before it; the base part is closed last, just before the record is
// freed.
void be_enc_finalize(Object_ptr object, void*) {
  BeEnc_ptr self = BE_ENC(object);
  self->shift_cache.clear();
  free_assoc(self->name2var);
  Be_RbcManager_Delete(self->be_mgr);
  bool_enc_client_deinit(BOOL_ENC_CLIENT(self));
  delete self;
}

// The logical position an untimed position moves to under a time code.
int moved_position(const BeEnc_ptr self, int p, int cls, int code) {
  // INT_MAX lies outside the layout and marks a variable that the expression must not contain. It
  // is the lowest code accepted.
  if (code == BE_CANNOT_OCCUR) return INT_MAX;
  if (code < BE_CANNOT_OCCUR) UTIL_REACHED_INVALID_CODE();
  const int s = n_state(self), f = n_frozen(self), i = n_input(self);
  switch (cls) {
    case BE_VAR_TYPE_CURR:
      // For example, with 2 state, 1 frozen and 1 input variable, the current variable at 1 goes
      // to 6 + 3 * 4 + 1 = 19 for time 3, and to 4 + 1 = 5 for the next untimed copy.
      if (code >= 0) return n_untimed(self) + code * n_block(self) + p;
      if (code == BE_NEXT_UNTIMED) return s + f + i + p;
      return p;
    case BE_VAR_TYPE_FROZEN:
    case BE_VAR_TYPE_INPUT:
      if (code >= 0) return n_untimed(self) + code * n_block(self) + p;
      if (code == BE_UNTIMED_KEEP) return p;
      UTIL_REACHED_INVALID_CODE();
    default: {  // next
      // k is the place of the matching current variable. A next variable given time t therefore
      // lands in block t itself: the caller passes the time after the current one if it wants a
      // step.
      const int k = p - (s + f + i);
      if (code >= 0) return n_untimed(self) + code * n_block(self) + k;
      if (code == BE_CURRENT_UNTIMED) return k;
      return p;
    }
  }
}

// Moves an untimed expression, each class to its own target. The blocks for the times asked must
// exist already, as nothing is added here. Constants have no variables and come back unchanged.
be_ptr shift(BeEnc_ptr self, be_ptr exp, int c, int f, int i, int n) {
  const ShiftKey key{exp, {c, f, i, n}};
  auto found = self->shift_cache.find(key);
  if (found != self->shift_cache.end()) return found->second;
  be_ptr result = exp;
  if (!Be_IsConstant(self->be_mgr, exp)) {
    // When next lies one step after the rest, one distance serves all classes, because a next
    // variable is a block further on already. With 2 state, 1 frozen and 1 input variable and c =
    // 3 the distance is 18: position 1 goes to 19 in block 3, and its next copy at 5 goes to 23 in
    // block 4.
    if (c >= 0 && f == c && i == c && n == c + 1) {
      result = Be_LogicalShiftVar(self->be_mgr, exp, n_untimed(self) + c * n_block(self),
                                  self->log2phy.data(), self->phy2log.data());
    } else {
      const int u = n_untimed(self);
      if (static_cast<int>(self->subst.size()) < u) self->subst.resize(static_cast<size_t>(u));
      // Indexed by the class bits 1, 2, 4 and 8; the other slots are not read, since the loop
      // stays within the untimed positions.
      const int codes[] = {0, c, f, 0, i, 0, 0, 0, n};
      for (int p = 0; p < u; ++p) {
        const int cls = class_of(self, p);
        self->subst[static_cast<size_t>(p)] = moved_position(self, p, cls, codes[cls]);
      }
      result = Be_LogicalVarSubst(self->be_mgr, exp, self->subst.data(), self->log2phy.data(),
                                  self->phy2log.data());
    }
  }
  self->shift_cache.emplace(key, result);
  return result;
}

}  // namespace

BeEnc_ptr BeEnc_create(SymbTable_ptr symb_table, BoolEnc_ptr bool_enc) {
  BeEnc_ptr self = new BeEnc_TAG();
  bool_enc_client_init(BOOL_ENC_CLIENT(self), symb_table, bool_enc);
  OBJECT(self)->finalize = be_enc_finalize;
  BASE_ENC(self)->commit_layer = be_enc_commit_layer;
  BASE_ENC(self)->remove_layer = be_enc_remove_layer;
  self->be_mgr = Be_RbcManager_Create(EnvObject_get_environment(ENV_OBJECT(self)), 0);
  self->phy_capacity = 0;
  self->max_phy = 0;
  self->log_capacity = 0;
  self->grow_chunk = 0;
  // Makes the number of timed blocks, max_time + 1, start at zero.
  self->max_time = -1;
  self->state_count = 0;
  self->frozen_count = 0;
  self->input_count = 0;
  self->name2var = new_assoc();
  return self;
}

void BeEnc_destroy(BeEnc_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

Be_Manager_ptr BeEnc_get_be_manager(const BeEnc_ptr self) {
  return self->be_mgr;
}
int BeEnc_get_state_vars_num(const BeEnc_ptr self) {
  return n_state(self);
}
int BeEnc_get_frozen_vars_num(const BeEnc_ptr self) {
  return n_frozen(self);
}
int BeEnc_get_input_vars_num(const BeEnc_ptr self) {
  return n_input(self);
}
// State variables count once here; their next copies are not included.
int BeEnc_get_vars_num(const BeEnc_ptr self) {
  return n_block(self);
}
int BeEnc_get_max_time(const BeEnc_ptr self) {
  return self->max_time;
}

// Also finds a next variable when given its NEXT node. The result is null for a name that is not
// encoded, which BeEnc_name_to_index turns into -1.
be_ptr BeEnc_name_to_untimed(const BeEnc_ptr self, const node_ptr var_name) {
  return static_cast<be_ptr>(find_assoc(self->name2var, var_name));
}

int BeEnc_name_to_index(const BeEnc_ptr self, const node_ptr name) {
  be_ptr var = BeEnc_name_to_untimed(self, name);
  return var == nullptr ? -1 : Be_Var2Index(self->be_mgr, var);
}

// Gives null for timed copies, which carry no name, as well as for released or unknown indices.
node_ptr BeEnc_index_to_name(const BeEnc_ptr self, const int index) {
  const int log = phy2log(self, index);
  if (log < 0 || log >= static_cast<int>(self->index2name.size())) return nullptr;
  return self->index2name[static_cast<size_t>(log)];
}

node_ptr BeEnc_var_to_name(const BeEnc_ptr self, be_ptr var) {
  return BeEnc_index_to_name(self, Be_Var2Index(self->be_mgr, var));
}

be_ptr BeEnc_index_to_var(const BeEnc_ptr self, const int index) {
  return Be_Index2Var(self->be_mgr, index);
}

int BeEnc_var_to_index(const BeEnc_ptr self, const be_ptr var) {
  return Be_Var2Index(self->be_mgr, var);
}

// Expects the index of an untimed variable. Adding its position to the start of the block puts a
// next variable in the following block: with 2 state, 1 frozen and 1 input variable, position 5 at
// time 0 gives 6 + 0 + 5 = 11, the second state variable of time 1. This is why the blocks must
// reach time + 1 there.
be_ptr BeEnc_index_to_timed(const BeEnc_ptr self, const int index, const int time) {
  const int log = phy2log(self, index);
  const int cls = class_of(self, log);
  extend_timed_blocks(self, cls == BE_VAR_TYPE_INPUT || cls == BE_VAR_TYPE_NEXT ? time + 1 : time);
  const int timed = n_untimed(self) + time * n_block(self) + log;
  return Be_Index2Var(self->be_mgr, self->log2phy[static_cast<size_t>(timed)]);
}

be_ptr BeEnc_var_to_timed(const BeEnc_ptr self, const be_ptr var, const int time) {
  return BeEnc_index_to_timed(self, Be_Var2Index(self->be_mgr, var), time);
}

be_ptr BeEnc_name_to_timed(const BeEnc_ptr self, const node_ptr name, const int time) {
  return BeEnc_index_to_timed(self, BeEnc_name_to_index(self, name), time);
}

// A next variable leads back to its current one, and a timed copy to the untimed variable it came
// from. Position 19 in the layout of 2 state, 1 frozen and 1 input variable gives (19 - 2) % 4 =
// 1. Other indices are returned as they are.
int BeEnc_index_to_untimed_index(const BeEnc_ptr self, const int index) {
  const int log = phy2log(self, index);
  const int cls = class_of(self, log);
  if (cls == BE_VAR_TYPE_NEXT) return self->log2phy[static_cast<size_t>(log - n_block(self))];
  if (cls == BE_VAR_TYPE_ERROR) {
    return self->log2phy[static_cast<size_t>((log - n_state(self)) % n_block(self))];
  }
  return index;
}

be_ptr BeEnc_var_to_untimed(const BeEnc_ptr self, const be_ptr var) {
  return Be_Index2Var(self->be_mgr,
                      BeEnc_index_to_untimed_index(self, Be_Var2Index(self->be_mgr, var)));
}

// Untimed variables give -1, and so does a released index, whose position is negative.
int BeEnc_index_to_time(const BeEnc_ptr self, const int index) {
  const int log = phy2log(self, index);
  if (log < n_untimed(self)) return -1;
  return (log - n_untimed(self)) / n_block(self);
}

// Only for current state variables: one block further on from a frozen or input variable is not
// its next copy. The reverse conversion likewise needs a next variable.
be_ptr BeEnc_var_curr_to_next(const BeEnc_ptr self, const be_ptr curr) {
  const int log = phy2log(self, Be_Var2Index(self->be_mgr, curr));
  return Be_Index2Var(self->be_mgr, self->log2phy[static_cast<size_t>(log + n_block(self))]);
}

be_ptr BeEnc_var_next_to_curr(const BeEnc_ptr self, const be_ptr next) {
  const int log = phy2log(self, Be_Var2Index(self->be_mgr, next));
  return Be_Index2Var(self->be_mgr, self->log2phy[static_cast<size_t>(log - n_block(self))]);
}

bool BeEnc_is_index_state_var(const BeEnc_ptr self, const int index) {
  const int log = phy2log(self, index);
  const int cls = class_of(self, log);
  if (cls == BE_VAR_TYPE_CURR || cls == BE_VAR_TYPE_NEXT) return true;
  // The remainder is the place inside a timed block, where state variables come first, frozen ones
  // second and inputs last.
  return cls == BE_VAR_TYPE_ERROR && (log - n_untimed(self)) % n_block(self) < n_state(self);
}

bool BeEnc_is_index_frozen_var(const BeEnc_ptr self, const int index) {
  return class_of(self, phy2log(self, index)) == BE_VAR_TYPE_FROZEN;
}

bool BeEnc_is_index_input_var(const BeEnc_ptr self, const int index) {
  const int log = phy2log(self, index);
  const int cls = class_of(self, log);
  if (cls == BE_VAR_TYPE_INPUT) return true;
  return cls == BE_VAR_TYPE_ERROR &&
         (log - n_untimed(self)) % n_block(self) >= n_state(self) + n_frozen(self);
}

bool BeEnc_is_index_untimed(const BeEnc_ptr self, const int index) {
  const int log = phy2log(self, index);
  return log >= 0 && log < n_untimed(self);
}
bool BeEnc_is_index_untimed_curr(const BeEnc_ptr self, const int index) {
  return class_of(self, phy2log(self, index)) == BE_VAR_TYPE_CURR;
}
bool BeEnc_is_index_untimed_frozen(const BeEnc_ptr self, const int index) {
  return class_of(self, phy2log(self, index)) == BE_VAR_TYPE_FROZEN;
}
bool BeEnc_is_index_untimed_input(const BeEnc_ptr self, const int index) {
  return class_of(self, phy2log(self, index)) == BE_VAR_TYPE_INPUT;
}
bool BeEnc_is_index_untimed_curr_frozen_input(const BeEnc_ptr self, const int index) {
  const int log = phy2log(self, index);
  return log >= 0 && log < n_block(self);
}
bool BeEnc_is_index_untimed_next(const BeEnc_ptr self, const int index) {
  return class_of(self, phy2log(self, index)) == BE_VAR_TYPE_NEXT;
}

int BeEnc_get_first_untimed_var_index(const BeEnc_ptr self, int type) {
  return first_index_after(self, 0, type);
}

int BeEnc_get_next_var_index(const BeEnc_ptr self, int var_index, int type) {
  return BeEnc_get_var_index_with_offset(self, var_index, 1, type);
}

// Steps through the untimed variables by logical position, since physical indices need not be
// consecutive. If the step leaves the class, or the class is not in the mask, the result is the
// first entry of the next wanted class, whatever was left of the offset. -1 ends the walk and is
// passed through; timed or released indices are rejected.
int BeEnc_get_var_index_with_offset(const BeEnc_ptr self, int from_index, int offset, int type) {
  if (from_index == -1) return -1;
  const int log = phy2log(self, from_index);
  const int cls = class_of(self, log);
  if (cls == BE_VAR_TYPE_ERROR || cls == 0) UTIL_REACHED_INVALID_CODE();
  const int target = log + offset;
  if (class_of(self, target) == cls && (cls & type) != 0) {
    return self->log2phy[static_cast<size_t>(target)];
  }
  return first_index_after(self, cls, type);
}

bool BeEnc_is_var_index_valid(const BeEnc_ptr, int var_index) {
  return var_index != -1;
}

be_ptr BeEnc_untimed_expr_to_timed(BeEnc_ptr self, const be_ptr exp, const int time) {
  // One block more than the time asked, because next variables go to time + 1. It must precede
  // shift, which looks up the physical indices of those positions.
  extend_timed_blocks(self, time + 1);
  return shift(self, exp, time, time, time, time + 1);
}

be_ptr BeEnc_untimed_expr_to_times(BeEnc_ptr self, const be_ptr exp, const int ctime,
                                   const int ftime, const int itime, const int ntime) {
  // Symbolic codes are negative, so they never raise the latest time above a real one; if all four
  // are symbolic, no block is added.
  int latest = ctime;
  for (int t : {ftime, itime, ntime}) latest = t > latest ? t : latest;
  extend_timed_blocks(self, latest);
  return shift(self, exp, ctime, ftime, itime, ntime);
}

// Frozen variables stay in place. The expression must have no input or next variables, which have
// no meaning one step later in untimed form.
be_ptr BeEnc_shift_curr_to_next(BeEnc_ptr self, const be_ptr exp) {
  return shift(self, exp, BE_NEXT_UNTIMED, BE_UNTIMED_KEEP, BE_CANNOT_OCCUR, BE_CANNOT_OCCUR);
}

be_ptr BeEnc_untimed_to_timed_and_interval(BeEnc_ptr self, const be_ptr exp, const int from,
                                           const int to) {
  // An empty interval gives the neutral element of the conjunction; the disjunction below returns
  // falsity for the same reason.
  if (to < from) return Be_Truth(self->be_mgr);
  be_ptr result = BeEnc_untimed_expr_to_timed(self, exp, from);
  for (int t = from + 1; t <= to; ++t) {
    result = Be_And(self->be_mgr, result, BeEnc_untimed_expr_to_timed(self, exp, t));
  }
  return result;
}

be_ptr BeEnc_untimed_to_timed_or_interval(BeEnc_ptr self, const be_ptr exp, const int from,
                                          const int to) {
  if (to < from) return Be_Falsity(self->be_mgr);
  be_ptr result = BeEnc_untimed_expr_to_timed(self, exp, to);
  // Runs from the last time down, so the earliest stands outermost: for 0 to 2 the result is e0 or
  // (e1 or e2). The first conversion, at the latest time, already adds the blocks that the rest
  // need.
  for (int t = to - 1; t >= from; --t) {
    result = Be_Or(self->be_mgr, BeEnc_untimed_expr_to_timed(self, exp, t), result);
  }
  return result;
}
