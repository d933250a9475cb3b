// Property texts of the failure-mode and effects analysis: the failure
// condition together with a fault configuration (a minterm BDD fixing the
// listed variables, or an implicant), as an invariant for the BDD engine,
// a linear-time invariant for bounded model checking, or a plain formula;
// and the listing of the variables of a state. Texts are built whole.
#ifndef FENK_CORE_SA_SAFMEA_H
#define FENK_CORE_SA_SAFMEA_H

#include <string>
#include <vector>

#include "korvu/core/dd/dd.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct BddEnc_TAG* BddEnc_ptr;

// "AG ! ((condition) & v1 = x1 & ...)", the values taken from the minterm.
std::string GenerateFmeaString(BddEnc_ptr enc, node_ptr expr, bdd_ptr minterm,
                               const std::vector<node_ptr>& vars);
// The same with "G ! ((".
std::string GenerateFmeaStringBmc(BddEnc_ptr enc, node_ptr expr, bdd_ptr minterm,
                                  const std::vector<node_ptr>& vars);
// "((condition) & v1 = x1 & ...)".
std::string GenerateFmeaStringProp(BddEnc_ptr enc, node_ptr expr, bdd_ptr minterm,
                                   const std::vector<node_ptr>& vars);
// The values taken from the implicant ("FALSE" for a variable it does not
// assign); "G ! ((" when linear_time, else "AG ! ((".
std::string GenerateNmFmeaString(BddEnc_ptr enc, node_ptr expr, node_ptr implicant,
                                 const std::vector<node_ptr>& vars, bool linear_time);
// "v1 = x1 & ..." under the minterm; without all_values the variables whose
// value is FALSE are left out.
std::string bdd2string(BddEnc_ptr enc, bdd_ptr minterm, const std::vector<node_ptr>& vars,
                       bool all_values);

// The value of the variable in the state (its ADD followed along the
// state's bits).
node_ptr value_under_minterm(BddEnc_ptr enc, node_ptr var, bdd_ptr state);

#endif
