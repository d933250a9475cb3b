/*
 * Parses and describes the typed options and defines the core solver's tuning values. Each
 * option's constructor adds it to the shared list, through which a caller can offer an argument to
 * one option after another until a parse returns true. A parser returns false for text that is not
 * its own, throws when a number falls outside its range, and stores the value only after the
 * checks have passed.
 */
#include "cdclsat/Options.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Cdcl {

namespace {

[[noreturn]] void outOfRange(const char* span, const char* name, const char* what) {
  throw Error(std::string("ERROR! value <") + span + "> is too " + what + " for option \"" + name +
              "\".");
}

// Matches "-<name>=" at the start of str; returns the text after it or null.
const char* matchValue(const char* str, const char* name) {
  if (*str != '-') return nullptr;
  size_t n = strlen(name);
  // The '=' must follow the name directly, so a name that is merely the beginning of another does
  // not match. For "-rinc=2", n is 4, the '=' sits at position 5 and the value starts at 6.
  if (strncmp(str + 1, name, n) != 0 || str[1 + n] != '=') return nullptr;
  return str + 2 + n;
}

// The option list lives until process exit; released then so that leak
// checkers stay quiet.
struct OptionListHolder {
  vec<Option*>* list = nullptr;
  ~OptionListHolder() { delete list; }
};

}  // namespace

// Process-wide: the registry of the options above, filled as they are
// constructed.
vec<Option*>& Option::getOptionList() {
  // A function-local static is built on first use, so options constructed during static
  // initialization find the list ready whatever order the source files are initialized in.
  static OptionListHolder holder;
  if (holder.list == nullptr) holder.list = new vec<Option*>();
  return *holder.list;
}

bool DoubleOption::parse(const char* str) {
  const char* span = matchValue(str, name);
  if (span == nullptr) return false;
  char* end;
  double tmp = strtod(span, &end);
  // No digits were consumed, so the argument is reported as not matching instead of being read as
  // 0.
  if (end == span) return false;
  // A value equal to the bound passes only if that bound is inclusive: 1 is too large for
  // var-decay but allowed for rnd-freq.
  if (tmp >= range.end && (!range.end_inclusive || tmp != range.end)) {
    outOfRange(span, name, "large");
  }
  if (tmp <= range.begin && (!range.begin_inclusive || tmp != range.begin)) {
    outOfRange(span, name, "small");
  }
  value = tmp;
  return true;
}

void DoubleOption::help(bool verbose) {
  fprintf(stderr, "  -%-12s = %-8s %c%4.2g .. %4.2g%c (default: %g)\n", name, type_name,
          range.begin_inclusive ? '[' : '(', range.begin, range.end,
          range.end_inclusive ? ']' : ')', value);
  if (verbose) {
    fprintf(stderr, "\n        %s\n", description);
    fprintf(stderr, "\n");
  }
}

bool IntOption::parse(const char* str) {
  const char* span = matchValue(str, name);
  if (span == nullptr) return false;
  char* end;
  // strtol sets errno on overflow but does not reset it on success, so an older ERANGE would
  // otherwise be taken for this call's.
  errno = 0;
  long tmp = strtol(span, &end, 10);
  if (end == span) return false;
  // Where long has 32 bits, an overflowing number comes back as LONG_MAX, which equals INT32_MAX
  // and would pass the plain comparison; errno tells the two apart.
  if (tmp > range.end || (errno == ERANGE && tmp == LONG_MAX)) {
    outOfRange(span, name, "large");
  }
  if (tmp < range.begin || (errno == ERANGE && tmp == LONG_MIN)) {
    outOfRange(span, name, "small");
  }
  value = int32_t(tmp);
  return true;
}

void IntOption::help(bool verbose) {
  fprintf(stderr, "  -%-12s = %-8s [", name, type_name);
  if (range.begin == INT32_MIN)
    fprintf(stderr, "imin");
  else
    fprintf(stderr, "%4d", range.begin);
  fprintf(stderr, " .. ");
  if (range.end == INT32_MAX)
    fprintf(stderr, "imax");
  else
    fprintf(stderr, "%4d", range.end);
  fprintf(stderr, "] (default: %d)\n", value);
  if (verbose) {
    fprintf(stderr, "\n        %s\n", description);
    fprintf(stderr, "\n");
  }
}

bool BoolOption::parse(const char* str) {
  if (*str != '-') return false;
  const char* rest = str + 1;
  bool b = true;
  if (strncmp(rest, "no-", 3) == 0) {
    b = false;
    rest += 3;
  }
  // The whole remainder must equal the name, so "-luby" and "-no-luby" match while "-luby=1" does
  // not.
  if (strcmp(rest, name) != 0) return false;
  value = b;
  return true;
}

void BoolOption::help(bool verbose) {
  fprintf(stderr, "  -%s, -no-%s", name, name);
  // The names take 9 + 2n columns, so this padding makes the default start after column 42: a
  // 4-letter name gets 25 spaces. Beyond 16 letters the formula would go negative, and one space
  // is used.
  int pad = int(strlen(name)) > 16 ? 1 : 33 - 2 * int(strlen(name));
  for (int i = 0; i < pad; i++) fprintf(stderr, " ");
  fprintf(stderr, "(default: %s)\n", value ? "on" : "off");
  if (verbose) {
    fprintf(stderr, "\n        %s\n", description);
    fprintf(stderr, "\n");
  }
}

static const char* const kCore = "CORE";

// Process-wide: the defaults every new solver reads, set from a command
// line before any solver is made.
DoubleOption opt_var_decay(kCore, "var-decay", "The variable activity decay factor", 0.95,
                           DoubleRange(0, false, 1, false));
DoubleOption opt_clause_decay(kCore, "cla-decay", "The clause activity decay factor", 0.999,
                              DoubleRange(0, false, 1, false));
DoubleOption opt_random_var_freq(
    kCore, "rnd-freq",
    "The frequency with which the decision heuristic tries to choose a random variable", 0,
    DoubleRange(0, true, 1, true));
// Both ends are exclusive, so a seed of 0 is refused, and so is "inf", which strtod reads as
// HUGE_VAL.
DoubleOption opt_random_seed(kCore, "rnd-seed", "Used by the random variable selection", 91648253,
                             DoubleRange(0, false, HUGE_VAL, false));
IntOption opt_ccmin_mode(kCore, "ccmin-mode",
                         "Controls conflict clause minimization (0=none, 1=basic, 2=deep)", 2,
                         IntRange(0, 2));
IntOption opt_phase_saving(kCore, "phase-saving",
                           "Controls the level of phase saving (0=none, 1=limited, 2=full)", 2,
                           IntRange(0, 2));
BoolOption opt_rnd_init_act(kCore, "rnd-init", "Randomize the initial activity", false);
BoolOption opt_luby_restart(kCore, "luby", "Use the Luby restart sequence", true);
IntOption opt_restart_first(kCore, "rfirst", "The base restart interval", 100,
                            IntRange(1, INT32_MAX));
// The exclusive lower bound of 1 makes an accepted command line value always enlarge the interval.
DoubleOption opt_restart_inc(kCore, "rinc", "Restart interval increase factor", 2,
                             DoubleRange(1, false, HUGE_VAL, false));
DoubleOption opt_garbage_frac(
    kCore, "gc-frac",
    "The fraction of wasted memory allowed before a garbage collection is triggered", 0.20,
    DoubleRange(0, false, HUGE_VAL, false));
IntOption opt_min_learnts_lim(kCore, "min-learnts", "Minimum learnt clause limit", 0,
                              IntRange(0, INT32_MAX));

}  // namespace Cdcl
