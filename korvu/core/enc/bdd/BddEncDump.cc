// Dumps of ADDs in the dot and daVinci drawing formats, with the encoded
// variables' names on the levels.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/enc/bdd/BddEnc_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"

namespace {

// The printed name of the variable at every DD index (null where an index
// has none); release with free_names.
std::vector<char*> index_names(BddEnc_ptr self) {
  MasterPrinter_ptr printer = node_env_wff_printer(bdd_enc_env_of(self));
  const int size = dd_get_size(self->dd);
  // Indices with no variable keep the null entry, so names stays aligned with the DD index. The
  // clamp keeps a negative size from turning into a huge vector length.
  std::vector<char*> names(size > 0 ? size : 0, nullptr);
  for (int i = 0; i < size; ++i) {
    if (BddEnc_has_var_at_index(self, i)) {
      names[i] = sprint_node(printer, BddEnc_get_var_name_from_index(self, i));
    }
  }
  return names;
}

// Releases the strings made by sprint_node and empties the vector, so no dangling pointer stays in
// it. Null entries are indices without a variable.
void free_names(std::vector<char*>& names) {
  for (char* n : names) {
    if (n != nullptr) MMfree(n);
  }
  names.clear();
}

// The signature shared by dd_dump_dot and dd_dump_davinci, which lets dump_addarray do the
// preparation for both formats.
typedef int (*DumpFun)(DDMgr_ptr, int, add_ptr*, const char**, const char**, FILE*);

int dump_addarray(BddEnc_ptr self, AddArray_ptr addarray, const char** labels, FILE* outfile,
                  DumpFun dump) {
  const int n = AddArray_get_size(addarray);
  std::vector<add_ptr> adds(n);
  // The pointers are borrowed: addarray keeps its elements, and nothing here frees them.
  for (int i = 0; i < n; ++i) adds[i] = AddArray_get_n(addarray, i);
  std::vector<char*> names = index_names(self);
  const int ok =
      dump(self->dd, n, adds.data(), const_cast<const char**>(names.data()), labels, outfile);
  free_names(names);
  // The dump functions report success as 1, while callers here get 0 for success and 1 for
  // failure.
  return ok == 1 ? 0 : 1;
}

}  // namespace

int BddEnc_dump_addarray_dot(BddEnc_ptr self, AddArray_ptr addarray, const char** labels,
                             FILE* outfile) {
  return dump_addarray(self, addarray, labels, outfile, dd_dump_dot);
}

int BddEnc_dump_addarray_davinci(BddEnc_ptr self, AddArray_ptr addarray, const char** labels,
                                 FILE* outfile) {
  return dump_addarray(self, addarray, labels, outfile, dd_dump_davinci);
}

// The expression is the car of parsed_expr and is flattened without a context. Returns 0 when the
// drawing is written, and 1 when the type is rejected or the dump fails. An expression of several
// elements, such as a word, gets one labelled root per element.
int BddEnc_dump_expr(const BddEnc_ptr self, const node_ptr parsed_expr, const char* str_constr,
                     int format, FILE* outfile) {
  KorvuEnv_ptr env = bdd_enc_env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(self));
  node_ptr expr = Compile_FlattenSexp(st, car(parsed_expr), nullptr);
  SymbType_ptr type = TypeChecker_get_expression_type(self->type_checker, expr, nullptr);
  if (type == nullptr || SymbType_is_error(type)) {
    StreamMgr_print_error(streams, "Type of expression is not correct\n");
    return 1;
  }
  if (SymbType_is_real(type) || SymbType_is_continuous(type) || SymbType_is_statement(type)) {
    StreamMgr_print_error(streams, "Type of expression is not supported\n");
    return 1;
  }
  // Checked before evaluating, so that a bad format leaves nothing behind.
  if (format != 1 && format != 2) {
    ErrorMgr_internal_error(node_env_error_mgr(env), "Unknown format");
  }
  AddArray_ptr addarray = BddEnc_expr_to_addarray(self, expr, nullptr);
  const int n = AddArray_get_size(addarray);
  std::vector<std::string> texts;
  if (n == 1) {
    texts.emplace_back(str_constr);
  } else {
    // This is a minimum field width: 32 elements give 1, so labels run from x[0] to x[31], and 100
    // give 2, so they run from x[00] to x[99].
    const int width = static_cast<int>(std::log10(static_cast<double>(n)));
    for (int i = 0; i < n; ++i) {
      // The first call measures the text. The buffer then has one more character for the
      // terminator that snprintf writes, and the resize below drops it again.
      const int len = snprintf(nullptr, 0, "%s[%0*d]", str_constr, width, i);
      std::string text(static_cast<size_t>(len) + 1, '\0');
      snprintf(text.data(), text.size(), "%s[%0*d]", str_constr, width, i);
      text.resize(static_cast<size_t>(len));
      texts.push_back(std::move(text));
    }
  }
  // Collected after texts is complete, because growing that vector may move its strings and leave
  // earlier c_str pointers dangling.
  std::vector<const char*> labels;
  for (const std::string& t : texts) labels.push_back(t.c_str());
  const int res = format == 1
                      ? BddEnc_dump_addarray_dot(self, addarray, labels.data(), outfile)
                      : BddEnc_dump_addarray_davinci(self, addarray, labels.data(), outfile);
  AddArray_destroy(self->dd, addarray);
  return res;
}
