#include "fenk/core/sa/TaskFile.h"

#include <libxml/parser.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "fenk/core/sa/FaultTree.h"
#include "fenk/core/sa/saOpt.h"
#include "fenk/core/sa/saUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"

namespace {

constexpr size_t kChunk = 1024;
constexpr char kLatentLayer[] = "__latent_vars";

// The task information of an environment and the path it was read from
// (empty when the last read failed, so that the next one starts afresh).
struct TaskFileState {
  TaskInfo_ptr info = nullptr;
  std::string path;
};

TaskFileState* state_of(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, TRAVINE_TASK_INFO)) {
    KorvuEnv_set_value(env, TRAVINE_TASK_INFO, new TaskFileState);
  }
  return static_cast<TaskFileState*>(KorvuEnv_get_value(env, TRAVINE_TASK_INFO));
}

void drop_info(TaskFileState* state) {
  if (state->info != nullptr) TRAVINE_task_free(state->info);
  state->info = nullptr;
  state->path.clear();
}

struct ParseState {
  TaskInfo_ptr task;
  const char* file;
  xmlParserCtxtPtr parser = nullptr;
  bool error = false;
  TaskFm* fm = nullptr;
  TaskCc* cc = nullptr;
};

void report(ParseState* st, const char* fmt, const char* a, const char* b = "") {
  StreamMgr_ptr streams = node_env_streams(st->task->env);
  StreamMgr_print_error(streams, "%s:%d: ", st->file, xmlSAX2GetLineNumber(st->parser));
  StreamMgr_print_error(streams, fmt, a, b);
  st->error = true;
}

void missing(ParseState* st, const char* attribute) {
  report(st, "Missing attribute: %s\n", attribute);
}

void invalid(ParseState* st, const char* attribute) {
  report(st, "Invalid attribute: %s\n", attribute);
}

// The longest leading decimal floating-point number of the text, 0 when
// it does not begin with one.
double read_double(const char* text) {
  return strtod(text, nullptr);
}

// A decimal 32-bit integer, blanks after the digits allowed.
bool read_int(const char* text, int* out) {
  char* end = nullptr;
  errno = 0;
  const long v = strtol(text, &end, 10);
  if (end == text || errno != 0 || v < INT_MIN || v > INT_MAX) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  *out = static_cast<int>(v);
  return true;
}

using Attrs = const xmlChar**;

const char* text(const xmlChar* x) {
  return reinterpret_cast<const char*>(x);
}

void start_fm(ParseState* st, Attrs attrs) {
  auto* fm = new TaskFm;
  bool has_name = false;
  bool has_nominal = false;
  bool bad = false;
  for (int i = 0; attrs != nullptr && attrs[i] != nullptr; i += 2) {
    const std::string_view key = text(attrs[i]);
    const char* value = text(attrs[i + 1]);
    if (key == "name") {
      fm->name = value;
      has_name = true;
    } else if (key == "nominal_value") {
      fm->nominal_value = value;
      has_nominal = true;
    } else if (key == "probability") {
      fm->probability = read_double(value);
    } else if (key == "variable") {
      fm->variable = value;
    } else if (key == "history") {
      if (*value == '\0') continue;
      fm->history.push_back(TaskHistory{"TRUE", value});
      if (fm->name.empty()) {
        fm->name = value;
        has_name = true;
      }
    } else {
      invalid(st, text(attrs[i]));
      bad = true;
    }
  }
  if (!bad && !has_name) missing(st, "name");
  if (!bad && has_name && !has_nominal) missing(st, "nominal_value");
  if (bad || !has_name || !has_nominal) {
    delete fm;
    return;
  }
  st->task->fms.push_back(fm);
  st->task->fm_index[fm->name] = fm;
  for (const TaskHistory& h : fm->history) st->task->history_index[h.name] = fm->name;
  st->fm = fm;
}

void start_latent(ParseState* st, Attrs attrs) {
  for (int i = 0; attrs != nullptr && attrs[i] != nullptr; i += 2) {
    if (std::string_view(text(attrs[i])) != "probability") {
      invalid(st, text(attrs[i]));
      return;
    }
    if (st->fm == nullptr) continue;
    st->fm->latent = true;
    st->fm->latent_probability = read_double(text(attrs[i + 1]));
  }
}

void start_obs(ParseState* st, Attrs attrs) {
  TaskObs obs;
  bool has_name = false;
  for (int i = 0; attrs != nullptr && attrs[i] != nullptr; i += 2) {
    if (std::string_view(text(attrs[i])) != "name") {
      invalid(st, text(attrs[i]));
      return;
    }
    obs.name = text(attrs[i + 1]);
    has_name = true;
  }
  if (!has_name) {
    missing(st, "name");
    return;
  }
  st->task->observables.push_back(obs);
}

