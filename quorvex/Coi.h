// Model copies with latch substitution, and the reduction of a model to the
// cone of influence of its properties. Copies keep the variable index of
// every input and latch, so traces and invariants move between a model and
// its copies by index.
#ifndef QUORVEX_COI_H
#define QUORVEX_COI_H

#include <unordered_set>
#include <vector>

#include "quorvex/AigManager.h"
#include "quorvex/Model.h"
#include "quorvex/Property.h"

namespace quorvex {

// Fills the empty model dst from src. subst maps source node literals to
// source literals (latches to constants or variables) on entry and holds the
// translation of every copied node on return. keep (source node literals),
// init_values (one source literal per latch) and props replace the whole
// model, the latches' initial values and the property list when given.
void copy_with_subst(Model& src, Model& dst, AigMap& subst, const std::unordered_set<literal>* keep,
                     const std::vector<literal>* init_values, const std::vector<Property>* props);

class Coi {
 public:
  explicit Coi(Model* model) : model_(model), result_(nullptr) {}

  // The copy reduced to the cone of the given properties (all of them when
  // the list is empty) and of the constraint; valid until the next call.
  Model* simplify(const std::vector<Property>& props);

 private:
  Model* model_;
  Model result_;
};

}  // namespace quorvex

#endif
