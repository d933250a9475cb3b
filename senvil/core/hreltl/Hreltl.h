// HRELTL, temporal logic over discrete and continuous variables with
// derivatives and event-clock operators: the specification object (a
// module of the hierarchy that also carries HRELTL properties and the
// language fragment they fall into), its compilation from the reader's
// parse tree, the syntactic well-formedness test of its expressions and
// the satisfiability status kept in the environment.
//
// Ownership: an object belongs to whoever created or copied it
// (Hreltl_destroy). Expression nodes belong to the node manager; the
// property list is the object's (Hreltl_replace_hreltl_properties hands the
// previous list back to the caller).
#ifndef SENVIL_CORE_HRELTL_HRELTL_H
#define SENVIL_CORE_HRELTL_HRELTL_H

#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node.h"
#include "korvu/core/utils/Olist.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Hreltl_TAG* Hreltl_ptr;

#define HRELTL(x) (reinterpret_cast<Hreltl_ptr>(x))

// Permission bits of Hreltl_isCorrectExp; 64 and 128 are carried, never
// tested.
enum {
  HRELTL_ALLOW_NEXT = 1,  // next(); also admits event-clock operators
  HRELTL_ALLOW_DER = 2,
  HRELTL_IN_TERM = 4,  // set inside terms; also admits event-clock operators
  HRELTL_ALLOW_PREDICATE = 8,
  HRELTL_ALLOW_BOOLEAN = 16,
  HRELTL_ALLOW_TEMPORAL = 32,
};

enum HreltlFragment {
  HRELTL_FRAGMENT_LTL = 1,
  HRELTL_FRAGMENT_LTL_SMT = 2,
  HRELTL_FRAGMENT_TIME_UNTIL = 3,
  HRELTL_FRAGMENT_HRELTL = 4,
  HRELTL_FRAGMENT_UNDECIDED = 5,
};

enum HreltlSatAlgorithm {
  HRELTL_SAT_BMC = 0,
  HRELTL_SAT_FAIR_BMC = 1,
  HRELTL_SAT_FAIR_BDD = 2,
  HRELTL_SAT_BDD = 3,
  HRELTL_SAT_UNDEFINED = 4,
  HRELTL_SAT_IC3 = 5,
  HRELTL_SAT_KZENO = 7,
};

// The satisfiability status of an environment (0: nothing checked).
enum HreltlSatStatus {
  HRELTL_STATUS_UNKNOWN = 1,
  HRELTL_STATUS_NO_WITNESS = 2,
  HRELTL_STATUS_SAT = 3,
  HRELTL_STATUS_UNSAT = 4,
  HRELTL_STATUS_NOT_CHECKED = 5,
};

Hreltl_ptr Hreltl_create(KorvuEnv_ptr env);
void Hreltl_destroy(Hreltl_ptr self);
// A new object: the module part copied as HrcNode_copy does, a new
// property list over the same nodes, the same fragment.
Hreltl_ptr Hreltl_copy(const Hreltl_ptr self);
// True when the object is malformed: a property that is null or not an
// HRELTL specification node, or a fragment outside 1..5.
bool hreltl_self_check(const Hreltl_ptr self);

Oiter Hreltl_get_hreltl_properties_iter(const Hreltl_ptr self);
// Appends a specification node (kind HRELTLSPEC: formula, name or null);
// null is ignored.
void Hreltl_add_hreltl_property_expr(Hreltl_ptr self, node_ptr node);
// Installs list; the previous list is not freed (the caller owns it).
void Hreltl_replace_hreltl_properties(Hreltl_ptr self, Olist_ptr list);
int Hreltl_get_language_fragment(const Hreltl_ptr self);
void Hreltl_replace_fragment(Hreltl_ptr self, int fragment);
// Classifies the specification (the object's symbol table must be set),
// stores the fragment and returns it.
int hreltl_decide_fragment(Hreltl_ptr self);

// A new plain module (the caller's): the module part of self plus one
// LTLSPEC per HRELTL property, in order.
HrcNode_ptr Hreltl_ltl_hreltl_to_hrc_node(const Hreltl_ptr self);

bool Hreltl_is_sat(const Hreltl_ptr self);
int Hreltl_get_status(const Hreltl_ptr self);
void Hreltl_set_status(Hreltl_ptr self, int status);

// The identifier "status of (EVENT)", double-quoted.
node_ptr hreltl_boolean_name_from_event_name(KorvuEnv_ptr env, node_ptr event);

// Names of the tables above; other values stop the program ("reached
// invalid code").
const char* Hreltl_fragment_to_string(int fragment);
const char* HreltlSatAlgorithm_to_string(int algorithm);

// Whether the HRELTL scanner reads word as a keyword, so that no name
// spelled so can be declared or read back.
bool Hreltl_is_keyword(const char* word);
// 0 on success, 1 on a syntax error. Parses text as an HRELTL module (input
// file reported as "<command-line>"); the tree is left in hreltl_parsed
// (Hreltl_parsed_tree). Scanner errors end through the error manager.
int Hreltl_parser_read_from_string(KorvuEnv_ptr env, const char* text);
node_ptr Hreltl_parsed_tree();
// Reads text with the zemo command reader as an HRELTL formula and adds it
// to the environment's property database (type checked there, which
// reports ill-typed formulas); the new property's index, or -1 with
// "Parsing error: expected an "HRELTLSPEC" expression." when the text
// does not read.
int Hreltl_parse_prop_str_opt(KorvuEnv_ptr env, const char* text);
// A new object built from a parse tree of the reader; unexpected nodes and
// redeclared variables are internal errors.
Hreltl_ptr Hreltl_compile(KorvuEnv_ptr env, node_ptr tree);

// Whether the expression uses only operators the permission mask allows;
// below a predicate, next() or der the mask narrows. A kind the test does
// not know makes the expression not well formed.
bool Hreltl_isCorrectExp(node_ptr expr, int permissions);
// Whether a term or predicate reads a next value or an input variable of
// self (connectives and temporal operators are not looked into).
bool hreltl_is_next_present(const Hreltl_ptr self, node_ptr expr);
// The same test against the input variables of any module.
bool hreltl_module_is_next_present(const HrcNode_ptr module, node_ptr expr);
bool hreltl_utils_contains_event_clock(node_ptr expr);
bool Hreltl_is_temporal_op(node_ptr expr);

#endif
