// Names of the twin plant and the text helpers of the diagnosability files.
//
// A twin plant holds two copies of the model as read, instantiated in the
// main module as twin_L and twin_R: a symbol x exists as twin_L.x and
// twin_R.x. These functions build and check dotted names, find, strip and
// attach the twin tag, compare names and assignment targets, and edit text
// lines in place.
//
// Ownership: names are nodes of the node manager (never freed by callers);
// texts are edited in place. Errors: only build_dot_name_from_string
// reports (on the error stream) and returns null; assign_ids_are_equal and
// the comparisons that reach sym_names_are_equal raise an internal error
// through the error manager on node kinds a name never has.
#ifndef FENK_CORE_DIAG_DIAG_UTILS_H
#define FENK_CORE_DIAG_DIAG_UTILS_H

#include <cstdio>
#include <string>

#include "korvu/core/node/node.h"

typedef struct ExprMgr_TAG* ExprMgr_ptr;
typedef struct MasterPrinter_TAG* MasterPrinter_ptr;
typedef struct NodeMgr_TAG* NodeMgr_ptr;
typedef struct StreamMgr_TAG* StreamMgr_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;

#define DIAG_TWIN_L "twin_L"
#define DIAG_TWIN_R "twin_R"
// The longest line of the diagnosability files, its end included.
#define DIAG_MAX_LINE_LENGTH 65536

// The dotted name of a text of components separated by "."; null (after a
// message) when it is not a valid dotted name, null when the text is longer
// than DIAG_MAX_LINE_LENGTH characters.
node_ptr build_dot_name_from_string(KorvuEnv_ptr env, const char* text);
bool dot_name_is_valid(node_ptr name);
bool atom_name_is_valid(node_ptr atom);

// The first twin-tag atom of the name, or null.
node_ptr get_twin_tag(node_ptr name);
bool is_twin_tag(node_ptr atom);
// The name without its tag (unchanged when untagged; null for the bare tag).
node_ptr strip_twin_tag(NodeMgr_ptr nodes, node_ptr name);
node_ptr strip_twin_tag_rec(NodeMgr_ptr nodes, node_ptr name, node_ptr tag);
// The name with the tag atom as its first component.
node_ptr attach_twin_tag(NodeMgr_ptr nodes, node_ptr name, node_ptr tag);

// Strict: one carries twin_L, the other twin_R, equal once stripped.
// Loose: equal once any tag is stripped.
bool names_are_twins(KorvuEnv_ptr env, node_ptr a, node_ptr b, bool loose);
// Strict twins of equal variable types, or defines of the same body.
bool symbols_are_twins(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr a, node_ptr b);
bool assign_ids_are_equal(KorvuEnv_ptr env, node_ptr a, node_ptr b);

// Cuts trailing white space (writes a terminator) and returns the first
// character that is not white space.
char* trim(char* text);
// Cuts the text at its first "--".
void strip_comments(char* text);

// One line of a diagnosability file, its end included, into *line; false
// at the end of the file. *too_long tells a line over DIAG_MAX_LINE_LENGTH
// characters (read to its end all the same).
bool diag_read_line(FILE* file, std::string* line, bool* too_long);

// The one-component dotted name of a text (no check).
node_ptr diag_name(KorvuEnv_ptr env, const char* text);

void print_node_type(StreamMgr_ptr streams, node_ptr node);
void print_type_structure(KorvuEnv_ptr env, node_ptr node, int level);

#endif
