// The translator's record and the steps its two halves share: the modules
// of single components (Tesk2Hrc.cc) and the connections, formula
// constraints, recursive builder and stuttering (Tesk2HrcBuild.cc).
#ifndef TESK_CORE_TESK2HRC_PRIVATE_H
#define TESK_CORE_TESK2HRC_PRIVATE_H

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/utils/object_private.h"
#include "tesk/core/Tesk2Hrc.h"

// An array input of a subcomponent instance (or an array output of the
// module itself) connected element by element: slot i holds the element of
// index lower + i, null when it is not connected. An array of arrays
// connected element by element keeps in rows[i] the row of index lower + i
// (its name null when no element of that row is connected on its own),
// and in inner the bounds of the rows and of each deeper dimension.
struct Tesk2HrcArray {
  node_ptr owner;
  node_ptr name;
  int lower;
  std::vector<node_ptr> slots;
  std::vector<Tesk2HrcArray> rows;
  std::vector<std::pair<int, int>> inner;
};

struct Tesk2Hrc_TAG {
  Object_TAG parent;
  TeskSpec_ptr spec;
  // The module built for each component type: a type instantiated several
  // times is translated once per translator. Owned.
  std::unordered_map<TeskComponent_ptr, HrcNode_ptr> built_nodes;
  hash_ptr component2impl;  // owned, or null
  node_ptr component_name;
  HrcNode_ptr hrc_node;  // the last product, owned
  // Filled and emptied while one composite module is connected: the actual
  // parameter of (instance, formal parameter), both normalized, and the
  // arrays connected element by element, in the order they were met.
  std::vector<std::pair<std::pair<node_ptr, node_ptr>, node_ptr>> formal2actual;
  std::vector<Tesk2HrcArray> array2arraydefine;
  // The events a zemo leaf implementation declared, by module name, for the
  // leaves whose module reads its event: the variable that stands for it in
  // the composition ranges over them.
  std::unordered_map<node_ptr, node_ptr> leaf_events;
  // The modules, by name, that take their process's delta as a formal
  // parameter: such leaves and the modules above them.
  std::unordered_set<node_ptr> delta_modules;
  // The names given to the modules of leaf implementation files other than
  // the leaves' own modules: each file's modules are renamed apart from
  // every other file's (see name_leaf_modules).
  std::unordered_set<std::string> leaf_helper_names;
  bool process_contracts;
  bool process_norm_guarantee;
  // The time domain of the first SMV implementation read (the reader's
  // code: 2 discrete, 3 continuous; 0 before any) and its file: the
  // written system has one domain, so every leaf must share it.
  int leaf_time_domain = 0;
  std::string leaf_time_domain_file;
  // Formula constraints met in the current build: their tableaux are
  // numbered within the build, so that building the same problem again
  // names its variables alike (a witness of one build replays on another).
  unsigned formulas;
};

KorvuEnv_ptr t2h_env(const Tesk2Hrc_ptr self);
NodeMgr_ptr t2h_nmgr(const Tesk2Hrc_ptr self);
// A new module of the kind the time domain asks for, named name.
HrcNode_ptr t2h_new_module(Tesk2Hrc_ptr self, node_ptr name);
node_ptr t2h_atom(Tesk2Hrc_ptr self, const std::string& text);
std::string t2h_sprint(Tesk2Hrc_ptr self, node_ptr n);
node_ptr t2h_no_nil(Tesk2Hrc_ptr self, node_ptr expr);
node_ptr t2h_pair(Tesk2Hrc_ptr self, node_ptr left, node_ptr right);
node_ptr t2h_type_node(Tesk2Hrc_ptr self, SymbType_ptr type);
// Every element of an event of the given type (Boolean, or an array of
// events with numeric bounds) in its own name, appended to out.
void t2h_event_elements(Tesk2Hrc_ptr self, node_ptr name, node_ptr type,
                        std::vector<node_ptr>* out);
// Declares an event of the given type (Boolean, or an array of events) as
// an input variable of module; in timed time no time passes while it holds.
void t2h_add_event_variable(Tesk2Hrc_ptr self, HrcNode_ptr module, node_ptr name, node_ptr type);
// Debug lines, written only above verbosity 4.
void t2h_debug(Tesk2Hrc_ptr self, const char* fmt, ...);

HrcNode_ptr tesk2hrc_component2hrc(Tesk2Hrc_ptr self, TeskComponent_ptr component);
void t2h_declare_refinement_defines(Tesk2Hrc_ptr self, TeskComponent_ptr component,
                                    HrcNode_ptr module);
void t2h_process_behaviour(Tesk2Hrc_ptr self, TeskComponent_ptr component, HrcNode_ptr module);
// The component of a module: "main" is the system component.
TeskComponent_ptr tesk2hrc_hrc_to_tesk_component(Tesk2Hrc_ptr self, HrcNode_ptr module);
// Declares the atoms among the values of an enumeration type (or of the
// elements of an array type) as constants of the module, so that they stay
// declared when the variable of that type leaves it.
void t2h_keep_enum_values(Tesk2Hrc_ptr self, HrcNode_ptr module, node_ptr type);
// Removes the variable of that name from the module (state, else input,
// else frozen); false when it has none.
bool t2h_remove_var(Tesk2Hrc_ptr self, HrcNode_ptr module, node_ptr name);
// The module of a subcomponent type, built once per translator.
HrcNode_ptr t2h_built_node(Tesk2Hrc_ptr self, TeskComponent_ptr component,
                           HrcNode_ptr (*build)(Tesk2Hrc_ptr, TeskComponent_ptr));

void t2h_process_define(Tesk2Hrc_ptr self, TeskComponent_ptr component, HrcNode_ptr module);
void tesk2hrc_formula2smv(Tesk2Hrc_ptr self, HrcNode_ptr module, node_ptr formula);
HrcNode_ptr t2h_tesk2hrcnode_rec(Tesk2Hrc_ptr self, TeskComponent_ptr component);
void t2h_stutter_parameter_everywhere(Tesk2Hrc_ptr self, HrcNode_ptr root);

#endif
