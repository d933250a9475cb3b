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
// solver's is the api/ directory.
bool is_flat_interface(const std::string& header) {
  return header == "cdclsat/CdclSat.h" || header == "quorvex/quorvex.h" ||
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
    // The layered grammars (the transcendental functions, the contract
    // language) extend the core's one-parse-at-a-time scanner state and its
    // node kinds of other layers, declared in the core parser's header.
    {"tabri", "korvu/core/parser/parserInt.h"},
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

}  // namespace
