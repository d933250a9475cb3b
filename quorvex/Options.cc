/*
 * Maps option names to typed fields so that settings can be changed, read and listed as text. Each
 * object keeps a registry of pointers into its own fields; register_all fills it once during
 * construction, and set, get and print_help reach the fields through it. Names and aliases share
 * one map, where the sign of the stored position tells them apart. The algorithm and solver are
 * handled outside the registry because their values are checked against lists of known names. The
 * end of the file holds process measurements and a printer for literal lists.
 */
#include "quorvex/Options.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "quorvex/Prover.h"
#include "quorvex/SatSolver.h"

namespace quorvex {

namespace {

std::string marked(const std::string& s) {
  return "`" + s + "'";
}

bool contains(const std::vector<std::string>& names, const std::string& s) {
  for (const std::string& n : names)
    if (n == s) return true;
  return false;
}

// Indexed by OptElem::type, so the order must follow the codes used by the add_opt overloads: 0
// gives N, 1 gives B, 2 gives S and 3 gives D.
const char kTypeLetter[] = {'N', 'B', 'S', 'D'};

}  // namespace

Options::Options() {
  register_all();
}

// Copies only the values and builds a new registry. Copying opts_ as well would leave its pointers
// aimed at the fields of the other object.
Options::Options(const Options& other) : OptionValues(other) {
  register_all();
}

Options& Options::operator=(const Options& other) {
  // The registry already points at this object's own fields.
  OptionValues::operator=(other);
  return *this;
}

// Stores the position plus one, so the first option gets 1. Starting at 1 matters because an alias
// is the negated position, and zero could not carry a sign.
void Options::add_elem(int type, void* field, const char* name, const char* help) {
  opts_.push_back(OptElem{type, field, help});
  names_[name] = int(opts_.size());
}

// The overloads pick the type code from the field's C++ type. The code decides which cast OptElem
// applies to the untyped pointer, so a code that does not match the field would read or write it
// as the wrong type.
void Options::add_opt(int& field, const char* name, const char* help) {
  add_elem(0, &field, name, help);
}

void Options::add_opt(bool& field, const char* name, const char* help) {
  add_elem(1, &field, name, help);
}

void Options::add_opt(std::string& field, const char* name, const char* help) {
  add_elem(2, &field, name, help);
}

void Options::add_opt(double& field, const char* name, const char* help) {
  add_elem(3, &field, name, help);
}

// The option must be registered before its alias, since at() throws when the name is absent. For
// an option at position 5 the alias is stored as -5, which leads to the same element.
void Options::add_alias(const char* name, const char* alias) {
  names_[alias] = -names_.at(name);
}

// Runs once per object, from the constructors; a second run would append every element again. The
// map keeps the name pointers without copying the text, so names must outlive the object, as these
// string literals do. A new setting needs its field in OptionValues and an add_opt call here, with
// any alias after it.
void Options::register_all() {
  // As the first registration, "-seed" is stored as 1 and its alias "-S" as -1; both reach
  // opts_[0].
  add_opt(seed, "-seed", "set random seed");
  add_alias("-seed", "-S");
  add_opt(ic3_relind, "-ic3-relind", "if B is zero, do not use relative induction in IC3");
  add_alias("-ic3-relind", "-i");
  add_opt(ic3_stack, "-ic3-stack",
          "if B is nonzero, use a stack instead of a priority queue for managing CTIs in IC3");
  add_alias("-ic3-stack", "-x");
  add_opt(verbosity, "-verb", "set verbosity level");
  add_alias("-verb", "-v");
  add_opt(ic3_unroll, "-ic3-unroll", "unroll property for K cycles in IC3");
  add_alias("-ic3-unroll", "-u");
  add_opt(ic3_sat_reset, "-ic3-sat-reset",
          "reset sat solver every N temporary clauses in IC3 (0: never)");
  add_alias("-ic3-sat-reset", "-r");
  add_opt(ic3_max_solvers, "-ic3-max-solvers", "max number of solvers to use for frames in IC3");
  add_alias("-ic3-max-solvers", "-m");
  add_opt(sat_preproc, "-sat-preproc",
          "if nonzero, use SAT preprocessing (if supported by the backend solver)");
  add_alias("-sat-preproc", "-P");
  // The field is a bool although the help lists numbers, so a nonzero number is stored as true and
  // read back as "1".
  add_opt(cnf_algo, "-cnf-algo", "select CNF conversion algorithm to use (0: advanced, 1: simple)");
  add_alias("-cnf-algo", "-c");
  add_opt(ic3_indgen_order, "-ic3-indgen-order",
          "select heuristic for ordering literals according to activity when performing "
          "inductive clause generalization in IC3 (0: syntactic ordering, 1: activity-based, "
          "2: random)");
  add_alias("-ic3-indgen-order", "-O");
  add_opt(ic3_indgen_mic, "-ic3-indgen-mic",
          "if B is zero, use iterative algorithm instead of MIC for inductive generalization in "
          "IC3");
  add_alias("-ic3-indgen-mic", "-I");
  add_opt(ic3_indgen_mic_up, "-ic3-indgen-mic-up",
          "use the up algorithm in MIC-based inductive generalization for cubes larger than N "
          "(-1: never use up, 0: find only a prime implicate of init)");
  add_alias("-ic3-indgen-mic-up", "-X");
  add_opt(ic3_indgen_mic_ctg, "-ic3-indgen-mic-ctg",
          "if nonzero, use CTGs in MIC-based inductive generalization");
  add_alias("-ic3-indgen-mic-ctg", "-g");
  add_opt(ic3_indgen_mic_down, "-ic3-indgen-mic-down",
          "if nonzero, limit on the number of down failures in MIC-based inductive "
          "generalization");
  add_alias("-ic3-indgen-mic-down", "-D");
  // An option without an add_alias call can be reached by its long name only, and the help then
  // prints no second name for it.
  add_opt(ic3_indgen_mic_cubegen, "-ic3-indgen-mic-cubegen",
          "if true, use cube preimage generalization in MIC");
  add_opt(ic3_indgen_mic_iter, "-ic3-indgen-mic-iter",
          "if true, use single-round iterative algorithm to initialize MIC");
  add_opt(ic3_indgen_iter_single, "-ic3-indgen-iter-single",
          "if true, limit the iterative inductive generalization algorithm to a single round "
          "(instead of running to fixpoint)");
  add_alias("-ic3-indgen-iter-single", "-J");
  add_opt(ic3_cubegen, "-ic3-cubegen", "if B is nonzero, use cube preimage generalization in IC3");
  add_alias("-ic3-cubegen", "-G");
  add_opt(ic3_cubegen_maxfail, "-ic3-cubegen-maxfail",
          "max number of failures in cube preimage generalization");
  add_opt(ic3_cubegen_maxiter, "-ic3-cubegen-maxiter",
          "max number of iterations in cube preimage generalization");
  add_opt(ic3_indgen_core, "-ic3-indgen-core",
          "if B is nonzero, use unsat cores to generalize clauses in IC3");
  add_alias("-ic3-indgen-core", "-C");
  add_opt(bmc_mindepth, "-bmc-mindepth", "starting bound for BMC-based algorithms");
  add_alias("-bmc-mindepth", "-b");
  add_opt(maxdepth, "-maxdepth", "set a bound on the search depth (0: unbounded)");
  add_alias("-maxdepth", "-k");
  add_opt(bmc_incr_unroll, "-bmc-incr-unroll", "if nonzero, use incremental unrolling in BMC");
  add_alias("-bmc-incr-unroll", "-U");
  add_opt(aic3_ref_bmc, "-aic3-ref-bmc", "if nonzero, use BMC for abstraction refinement in aic3");
  add_alias("-aic3-ref-bmc", "-z");
  add_opt(aic3_ref_bmc_maxiter, "-aic3-ref-bmc-maxiter",
          "max number of iterations in BMC-based refinement in aic3 (0: unbounded)");
  add_opt(full_cex, "-full-cex", "if B is nonzero, generate complete counterexample traces");
  add_alias("-full-cex", "-f");
  add_opt(simpl, "-simpl",
          "if N is nonzero, preprocess the model with sequential simplification techniques (1: "
          "ternary simulation, 2: Van Eijk, 3: 1+2)");
  add_alias("-simpl", "-p");
  add_opt(simpl_td, "-simpl-td",
          "if nonzero, simplify model using temporal decomposition up to depth N");
  add_alias("-simpl-td", "-t");
  add_opt(simpl_td_min, "-simpl-td-min",
          "if nonzero, apply temporal decomposition of N steps even when no simplifications are "
          "detected");
  add_alias("-simpl-td-min", "-d");
  add_opt(simpl_td_factor, "-simpl-td-factor",
          "reduction factor (in percentage) on number of latches to keep the result of temporal "
          "decomposition");
  add_alias("-simpl-td-factor", "-F");
  add_opt(simpl_ve_sat, "-simpl-ve-sat",
          "if nonzero, use SAT sweeping for detecting equivalent latches in Van Eijk's algorithm "
          "(1: approx, 2: complete)");
  add_opt(simpl_ve_max_iter, "-simpl-ve-max-iter",
          "if nonzero, max number of iterations before aborting Van Eijk's algorithm (1: approx, "
          "2: complete)");
  add_opt(simpl_ve_sat_max_calls, "-simpl-ve-sat-max-calls",
          "if nonzero, max number of SAT calls in Van Eijk's algorithm");
  add_opt(ic3_klive_bmc, "-ic3-klive-bmc",
          "if nonzero, complement K-liveness with BMC for detecting violated liveness properties "
          "with ic3");
  add_alias("-ic3-klive-bmc", "-L");
  add_opt(ic3_klive_max, "-ic3-klive-max", "if nonzero, set an upper bound to K-liveness");
  add_opt(simpl_live_extract, "-simpl-live-extract",
          "extract additional liveness stabilizing constraints in preprocessing (0: disabled, "
          "otherwise effort level)");
  add_alias("-simpl-live-extract", "-e");
  add_opt(simpl_live_extract_max, "-simpl-live-extract-max",
          "max number of candidates to consider for liveness constraint extraction (0: "
          "unbounded)");
  add_alias("-simpl-live-extract-max", "-E");
  add_opt(ic3_sat_approx, "-ic3-sat-approx",
          "limit on the number of decisions in approximated sat checks for IC3 (0: unlimited, < "
          "0: dynamic limit based on mean + 2*stddev, with at least -N decisions)");
  add_alias("-ic3-sat-approx", "-A");
  add_opt(itp_bad_window, "-itp-bad-window", "size of the bad window in itp (0: unlimited)");
  add_alias("-itp-bad-window", "-B");
  add_opt(l2s_kind, "-l2s-kind", "encoding to use for l2s (between 0 and 2)");
  // String options are the one type that accepts an empty value, so this list can be cleared again
  // by setting it to "".
  add_opt(paramic3_params_list, "-paramic3-params-list",
          "space-separated list of parameters for the paramic3 algorithm");
  add_opt(paramic3_monotonic, "-paramic3-monotonic",
          "if nonzero, use monotonicity assumption for parameter synthesis");
  add_opt(paramic3_monotonic_layering, "-paramic3-monotonic-layering",
          "if nonzero, use cardinality constraints to explore parameter regions in a layers of "
          "increasing cardinalities (1: full, 2: approximate)");
  add_opt(paramic3_monotonic_atmost, "-paramic3-monotonic-atmost",
          "if >= 0, set a constraint on the number of parameters that can be assigned to false in "
          "counterexample traces (requires the monotonicity assumption)");
  add_opt(parambmc_maxdepth, "-parambmc-maxdepth",
          "set a bound on the search depth for parambmc (0: unbounded)");
  add_opt(paramic3_params_prob, "-paramic3-params-prob", "set probabilities for the parameters");
  add_opt(paramic3_params_prob_err, "-paramic3-params-prob-err",
          "bound on the probability error (0: no bound)");
  add_opt(paramic3_params_prob_interval, "-paramic3-params-prob-interval",
          "interval (in # of cutsets) for intermediate probability estimation (0: disabled)");
  add_opt(paramic3_params_monotonic_preferred, "-paramic3-params-monotonic-preferred",
          "prefer parameters with positive phase for branching in the SAT solver");
  add_opt(paramic3_card_adder, "-paramic3-card-adder",
          "use a binary adder instead of a sorting network for cardinality constraints in "
          "paramic3");
  add_opt(rarity_frame_num, "-rarity-frame-num", "Specifies the number of frames to simulate.");
  add_opt(rarity_round_num, "-rarity-round-num",
          "Specifies the number of rarity simulation rounds. Value 0, means infinite.");
  add_opt(rarity_restarts, "-rarity-restarts",
          "Number of simulation rounds before a restart. The max simulation depth is equal to "
          "A*N, where A=rarity_frame_num.");
  add_opt(rarity_relenc_opt, "-rarity-relenc-opt",
          "Enables a special recoding to possibly oprtimize the simulation if the AIG model is the "
          "result of a relational encoding.");
  add_opt(live_single_fairness_encoding, "-live-single-fairness-encoding",
          "Encoding to use to combine multiple fairness conditions into a single one. Possible "
          "values: 0 = use the circuit from Tip, 1 = use the circuit from Korvu, 2 = like 1, but "
          "force a fixed order for recording the fairness conditions.");
  add_opt(live_extract_encoding, "-live-extract-encoding",
          "Encoding to use for stabilising constraints. Possible values: 0 = single fairness with "
          "monitor (from Tip), 1 = single fairness with implication (from the k-liveness paper), "
          "2 = multi fairness with implication.");
}

// Formats the field by its type code and gives "<ERR>" for a null field or an unknown code.
// Booleans read as "1" or "0", which set accepts back. Reals use the stream's default of six
// significant digits, so 0.1234567 reads as 0.123457 and a round trip through text can lose
// precision.
std::string Options::OptElem::get() const {
  if (!value) return "<ERR>";
  switch (type) {
    case 0:
      return std::to_string(*static_cast<int*>(value));
    case 1:
      return *static_cast<bool*>(value) ? "1" : "0";
    case 2:
      return *static_cast<std::string*>(value);
    case 3: {
      std::ostringstream s;
      s << *static_cast<double*>(value);
      return s.str();
    }
  }
  return "<ERR>";
}

// Converts the text by type code and writes it straight into the field. An empty value is refused
// for all types but strings; parse relies on this to report an option at the end of the line that
// has no value. The name is passed in only for that message.
void Options::OptElem::set(const std::string& v, const std::string& name) {
  if (type != 2 && v.empty()) throw error("missing argument for option" + name);
  switch (type) {
    // atoi reads a leading number and ignores the rest: "12abc" stores 12, and text without a
    // leading number stores 0.
    case 0:
      *static_cast<int*>(value) = std::atoi(v.c_str());
      break;
    // Goes through the number as well, so "2" stores true, while "0" and words store false.
    case 1:
      *static_cast<bool*>(value) = std::atoi(v.c_str()) != 0;
      break;
    case 2:
      *static_cast<std::string*>(value) = v;
      break;
    case 3: {
      std::istringstream s(v);
      double d = 0;
      // A failed read is reset to 0 explicitly, since a number out of range, such as 1e999, fails
      // but can still leave a huge value in d.
      if (!(s >> d)) d = 0;
      *static_cast<double*>(value) = d;
      break;
    }
  }
}

// Accepts full names and aliases alike, and reports a failure by throwing Options::error; it never
// returns false. The algorithm and solver are handled first because they are not in names_ and the
// lookup would reject them.
bool Options::set(const std::string& name, const std::string& value) {
  if (name == "-a") {
    algorithm = value;
    if (!contains(Prover::getnames(), value)) throw error("unknown algorithm " + marked(value));
    return true;
  }
  if (name == "-s") {
    solver = value;
    if (!contains(SatSolverFactory::getnames(), value))
      throw error("unknown solver " + marked(value));
    return true;
  }
  // The map compares keys with strcmp, so a temporary pointer from c_str() finds the entry by its
  // text.
  auto it = names_.find(name.c_str());
  if (it == names_.end()) throw error("unknown option " + marked(name));
  // Undoes both encodings: abs drops the alias mark and the subtraction returns to a zero-based
  // index, so 3 and -3 both select opts_[2].
  opts_[std::abs(it->second) - 1].set(value, name);
  return true;
}

std::string Options::get(const std::string& name) const {
  if (name == "-s") return solver;
  auto it = names_.find(name.c_str());
  if (it == names_.end()) throw error("unknown option " + marked(name));
  return opts_[std::abs(it->second) - 1].get();
}

// Reads the arguments as name and value pairs and applies them from left to right, so a repeated
// option keeps its last value. When set throws, the pairs before it stay applied. The returned
// list is empty.
std::vector<std::string> Options::parse(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-h") {
      set(args[i], "");
      continue;
    }
    // The next argument is taken as the value whatever it looks like, so negative numbers work:
    // "-ic3-sat-approx" followed by "-5" stores -5. A name in last place gets the empty string,
    // which set refuses for non-string options.
    const std::string value = i + 1 < args.size() ? args[i + 1] : "";
    set(args[i], value);
    // Steps over the value; the loop's own increment then moves on to the next name.
    ++i;
  }
  return {};
}

