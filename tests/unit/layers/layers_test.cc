// The layer graph, read from the sources: every quoted #include of product
// code must name a header of its own component, of a component below it, or
// the flat interface of a solver; never another component's internal header.
// The link graph alone does not see this, since every component exports the
// whole source root as its include path.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(TESK_TEST_DATA_DIR) / ".." / "..";

// Directory (or file-name) prefixes to components; the longest prefix wins.
const std::vector<std::pair<std::string, std::string>> kComponents = {
    {"korvu/core/utils/", "korvu_utils"},
    {"korvu/core/opt/", "korvu_utils"},
    {"korvu/core/cinit/KorvuEnv", "korvu_utils"},
    {"korvu/", "korvu"},
    {"tabri/core/rbc/", "korvu"},  // the circuits the bounded checkers stand on
    {"bddpkg/", "bddpkg"},
    {"cdclsat/", "cdclsat"},
    {"smtsolver/", "smtsolver"},
    {"ic3smt/", "ic3smt"},
    {"quorvex/", "quorvex"},
    {"tabri/", "tabri"},
    {"senvil/", "senvil"},
    {"fenk/", "fenk"},
    {"tesk/", "tesk"},
};

// What each component may include of the others, whole. The solvers below
// the model layers are reached through their flat interfaces only (next
// table), except where a solver is built on another's classes.
const std::map<std::string, std::set<std::string>> kBelow = {
    {"korvu_utils", {}},
    {"bddpkg", {"korvu_utils"}},
    {"korvu", {"korvu_utils", "bddpkg"}},
    {"cdclsat", {}},
    {"smtsolver", {}},
    {"ic3smt", {"smtsolver"}},
    {"quorvex", {"cdclsat"}},
    {"tabri", {"korvu_utils", "bddpkg", "korvu"}},
    {"senvil", {"korvu_utils", "bddpkg", "korvu", "tabri"}},
    {"fenk", {"korvu_utils", "bddpkg", "korvu", "tabri", "senvil"}},
    {"tesk", {"korvu_utils", "bddpkg", "korvu", "tabri", "senvil", "fenk"}},
};

// The flat interfaces of the solvers, open to every model layer. The SMT
// solver's is the api/ directory; the Boolean IC3 library's takes its
// problem as an AIGER circuit, whose record and files are part of it.
bool is_flat_interface(const std::string& header) {
  return header == "cdclsat/CdclSat.h" || header == "quorvex/quorvex.h" ||
         header == "quorvex/aiger/Aiger.h" ||
         header.rfind("smtsolver/api/", 0) == 0 || header == "ic3smt/ic3smt.h";
}

const std::set<std::string> kModelLayers = {"korvu", "tabri", "senvil", "fenk", "tesk"};

// A package's internal header, for its own component only. Private headers
// (Foo_private.h) are not internal: they carry the records that subclasses
// in higher layers chain to.
bool is_internal(const std::string& header) {
  for (const std::string suffix : {"Int.h", "_int.h"}) {
    if (header.size() >= suffix.size() &&
        header.compare(header.size() - suffix.size(), suffix.size(), suffix) == 0)
      return true;
  }
  return false;
}

// Includes the design prescribes although the rules above refuse them.
const std::set<std::pair<std::string, std::string>> kAllowed = {
    // The layered grammars (the transcendental functions, the hybrid and
    // the contract languages) extend the core's one-parse-at-a-time scanner
    // state and its node kinds of other layers, declared in the core
    // parser's header.
    {"tabri", "korvu/core/parser/parserInt.h"},
    {"senvil", "korvu/core/parser/parserInt.h"},
    {"tesk", "korvu/core/parser/parserInt.h"},
};

std::string component_of(const std::string& path) {
  std::string best;
  size_t best_length = 0;
  for (const auto& [prefix, component] : kComponents) {
    if (path.rfind(prefix, 0) == 0 && prefix.size() > best_length) {
      best = component;
      best_length = prefix.size();
    }
  }
  return best;
}

// Why an include of header by a file of component is refused; empty when
// it is allowed.
std::string refusal(const std::string& component, const std::string& header) {
  const std::string target = component_of(header);
  if (target.empty()) return "";  // a generated or local header
  if (kAllowed.count({component, header}) != 0) return "";
  if (target == component) return "";
  if (is_internal(header)) return "internal header of " + target;
  if (kBelow.at(component).count(target) != 0) return "";
  if (kModelLayers.count(component) != 0 && is_flat_interface(header)) return "";
  return "reaches " + target + " from " + component;
}

