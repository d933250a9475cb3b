// Name and expression helpers shared by the fault extension and the
// library checks. Texts are parsed with the environment's parser and the
// results normalised (shared nodes); a text that does not parse gives null.
#ifndef FENK_CORE_FE_FEUTILS_H
#define FENK_CORE_FE_FEUTILS_H

#include <functional>
#include <string>
#include <vector>

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct HrcNode_TAG* HrcNode_ptr;
typedef struct string_TAG* string_ptr;
typedef struct FMinfo_TAG* FMinfo_ptr;
typedef struct NodeMgr_TAG* NodeMgr_ptr;

node_ptr FeUtils_ustring_to_id_node(KorvuEnv_ptr env, string_ptr name);
node_ptr FeUtils_string_to_id_node(KorvuEnv_ptr env, const char* text);
node_ptr FeUtils_ustring_to_simp_expr(KorvuEnv_ptr env, string_ptr name);
node_ptr FeUtils_string_to_simp_expr(KorvuEnv_ptr env, const char* text);
node_ptr FeUtils_string_to_next_expr(KorvuEnv_ptr env, const char* text);
node_ptr FeUtils_string_to_type(KorvuEnv_ptr env, const char* text);

// Both identifiers printed and joined: with "." the dotted identifier,
// with any other separator one atom.
node_ptr FeUtils_concat_id_nodes(KorvuEnv_ptr env, node_ptr a, node_ptr b, const char* sep);
// The atom of the text followed by the printed identifier, or the other
// way round.
node_ptr FeUtils_prepend_string_to_id(KorvuEnv_ptr env, node_ptr id, const char* text);
node_ptr FeUtils_append_string_to_id(KorvuEnv_ptr env, node_ptr id, const char* text);
// The atom of a text, unparsed.
node_ptr fe_atom(KorvuEnv_ptr env, const std::string& text);

// The printed full instance name of a hierarchy node ("" for the root).
std::string fe_instance_name(KorvuEnv_ptr env, HrcNode_ptr node);
// True when no pattern is given or one matches the name.
bool fe_matches_patterns(const std::vector<std::string>& patterns, bool has_patterns,
                         const std::string& name);
// The nodes, in order, that the fault model's instance patterns select.
std::vector<HrcNode_ptr> FeUtils_get_slice_instances(KorvuEnv_ptr env, FMinfo_ptr fm,
                                                     const std::vector<HrcNode_ptr>& nodes);
// The children of a hierarchy node in the order written.
std::vector<HrcNode_ptr> fe_children(HrcNode_ptr node);
// The printed module name of a node.
std::string fe_module_name(KorvuEnv_ptr env, HrcNode_ptr node);
// The instances of the module, depth first, not below an instance of it.
std::vector<HrcNode_ptr> fe_find_module_instances(KorvuEnv_ptr env, HrcNode_ptr root,
                                                  const std::string& module);
// Some node of the hierarchy has the module name.
bool fe_module_exists(KorvuEnv_ptr env, HrcNode_ptr root, const std::string& module);

// Parses the header line and the text as an SMV file (a temporary one in
// TEMPDIR, else /tmp) and, when it parses, hands the parsed modules to use;
// the parser's previous result is put back. The parser's status (0 when it
// parsed); an error of the parser or of use goes on to the caller. The
// user never wrote the temporary file: callers name the section in the
// parser's messages (ErrorMgrSubjectScope, fe_section_subject).
int fe_parse_raw_module(KorvuEnv_ptr env, const char* header, const std::string& text,
                        const std::function<void(node_ptr modules)>& use);

// What the parser's messages on a section of the library name: "in
// SECTION at file:line" (for example "in the raw section at lib.xml:11"),
// the place of the element in the library.
std::string fe_section_subject(const std::string& section, const std::string& file, int line);

// Stops the command with the formatted message, followed by a newline, on
// the error stream at the left margin. For the errors of the extension and
// of the library checks: they are about the library or the installation,
// not about a line of the file the parser read last, so they carry no
// "file ...: line ...:" prefix.
[[noreturn]] void fe_error(KorvuEnv_ptr env, const char* fmt, ...)
    __attribute__((format(printf, 2, 3)));

// Glob matching with POSIX rules; 0 on a match.
int Fe_portable_fnmatch(const char* pattern, const char* text, int flags);
// A fresh, unshared pair (a . b): the form of hierarchy entries.
node_ptr Fe_node_hrc_pair(NodeMgr_ptr nodes, node_ptr a, node_ptr b);

#endif
