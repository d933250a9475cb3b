#include "tesk/core/recept/recept.h"

void Recept_init(KorvuEnv_ptr) {}

void Recept_quit(KorvuEnv_ptr) {}
