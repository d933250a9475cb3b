/*
 * Keeps the two kinds of record the incremental encoding works with. A variable record starts with
 * empty lists and null variables and is then filled through the generated setters; a node info
 * describes one subformula and is reached through a map keyed by the formula node. Destroying a
 * record frees its lists and arrays, while the nodes and BEs stored in them are left alone.
 * Creating a variable record also advances the environment's id counter.
 */
#include "korvu/core/bmc/sbmc/sbmcStateVars.h"

#include <initializer_list>

#include "korvu/core/bmc/sbmc/sbmcStructs.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/util.h"

namespace {

// Called for the entries while the map is being cleared. It frees the info but not the key, and
// ST_DELETE makes the hash table drop the entry, so no freed pointer stays behind in it.
enum st_retval free_info(void* /*key*/, void* value, void* /*arg*/) {
  if (value != nullptr) sbmc_node_info_free(static_cast<sbmc_node_info*>(value));
  return ST_DELETE;
}

}  // namespace

state_vars_struct_ptr sbmc_state_vars_create(KorvuEnv_ptr env) {
  // The counter moves on first, so names generated from the id for this record differ from those
  // of the record before it.
  sbmc_increment_unique_id(env);
  auto svs = ALLOC(state_vars_struct_TAG, 1);
  svs->env = env;
  svs->trans_state_vars = lsCreate();
  svs->translation_vars_pd0 = lsCreate();
  svs->translation_vars_pdx = lsCreate();
  svs->translation_vars_aux = lsCreate();
  svs->l_var = nullptr;
  svs->LoopExists_var = nullptr;
  svs->LastState_var = nullptr;
  svs->formula_state_vars = lsCreate();
  svs->formula_input_vars = lsCreate();
  svs->simple_path_system_vars = lsCreate();
  return svs;
}

void sbmc_state_vars_destroy(state_vars_struct_ptr svs) {
  for (lsList l : {svs->trans_state_vars, svs->translation_vars_pd0, svs->translation_vars_pdx,
                   svs->translation_vars_aux, svs->formula_state_vars, svs->formula_input_vars,
                   svs->simple_path_system_vars}) {
    // The null destructor leaves the elements alone. A list must sit in one field only, or it
    // would be destroyed twice here.
    lsDestroy(l, nullptr);
  }
  FREE(svs);
}

// A setter stores the pointer as given; it neither copies the new list nor releases the former
// one. The list found in the field at the end is destroyed with the record, so whoever replaces a
// list keeps charge of the old one. The const covers the pointer and not the record behind it,
// which is why a setter can write through it.
#define SBMC_STATE_VARS_ACCESS(type, field)                                   \
  type sbmc_state_vars_get_##field(const state_vars_struct_ptr ssv) {         \
    return ssv->field;                                                        \
  }                                                                           \
  void sbmc_state_vars_set_##field(const state_vars_struct_ptr ssv, type v) { \
    ssv->field = v;                                                           \
  }
SBMC_STATE_VARS_ACCESS(lsList, trans_state_vars)
SBMC_STATE_VARS_ACCESS(lsList, translation_vars_pd0)
SBMC_STATE_VARS_ACCESS(lsList, translation_vars_pdx)
SBMC_STATE_VARS_ACCESS(lsList, translation_vars_aux)
SBMC_STATE_VARS_ACCESS(lsList, formula_state_vars)
SBMC_STATE_VARS_ACCESS(lsList, formula_input_vars)
SBMC_STATE_VARS_ACCESS(lsList, simple_path_system_vars)
SBMC_STATE_VARS_ACCESS(node_ptr, l_var)
SBMC_STATE_VARS_ACCESS(node_ptr, LoopExists_var)
SBMC_STATE_VARS_ACCESS(node_ptr, LastState_var)
#undef SBMC_STATE_VARS_ACCESS

void sbmc_print_node(KorvuEnv_ptr env, FILE* out, const char* prefix, node_ptr node,
                     const char* postfix) {
  if (prefix != nullptr) fputs(prefix, out);
  print_node(node_env_wff_printer(env), out, node);
  if (postfix != nullptr) fputs(postfix, out);
}

void sbmc_print_node_list(KorvuEnv_ptr env, FILE* out, lsList l) {
  lsGen gen = lsStart(l);
  bool first = true;
  // The flag is cleared in the loop step, after the first element is printed, so commas come
  // between elements and an empty list prints nothing.
  for (lsGeneric n; lsNext(gen, &n, nullptr) == LS_OK; first = false) {
    if (!first) fputs(",", out);
    print_node(node_env_wff_printer(env), out, static_cast<node_ptr>(n));
  }
  lsFinish(gen);
}

