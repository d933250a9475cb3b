// Common causes over an extended model and the output of an extension: one
// master module holding a module per cause, which can put several fault
// modes of several extended instances into their fault within a step
// window; the fault-mode predicates rewritten to tell a caused fault from
// the same fault on its own, plus one predicate per cause; and the
// extended model and predicates files.
//
// The tables belong to the caller (fe_utils_clear_master_cc frees the
// master records). Errors stop the command through the error manager.
#ifndef FENK_CORE_FE_FECC_H
#define FENK_CORE_FE_FECC_H

#include <map>
#include <string>
#include <vector>

#include "fenk/core/fe/FeExtend.h"

typedef struct NodeAnonymizerBase_TAG* NodeAnonymizerBase_ptr;

struct FeCcModeRecord {
  HrcNode_ptr cause_node = nullptr;
  NCinfo_ptr nc = nullptr;
  FeCcMode mode;
  node_ptr fault_var = nullptr;  // the mode's fault variable inside the master
  std::string pred;              // the affected predicate, printed
};

struct FeMasterCc {
  CCinfo_ptr cc = nullptr;
  node_ptr instance = nullptr;    // the cause's instance inside the master
  node_ptr activation = nullptr;  // its `cc` variable
  std::vector<FeCcModeRecord> modes;
};

// Cause name -> its record (owned by the table's user).
typedef std::map<string_ptr, FeMasterCc*> FeMasterCcTable;
// Printed predicate -> the names of the causes that can trigger it, each
// once, in the order met.
typedef std::map<std::string, std::vector<string_ptr>> FePredCauses;

void Fe_construct_master_cc_hrc(KorvuEnv_ptr env, HrcNode_ptr root, FeMaps_ptr maps,
                                const FeExtendedInstances& extended, FeMasterCcTable* master,
                                FePredCauses* pred_causes);
// The rewritten predicates (new records, the list given unchanged), then one
// predicate per cause met; DEFINEs of the rewritten ones go to node.
FMPredicates Fe_construct_fault_mode_preds(KorvuEnv_ptr env, HrcNode_ptr node, FeMaps_ptr maps,
                                           const FMPredicates& preds, const FeMasterCcTable& master,
                                           const FePredCauses& pred_causes);
std::vector<HrcNode_ptr> Fe_cc_get_module_instances(KorvuEnv_ptr env, const FeCcModule& module,
                                                    const std::vector<HrcNode_ptr>& nodes);
// The base name when no module of the hierarchy has it, else the first
// free name among base "_1", base "_2", ...
node_ptr fe_get_new_hrc_name(KorvuEnv_ptr env, HrcNode_ptr root, const std::string& base);

// Writes the predicates as a task file (fault modes, causes with their
// windows, no observables). The file appears whole or not at all; one that
// cannot be created stops the command ("Unable to create file %s").
void Fe_dump_all_fault_mode_predicates(KorvuEnv_ptr env, FeMaps_ptr maps,
                                       const FeMasterCcTable& master, const FMPredicates& preds,
                                       const char* path);
// Writes the hierarchy from the root as SMV and, with a path, the
// predicates. 1 when the model file cannot be created (nothing written
// there), else 0.
int Fe_dump_extended_module(KorvuEnv_ptr env, FeMaps_ptr maps, const FeMasterCcTable& master,
                            HrcNode_ptr root, const char* model_path, const FMPredicates& preds,
                            const char* preds_path);

// Replaces predicate and history variable of each predicate by their
// anonymous copies.
void FeUtils_anonymize_fault_mode_preds(const FMPredicates& preds,
                                        NodeAnonymizerBase_ptr anonymizer);
void fe_utils_clear_master_cc(FeMasterCcTable* master);

#endif
