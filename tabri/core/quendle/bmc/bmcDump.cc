/*
 * Turns an expression into SMT-LIB text and writes it to a file, and builds file names from a
 * template. The two halves are independent: a caller expands a name into its own buffer, then
 * passes a path with the expression and a format code to the dump call. Format codes double as
 * indexes into the name table. A wrong code or format name stops in an internal error, while a
 * failed write only warns and returns the error number.
 */
#include "tabri/core/quendle/bmc/bmcDump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/utils.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"

namespace {

// Indexed by the BROX_BMC_DUMP_ codes 0 to 2, so the order must follow theirs.
const char* const kFormatNames[] = {"(no format)", "smtlib1", "smtlib2"};

// Writes the whole text; 0 or the system error number.
int write_text(const char* path, const char* text) {
  FILE* file = fopen(path, "wt");
  if (file == nullptr) return errno;
  const size_t length = strlen(text);
  int error = 0;
  // A short write that leaves errno at 0 is reported as EIO, since returning 0 would read as
  // success.
  if (fwrite(text, 1, length, file) != length) error = errno != 0 ? errno : EIO;
  // Buffered text may leave the process only at the close, so a failure there counts too; an
  // earlier error is kept because it came first.
  if (fclose(file) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

int brox_bmc_string_to_dump_format(KorvuEnv_ptr env, const char* name) {
  if (name == nullptr) return BROX_BMC_DUMP_NONE;
  if (Utils_strcasecmp(name, "smtlib1") == 0) return BROX_BMC_DUMP_SMTLIB1;
  if (Utils_strcasecmp(name, "smtlib2") == 0) return BROX_BMC_DUMP_SMTLIB2;
  ErrorMgr_internal_error(node_env_error_mgr(env), "Wrong dump format specified.");
}

const char* brox_bmc_dump_format_to_string(KorvuEnv_ptr env, int code) {
  if (code < BROX_BMC_DUMP_NONE || code > BROX_BMC_DUMP_SMTLIB2) {
    ErrorMgr_internal_error(node_env_error_mgr(env), "Wrong dump format specified.");
  }
  return kFormatNames[code];
}

void brox_bmc_dump_expand_filename(KorvuEnv_ptr env, int k, int l, int prop_index,
                                   const char* dump_template, const char* suffix,
                                   const char* extension, char* buffer, size_t size) {
  const char* input = get_input_file(node_env_options(env));
  if (input == nullptr) input = "";
  // One character more than the input leaves room for the terminating null that the C function
  // writes.
  std::string stripped(strlen(input) + 1, '\0');
  Utils_StripPathNoExtension(input, stripped.data());
  char loop_text[32];
  Bmc_Utils_ConvertLoopFromInteger(l, loop_text, sizeof(loop_text));
  const std::string index_text = prop_index == -1 ? "undef" : std::to_string(prop_index);
  // A doubled at-sign is parked on a byte no template holds, so that the
  // macros after it cannot take its second half.
  const char placeholder[] = {'\1', '\0'};
  // Order matters: the doubled sign is hidden first and the placeholder restored last. With k 5,
  // the template @@k_@k first hides its leading sign, then turns the real macro into 5, and ends
  // as @k_5.
  const SubstString macros[] = {
      {"@@", SUBST_STRING, {.string = placeholder}, "%s"},
      {"@F", SUBST_STRING, {.string = input}, "%s"},
      {"@f", SUBST_STRING, {.string = stripped.c_str()}, "%s"},
      {"@k", SUBST_INTEGER, {.integer = k}, "%d"},
      {"@l", SUBST_STRING, {.string = loop_text}, "%s"},
      {"@n", SUBST_STRING, {.string = index_text.c_str()}, "%s"},
      {placeholder, SUBST_STRING, {.string = "@"}, "%s"},
  };
  Bmc_Utils_ExpandMacrosInFilename(dump_template, macros, sizeof(macros) / sizeof(macros[0]),
                                   buffer, size);
  // A copy, because snprintf must not read from the buffer it writes to. A result that is too long
  // is cut to size - 1 characters.
  std::string name = buffer;
  if (suffix != nullptr) name += suffix;
  if (extension != nullptr) name += std::string(".") + extension;
  snprintf(buffer, size, "%s", name.c_str());
}

int brox_bmc_dump_to_file(BroxEnc_ptr enc, node_ptr expr, const char* path, int code) {
  KorvuEnv_ptr env = brox_enc_env(enc);
  if (code == BROX_BMC_DUMP_NONE) {
    ErrorMgr_internal_error(node_env_error_mgr(env), "No dump format specified");
  }
  if (code != BROX_BMC_DUMP_SMTLIB1 && code != BROX_BMC_DUMP_SMTLIB2) {
    ErrorMgr_internal_error(node_env_error_mgr(env), "Wrong dump format specified");
  }
  brox_env solver = BroxEnc_get_environment(enc);
  brox_term term = BroxEnc_expr_to_term(enc, expr);
  char* text =
      code == BROX_BMC_DUMP_SMTLIB1 ? brox_to_smtlib1(solver, term) : brox_to_smtlib2(solver, term);
  if (text == nullptr) return 0;
  // The flat writer prints the benchmark alone; a dumped problem is meant
  // to be run as it is, so an SMT-LIB 2 dump asks for the check itself.
  std::string contents(text);
  // The solver library allocated the text, so its own release function frees it, once contents
  // holds a copy.
  brox_free(text);
  if (code == BROX_BMC_DUMP_SMTLIB2) contents += "(check-sat)\n";
  const int error = write_text(path, contents.c_str());
  if (error == 0) return 0;
  StreamMgr_print_output(node_env_streams(env),
                         "\n*************    WARNING    *************\n"
                         "An error has occurred when writing the file \"%s\".\n"
                         "(error was '%s')\n%s dumping aborted.\n"
                         "*************  END WARNING  *************\n\n",
                         path, strerror(error), kFormatNames[code]);
  return error;
}