void start_cc(ParseState* st, Attrs attrs) {
  auto* cc = new TaskCc;
  bool has_name = false;
  bool has_fm = false;
  bool bad = false;
  for (int i = 0; attrs != nullptr && attrs[i] != nullptr; i += 2) {
    const std::string_view key = text(attrs[i]);
    const char* value = text(attrs[i + 1]);
    if (key == "name") {
      cc->name = value;
      has_name = true;
    } else if (key == "fm") {
      cc->fm = value;
      has_fm = true;
    } else if (key == "probability") {
      cc->probability = read_double(value);
    } else {
      invalid(st, text(attrs[i]));
      bad = true;
    }
  }
  if (!bad && !has_name) missing(st, "name");
  if (!bad && has_name && !has_fm) missing(st, "fm");
  if (bad || !has_name || !has_fm) {
    delete cc;
    return;
  }
  st->task->cc_index[cc->fm] = cc;
  st->task->ccs.push_back(cc);
  st->cc = cc;
}

void start_cc_mode(ParseState* st, Attrs attrs) {
  TaskCcMode mode;
  bool has_name = false;
  for (int i = 0; attrs != nullptr && attrs[i] != nullptr; i += 2) {
    const std::string_view key = text(attrs[i]);
    const char* value = text(attrs[i + 1]);
    if (key == "name") {
      mode.name = value;
      has_name = true;
    } else if (key == "low" || key == "high") {
      int n = 0;
      if (!read_int(value, &n)) {
        report(st, "Number was expected for '%s', got '%s' instead\n", text(attrs[i]), value);
        invalid(st, text(attrs[i]));
        return;
      }
      (key == "low" ? mode.low : mode.high) = n;
    } else {
      invalid(st, text(attrs[i]));
      return;
    }
  }
  if (!has_name) {
    missing(st, "name");
  } else if (mode.low == -1) {
    missing(st, "low");
  } else if (mode.high == -1) {
    missing(st, "high");
  } else if (st->cc != nullptr) {
    st->cc->modes.push_back(mode);
  }
}

void end_cc(ParseState* st) {
  if (st->cc == nullptr) return;
  StreamMgr_ptr streams = node_env_streams(st->task->env);
  for (const TaskCcMode& m : st->cc->modes) {
    const char* fmt = nullptr;
    if (m.low < 0) {
      fmt = "Attribute 'low' must be a positive integer: %d\n";
    } else if (m.high < 0) {
      fmt = "Attribute 'high' must be a positive integer: %d\n";
    } else if (m.high < m.low) {
      StreamMgr_print_error(streams, "%s:%d: ", st->file, xmlSAX2GetLineNumber(st->parser));
      StreamMgr_print_error(streams,
                            "Attribute 'low' (%d) must be lesseror equal to <= 'high' (%d)\n",
                            m.low, m.high);
      st->error = true;
      continue;
    } else {
      continue;
    }
    StreamMgr_print_error(streams, "%s:%d: ", st->file, xmlSAX2GetLineNumber(st->parser));
    StreamMgr_print_error(streams, fmt, m.low < 0 ? m.low : m.high);
    st->error = true;
  }
  st->cc = nullptr;
}

const char* const kTags[] = {"travine", "fmlist", "fm", "latent", "obslist",
                             "obs",     "cclist", "cc", "cc_mode"};

bool known_tag(std::string_view name) {
  for (const char* t : kTags) {
    if (name == t) return true;
  }
  return false;
}

void warn_tag(ParseState* st, const char* name) {
  StreamMgr_print_error(node_env_streams(st->task->env),
                        "Warning: The tag %s is not valid and will be ignored.\n", name);
}

}  // namespace

void TRAVINE_task_startElement(void* data, const xmlChar* tag, const xmlChar** attrs) {
  auto* st = static_cast<ParseState*>(data);
  const std::string_view name = text(tag);
  if (!known_tag(name)) {
    warn_tag(st, text(tag));
  } else if (name == "fm") {
    start_fm(st, attrs);
  } else if (name == "latent") {
    start_latent(st, attrs);
  } else if (name == "obs") {
    start_obs(st, attrs);
  } else if (name == "cc") {
    start_cc(st, attrs);
  } else if (name == "cc_mode") {
    start_cc_mode(st, attrs);
  }
}

void TRAVINE_task_endElement(void* data, const xmlChar* tag) {
  auto* st = static_cast<ParseState*>(data);
  const std::string_view name = text(tag);
  if (!known_tag(name)) {
    warn_tag(st, text(tag));
  } else if (name == "fm") {
    st->fm = nullptr;
  } else if (name == "cc") {
    end_cc(st);
  }
}