void sbmc_state_vars_print(state_vars_struct_ptr svs, FILE* out) {
  KorvuEnv_ptr env = svs->env;
  auto list_line = [&](const char* label, lsList l) {
    fputs(label, out);
    sbmc_print_node_list(env, out, l);
    fputs("\n", out);
  };
  // The two lines that show a length format it into their label, so they cannot go through
  // list_line, which prints its label verbatim.
  fprintf(out,
          "The %d state variables in transition relation are: ", lsLength(svs->trans_state_vars));
  sbmc_print_node_list(env, out, svs->trans_state_vars);
  fputs("\n", out);
  sbmc_print_node(env, out, "The l variable is: ", svs->l_var, "\n");
  sbmc_print_node(env, out, "The LoopExists variable is: ", svs->LoopExists_var, "\n");
  sbmc_print_node(env, out, "The LastState variable is: ", svs->LastState_var, "\n");
  list_line("Translation state variables at depth 0 are: ", svs->translation_vars_pd0);
  list_line("Translation state variables at depth d>0 are: ", svs->translation_vars_pdx);
  list_line("Translation state variables for aux translation are: ", svs->translation_vars_aux);
  list_line("State variables in formula are: ", svs->formula_state_vars);
  list_line("Input variables in formula are: ", svs->formula_input_vars);
  fprintf(out, "The %d system variables in the simple path constraint are: ",
          lsLength(svs->simple_path_system_vars));
  sbmc_print_node_list(env, out, svs->simple_path_system_vars);
  fputs("\n", out);
}

sbmc_node_info* sbmc_alloc_node_info() {
  auto info = ALLOC(sbmc_node_info, 1);
  info->past_depth = 0;
  info->trans_vars = nullptr;
  info->trans_bes = array_alloc(array_t*, 1);
  // Time index 0 exists from the start but holds null, which marks a time that has no array of BEs
  // yet.
  array_insert(array_t*, info->trans_bes, 0, static_cast<array_t*>(nullptr));
  info->aux_F_node = nullptr;
  info->aux_G_node = nullptr;
  return info;
}

// Releases the variable array, the array of each time index and the outer array before the info
// itself. The inner arrays must go first, since they are reachable through the outer one alone.
void sbmc_node_info_free(sbmc_node_info* info) {
  if (info->trans_vars != nullptr) FREE(info->trans_vars);
  for (int t = 0; t < array_n(info->trans_bes); ++t) {
    array_t* at_t = array_fetch(array_t*, info->trans_bes, t);
    if (at_t != nullptr) array_free(at_t);
  }
  array_free(info->trans_bes);
  FREE(info);
}

unsigned sbmc_node_info_get_past_depth(sbmc_node_info* h) {
  return h->past_depth;
}
// Nothing is resized here: the arrays whose length follows from the past depth have to be set to
// match.
void sbmc_node_info_set_past_depth(sbmc_node_info* h, unsigned s) {
  h->past_depth = s;
}
node_ptr* sbmc_node_info_get_trans_vars(sbmc_node_info* h) {
  return h->trans_vars;
}
void sbmc_node_info_set_past_trans_vars(sbmc_node_info* h, node_ptr* s) {
  h->trans_vars = s;
}
array_t* sbmc_node_info_get_trans_bes(sbmc_node_info* h) {
  return h->trans_bes;
}
// The array held so far is not freed, and that includes the one made by sbmc_alloc_node_info.
void sbmc_node_info_set_trans_bes(sbmc_node_info* h, array_t* s) {
  h->trans_bes = s;
}
node_ptr sbmc_node_info_get_aux_F_node(sbmc_node_info* h) {
  return h->aux_F_node;
}
void sbmc_node_info_set_aux_F_node(sbmc_node_info* h, node_ptr s) {
  h->aux_F_node = s;
}
node_ptr sbmc_node_info_get_aux_G_node(sbmc_node_info* h) {
  return h->aux_G_node;
}
void sbmc_node_info_set_aux_G_node(sbmc_node_info* h, node_ptr s) {
  h->aux_G_node = s;
}

hash_ptr sbmc_node_info_assoc_create() {
  return new_assoc();
}
// The map stores node pointers, so the info travels under a cast that the find function undoes.
// Once inserted, the info is freed with the map.
void sbmc_node_info_assoc_insert(hash_ptr a, node_ptr n, sbmc_node_info* i) {
  insert_assoc(a, n, reinterpret_cast<node_ptr>(i));
}
sbmc_node_info* sbmc_node_info_assoc_find(hash_ptr a, node_ptr n) {
  return reinterpret_cast<sbmc_node_info*>(find_assoc(a, n));
}
void sbmc_node_info_assoc_free(hash_ptr* a) {
  // The infos go first, because free_assoc releases the table without knowing what its values
  // point to.
  clear_assoc_and_free_entries(*a, free_info);
  free_assoc(*a);
  *a = nullptr;
}
