// The task file: an XML file naming the fault modes of a model (variable,
// nominal value, probability, history variable, latency), its observables
// and its common causes. The option `sa_travine_task_file` names it; the
// task information read from it lives in the environment
// (TRAVINE_TASK_INFO) until the safety package stops.
//
// Every message goes to the error stream, prefixed with the file name and
// the line ("task.xml:3: Missing attribute: name").
#ifndef FENK_CORE_SA_TASKFILE_H
#define FENK_CORE_SA_TASKFILE_H

#include <map>
#include <string>
#include <vector>

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct FaultTree_TAG* FaultTree_ptr;

#define TRAVINE_TASK_INFO "TRAVINE_task_info"

struct TaskHistory {
  std::string value;  // always "TRUE"
  std::string name;
};

struct TaskFm {
  std::string name;
  std::vector<TaskHistory> history;
  std::string nominal_value;
  double probability = 0;
  std::string variable;
  bool latent = false;
  double latent_probability = 0;
};

struct TaskObs {
  std::string name;
  std::string guess_var;
};

struct TaskCcMode {
  std::string name;
  int low = -1;
  int high = -1;
};

struct TaskCc {
  std::string name;
  std::string fm;  // the variable that activates the cause
  double probability = 0;
  std::vector<TaskCcMode> modes;
};

typedef struct TaskInfo_TAG* TaskInfo_ptr;
struct TaskInfo_TAG {
  KorvuEnv_ptr env;
  std::vector<TaskFm*> fms;  // file order; owned
  std::map<std::string, TaskFm*> fm_index;
  // History name -> fault-mode name; the histories of the file are entered
  // when it is read.
  std::map<std::string, std::string> history_index;
  std::vector<TaskObs> observables;
  std::map<std::string, TaskCc*> cc_index;  // by activating variable
  std::vector<TaskCc*> ccs;                 // file order; owned
  int cc_event_counter = 0;
  // The fresh model variables of a fault tree's latent events, while set
  // up: their layer and the maps between model text and variable name.
  bool latent_set = false;
  BddEnc_ptr latent_enc = nullptr;
  SymbLayer_ptr latent_layer = nullptr;
  std::map<std::string, std::string> latent_var_of_text;
  std::map<std::string, std::string> latent_text_of_var;
};

// 0 when the task information of the file named by the option is available
// (the same path is not read twice), 1 otherwise (reported).
int TRAVINE_read_task_file(KorvuEnv_ptr env);
// Forgets the current task information and its path. Returns 0.
int TRAVINE_reset_task_file(KorvuEnv_ptr env);
// The current task information, null when none.
TaskInfo_ptr TRAVINE_get_task_info(KorvuEnv_ptr env);
int TRAVINE_task_free(TaskInfo_ptr task);

// Queries; the pointers returned belong to the task information; null when
// the name leads to no fault mode.
TaskFm* TRAVINE_get_fm_struct_from_fm(TaskInfo_ptr task, const char* name);
TaskFm* TRAVINE_get_fm_struct_from_history(TaskInfo_ptr task, const char* name);
const char* TRAVINE_get_nominal_value_from_fm(TaskInfo_ptr task, const char* name);
const char* TRAVINE_get_nominal_value_from_history(TaskInfo_ptr task, const char* name);
const char* TRAVINE_get_name_from_history(TaskInfo_ptr task, const char* name);
const char* TRAVINE_get_value_from_history(TaskInfo_ptr task, const char* name);
// The following need a fault mode reached through the history.
double TRAVINE_get_probability_from_history(TaskInfo_ptr task, const char* name);
// 1-based number of the history among all histories of the file.
int TRAVINE_get_number_from_history(TaskInfo_ptr task, const char* name);
bool TRAVINE_is_fault_latent(TaskInfo_ptr task, const char* name);
double TRAVINE_get_latent_probability(TaskInfo_ptr task, const char* name);
bool TRAVINE_some_latent_faults(TaskInfo_ptr task);
TaskCc* TRAVINE_get_ccinfo_from_fm(TaskInfo_ptr task, const char* variable);
// The counter's value before it is incremented.
int TRAVINE_increment_cc_event_counter(TaskInfo_ptr task);
// The name is one of the fresh latent variables (and no history).
bool TRAVINE_is_internal_latent_var(TaskInfo_ptr task, const char* name);

// Gives every latent event of the tree a fresh Boolean state variable (one
// per model text), declared in the layer "__latent_vars" of the default
// class and committed to the Boolean and BDD encodings; the event's model
// text becomes the variable's name, and lookups through the histories
// accept these names. Undone by TRAVINE_deinit_ft_latent_info.
void TRAVINE_init_ft_latent_info(TaskInfo_ptr task, BddEnc_ptr enc, FaultTree_ptr tree);
void TRAVINE_deinit_ft_latent_info(TaskInfo_ptr task);

#endif