// Starts at 1 because argv[0] is conventionally the program name.
std::vector<std::string> Options::parse(int argc, const char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return parse(args);
}

// Lists the algorithms and solvers by asking their factories, then the registered options in the
// strcmp order of their names, where uppercase letters sort before lowercase ones.
void Options::print_help(std::ostream& out, const std::string& header) const {
  if (!header.empty()) out << header << "\n";
  out << "  -a ALGORITHM : select algorithm to use. "
      << "Available algorithms:\n";
  for (const std::string& n : Prover::getnames()) out << std::string(18, ' ') << n << "\n";
  out << "  -s SOLVER : select SAT solver to use. "
      << "Available solvers:\n";
  for (const std::string& n : SatSolverFactory::getnames())
    out << std::string(15, ' ') << n << "\n";
  // A newly constructed object supplies the text in brackets, so the help shows the built-in
  // defaults even when this object's settings have been changed.
  const Options defaults;
  // Aliases are listed beside their option: index them by option position.
  std::vector<const char*> alias(defaults.opts_.size(), nullptr);
  // Negative positions are aliases: -1 fills slot 0. If an option had several aliases, the last
  // one in map order would be shown.
  for (const auto& [name, idx] : defaults.names_)
    if (idx < 0) alias[-idx - 1] = name;
  // The second pass prints the positive entries only, so each option gets one line. For the seed
  // this gives "-seed N, -S N : set random seed [default: 42]" after the indent.
  for (const auto& [name, idx] : defaults.names_) {
    if (idx < 0) continue;
    const OptElem& e = defaults.opts_[idx - 1];
    const char letter = kTypeLetter[e.type];
    out << "  " << name << " " << letter;
    if (alias[idx - 1]) out << ", " << alias[idx - 1] << " " << letter;
    out << " : " << e.help << " [default: " << e.get() << "]\n";
  }
  out.flush();
}