// The packages of the SMT solver, lowest first: a file may include headers
// of its own package and of the rows before it. The theories share a row
// and include one another only where one is built on the other (next
// table). opt is what the theory solvers are handed of an optimisation
// search; smtlib reads and writes the text formats; api is the flat
// interface over all of it. existelim eliminates quantifiers with solver
// instances of its own, so it stands on the environment.
const std::vector<std::vector<std::string>> kSmtPackages = {
    {"foundation"}, {"terms"},  {"operations"}, {"preprocessing"},
    {"dpll"},       {"proofs"}, {"opt"},        {"euf", "la", "laz", "dl", "arr", "bv", "na", "fp"},
    {"smtlib"},     {"api"},    {"existelim"},
};

// The theories built on another theory's classes, one direction each.
const std::set<std::pair<std::string, std::string>> kTheoryBases = {
    {"arr", "euf"},  // the array solvers extend the congruence closure
    {"laz", "la"},   // the integer solver runs on the simplex core
    {"dl", "la"},    // difference logic shares the simplex's numbers and terms
    {"na", "la"},    // non-linear arithmetic refines the simplex's linear model
    {"fp", "bv"},    // floating point is bit-blasted by the bit-vector clausifiers
    {"fp", "euf"},   // the interval engine checks rounding-mode equalities by congruence
};

// Includes against the package order that the design keeps: the file and
// the package it reaches.
const std::set<std::pair<std::string, std::string>> kSmtExceptions = {
    // The theory solvers are handed optimization searches, so opt stands
    // below them; the searches themselves work in the theories' numbers
    // and the engines drive a whole environment, which they reach through
    // these two headers only.
    {"smtsolver/opt/LaOptSearch.h", "la"},
    {"smtsolver/opt/OptEnvironment.h", "api"},
    // The linear optimum asks the linear solver for the optimum over the
    // current region (a slice of the simplex), in the simplex's own numbers.
    {"smtsolver/opt/LinearOptimum.cc", "la"},
    {"smtsolver/opt/LinearOptimum.h", "la"},
    // The optimizing environment tells the environment's tracer of its
    // objectives; its tracer extends the SMT-LIB 2 script tracer with the
    // optimization commands.
    {"smtsolver/opt/OptEnvironment.cc", "smtlib"},
    {"smtsolver/opt/OptSmtLib2ApiTracer.h", "smtlib"},
    // Its C-program tracer likewise extends the C tracer, and both share
    // the silencing of the plain calls over the tracer interface.
    {"smtsolver/opt/OptCApiTracer.h", "smtlib"},
    {"smtsolver/opt/OptTracerSilence.h", "smtlib"},
    // The theory manager creates every theory solver, combines their
    // equalities, computes array models through the element solvers and
    // hands interpolation to the proof package: it stands above theories
    // and proofs, beside the search that drives it.
    {"smtsolver/dpll/TheoryManager.cc", "arr"},
    {"smtsolver/dpll/TheoryManager.cc", "bv"},
    {"smtsolver/dpll/TheoryManager.cc", "euf"},
    {"smtsolver/dpll/TheoryManager.cc", "la"},
    {"smtsolver/dpll/TheoryManager.cc", "na"},
    {"smtsolver/dpll/TheoryManager.cc", "fp"},
    // The non-linear solver confirms models in an inner environment of its
    // own, a whole solver over the same terms; so does the transcendental
    // one.
    {"smtsolver/na/NaSolverInterface.cc", "api"},
    {"smtsolver/na/NaSolverCheck.cc", "api"},
    {"smtsolver/na/NtaCheck.cc", "api"},
    {"smtsolver/dpll/TheoryManagerDispatch.cc", "euf"},
    {"smtsolver/dpll/TheoryManagerDispatch.cc", "fp"},
    {"smtsolver/dpll/TheoryManagerDispatch.cc", "proofs"},
    {"smtsolver/dpll/TheoryManagerInterpolation.cc", "proofs"},
    {"smtsolver/dpll/TheoryCombination.cc", "euf"},
    {"smtsolver/dpll/TheoryCombination.cc", "proofs"},
    {"smtsolver/dpll/TManagerModelComputer.h", "arr"},
    // The search simplifies its refutation before handing it out, with the
    // proof package's simplifier.
    {"smtsolver/dpll/DpllProofs.cc", "proofs"},
    // The arithmetic front chooses per problem between the simplex core,
    // the integer solver on top of it and the difference-logic engine, and
    // the constraint mapper tells each constraint to the engine in use;
    // everywhere else laz and dl include la, never the reverse.
    {"smtsolver/la/LaSolverInterface.h", "laz"},
    {"smtsolver/la/LaSolverInterface.cc", "dl"},
    {"smtsolver/la/ConstraintMapper.cc", "dl"},
    // The model store reads the search's final assignment and the theory
    // manager's values, and evaluates terms on a congruence-closure engine
    // of its own; it lives beside the rewrite stack it replays backwards.
    {"smtsolver/preprocessing/ModelStore.cc", "dpll"},
    {"smtsolver/preprocessing/ModelStore.cc", "euf"},
    {"smtsolver/preprocessing/ModelStoreCompute.cc", "dpll"},
    {"smtsolver/preprocessing/ModelEvaluation.cc", "dpll"},
    {"smtsolver/preprocessing/ModelEvaluation.cc", "euf"},
    {"smtsolver/preprocessing/ModelRootSelector.h", "euf"},
    // The polarity cache is keyed by a theory literal's word.
    {"smtsolver/preprocessing/NNFGenerator.cc", "dpll"},
    // A fresh variable is named after the interpolation group it is made in.
    {"smtsolver/preprocessing/ConstraintEncoder.cc", "proofs"},
    // Interpolation by equalities closes one side's equalities on a private
    // congruence-closure engine.
    {"smtsolver/proofs/EqSubstInterpolator.h", "euf"},
    {"smtsolver/proofs/EqSubstInterpolator.cc", "euf"},
    // The flat interface offers quantifier elimination and its simplifiers,
    // which run on environments of their own.
    {"smtsolver/api/quendle.cc", "existelim"},
};

