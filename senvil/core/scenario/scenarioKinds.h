// The node kinds of a scenario's parse tree.
#ifndef SENVIL_CORE_SCENARIO_SCENARIO_KINDS_H
#define SENVIL_CORE_SCENARIO_SCENARIO_KINDS_H

enum SenvilScenarioKind {
  SCEN_MS_DECL = 8201,          // CONS (name, context), body
  SCEN_MSC_DECL = 8202,         // name, sequence names (last first)
  SCEN_ESMC_DECL = 8203,        // name, conditions and chart names (last first)
  SCEN_EVENT_ITEM = 8204,       // EVENT (event name), SCEN_EVENT_COND
  SCEN_EVENT_COND = 8205,       // condition
  SCEN_NEXT_EVENT_COND = 8206,  // condition
  SCEN_ABSTRACTION = 8207,      // sequence name, items (last first)
  SCEN_PREDICATE = 8208,        // index, expression
  SCEN_MIRROR = 8209,           // index, expression
  SCEN_BOUND = 8210,            // index, expression
};

#endif