namespace {

// Parses the open file into task; false when the XML is not well formed
// (reported).
bool parse_task_file(FILE* file, const char* path, ParseState* st) {
  st->parser =
      SA_Utils_parser_create(st, TRAVINE_task_startElement, TRAVINE_task_endElement, nullptr, path);
  char chunk[kChunk];
  bool ok = true;
  for (;;) {
    const size_t n = fread(chunk, 1, kChunk, file);
    const bool last = n < kChunk;
    if (xmlParseChunk(st->parser, chunk, static_cast<int>(n), last ? 1 : 0) != 0) {
      const xmlError* e = xmlCtxtGetLastError(st->parser);
      std::string message = e != nullptr && e->message != nullptr ? e->message : "parse error\n";
      if (!message.empty() && message.back() != '\n') message += '\n';
      StreamMgr_print_error(node_env_streams(st->task->env), "%s:%d: Error: %s", path,
                            e != nullptr ? e->line : 0, message.c_str());
      ok = false;
      break;
    }
    if (last) break;
  }
  SA_Utils_parser_free(st->parser);
  st->parser = nullptr;
  return ok;
}

}  // namespace

int TRAVINE_read_task_file(KorvuEnv_ptr env) {
  StreamMgr_ptr streams = node_env_streams(env);
  const char* path = get_sa_travine_task_file(node_env_options(env));
  if (path == nullptr) {
    StreamMgr_print_error(streams, "Warning: TRAVINE task file not set\n");
    return 1;
  }
  TaskFileState* state = state_of(env);
  if (!state->path.empty() && state->path == path) return 0;
  drop_info(state);
  FILE* file = fopen(path, "r");
  if (file == nullptr) {
    StreamMgr_print_error(streams, "Error: XML File \"%s\" does not exist\n", path);
    return 1;
  }
  auto* task = new TaskInfo_TAG;
  task->env = env;
  ParseState st{task, path};
  const bool parsed = parse_task_file(file, path, &st);
  if (fclose(file) != 0) {
    StreamMgr_print_error(streams, "Warning: could not close XML File \"%s\"\n", path);
  }
  if (!parsed) {
    TRAVINE_task_free(task);
    return 1;
  }
  state->info = task;
  if (st.error) return 1;
  state->path = path;
  return 0;
}

int TRAVINE_reset_task_file(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, TRAVINE_TASK_INFO)) return 0;
  auto* state = static_cast<TaskFileState*>(KorvuEnv_remove_value(env, TRAVINE_TASK_INFO));
  drop_info(state);
  delete state;
  return 0;
}

TaskInfo_ptr TRAVINE_get_task_info(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, TRAVINE_TASK_INFO)) return nullptr;
  return state_of(env)->info;
}

int TRAVINE_task_free(TaskInfo_ptr task) {
  for (TaskFm* fm : task->fms) delete fm;
  for (TaskCc* cc : task->ccs) delete cc;
  delete task;
  return 0;
}

TaskFm* TRAVINE_get_fm_struct_from_fm(TaskInfo_ptr task, const char* name) {
  auto it = task->fm_index.find(name);
  return it == task->fm_index.end() ? nullptr : it->second;
}

TaskFm* TRAVINE_get_fm_struct_from_history(TaskInfo_ptr task, const char* name) {
  auto it = task->history_index.find(name);
  if (it != task->history_index.end())
    return TRAVINE_get_fm_struct_from_fm(task, it->second.c_str());
  if (!task->latent_set) return nullptr;
  auto latent = task->latent_text_of_var.find(name);
  if (latent == task->latent_text_of_var.end()) return nullptr;
  return TRAVINE_get_fm_struct_from_history(task, latent->second.c_str());
}

bool TRAVINE_is_internal_latent_var(TaskInfo_ptr task, const char* name) {
  if (task->history_index.count(name) != 0 || !task->latent_set) return false;
  return task->latent_text_of_var.count(name) != 0;
}