// The package of a path of the SMT solver; empty for any other path.
std::string smt_package(const std::string& path) {
  const std::string top = "smtsolver/";
  if (path.rfind(top, 0) != 0) return "";
  const size_t end = path.find('/', top.size());
  return end == std::string::npos ? "" : path.substr(top.size(), end - top.size());
}

int smt_rank(const std::string& package) {
  for (size_t row = 0; row < kSmtPackages.size(); ++row) {
    const std::vector<std::string>& packages = kSmtPackages[row];
    if (std::find(packages.begin(), packages.end(), package) != packages.end())
      return static_cast<int>(row);
  }
  return -1;
}

// Why the package order refuses an include of header by file; empty when it
// allows it or either is outside the SMT solver. Exceptions are not looked at.
std::string smt_refusal(const std::string& file, const std::string& header) {
  const std::string from = smt_package(file);
  const std::string to = smt_package(header);
  if (from.empty() || to.empty() || from == to) return "";
  for (const std::string& package : {from, to}) {
    if (smt_rank(package) < 0) return "smtsolver/" + package + " has no place in the package order";
  }
  if (smt_rank(to) < smt_rank(from)) return "";
  if (smt_rank(to) == smt_rank(from) && kTheoryBases.count({from, to}) != 0) return "";
  return "reaches " + to + " from " + from;
}

struct Include {
  std::string file;
  int line;
  std::string header;
};

// The header of a quoted #include line; empty for any other line.
std::string quoted_include(const std::string& line) {
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return "";
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return "";
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || line[at] != '"') return "";
  const size_t end = line.find('"', at + 1);
  return end == std::string::npos ? "" : line.substr(at + 1, end - at - 1);
}

