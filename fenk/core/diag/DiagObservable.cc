/*
 * Reads the observables file into a list of observables and answers questions about them. Each
 * accepted line passes through Diag_Observable_create, which derives the names used later: the
 * plain name, its left and right twin copies, and an activation name. Once the model is flattened,
 * Diag_Observable_is_valid can check these names against the symbol table while the file is being
 * read. Lookups go through get_observable_by_name, which takes a tagged, plain or activation name.
 * Any failure while reading gives up the whole list, so a caller gets either a full list or null.
 */
#include "fenk/core/diag/DiagObservable.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fenk/core/diag/diagUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"

// The names are derived once at creation and are not changed afterwards; name_string is the one
// field released with the struct.
struct Diag_Observable_TAG {
  node_ptr name;
  char* name_string;
  node_ptr twinL_name;
  node_ptr twinR_name;
  node_ptr activation_name;
  int cost;
};

// The cost text: digits only, a value from 1 to INT_MAX (a larger value is
// an invalid line); 0 when the text is not such a cost.
static int parse_cost(const char* text) {
  // An empty text has to be caught here, since the digit loop would accept it without looking at a
  // character.
  if (*text == '\0') return 0;
  for (const char* p = text; *p != '\0'; ++p) {
    // Signs, blanks and decimal points fail here, so "-3", "+3" and "3 4" all yield 0.
    if (*p < '0' || *p > '9') return 0;
  }
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise reject a good cost. 2147483647 is accepted, while 2147483648 exceeds INT_MAX and
  // yields 0; a text of "0" also yields 0, which the caller treats as invalid.
  errno = 0;
  const long long value = strtoll(text, nullptr, 10);
  if (errno == ERANGE || value > INT_MAX) return 0;
  return static_cast<int>(value);
}

// Cuts the line at its first blank: "a.b 5" becomes the name a.b with cost 5, and "a.b" alone gets
// cost 1. Everything that can fail is checked before the allocation, so the null returns have
// nothing to release.
Diag_Observable_ptr Diag_Observable_create(KorvuEnv_ptr env, char* line) {
  char* text = trim(line);
  int cost = 1;
  char* blank = strchr(text, ' ');
  if (blank != nullptr) {
    *blank = '\0';
    cost = parse_cost(trim(blank + 1));
    if (cost <= 0) return nullptr;
  }
  node_ptr name = build_dot_name_from_string(env, text);
  // Names are given as the model has them, without a twin tag; the tags are attached below, and a
  // name that already has one would be tagged twice.
  if (name == nullptr || get_twin_tag(name) != nullptr) return nullptr;
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // The activation name is a single component, so the dots have to go: a.b gives diaguse_a_b. The
  // DOT node with a null left side makes it a top-level name.
  std::string activation = std::string("diaguse_") + text;
  for (char& c : activation) {
    if (c == '.') c = '_';
  }
  auto* self = ALLOC(Diag_Observable_TAG, 1);
  self->name = name;
  // The text lies in the caller's line buffer, so the observable needs its own copy to outlive it.
  self->name_string = util_strsav(text);
  self->twinL_name = attach_twin_tag(nodes, name, sym_intern(env, DIAG_TWIN_L));
  self->twinR_name = attach_twin_tag(nodes, name, sym_intern(env, DIAG_TWIN_R));
  self->activation_name =
      NodeMgr_find_node(nodes, DOT, nullptr, sym_intern(env, activation.c_str()));
  self->cost = cost;
  return self;
}

void Diag_Observable_destroy(Diag_Observable_ptr self) {
  FREE(self->name_string);
  FREE(self);
}

void Diag_Observable_destroy_list(Slist_ptr observables) {
  if (observables == nullptr) return;
  while (!Slist_is_empty(observables)) {
    Diag_Observable_destroy(static_cast<Diag_Observable_ptr>(Slist_pop(observables)));
  }
  Slist_destroy(observables);
}

node_ptr Diag_Observable_get_name(Diag_Observable_ptr self) {
  return self->name;
}
const char* Diag_Observable_get_name_string(Diag_Observable_ptr self) {
  return self->name_string;
}
node_ptr Diag_Observable_get_twinL_name(Diag_Observable_ptr self) {
  return self->twinL_name;
}
node_ptr Diag_Observable_get_twinR_name(Diag_Observable_ptr self) {
  return self->twinR_name;
}
node_ptr Diag_Observable_get_activation_name(Diag_Observable_ptr self) {
  return self->activation_name;
}
int Diag_Observable_get_cost(Diag_Observable_ptr self) {
  return self->cost;
}