void TRAVINE_init_ft_latent_info(TaskInfo_ptr task, BddEnc_ptr enc, FaultTree_ptr tree) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  KorvuEnv_ptr env = task->env;
  task->latent_set = true;
  task->latent_enc = enc;
  std::vector<node_ptr> fresh;
  std::vector<FaultTree_ptr> stack{tree};
  while (!stack.empty()) {
    FaultTree_ptr n = stack.back();
    stack.pop_back();
    if (ft_get_type(n) != FT_BASIC) {
      if (ft_get_type(n) < FT_AND || ft_get_type(n) > FT_NULL) UTIL_REACHED_INVALID_CODE();
      FaultTreeList_ptr kids = ft_get_children(n);
      for (int i = ft_list_get_size(kids) - 1; i >= 0; --i) stack.push_back(ft_list_get(kids, i));
      continue;
    }
    if (!ft_is_latent(n)) continue;
    const std::string text = ft_get_korvu_node(n);
    auto it = task->latent_var_of_text.find(text);
    if (it == task->latent_var_of_text.end()) {
      node_ptr var =
          SymbTable_get_fresh_symbol_name(st, (string_replace_dot(text) + "_latent_").c_str());
      const std::string name = my_sprint_node(env, var);
      it = task->latent_var_of_text.emplace(text, name).first;
      task->latent_text_of_var.emplace(name, text);
      fresh.push_back(var);
    }
    ft_set_korvu_node(n, it->second.c_str());
  }
  if (fresh.empty()) return;
  task->latent_layer = SymbTable_create_layer(st, kLatentLayer, SYMB_LAYER_POS_DEFAULT);
  SymbTable_layer_add_to_class(st, kLatentLayer, SymbTable_get_default_layers_class_name(st));
  for (node_ptr var : fresh) {
    SymbLayer_declare_state_var(task->latent_layer, var,
                                SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
  }
  BaseEnc_commit_layer(BASE_ENC(KorvuEnv_get_value(env, ENV_BOOL_ENCODER)), kLatentLayer);
  BaseEnc_commit_layer(BASE_ENC(enc), kLatentLayer);
}

void TRAVINE_deinit_ft_latent_info(TaskInfo_ptr task) {
  if (task->latent_layer != nullptr) {
    BaseEnc_remove_layer(BASE_ENC(task->latent_enc), kLatentLayer);
    BaseEnc_remove_layer(BASE_ENC(KorvuEnv_get_value(task->env, ENV_BOOL_ENCODER)), kLatentLayer);
    SymbTable_remove_layer(BaseEnc_get_symb_table(BASE_ENC(task->latent_enc)), task->latent_layer);
    task->latent_layer = nullptr;
  }
  task->latent_var_of_text.clear();
  task->latent_text_of_var.clear();
  task->latent_set = false;
  task->latent_enc = nullptr;
}

const char* TRAVINE_get_nominal_value_from_fm(TaskInfo_ptr task, const char* name) {
  TaskFm* fm = TRAVINE_get_fm_struct_from_fm(task, name);
  return fm == nullptr ? nullptr : fm->nominal_value.c_str();
}

const char* TRAVINE_get_nominal_value_from_history(TaskInfo_ptr task, const char* name) {
  TaskFm* fm = TRAVINE_get_fm_struct_from_history(task, name);
  return fm == nullptr ? nullptr : fm->nominal_value.c_str();
}

const char* TRAVINE_get_name_from_history(TaskInfo_ptr task, const char* name) {
  TaskFm* fm = TRAVINE_get_fm_struct_from_history(task, name);
  return fm == nullptr ? nullptr : fm->name.c_str();
}

const char* TRAVINE_get_value_from_history(TaskInfo_ptr task, const char* name) {
  TaskFm* fm = TRAVINE_get_fm_struct_from_history(task, name);
  if (fm == nullptr) return nullptr;
  for (const TaskHistory& h : fm->history) {
    if (h.name == name) return h.value.c_str();
  }
  UTIL_REACHED_INVALID_CODE();
}

namespace {

TaskFm* needed_fm(TaskInfo_ptr task, const char* name) {
  TaskFm* fm = TRAVINE_get_fm_struct_from_history(task, name);
  if (fm == nullptr) UTIL_REACHED_INVALID_CODE();
  return fm;
}

}  // namespace

double TRAVINE_get_probability_from_history(TaskInfo_ptr task, const char* name) {
  return needed_fm(task, name)->probability;
}

int TRAVINE_get_number_from_history(TaskInfo_ptr task, const char* name) {
  TaskFm* target = needed_fm(task, name);
  int before = 0;
  for (TaskFm* fm : task->fms) {
    if (fm != target) {
      before += static_cast<int>(fm->history.size());
      continue;
    }
    for (size_t i = 0; i < fm->history.size(); ++i) {
      if (fm->history[i].name == name) return before + static_cast<int>(i) + 1;
    }
    break;
  }
  UTIL_REACHED_INVALID_CODE();
}

bool TRAVINE_is_fault_latent(TaskInfo_ptr task, const char* name) {
  return needed_fm(task, name)->latent;
}

double TRAVINE_get_latent_probability(TaskInfo_ptr task, const char* name) {
  return needed_fm(task, name)->latent_probability;
}

bool TRAVINE_some_latent_faults(TaskInfo_ptr task) {
  for (TaskFm* fm : task->fms) {
    if (fm->latent) return true;
  }
  return false;
}

TaskCc* TRAVINE_get_ccinfo_from_fm(TaskInfo_ptr task, const char* variable) {
  auto it = task->cc_index.find(variable);
  return it == task->cc_index.end() ? nullptr : it->second;
}

int TRAVINE_increment_cc_event_counter(TaskInfo_ptr task) {
  return task->cc_event_counter++;
}
