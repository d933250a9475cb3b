// Ordering groups and their construction from variable-ordering files.

#include "korvu/core/enc/utils/OrdGroups.h"

#include <unordered_map>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"

// A record owns both the lists and the map from a name back to its group, and
// OrdGroups_add_variable updates the two together.
struct OrdGroups_TAG {
  // The stored number is one above the index because operator[] creates a missing entry as 0. So 0
  // means no group, group 0 is stored as 1, and OrdGroups_get_var_group takes the one off again.
  std::unordered_map<node_ptr, int> var_group;  // group index + 1
  std::vector<NodeList_ptr> groups;             // owned
};

namespace {
// Process-wide: the order file reader, installed once by the parser.
EncOrderFileReader order_file_reader = nullptr;
}  // namespace

OrdGroups_ptr OrdGroups_create() {
  OrdGroups_ptr self = new OrdGroups_TAG();
  self->groups.reserve(2);
  return self;
}

// Each list is duplicated because each record destroys the lists it holds; a shared list would be
// freed twice. Group indices mean the same in the copy.
OrdGroups_ptr OrdGroups_copy(const OrdGroups_ptr self) {
  OrdGroups_ptr copy = new OrdGroups_TAG();
  copy->var_group = self->var_group;
  copy->groups.reserve(self->groups.capacity());
  for (NodeList_ptr g : self->groups) copy->groups.push_back(NodeList_copy(g));
  return copy;
}

void OrdGroups_destroy(OrdGroups_ptr self) {
  for (NodeList_ptr g : self->groups) NodeList_destroy(g);
  delete self;
}

// The index is the position in groups. Lists are only ever appended, so an index handed out
// earlier stays valid as long as the record lives.
int OrdGroups_create_group(OrdGroups_ptr self) {
  self->groups.push_back(NodeList_create());
  return static_cast<int>(self->groups.size()) - 1;
}

// The group must already exist, since at() throws for an index outside the vector. Adding a name
// again to the same group changes nothing.
void OrdGroups_add_variable(OrdGroups_ptr self, node_ptr name, int group) {
  int& slot = self->var_group[name];
  if (slot != group + 1) slot = group + 1;
  NodeList_ptr list = self->groups.at(static_cast<size_t>(group));
  if (!NodeList_belongs_to(list, name)) NodeList_append(list, name);
}

void OrdGroups_add_variables(OrdGroups_ptr self, NodeList_ptr names, int group) {
  NODE_LIST_FOREACH(names, iter) {
    OrdGroups_add_variable(self, NodeList_get_elem_at(names, iter), group);
  }
}

NodeList_ptr OrdGroups_get_vars_in_group(const OrdGroups_ptr self, int group) {
  return self->groups.at(static_cast<size_t>(group));
}

int OrdGroups_get_var_group(const OrdGroups_ptr self, node_ptr name) {
  auto it = self->var_group.find(name);
  return it == self->var_group.end() ? -1 : it->second - 1;
}

int OrdGroups_get_size(const OrdGroups_ptr self) {
  return static_cast<int>(self->groups.size());
}

void enc_utils_set_order_file_reader(EncOrderFileReader reader) {
  order_file_reader = reader;
}

NodeList_ptr enc_utils_read_order_file(KorvuEnv_ptr env, FILE* file) {
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  // A reader must be installed through enc_utils_set_order_file_reader before the first order file
  // is read.
  if (order_file_reader == nullptr) {
    ErrorMgr_internal_error(errmgr, "no reader of variable-ordering files is installed");
  }
  return order_file_reader(env, file);
}

OrdGroups_ptr enc_utils_parse_ordering_file(KorvuEnv_ptr env, const char* order_filename,
                                            const BoolEnc_ptr bool_enc) {
  if (order_filename == nullptr || *order_filename == '\0') return OrdGroups_create();
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  // On POSIX systems fopen can open a directory for reading and fail only at the first read, so
  // directories are turned away beforehand.
  ErrorMgr_refuse_directory(errmgr, order_filename);
  FILE* file = fopen(order_filename, "r");
  if (file == nullptr) ErrorMgr_error_file_not_found(errmgr, order_filename);
  NodeList_ptr names = nullptr;
  // The protected call turns an error raised by the reader into false, so the file is closed on
  // both outcomes before the program exits.
  const bool read = ErrorMgr_protect(errmgr, [&] { names = enc_utils_read_order_file(env, file); });
  fclose(file);
  if (!read) ErrorMgr_korvu_exit(errmgr, 1);  // the reader reported the error
  OrdGroups_ptr groups = enc_utils_create_vars_ord_groups(bool_enc, names);
  NodeList_destroy(names);
  return groups;
}

// Undeclared names are warned about and skipped, a Boolean variable gets its own group, and
// another variable is replaced by its bits. If x has the bits x0 and x1, the list [x, x1] gives
// group 0 with x0 and group 1 with x1.
OrdGroups_ptr enc_utils_create_vars_ord_groups(const BoolEnc_ptr bool_enc, NodeList_ptr vars) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(bool_enc));
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(bool_enc));
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  OrdGroups_ptr self = OrdGroups_create();
  NODE_LIST_FOREACH(vars, iter) {
    node_ptr name = NodeList_get_elem_at(vars, iter);
    if (!SymbTable_is_symbol_var(st, name)) {
      ErrorMgr_warning_variable_not_declared(errmgr, name);
      continue;
    }
    if (SymbTable_is_symbol_bool_var(st, name)) {
      if (OrdGroups_get_var_group(self, name) == -1) {
        OrdGroups_add_variable(self, name, OrdGroups_create_group(self));
      } else {
        ErrorMgr_warning_var_appear_twice_in_order_file(errmgr, name);
      }
      continue;
    }
    NodeList_ptr bits = BoolEnc_get_var_bits(bool_enc, name);
    bool any_grouped = false;
    NODE_LIST_FOREACH(bits, b) {
      any_grouped =
          any_grouped || OrdGroups_get_var_group(self, NodeList_get_elem_at(bits, b)) != -1;
    }
    int shared = -1;
    NODE_LIST_FOREACH(bits, b) {
      node_ptr bit = NodeList_get_elem_at(bits, b);
      // Without grouped bits all go into one group, made at the first bit;
      // otherwise every bit opens a group of its own.
      const int group = any_grouped
                            ? OrdGroups_create_group(self)
                            : (shared == -1 ? shared = OrdGroups_create_group(self) : shared);
      const bool named = NodeList_belongs_to(vars, bit);
      // A bit that the list names itself is left to its own entry, wherever that stands. The group
      // was taken before this test, so it can stay empty.
      if (!named && OrdGroups_get_var_group(self, bit) == -1) {
        OrdGroups_add_variable(self, bit, group);
      }
    }
    NodeList_destroy(bits);
  }
  return self;
}
