#include "fenk/core/sa/FaultTreeWriters.h"

#include "fenk/core/sa/saUtils.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>

#include "fenk/core/sa/FaultTree.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"

namespace {

constexpr int kInputColumns = 18;
constexpr int kChildrenPerRow = kInputColumns - 1;

// A table field never holds a separator or a line end.
std::string field(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

std::string probability_text(double p) {
  return p == -1.0 ? std::string("NA") : sa_format("%.2e", p);
}

FILE* open_table(KorvuEnv_ptr env, const std::string& path) {
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) {
    StreamMgr_print_output(node_env_streams(env), "Unable to open file \"%s\".\n", path.c_str());
  }
  return file;
}

bool close_file(FILE* file) {
  return fclose(file) == 0;
}

struct Counts {
  int written = 0;
  int referenced = 0;
};

class GatesTable {
 public:
  GatesTable(KorvuEnv_ptr env, FILE* file, bool with_prob)
      : env_(env), file_(file), with_prob_(with_prob) {}

  void header() {
    fputs("Name\tType\tDescription", file_);
    for (int i = 0; i < kInputColumns; ++i) fprintf(file_, "\tInput  %d Type and Name", i);
    fputs("\tPage Flag", file_);
    if (with_prob_) fputs("\tRetain Results\tNotes1", file_);
    fputs("\r\n", file_);
  }

  void visit(FaultTree_ptr gate) {
    const Counts read = counts_[gate->name];
    const char* type = ft_type2string(env_, gate->type);
    const std::string& desc = gate->desc.empty() ? gate->name : gate->desc;
    fprintf(file_, "%s\t%s\t\"%s\"",
            field(sa_format("%s_%03d", gate->name.c_str(), read.written)).c_str(), type,
            field(desc).c_str());
    const int n = ft_list_get_size(gate->children);
    int filled = 0;
    for (int i = 0; i < n; ++i) {
      if (filled == kChildrenPerRow) {
        const std::string cont = sa_format("gate_%d", continuation_++);
        fprintf(file_, "\tG:%s", field(cont).c_str());
        close_row(gate, ++filled);
        pending_ = true;
        fprintf(file_, "%s\t%s\t%s", field(cont).c_str(), type, field(cont).c_str());
        filled = 0;
      }
      FaultTree_ptr child = ft_list_get(gate->children, i);
      if (child->type == FT_BASIC) {
        fprintf(file_, "\tE:%s", field(child->name).c_str());
      } else {
        int earlier = 0;
        for (int j = 0; j < i; ++j) earlier += ft_list_get(gate->children, j) == child;
        Counts& c = counts_[child->name];
        fprintf(file_, "\tG:%s_%03d", field(child->name).c_str(), c.written + earlier);
        ++c.referenced;
      }
      ++filled;
    }
    close_row(gate, filled);
    pending_ = false;
    for (int i = 0; i < n; ++i) {
      FaultTree_ptr child = ft_list_get(gate->children, i);
      if (child->type == FT_BASIC) continue;
      while (counts_[child->name].written < counts_[child->name].referenced) visit(child);
    }
    counts_[gate->name] = Counts{read.written + 1, read.referenced};
  }

 private:
  void close_row(FaultTree_ptr gate, int filled) {
    for (int i = filled; i < kInputColumns; ++i) fputc('\t', file_);
    fputs(pending_ ? "\tOn" : "\tOff", file_);
    if (with_prob_) {
      fprintf(file_, "\tOn\tKorvu-SA probability: %s", probability_text(gate->prob).c_str());
    }
    fputs("\r\n", file_);
  }

  KorvuEnv_ptr env_;
  FILE* file_;
  bool with_prob_;
  std::unordered_map<std::string, Counts> counts_;
  int continuation_ = 0;
  bool pending_ = false;
};

bool write_gates(KorvuEnv_ptr env, const std::string& path, FaultTree_ptr root, bool with_prob) {
  FILE* file = open_table(env, path);
  if (file == nullptr) return false;
  GatesTable table(env, file, with_prob);
  table.header();
  if (root->type != FT_BASIC) table.visit(root);
  return close_file(file);
}

bool write_events(KorvuEnv_ptr env, const std::string& path, FaultTree_ptr root, bool with_prob) {
  FILE* file = open_table(env, path);
  if (file == nullptr) return false;
  fputs("Name\tSymbol Type\tDescription", file);
  if (with_prob) fputs("\tFailure Model Type\tFailure Model Parameter 0", file);
  fputs("\r\n", file);
  FaultTreeList_ptr leaves = ft_get_leaves(root);
  const int n = ft_list_get_size(leaves);
  for (int i = 0; i < n; ++i) {
    FaultTree_ptr e = ft_list_get(leaves, i);
    fprintf(file, "%s\tBasic\t%s", field(e->name).c_str(), field(e->desc).c_str());
    if (with_prob) {
      std::string p = probability_text(e->prob);
      if (const size_t dot = p.find('.'); dot != std::string::npos) p[dot] = ',';
      fprintf(file, "\tFixed\t%s", p.c_str());
    }
    fputs("\r\n", file);
  }
  ft_list_free(leaves);
  return close_file(file);
}

void ft_element2xml(FILE* file, FaultTree_ptr node, int depth, bool with_prob) {
  if (node->type == FT_NONE) UTIL_REACHED_INVALID_CODE();
  if (node->type > FT_NULL) return;
  const std::string indent(2 * (depth + 1), ' ');
  const std::string prob =
      with_prob ? sa_format(" probability=\"%s\"", probability_text(node->prob).c_str()) : "";
  if (node->type == FT_BASIC) {
    fprintf(file, "%s<event name=\"%s\" description=\"%s\"%s/>\n", indent.c_str(),
            sa_xml_escape(node->name).c_str(), sa_xml_escape(node->desc).c_str(), prob.c_str());
    return;
  }
  fprintf(file, "%s<gate type=\"%s\" name=\"%s\" description=\"%s\"%s page=\"%s\">\n",
          indent.c_str(), ft_type2string(node->env, node->type), sa_xml_escape(node->name).c_str(),
          sa_xml_escape(node->desc).c_str(), prob.c_str(),
          node->page == FT_PAGE_OWN ? "On" : "Off");
  const int n = ft_list_get_size(node->children);
  for (int i = 0; i < n; ++i)
    ft_element2xml(file, ft_list_get(node->children, i), depth + 1, with_prob);
  fprintf(file, "%s</gate>\n", indent.c_str());
}

}  // namespace

int fault_tree2FTPlus(KorvuEnv_ptr env, TaskInfo_ptr, const char* prefix, FaultTree_ptr root,
                      bool with_probabilities) {
  const std::string base = prefix != nullptr ? prefix : "";
  const bool gates = write_gates(env, base + "gates.txt", root, with_probabilities);
  const bool events = write_events(env, base + "events.txt", root, with_probabilities);
  return gates && events ? 0 : -1;
}

int fault_tree2xml(const char* prefix, FaultTree_ptr root, bool with_probabilities,
                   const char* path) {
  const std::string target =
      path != nullptr ? std::string(path) : std::string(prefix != nullptr ? prefix : "") + "ft.xml";
  FILE* file = fopen(target.c_str(), "w");
  if (file == nullptr) return -1;
  fputs("<fault-tree>\n", file);
  ft_element2xml(file, root, 1, with_probabilities);
  fputs("</fault-tree>\n", file);
  return close_file(file) ? 0 : -1;
}
