/*
 * Takes a snapshot of the clustering settings from an options handler and serves it through plain
 * accessors. ClusterOptions_create fills the whole record in one go, and no function here changes
 * it afterwards, so an option set later shows only in a newly created record. The four weights go
 * through a tolerant reader, while the other settings come from their own typed option getters.
 * The accessors and the printer dereference the handle without a test, so it must come from
 * ClusterOptions_create and not yet be destroyed.
 */
#include "korvu/core/trans/bdd/ClusterOptions.h"

#include <cstdlib>

#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/util.h"

struct ClusterOptions_TAG {
  int threshold;
  bool affinity;
  bool iwls95_preorder;
  bool clusters_appended;
  int cluster_size;
  // The weights w1 to w4 fall back to 6, 1, 1 and 2 when their options are not registered.
  int w1;
  int w2;
  int w3;
  int w4;
};

namespace {

// The image weights are plain user options that may not exist: a missing
// one keeps its default, a text that does not start with a number reads 0.
int weight(OptsHandler_ptr options, const char* name, int fallback) {
  if (!OptsHandler_is_option_registered(options, name)) return fallback;
  // The text belongs to this function once returned, hence the MMfree below.
  char* text = OptsHandler_get_string_representation_option_value(options, name);
  // Parsing stops at the first character that is no decimal digit, so "12x" gives 12 and "x12"
  // gives 0.
  const int value = text == nullptr ? 0 : static_cast<int>(strtol(text, nullptr, 10));
  MMfree(text);
  return value;
}

const char* enabled(bool flag) {
  return flag ? "enabled" : "disabled";
}

}  // namespace

// The caller owns the result and releases it with ClusterOptions_destroy; the handler is not kept.
ClusterOptions_ptr ClusterOptions_create(OptsHandler_ptr options) {
  ClusterOptions_ptr self = new ClusterOptions_TAG();
  self->threshold = get_conj_part_threshold(options);
  self->affinity = opt_affinity(options);
  self->iwls95_preorder = opt_iwls95_preorder(options);
  self->clusters_appended = opt_append_clusters(options);
  self->cluster_size = get_image_cluster_size(options);
  self->w1 = weight(options, "image_W1", 6);
  self->w2 = weight(options, "image_W2", 1);
  self->w3 = weight(options, "image_W3", 1);
  self->w4 = weight(options, "image_W4", 2);
  return self;
}

void ClusterOptions_destroy(ClusterOptions_ptr self) {
  delete self;
}

int ClusterOptions_get_threshold(const ClusterOptions_ptr self) {
  return self->threshold;
}
bool ClusterOptions_is_affinity(const ClusterOptions_ptr self) {
  return self->affinity;
}
bool ClusterOptions_is_iwls95_preorder(const ClusterOptions_ptr self) {
  return self->iwls95_preorder;
}
bool ClusterOptions_clusters_appended(const ClusterOptions_ptr self) {
  return self->clusters_appended;
}
int ClusterOptions_get_cluster_size(const ClusterOptions_ptr self) {
  return self->cluster_size;
}
int ClusterOptions_get_w1(const ClusterOptions_ptr self) {
  return self->w1;
}
int ClusterOptions_get_w2(const ClusterOptions_ptr self) {
  return self->w2;
}
int ClusterOptions_get_w3(const ClusterOptions_ptr self) {
  return self->w3;
}
int ClusterOptions_get_w4(const ClusterOptions_ptr self) {
  return self->w4;
}

// Writes to a stream that the caller opened and keeps. The size line shows cluster_size, the value
// that the closing hint about image_cluster_size refers to; threshold and clusters_appended are
// not printed.
void ClusterOptions_print(const ClusterOptions_ptr self, FILE* file) {
  fprintf(file, "Printing cluster options:\n");
  fprintf(file, "   Threshold Value of Bdd Size For Creating Clusters = %d\n", self->cluster_size);
  fprintf(file, "   Affinity = %s\n", enabled(self->affinity));
  fprintf(file, "   Preorder = %s\n", enabled(self->iwls95_preorder));
  fprintf(file, "   W1 =%3d\n", self->w1);
  fprintf(file, "   W2 =%2d\n", self->w2);
  fprintf(file, "   W3 =%2d\n", self->w3);
  fprintf(file, "   W4 =%2d\n", self->w4);
  fprintf(file, "Use \"set image_cluster_size value\" to set this to desired value.\n");
  fprintf(file, "Use \"set image_verbosity value\" to set this to desired value.\n");
  fprintf(file, "Use \"set image_W? value\" to set these to the desired values.\n");
}
