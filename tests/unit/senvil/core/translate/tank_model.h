// The tank the translation tests share: x rises at rate 1 while up and
// falls at rate 1 otherwise. The properties of main come from each test;
// the INVAR 0 <= x <= 10 and the turns of up at 10 and at 0 are optional.
#ifndef TESTS_UNIT_SENVIL_CORE_TRANSLATE_TANK_MODEL_H
#define TESTS_UNIT_SENVIL_CORE_TRANSLATE_TANK_MODEL_H

#include <string>

inline std::string tank_model(const std::string& specs, bool bounded = true, bool turns = true) {
  std::string m = "MODULE main\nVAR t : Tank;\n" + specs +
                  "MODULE Tank\nVAR\n  x : continuous;\n  up : boolean;\nINIT x = 0 & up\n";
  if (bounded) m += "INVAR x >= 0 & x <= 10\n";
  m += "FLOW (up -> der(x) = 1) & (!up -> der(x) = -1)\nTRANS next(x) = x\n";
  if (turns)
    m += "TRANS next(up) = case up & x = 10 : FALSE; !up & x = 0 : TRUE; TRUE : up; esac\n";
  return m;
}

#endif
