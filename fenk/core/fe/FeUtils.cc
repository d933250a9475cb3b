/*
 * Turns text into normalized parse nodes, builds derived identifiers, selects module instances in
 * the hierarchy, and reports errors. Single expressions, identifiers and types go through
 * fe_parse, which gives null on failure; whole modules go through a temporary file and a callback.
 * Instance selection walks the hierarchy in child order, and a separate filter applies shell-style
 * patterns to instance names. Derived names are made by printing nodes to text and joining the
 * pieces.
 */
#include "fenk/core/fe/FeUtils.h"

#include <fnmatch.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "fenk/core/fe/FeMaps.h"
#include "fenk/core/sa/saUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"

static node_ptr fe_normalize(KorvuEnv_ptr env, node_ptr n) {
  auto* norm = node_env_normalizer(env);
  return MasterNormalizer_normalize_node(norm, n);
}

// The parsed text with the command wrapper (and the main context of
// expressions) taken off; null when it does not parse.
static node_ptr fe_parse(KorvuEnv_ptr env, int (*reader)(KorvuEnv_ptr, const char*, node_ptr*),
                         const char* text) {
  node_ptr parsed = nullptr;
  // Starts as a failure, so a reader that is cut short inside ErrorMgr_protect before it returns a
  // status gives null.
  int status = 1;
  ErrorMgr_protect(node_env_error_mgr(env), [&] { status = reader(env, text, &parsed); });
  if (status != 0 || parsed == nullptr) return nullptr;
  node_ptr res = car(parsed);
  if (res != nullptr && node_get_type(res) == CONTEXT) res = cdr(res);
  return res == nullptr ? nullptr : fe_normalize(env, res);
}

node_ptr FeUtils_string_to_id_node(KorvuEnv_ptr env, const char* text) {
  return fe_parse(env, Parser_ReadIdentifierExprFromString, text);
}
node_ptr FeUtils_ustring_to_id_node(KorvuEnv_ptr env, string_ptr name) {
  return FeUtils_string_to_id_node(env, fe_str(name));
}
node_ptr FeUtils_string_to_simp_expr(KorvuEnv_ptr env, const char* text) {
  return fe_parse(env, Parser_ReadSimpExprFromString, text);
}
node_ptr FeUtils_ustring_to_simp_expr(KorvuEnv_ptr env, string_ptr name) {
  return FeUtils_string_to_simp_expr(env, fe_str(name));
}
node_ptr FeUtils_string_to_next_expr(KorvuEnv_ptr env, const char* text) {
  return fe_parse(env, Parser_ReadNextExprFromString, text);
}
node_ptr FeUtils_string_to_type(KorvuEnv_ptr env, const char* text) {
  return fe_parse(env, Parser_ReadTypeFromString, text);
}

node_ptr fe_atom(KorvuEnv_ptr env, const std::string& text) {
  auto* strings = utils_env_string_mgr(env);
  return NodeMgr_find_node(
      node_env_node_mgr(env), ATOM,
      reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text.c_str())), nullptr);
}

// With a dot the joined text goes through get_var_from_string; with another separator it becomes
// one flat atom, so nodes printing as a and b joined by _ give the atom a_b.
node_ptr FeUtils_concat_id_nodes(KorvuEnv_ptr env, node_ptr a, node_ptr b, const char* sep) {
  const std::string text = my_sprint_node(env, a) + sep + my_sprint_node(env, b);
  if (std::string(sep) == ".") return get_var_from_string(env, text);
  return fe_atom(env, text);
}

node_ptr FeUtils_prepend_string_to_id(KorvuEnv_ptr env, node_ptr id, const char* text) {
  // The result is one atom even when id prints as a dotted name: x_ before a.b gives the single
  // atom x_a.b.
  return fe_atom(env, text + my_sprint_node(env, id));
}

node_ptr FeUtils_append_string_to_id(KorvuEnv_ptr env, node_ptr id, const char* text) {
  return fe_atom(env, my_sprint_node(env, id) + text);
}

std::string fe_instance_name(KorvuEnv_ptr env, HrcNode_ptr node) {
  node_ptr name = HrcNode_get_flattened_instance_name(node);
  return name == nullptr ? "" : my_sprint_node(env, name);
}

// No patterns at all means a match, but has_patterns with none fitting means no match.
bool fe_matches_patterns(const std::vector<std::string>& patterns, bool has_patterns,
                         const std::string& name) {
  if (!has_patterns) return true;
  for (const std::string& p : patterns) {
    // Flags of 0 give dots no special role, so cpu* matches cpu1.alu as well as cpu1.
    if (Fe_portable_fnmatch(p.c_str(), name.c_str(), 0) == 0) return true;
  }
  return false;
}