// Tests run from existence to kind: both twin copies must be declared before the later questions
// are put to the symbol table. Those later questions look at the left copy alone. An input
// variable named directly passes; what is refused is a define that reaches one.
bool Diag_Observable_is_valid(Diag_Observable_ptr self, KorvuEnv_ptr env, SymbTable_ptr st) {
  StreamMgr_ptr streams = node_env_streams(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  for (node_ptr tagged : {self->twinL_name, self->twinR_name}) {
    if (!SymbTable_is_symbol_declared(st, tagged)) {
      StreamMgr_nprint_error(streams, printer, "Error: Observable not found in model (%N).\n",
                             self->name);
      return false;
    }
  }
  if (SymbTable_is_symbol_define(st, self->twinL_name)) {
    Set_t deps = Formula_GetDependencies(st, self->twinL_name, nullptr);
    bool has_input = false;
    for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      if (SymbTable_is_symbol_input_var(st, static_cast<node_ptr>(Set_GetMember(deps, it)))) {
        has_input = true;
      }
    }
    // Released before the result is looked at, so that neither the error return nor the normal
    // path leaks the set.
    Set_ReleaseSet(deps);
    if (has_input) {
      StreamMgr_nprint_error(streams, printer,
                             "Error: DEFINEs depending on input variables (%N/%N) are not "
                             "supported as observables.\n",
                             self->twinL_name, self->name);
      return false;
    }
  }
  if (SymbTable_is_symbol_frozen_var(st, self->twinL_name)) {
    StreamMgr_nprint_error(streams, printer,
                           "Error: FROZENVARs (%N) are not supported as observables, as they "
                           "don't affect the observability of the system.\n",
                           self->name);
    return false;
  }
  return true;
}

// A tagged name is first reduced to its plain form, so either twin copy of a.b finds the
// observable a.b, and so does diaguse_a_b. Duplicate lines are not refused when the file is read;
// as the last line is on top of the list, the later of two equal names is found.
Diag_Observable_ptr get_observable_by_name(KorvuEnv_ptr env, Slist_ptr observables, node_ptr name) {
  if (observables == nullptr || name == nullptr) return nullptr;
  if (get_twin_tag(name) != nullptr) name = strip_twin_tag(node_env_node_mgr(env), name);
  for (Siter it = Slist_first(observables); !Siter_is_end(it); it = Siter_next(it)) {
    auto* o = static_cast<Diag_Observable_ptr>(Siter_element(it));
    if (sym_names_are_equal(env, o->name, name) ||
        sym_names_are_equal(env, o->activation_name, name)) {
      return o;
    }
  }
  return nullptr;
}

bool symb_is_observable(KorvuEnv_ptr env, Slist_ptr observables, node_ptr name) {
  return get_observable_by_name(env, observables, name) != nullptr;
}

// Reads line by line, dropping comments and blank lines. The names are checked as each line is
// read, so the first bad line ends the reading with its own number in the message.
Slist_ptr Diag_parseObservablesFile(KorvuEnv_ptr env, const char* path, bool check_in_model) {
  StreamMgr_ptr streams = node_env_streams(env);
  // A directory opens and reads as a file without observables.
  if (ErrorMgr_report_directory(node_env_error_mgr(env), path)) return nullptr;
  FILE* file = fopen(path, "r");
  if (file == nullptr) {
    StreamMgr_print_error(streams, "Error: Couldn't read observables file.\n");
    return nullptr;
  }
  // Without a flattened hierarchy there are no twin symbols to compare with, so the check is
  // silently left out even if the caller asked for it.
  const bool check = check_in_model && cmp_struct_get_flatten_hrc(Compile_get_state(env)) != 0;
  SymbTable_ptr st = compile_env_symb_table(env);
  Slist_ptr result = Slist_create();
  // The exit for every error after the file is open: it closes the file and destroys the
  // observables collected so far.
  auto fail = [&]() -> Slist_ptr {
    fclose(file);
    Diag_Observable_destroy_list(result);
    return nullptr;
  };
  std::string raw;
  bool too_long = false;
  // The count advances in the loop header, so lines skipped by continue are counted too and
  // messages match the file.
  for (int lineno = 1; diag_read_line(file, &raw, &too_long); ++lineno) {
    if (too_long) {
      StreamMgr_print_error(
          streams, "Error in observables file file at line %d (line length exceeded).\n", lineno);
      return fail();
    }
    std::vector<char> buffer(raw.begin(), raw.end());
    buffer.push_back('\0');
    strip_comments(buffer.data());
    char* text = trim(buffer.data());
    if (*text == '\0') continue;
    // Diag_Observable_create cuts the text at the blank, so the message needs a copy made
    // beforehand.
    const std::string shown(text);
    Diag_Observable_ptr o = Diag_Observable_create(env, text);
    if (o == nullptr) {
      StreamMgr_print_error(streams,
                            "Error: Line #%d in observables file has an invalid format. Aborting "
                            "parsing.\n",
                            lineno);
      StreamMgr_print_error(streams, "'%s'\n", shown.c_str());
      return fail();
    }
    // Pushed before it is validated, so that fail() destroys this observable with the others.
    Slist_push(result, o);
    if (check && !Diag_Observable_is_valid(o, env, st)) {
      StreamMgr_print_error(streams, "Invalid observable at line %d.\n", lineno);
      return fail();
    }
  }
  // The reading loop can also end on a disk error, which must not pass for the end of the file and
  // return a shortened list.
  if (ferror(file)) {
    StreamMgr_print_error(streams,
                          "An error occurred while reading the observable variables from disk.\n");
    return fail();
  }
  // The data has been read in full by now, so a failed close costs at most a warning, and that is
  // shown at verbosity above 3.
  if (fclose(file) != 0 && opt_verbose_level_gt(node_env_options(env), 3)) {
    StreamMgr_print_error(streams,
                          "Warning: Observables file could not be closed after reading it. "
                          "Continuing anyway.\n");
  }
  return result;
}