// Sums user and system time over all threads of the process, so with several threads the result
// can grow faster than wall-clock time. The tv_usec parts are microseconds, hence the division by
// 1e6.
double get_cpu_time_sec() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return double(ru.ru_utime.tv_sec) + double(ru.ru_utime.tv_usec) / 1e6 +
         double(ru.ru_stime.tv_sec) + double(ru.ru_stime.tv_usec) / 1e6;
}

// With a total of 2.0, a start of 10.0 and a current reading of 11.5, the new total is 3.5.
void add_cpu_time_since(double& total, double start) {
  total = std::max(0.0, total + get_cpu_time_sec() - start);
}

// Reads the second field of the Linux statm file, the resident size in pages, and multiplies it by
// the page size. A line beginning "5000 1200" with 4096-byte pages gives 4915200. Where the file
// cannot be opened or read, as on systems without /proc, the result is 0.
uint64_t get_mem_used_bytes() {
  static const uint64_t page_size = uint64_t(getpagesize());
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/statm", int(getpid()));
  FILE* f = std::fopen(path, "r");
  if (!f) return 0;
  char buf[1024];
  // Reads one byte less than the buffer holds, which leaves room for the terminator that strchr
  // and strtoull need.
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  if (n == 0) return 0;
  buf[n] = '\0';
  const char* sp = std::strchr(buf, ' ');
  if (!sp) return 0;
  return std::strtoull(sp + 1, nullptr, 10) * page_size;
}

// The sign is printed before either form, so a negated node reads "~{17}". An empty list gives "[
// ]".
std::string aiglist2str(const std::vector<literal>& lits) {
  std::string s = "[ ";
  for (literal l : lits) {
    if (l == 0) {
      s += "<ERR>";
      continue;
    }
    if (aig_sign(l)) s += "~";
    if (aig_is_and(l))
      s += "{" + std::to_string(aig_id(l)) + "} ";
    else
      s += "v" + std::to_string(aig_var_index(l)) + " ";
  }
  return s + "]";
}

}  // namespace quorvex
