// Fresh integer variables for the Diophantine systems. They share the number
// space of the simplex variables, so a number is handed out only while the
// linear-term mapper's counter is above it and nobody claimed it back. A
// number the mapper takes back while a system still holds it is the
// mapper's from then on: given back by the system, it is not recycled.
#ifndef SMTSOLVER_LAZ_FRESHVARPROVIDER_H
#define SMTSOLVER_LAZ_FRESHVARPROVIDER_H

#include <vector>

#include "smtsolver/foundation/Hashtable.h"

namespace brox::la {
class LinearTermMapper;
}

namespace brox::laz {

class FreshVarProvider {
 public:
  virtual ~FreshVarProvider() = default;
  virtual int new_var() = 0;
  virtual void free_var(int v) = 0;
};

class TermMapperFreshVarProvider : public FreshVarProvider {
 public:
  // The mapper is borrowed and outlives the provider.
  explicit TermMapperFreshVarProvider(la::LinearTermMapper* mapper) : mapper_(mapper) {}
  int new_var() override;
  void free_var(int v) override;
  // Withdraws v from the recycled numbers: it is in use again.
  void withdraw(int v) { free_set_.erase(v); }
  // The mapper takes the numbers from v up back; none of them may be
  // recycled as a fresh variable once the mapper hands it out anew.
  void forget_from(int v);

 private:
  // Drops the numbers the mapper took back since the last look, free or
  // held.
  void take_back_reclaimed();

  la::LinearTermMapper* mapper_;
  std::vector<int> free_stack_;
  hsh::HashSet<int> free_set_;
  // Handed out and not given back yet.
  hsh::HashSet<int> held_;
  // Per number, the claims the mapper took back that are not given back
  // yet. Such a number may be handed out again from the mapper's counter
  // while the old holder still has it (the defining constraints' system
  // lets its fresh variables go only at its next use); the old holder's
  // give-back must not free the new holder's claim.
  hsh::HashMap<int, int> revoked_;
};

}  // namespace brox::laz

#endif
