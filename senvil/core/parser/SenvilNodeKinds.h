// The node kinds of the hybrid layer (8000-8014): the zemo language's
// synchronisations, events, flows, derivatives, urgency conditions and
// HRELTL properties, and the polynomial terms.
#ifndef SENVIL_CORE_PARSER_SENVIL_NODE_KINDS_H
#define SENVIL_CORE_PARSER_SENVIL_NODE_KINDS_H

enum SenvilNodeKind {
  SENVIL_FIRST_KIND = 8000,
  SYNC = 8001,
  WEAK = 8002,
  EVENTS = 8003,
  CONDITION = 8004,
  CAN_DO = 8005,
  EVENT = 8006,
  FLOW = 8007,
  DER = 8008,
  SENVIL_URGENT = 8009,
  EXPLICIT_FLOW = 8010,
  HRELTLSPEC = 8011,
  HRELTLWFF = 8012,
  POWER = 8013,
  COEF_TIMES = 8014,
  SENVIL_KINDS_NUM = 15,
};

#endif