std::vector<HrcNode_ptr> FeUtils_get_slice_instances(KorvuEnv_ptr env, FMinfo_ptr fm,
                                                     const std::vector<HrcNode_ptr>& nodes) {
  std::vector<HrcNode_ptr> res;
  for (HrcNode_ptr n : nodes) {
    if (fe_matches_patterns(fm->patterns, fm->has_patterns, fe_instance_name(env, n)))
      res.push_back(n);
  }
  return res;
}

std::vector<HrcNode_ptr> fe_children(HrcNode_ptr node) {
  // The node keeps its children last first.
  std::vector<HrcNode_ptr> res;
  Slist_ptr l = HrcNode_get_child_hrc_nodes(node);
  for (Siter it = Slist_first(l); !Siter_is_end(it); it = Siter_next(it))
    res.push_back(static_cast<HrcNode_ptr>(Siter_element(it)));
  return {res.rbegin(), res.rend()};
}

std::string fe_module_name(KorvuEnv_ptr env, HrcNode_ptr node) {
  return my_sprint_node(env, HrcNode_get_name(node));
}

// Visits a node before its children and does not look below a match, so an instance nested inside
// a matching one is not listed.
static void find_instances(KorvuEnv_ptr env, HrcNode_ptr node, const std::string& module,
                           std::vector<HrcNode_ptr>* out) {
  if (fe_module_name(env, node) == module) {
    out->push_back(node);
    return;
  }
  for (HrcNode_ptr c : fe_children(node)) find_instances(env, c, module, out);
}

std::vector<HrcNode_ptr> fe_find_module_instances(KorvuEnv_ptr env, HrcNode_ptr root,
                                                  const std::string& module) {
  std::vector<HrcNode_ptr> res;
  find_instances(env, root, module, &res);
  return res;
}

bool fe_module_exists(KorvuEnv_ptr env, HrcNode_ptr root, const std::string& module) {
  return !fe_find_module_instances(env, root, module).empty();
}

std::string fe_section_subject(const std::string& section, const std::string& file, int line) {
  return sa_format("in %s at %s:%d", section.c_str(), file.c_str(), line);
}

// Returns 1 when the temporary file cannot be made or fully written, else the parser's status. The
// callback runs only on status 0, and it must do its work on the tree within that call, because
// the environment's earlier tree is put back right after it.
int fe_parse_raw_module(KorvuEnv_ptr env, const char* header, const std::string& text,
                        const std::function<void(node_ptr modules)>& use) {
  const char* dir = getenv("TEMPDIR");
  std::string path = std::string(dir != nullptr ? dir : "/tmp") + "/fe_raw_XXXXXX";
  // mkstemp replaces the six X characters in place, so path holds the real file name only after
  // this call.
  const int fd = mkstemp(path.data());
  if (fd < 0) return 1;
  const std::string body = header + text;
  const bool written = ::write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size());
  close(fd);
  // The parser leaves its result in the environment, so the caller's tree is kept here and put
  // back on both ways out.
  node_ptr saved = Parser_get_parsed_tree(env);
  int status = 1;
  try {
    if (written) status = Parser_ReadSMVFromFile(env, path.c_str());
    if (status == 0) use(Parser_get_parsed_tree(env));
  } catch (...) {
    // An exception from the parser or from the callback passes through, but the old tree is
    // restored and the file removed first.
    Parser_set_parsed_tree(env, saved);
    unlink(path.c_str());
    throw;
  }
  Parser_set_parsed_tree(env, saved);
  unlink(path.c_str());
  return status;
}

void fe_error(KorvuEnv_ptr env, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const std::string text = sa_vformat(fmt, args);
  va_end(args);
  StreamMgr_ptr streams = node_env_streams(env);
  // What the command printed so far comes first; an error started at the
  // indentation of a report under way would read as part of it.
  StreamMgr_flush_streams(streams);
  OStream_ptr err = StreamMgr_get_error_ostream(streams);
  const int indent = OStream_get_indent_size(err);
  OStream_set_indent_size(err, 0);
  StreamMgr_print_error(streams, "%s\n", text.c_str());
  // Put back before ErrorMgr_korvu_exit, since code after that call may not run.
  OStream_set_indent_size(err, indent);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

int Fe_portable_fnmatch(const char* pattern, const char* text, int flags) {
  return fnmatch(pattern, text, flags);
}

node_ptr Fe_node_hrc_pair(NodeMgr_ptr nodes, node_ptr a, node_ptr b) {
  return NodeMgr_new_node(nodes, CONS, a, b);
}
