// The contract checks' questions to the requirement-analysis proxy: the
// check's algorithm and the time domain choose the engine family the proxy
// is set up for and the proxy's algorithm.
#ifndef TESK_CORE_REQAN_TESK_REQAN_H
#define TESK_CORE_REQAN_TESK_REQAN_H

#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/set/Set.h"
#include "senvil/core/reqan/ReqanProxy.h"
#include "tesk/core/TeskSpec.h"

typedef enum TeskReqanKind {
  TESK_REQAN_CONSISTENCY = 0,
  TESK_REQAN_ASSERTION = 1,
  TESK_REQAN_POSSIBILITY = 2,
} TeskReqanKind;

// algorithm is a resolved algorithm code of the checks (never auto). The
// property returned is new and the caller's; it must be destroyed before
// the proxy is reset.
Prop_ptr TeskReqan_check_consistency(ReqanProxy_ptr proxy, Set_t props, int algorithm,
                                     HasdelZenoOpts* kzeno_opts, TeskSpec_ptr spec,
                                     TeskComponent_ptr component);
Prop_ptr TeskReqan_check_assertion(ReqanProxy_ptr proxy, Set_t props, Prop_ptr assertion,
                                   int algorithm, HasdelZenoOpts* kzeno_opts, TeskSpec_ptr spec,
                                   TeskComponent_ptr component);
Prop_ptr TeskReqan_check_possibility(ReqanProxy_ptr proxy, Set_t props, Prop_ptr possibility,
                                     int algorithm, HasdelZenoOpts* kzeno_opts, TeskSpec_ptr spec,
                                     TeskComponent_ptr component);
Prop_ptr tesk_reqan_check(ReqanProxy_ptr proxy, Set_t props, Prop_ptr extra, int algorithm,
                          HasdelZenoOpts* kzeno_opts, TeskSpec_ptr spec,
                          TeskComponent_ptr component, TeskReqanKind kind);

// HRELTL when the BDD engine cannot take the specification, else SMT LTL
// or LTL by the language it needs.
ReqanProxyLanguage TeskReqan_get_language_fragment(TeskSpec_ptr spec);
const char* tesk_reqan_kind_to_string(TeskReqanKind kind);

#endif
