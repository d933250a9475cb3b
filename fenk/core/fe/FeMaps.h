// The lookup maps read from a parsed fault-extension library: per nominal
// module its fault models (fault modes, affected outputs, inputs, events),
// its connected events, and the common causes.
//
// Every name is an interned string of the environment's string manager and
// is compared by identity. Elements point into the document, which the maps
// own. Records are read by the extension and the library checks.
#ifndef FENK_CORE_FE_FEMAPS_H
#define FENK_CORE_FE_FEMAPS_H

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "fenk/core/fe/FeLib.h"

typedef struct string_TAG* string_ptr;
typedef struct UStringMgr_TAG* UStringMgr_ptr;
typedef struct StreamMgr_TAG* StreamMgr_ptr;
typedef struct OptsHandler_TAG* OptsHandler_ptr;

// A fault mode, copied by value wherever it is used.
struct FeFmEntry {
  FeLibElem_ptr elem = nullptr;
  string_ptr name = nullptr;
  std::string probability;  // "0" when absent
  FeLibElem_ptr latent_elem = nullptr;
  bool is_latent = false;
  std::string latent_probability;  // "0" when absent
};

struct FeOutputUse {
  FeFmEntry fm;
  string_ptr reads = nullptr;
  string_ptr writes = nullptr;
};

// One per distinct `binds` of a fault model.
struct FeOutputBinding {
  FeLibElem_ptr elem = nullptr;  // the first `output`
  string_ptr binds = nullptr;
  string_ptr read_name = nullptr;   // binds "__#read", dots as "#"
  string_ptr write_name = nullptr;  // binds "__#write", dots as "#"
  std::string type;                 // of the first element
  std::vector<FeOutputUse> uses;
};

struct FeInputUse {
  FeFmEntry fm;
  string_ptr reads = nullptr;
};

// One per distinct `value` of a fault model.
struct FeInputBinding {
  FeLibElem_ptr elem = nullptr;  // the first `input` when in an effects model
  string_ptr name = nullptr;     // generated
  std::string value;
  std::vector<FeInputUse> em_uses;
  std::vector<FeInputUse> ldm_uses;
};

struct FeLocalEvents {
  FeFmEntry fm;
  std::vector<FeLibElem_ptr> events;
};

typedef struct FMinfo_TAG* FMinfo_ptr;
struct FMinfo_TAG {
  FeLibElem_ptr elem = nullptr;
  string_ptr name = nullptr;
  bool has_patterns = false;
  std::vector<std::string> patterns;
  std::vector<FeFmEntry> modes;
  std::vector<FeOutputBinding> outputs;
  std::vector<FeInputBinding> inputs;
  std::vector<FeLocalEvents> local_events;  // one per fault mode
  std::vector<FeLibElem_ptr> global_events;
};

typedef struct NCinfo_TAG* NCinfo_ptr;
struct NCinfo_TAG {
  FeLibElem_ptr elem = nullptr;
  string_ptr module = nullptr;
  std::vector<FMinfo_ptr> fms;  // owned
};

// One per (binds, fault model).
struct FeCeEntry {
  FeLibElem_ptr fm_elem = nullptr;
  FMinfo_ptr fm = nullptr;
  string_ptr event_var = nullptr;  // binds "#event", dots as "#"
  std::vector<std::pair<FeFmEntry, FeLibElem_ptr>> local_events;
  std::vector<FeLibElem_ptr> global_events;
};

struct FeCeBinding {
  string_ptr binds = nullptr;
  std::vector<FeCeEntry> entries;
};

typedef struct CEinfo_TAG* CEinfo_ptr;
struct CEinfo_TAG {
  string_ptr module = nullptr;
  std::vector<FeCeBinding> bindings;
};

struct FeCcMode {
  string_ptr module = nullptr;
  string_ptr slice = nullptr;
  string_ptr mode = nullptr;
  int low = 0;
  int high = 0;
  FeLibElem_ptr elem = nullptr;
};

struct FeCcModule {
  string_ptr name = nullptr;
  bool has_patterns = false;
  std::vector<std::string> patterns;
  std::vector<FeCcMode> modes;
  FeLibElem_ptr elem = nullptr;
};

typedef struct CCinfo_TAG* CCinfo_ptr;
struct CCinfo_TAG {
  string_ptr name = nullptr;
  std::vector<FeCcModule> modules;
  std::string probability;  // "0" when absent
  FeLibElem_ptr elem = nullptr;
};

typedef struct FeMaps_TAG* FeMaps_ptr;
struct FeMaps_TAG {
  StreamMgr_ptr streams = nullptr;
  UStringMgr_ptr strings = nullptr;
  FeLibDoc_ptr doc = nullptr;  // owned
  std::vector<string_ptr> ncs;
  std::map<string_ptr, NCinfo_ptr> IOMAP;  // owned values
  std::map<string_ptr, CEinfo_ptr> CEMAP;  // owned values
  std::vector<string_ptr> ccs;
  std::map<string_ptr, CCinfo_ptr> CCMAP;  // owned values
};

// Builds the maps of a parsed library (taken). A number that does not read
// as a decimal integer in a cause window reads as 0.
FeMaps_ptr FeMaps_create(FeLibDoc_ptr doc, UStringMgr_ptr strings, StreamMgr_ptr streams,
                         OptsHandler_ptr opts);
void FeMaps_destroy(FeMaps_ptr self);

// Lookups by name text; null when absent.
NCinfo_ptr FeMaps_get_nc_info(FeMaps_ptr self, const char* module);
CEinfo_ptr FeMaps_get_ce_info(FeMaps_ptr self, const char* module);
CCinfo_ptr FeMaps_get_cc_info(FeMaps_ptr self, const char* cause);
const std::vector<string_ptr>& FeMaps_get_ncs(FeMaps_ptr self);
const std::vector<string_ptr>& FeMaps_get_ccs(FeMaps_ptr self);
FeLibDoc_ptr FeMaps_get_doc(FeMaps_ptr self);
UStringMgr_ptr FeMaps_get_ustring_mgr(FeMaps_ptr self);
// The first fault model of that name, or null.
FMinfo_ptr FeMaps_get_FM_info(FeMaps_ptr self, NCinfo_ptr nc, const char* name);
// The fault mode of that (interned) name, or null.
const FeFmEntry* FMinfo_get_fm_info(FMinfo_ptr fm, string_ptr name);

// The debugging dump of every record.
void FeMaps_print(FeMaps_ptr self, FILE* out);

// The text of an interned name ("" for none).
const char* fe_str(string_ptr s);

#endif