std::vector<Include> product_includes() {
  static const std::set<std::string> kinds = {".h", ".hh", ".cc", ".c", ".y", ".l"};
  std::set<std::string> tops;
  for (const auto& entry : kComponents) tops.insert(entry.first.substr(0, entry.first.find('/')));
  std::vector<Include> found;
  for (const std::string& name : tops) {
    const fs::path top = kRoot / name;
    if (!fs::is_directory(top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
      if (!entry.is_regular_file() || kinds.count(entry.path().extension().string()) == 0) continue;
      std::ifstream in(entry.path());
      std::string text;
      int line = 0;
      const std::string file = fs::relative(entry.path(), kRoot).generic_string();
      while (std::getline(in, text)) {
        ++line;
        const std::string header = quoted_include(text);
        if (!header.empty()) found.push_back({file, line, header});
      }
    }
  }
  return found;
}

TEST(Layers, TheRulesRefuseWhatTheyShould) {
  struct Case {
    const char* component;
    const char* header;
    bool allowed;
  };
  const Case cases[] = {
      {"korvu_utils", "korvu/core/utils/util.h", true},
      {"korvu_utils", "korvu/core/node/node.h", false},
      {"korvu", "bddpkg/Bdp.h", true},
      {"korvu", "bddpkg/BdpInt.h", false},
      {"korvu", "cdclsat/CdclSat.h", true},
      {"korvu", "cdclsat/Solver.h", false},
      {"quorvex", "cdclsat/Solver.h", true},
      {"cdclsat", "quorvex/Prover.h", false},
      {"korvu", "tabri/core/reqan/reqan.h", false},
      {"korvu", "tabri/core/rbc/rbcInt.h", true},
      {"tabri", "tabri/core/rbc/rbcInt.h", false},
      {"tesk", "korvu/core/compile/compileInt.h", false},
      {"tesk", "korvu/core/parser/parserInt.h", true},
      {"tesk", "korvu/core/utils/EnvObject_private.h", true},
      {"tabri", "quorvex/quorvex.h", true},
      {"tabri", "quorvex/Prover.h", false},
      {"smtsolver", "korvu/core/utils/util.h", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal(c.component, c.header).empty(), c.allowed)
        << c.component << " includes " << c.header;
  }
}

TEST(Layers, ProductCodeIncludesDownwardOnly) {
  const std::vector<Include> includes = product_includes();
  ASSERT_GT(includes.size(), 1000u) << "the sources were not found under " << kRoot;
  std::string refused;
  for (const Include& i : includes) {
    const std::string why = refusal(component_of(i.file), i.header);
    if (why.empty()) continue;
    refused += i.file + ":" + std::to_string(i.line) + ": " + i.header + " (" + why + ")\n";
  }
  EXPECT_EQ(refused, "");
}

TEST(Layers, TheSmtPackageOrderRefusesWhatItShould) {
  struct Case {
    const char* file;
    const char* header;
    bool allowed;
  };
  const Case cases[] = {
      {"smtsolver/terms/TermManager.cc", "smtsolver/foundation/QNumber.h", true},
      {"smtsolver/foundation/System.cc", "smtsolver/api/quendle.h", false},
      {"smtsolver/dpll/DpllDump.cc", "smtsolver/smtlib/SmtLib2Parser.h", false},
      {"smtsolver/proofs/ProofManager.cc", "smtsolver/dpll/Proof.h", true},
      {"smtsolver/dpll/DpllSolver.cc", "smtsolver/euf/Solver.h", false},
      {"smtsolver/laz/Solver.cc", "smtsolver/la/Solver.h", true},
      {"smtsolver/la/Solver.cc", "smtsolver/laz/Solver.h", false},
      {"smtsolver/arr/Solver.cc", "smtsolver/euf/Solver.h", true},
      {"smtsolver/euf/Solver.cc", "smtsolver/arr/Solver.h", false},
      {"smtsolver/bv/BvLit.cc", "smtsolver/la/Solver.h", false},
      {"smtsolver/api/quendle.cc", "smtsolver/smtlib/SmtLib2Parser.h", true},
      {"smtsolver/smtlib/SmtLib2Parser.cc", "smtsolver/api/quendle.h", false},
      {"smtsolver/nra/Solver.cc", "smtsolver/terms/TermManager.h", false},
      {"tesk/main.cc", "smtsolver/api/quendle.h", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(smt_refusal(c.file, c.header).empty(), c.allowed)
        << c.file << " includes " << c.header;
  }
}

TEST(Layers, SmtPackagesIncludeDownwardOnly) {
  const std::vector<Include> includes = product_includes();
  std::set<std::pair<std::string, std::string>> unused = kSmtExceptions;
  std::string refused;
  for (const Include& i : includes) {
    const std::string why = smt_refusal(i.file, i.header);
    if (why.empty()) continue;
    if (kSmtExceptions.count({i.file, smt_package(i.header)}) != 0) {
      unused.erase({i.file, smt_package(i.header)});
      continue;
    }
    refused += i.file + ":" + std::to_string(i.line) + ": " + i.header + " (" + why + ")\n";
  }
  EXPECT_EQ(refused, "");
  std::string stale;
  for (const auto& [file, package] : unused) stale += file + " -> " + package + "\n";
  EXPECT_EQ(stale, "") << "exceptions no include needs any more";
}

}  // namespace
