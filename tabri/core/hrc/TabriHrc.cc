/*
 * Replaces the dumper factories the environment holds for the SMV and XML formats with the
 * extended ones, so dumpers made through those factories afterwards are the extended kind;
 * quitting undoes nothing.
 */
#include "tabri/core/hrc/TabriHrc.h"

#include "korvu/core/hrc/hrc.h"
#include "tabri/core/hrc/dumpers/TabriHrcDumperSmv.h"

void TabriHrc_init(KorvuEnv_ptr env) {
  auto* factories =
      static_cast<HrcDumperFactories_ptr>(KorvuEnv_get_value(env, ENV_HRC_DUMPER_FACTORIES));
  // Environments started without the hierarchy package have nothing to
  // replace.
  if (factories == nullptr) return;
  HrcDumperFactories_set_factory(factories, TabriHrcDumperSmv_create, HRC_DUMP_FORMAT_SMV);
  HrcDumperFactories_set_factory(factories, TabriHrcDumperXml_create, HRC_DUMP_FORMAT_XML);
}

void TabriHrc_quit(KorvuEnv_ptr) {}
