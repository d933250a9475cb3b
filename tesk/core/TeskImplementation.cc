#include "tesk/core/TeskImplementation.h"

#include <cstring>
#include <string>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/utils/UStringMgr.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/teskInt.h"

node_ptr TeskImplementation_get_module_instance_name(KorvuEnv_ptr env,
                                                     const TeskComponent_ptr component) {
  return Compile_Util_symbol_from_expr(env, TeskComponent_get_name(component), "", "_inst");
}

namespace {

// The component and file of one line; false when the line is malformed.
bool parse_mapping_line(const std::string& line, std::string* component, std::string* file) {
  size_t at = line.find_first_not_of(' ');
  if (at == std::string::npos) return false;
  const size_t name_end = line.find(' ', at);
  *component = line.substr(at, name_end == std::string::npos ? std::string::npos : name_end - at);
  const size_t eol = line.find_first_of("\r\n");
  std::string field = eol == std::string::npos ? line : line.substr(0, eol);
  // A name reaching the end of the line leaves no file field.
  if (name_end == std::string::npos || name_end >= field.size()) return false;
  at = field.find_first_not_of(' ', name_end);
  if (at == std::string::npos) return false;
  size_t rest;
  if (field[at] == '"' || field[at] == '\'') {
    const size_t close = field.find(field[at], at + 1);
    *file = field.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
    rest = close == std::string::npos ? field.size() : close + 1;
  } else {
    const size_t end = field.find(' ', at);
    *file = field.substr(at, end == std::string::npos ? std::string::npos : end - at);
    rest = end == std::string::npos ? field.size() : end;
  }
  if (file->empty()) return false;
  return line.find_first_not_of(" \r\n", rest) == std::string::npos;
}

}  // namespace

hash_ptr Tesk_read_component_impl_file(TeskSpec_ptr spec, FILE* file, bool warn) {
  KorvuEnv_ptr env = node_env_of(spec);
  UStringMgr_ptr strings = static_cast<UStringMgr_ptr>(KorvuEnv_get_value(env, ENV_STRING_MGR));
  hash_ptr map = new_assoc();
  hash_ptr files = new_assoc();
  try {
    // Lines longer than the buffer are read in pieces, each taken as a line.
    char chunk[1025];
    while (fgets(chunk, sizeof chunk, file) != nullptr) {
      if (strcmp(chunk, "\n") == 0) continue;
      std::string component_text, file_text;
      if (!parse_mapping_line(chunk, &component_text, &file_text)) {
        Tesk_warning_or_error_message(env, 0,
                                      "Error: the format of the mapping file is wrong.\nThe "
                                      "correct format is:\n(<KYV component name> +<SMV "
                                      "filename>\\n)+\n");
      }
      node_ptr name = sym_intern(env, component_text.c_str());
      node_ptr impl =
          reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, file_text.c_str()));
      TeskComponent_ptr component = TeskSpec_get_component(spec, name);
      if (component == nullptr) {
        Tesk_warning_or_error_message(
            env, 0, "Error: component %N does not belong to the kyv model\n", name);
      }
      node_ptr mapped = static_cast<node_ptr>(find_assoc(map, name));
      if (mapped != nullptr && mapped != impl) {
        Tesk_warning_or_error_message(env, 0, "Error: component %N mapped twice\n", name);
      }
      if (mapped == nullptr && find_assoc(files, impl) != nullptr) {
        Tesk_warning_or_error_message(
            env, 1, "Warning: multiple components are mapped to the same file %s\n",
            file_text.c_str());
      }
      if (!TeskComponent_is_leaf(component)) {
        Tesk_warning_or_error_message(env, 0, "Error: component %N is not a leaf as it should be\n",
                                      name);
      }
      insert_assoc(map, name, impl);
      insert_assoc(files, impl, impl);
    }
    for (Oiter it = Olist_first(TeskSpec_get_component_list(spec)); !Oiter_is_end(it);
         it = Oiter_next(it)) {
      TeskComponent_ptr component = static_cast<TeskComponent_ptr>(Oiter_element(it));
      if (!TeskComponent_is_leaf(component)) continue;
      if (find_assoc(map, TeskComponent_get_name(component)) != nullptr) continue;
      Tesk_warning_or_error_message(env, warn ? 1 : 0,
                                    warn ? "Warning: the mapping file misses component %N\n"
                                         : "Error: the mapping file misses component %N\n",
                                    TeskComponent_get_name(component));
    }
  } catch (...) {
    free_assoc(files);
    free_assoc(map);
    throw;
  }
  free_assoc(files);
  return map;
}
