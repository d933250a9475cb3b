/*
 * Reads a parsed fault-extension document into linked records and offers lookups and a text dump
 * over them. FeMaps_create works through Builder: the fault models of the nominal modules are
 * built first, connected events are then derived from those finished models, and common causes are
 * read last. The maps are keyed by pointer, so the vectors ncs and ccs are what keeps document
 * order. Connected-event entries point at fault models owned by the nominal records, so the two
 * must live and die together, as FeMaps_destroy arranges.
 */
#include "fenk/core/fe/FeMaps.h"

#include <strings.h>

#include <cstdlib>

#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"

const char* fe_str(string_ptr s) {
  return s == nullptr ? "" : UStringMgr_get_string_text(s);
}

namespace {

// Shared state for the reading steps. The methods that build records return them newly allocated
// and do not file them in the maps; FeMaps_create stores or deletes them.
struct Builder {
  FeMaps_ptr maps;
  OptsHandler_ptr opts;
  string_ptr intern(const std::string& text) const {
    return UStringMgr_find_string(maps->strings, text.c_str());
  }
  string_ptr attr(FeLibElem_ptr e, const char* name) const {
    return intern(fe_attr(maps->doc, e, name));
  }
  std::vector<FeLibElem_ptr> query(FeLibElem_ptr context, const char* xpath) const {
    return fe_query(maps->doc, context, xpath);
  }
  // The texts of the `pat` children of ./instances, with has set when any.
  void patterns(FeLibElem_ptr e, bool* has, std::vector<std::string>* pats) const {
    // With no pat child the flag ends up false, which fe_matches_patterns takes as a match for
    // every instance.
    for (FeLibElem_ptr p : query(e, "./instances/pat")) pats->push_back(fe_elem_text(maps->doc, p));
    *has = !pats->empty();
  }

  FeFmEntry fm_entry(FeLibElem_ptr mode) const {
    FeFmEntry fm;
    fm.elem = mode;
    fm.name = attr(mode, "name");
    bool found = false;
    fm.probability = fe_attr(maps->doc, mode, "probability", &found);
    // The default applies only when the attribute is absent; a present but empty one keeps its
    // empty text.
    if (!found) fm.probability = "0";
    fm.latent_elem = FeLibDoc_query_element(maps->doc, mode, "./latent");
    fm.latent_probability = "0";
    if (fm.latent_elem != nullptr) {
      bool has_flag = false;
      bool has_prob = false;
      const std::string flag = fe_attr(maps->doc, fm.latent_elem, "is_latent", &has_flag);
      const std::string prob = fe_attr(maps->doc, fm.latent_elem, "probability", &has_prob);
      // An explicit flag decides alone, and without one a given probability makes the mode latent.
      // For example, probability 0.1 with no flag gives true, the same with is_latent set to no
      // gives false while 0.1 is still stored, and a latent element with neither attribute gives
      // false.
      fm.is_latent = has_flag ? strcasecmp(flag.c_str(), "yes") == 0 : has_prob;
      if (has_prob) fm.latent_probability = prob;
    }
    return fm;
  }

  // Merges the uses of all fault modes: outputs are grouped by binds and inputs by value, in order
  // of first appearance, and each use carries a copy of its mode. Input names are made in a second
  // pass, after the last mode.
  FMinfo_ptr fault_model(FeLibElem_ptr elem) const {
    auto* fm = new FMinfo_TAG;
    fm->elem = elem;
    fm->name = attr(elem, "name");
    patterns(elem, &fm->has_patterns, &fm->patterns);
    // These hold positions in fm->outputs and fm->inputs, since pointers would dangle when the
    // vectors grow.
    std::map<string_ptr, size_t> outputs;
    std::map<std::string, size_t> inputs;
    // Finds or creates the binding for this value. The flag em matters only at creation: a value
    // first seen in a local dynamics model keeps a null elem even if a later mode uses it in an
    // effects model. The returned reference is good only until the next new input is added, so
    // callers append to it at once.
    auto input_of = [&](FeLibElem_ptr in, bool em) -> FeInputBinding& {
      const std::string value = fe_attr(maps->doc, in, "value");
      auto it = inputs.find(value);
      if (it == inputs.end()) {
        FeInputBinding b;
        b.elem = em ? in : nullptr;
        b.value = value;
        fm->inputs.push_back(b);
        it = inputs.emplace(value, fm->inputs.size() - 1).first;
      }
      return fm->inputs[it->second];
    };
    for (FeLibElem_ptr mode : query(elem, "./fault_modes/fault_mode")) {
      FeLibElem_ptr em = FeLibDoc_query_element(maps->doc, mode, "./effects_model");
      if (get_verbose_level(opts) > 1) {
        StreamMgr_print_error(maps->streams, "FE: Loaded EM '%s'\n",
                              fe_attr(maps->doc, em, "name").c_str());
      }
      const FeFmEntry entry = fm_entry(mode);
      fm->modes.push_back(entry);
      for (FeLibElem_ptr out : query(mode, "./effects_model/values/output")) {
        const string_ptr binds = attr(out, "binds");
        auto it = outputs.find(binds);
        if (it == outputs.end()) {
          FeOutputBinding b;
          b.elem = out;
          b.binds = binds;
          // Binds a.b gives a#b__#read and a#b__#write.
          b.read_name = intern(dots_to_hash(std::string(fe_str(binds)) + "__#read"));
          b.write_name = intern(dots_to_hash(std::string(fe_str(binds)) + "__#write"));
          b.type = fe_attr(maps->doc, out, "type");
          fm->outputs.push_back(b);
          it = outputs.emplace(binds, fm->outputs.size() - 1).first;
        }
        fm->outputs[it->second].uses.push_back({entry, attr(out, "reads"), attr(out, "writes")});
      }
      for (FeLibElem_ptr in : query(mode, "./effects_model/values/input"))
        input_of(in, true).em_uses.push_back({entry, attr(in, "reads")});
      for (FeLibElem_ptr in : query(mode, "./local_dynamics_model/values/input"))
        input_of(in, false).ldm_uses.push_back({entry, attr(in, "reads")});
      // Pushed even when the mode has no events, so local_events[i] belongs to modes[i].
      fm->local_events.push_back({entry, query(mode, "./local_dynamics_model/events/event")});
    }
    int k = 1;
    // Each name joins the distinct reads of the binding, effects-model uses first, and ends in a
    // counter that starts at 1 for each fault model. Reads of x, y and x give xy_#1; a second
    // binding read only as x gives x_#2, so bindings with equal reads still differ.
    for (FeInputBinding& b : fm->inputs) {
      std::vector<string_ptr> names;
      auto add = [&](string_ptr n) {
        // A set ordered by pointer would let addresses decide the generated name; this search
        // keeps first-use order.
        for (string_ptr m : names) {
          if (m == n) return;
        }
        names.push_back(n);
      };
      for (const FeInputUse& u : b.em_uses) add(u.reads);
      for (const FeInputUse& u : b.ldm_uses) add(u.reads);
      std::string name;
      for (string_ptr n : names) name += fe_str(n);
      b.name = intern(dots_to_hash(name + "_#" + std::to_string(k++)));
    }
    fm->global_events = query(elem, "./global_dynamics_model/events/event");
    return fm;
  }

  static bool connected(FeLibDoc_ptr doc, FeLibElem_ptr event) {
    // An event without the attribute compares as empty text and so is not connected; letter case
    // is ignored.
    return strcasecmp(fe_attr(doc, event, "connected").c_str(), "yes") == 0;
  }

  // Regroups the events of a finished nominal record by binds and then by fault model. Needs
  // nc->fms to be complete and stores pointers to those models without owning them. Events that
  // are not connected are left out here but stay in the fault model's own lists.
  CEinfo_ptr connected_events(NCinfo_ptr nc) const {
    auto* ce = new CEinfo_TAG;
    ce->module = nc->module;
    // Finds or creates the entry for one pair of binds and fault model. The next call can grow
    // either vector and invalidate the returned reference, so each caller appends to it at once.
    auto entry_of = [&](FeLibElem_ptr event, FMinfo_ptr fm) -> FeCeEntry& {
      const string_ptr binds = attr(event, "binds");
      FeCeBinding* binding = nullptr;
      for (FeCeBinding& b : ce->bindings) {
        if (b.binds == binds) binding = &b;
      }
      if (binding == nullptr) {
        ce->bindings.push_back({binds, {}});
        binding = &ce->bindings.back();
      }
      for (FeCeEntry& e : binding->entries) {
        if (e.fm == fm) return e;
      }
      FeCeEntry e;
      e.fm_elem = fm->elem;
      e.fm = fm;
      // Depends on binds alone, so fault models under the same binding get the same variable: p.q
      // gives p#q#event.
      e.event_var = intern(dots_to_hash(std::string(fe_str(binds)) + "#event"));
      binding->entries.push_back(e);
      return binding->entries.back();
    };
    for (FMinfo_ptr fm : nc->fms) {
      for (const FeLocalEvents& set : fm->local_events) {
        for (FeLibElem_ptr ev : set.events) {
          if (connected(maps->doc, ev)) entry_of(ev, fm).local_events.emplace_back(set.fm, ev);
        }
      }
      for (FeLibElem_ptr ev : fm->global_events) {
        if (connected(maps->doc, ev)) entry_of(ev, fm).global_events.push_back(ev);
      }
    }
    return ce;
  }

  CCinfo_ptr cause(FeLibElem_ptr elem) const {
    auto* cc = new CCinfo_TAG;
    cc->name = attr(elem, "name");
    cc->elem = elem;
    bool found = false;
    cc->probability = fe_attr(maps->doc, elem, "probability", &found);
    if (!found) cc->probability = "0";
    for (FeLibElem_ptr m : query(elem, "./cc_module")) {
      FeCcModule mod;
      mod.name = attr(m, "name");
      mod.elem = m;
      patterns(m, &mod.has_patterns, &mod.patterns);
      for (FeLibElem_ptr x : query(m, "./cc_mode")) {
        // Without a cc_range this is null, both bounds read as empty text and the window becomes 0
        // .. 0.
        FeLibElem_ptr range = FeLibDoc_query_element(maps->doc, x, "./cc_range");
        FeCcMode mode;
        mode.module = mod.name;
        mode.slice = attr(x, "slice");
        mode.mode = attr(x, "mode");
        mode.low = static_cast<int>(strtol(fe_attr(maps->doc, range, "low").c_str(), nullptr, 10));
        mode.high =
            static_cast<int>(strtol(fe_attr(maps->doc, range, "high").c_str(), nullptr, 10));
        mode.elem = x;
        mod.modes.push_back(mode);
      }
      cc->modules.push_back(mod);
    }
    return cc;
  }
};

}  // namespace

FeMaps_ptr FeMaps_create(FeLibDoc_ptr doc, UStringMgr_ptr strings, StreamMgr_ptr streams,
                         OptsHandler_ptr opts) {
  auto* self = new FeMaps_TAG;
  self->streams = streams;
  self->strings = strings;
  self->doc = doc;
  Builder b{self, opts};
  for (FeLibElem_ptr ext :
       b.query(nullptr, "/fault_extension/extensions/nominal_component_extensions")) {
    auto* nc = new NCinfo_TAG;
    nc->elem = ext;
    nc->module = b.attr(ext, "module");
    for (FeLibElem_ptr fm : b.query(ext, "./fault_models/fault_model"))
      nc->fms.push_back(b.fault_model(fm));
    // The fault models are built before this test, so a repeat has to free them one by one;
    // NCinfo_TAG holds plain pointers and deleting it would leave them behind.
    if (self->IOMAP.count(nc->module) != 0) {
      // A repeated extension is reported by the library check; the first
      // one counts here.
      for (FMinfo_ptr fm : nc->fms) delete fm;
      delete nc;
      continue;
    }
    self->ncs.push_back(nc->module);
    self->IOMAP[nc->module] = nc;
  }
  // Runs after the loop above because it reads the finished fault models. Every name in ncs gets
  // an entry, which lets FeMaps_print dereference CEMAP[m] without a check.
  for (string_ptr m : self->ncs) self->CEMAP[m] = b.connected_events(self->IOMAP[m]);
  for (FeLibElem_ptr c : b.query(nullptr, "/fault_extension/common_causes/cause")) {
    CCinfo_ptr cc = b.cause(c);
    if (self->CCMAP.count(cc->name) != 0) {
      delete cc;
      continue;
    }
    self->CCMAP[cc->name] = cc;
    self->ccs.push_back(cc->name);
  }
  return self;
}

void FeMaps_destroy(FeMaps_ptr self) {
  if (self == nullptr) return;
  for (auto& [name, nc] : self->IOMAP) {
    for (FMinfo_ptr fm : nc->fms) delete fm;
    delete nc;
  }
  for (auto& [name, ce] : self->CEMAP) delete ce;
  for (auto& [name, cc] : self->CCMAP) delete cc;
  // Ends the life of the element pointers taken from these maps. The string and stream managers
  // are borrowed and stay.
  FeLibDoc_destroy(self->doc);
  delete self;
}

// Interning the text first gives the pointer that the keys use. T must be a pointer type, since a
// miss returns null.
template <typename T>
static T lookup(const std::map<string_ptr, T>& map, UStringMgr_ptr strings, const char* name) {
  auto it = map.find(UStringMgr_find_string(strings, name));
  return it == map.end() ? nullptr : it->second;
}

NCinfo_ptr FeMaps_get_nc_info(FeMaps_ptr self, const char* module) {
  return lookup(self->IOMAP, self->strings, module);
}
CEinfo_ptr FeMaps_get_ce_info(FeMaps_ptr self, const char* module) {
  return lookup(self->CEMAP, self->strings, module);
}
CCinfo_ptr FeMaps_get_cc_info(FeMaps_ptr self, const char* cause) {
  return lookup(self->CCMAP, self->strings, cause);
}
const std::vector<string_ptr>& FeMaps_get_ncs(FeMaps_ptr self) {
  return self->ncs;
}
const std::vector<string_ptr>& FeMaps_get_ccs(FeMaps_ptr self) {
  return self->ccs;
}
FeLibDoc_ptr FeMaps_get_doc(FeMaps_ptr self) {
  return self->doc;
}
UStringMgr_ptr FeMaps_get_ustring_mgr(FeMaps_ptr self) {
  return self->strings;
}

// nc must not be null, so a result of FeMaps_get_nc_info needs a check first.
FMinfo_ptr FeMaps_get_FM_info(FeMaps_ptr self, NCinfo_ptr nc, const char* name) {
  const string_ptr s = UStringMgr_find_string(self->strings, name);
  for (FMinfo_ptr fm : nc->fms) {
    if (fm->name == s) return fm;
  }
  return nullptr;
}

// The result points into fm->modes and lasts no longer than that record. The name must come from
// the same string manager, since text is not compared.
const FeFmEntry* FMinfo_get_fm_info(FMinfo_ptr fm, string_ptr name) {
  for (const FeFmEntry& e : fm->modes) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

static void print_attrs(FILE* out, FeLibElem_ptr e) {
  for (xmlAttrPtr a = FeLibElem_get_attrs(e); a != nullptr; a = a->next) {
    // Returns a fresh string with entities substituted, or null when the attribute has no value
    // nodes, hence the checks before printing and freeing.
    xmlChar* v = xmlNodeListGetString(e->doc, a->children, 1);
    fprintf(out, "%s=%s ", reinterpret_cast<const char*>(a->name),
            v == nullptr ? "" : reinterpret_cast<const char*>(v));
    if (v != nullptr) xmlFree(v);
  }
}

void FeMaps_print(FeMaps_ptr self, FILE* out) {
  static const char* const kDashes = "------------------------------------------\n";
  FeLibDoc_ptr doc = self->doc;
  // FeFmEntry does not store the name of its effects or dynamics model, so the dump looks it up in
  // the document; a missing child prints as empty.
  auto child_name = [&](const FeFmEntry& fm, const char* child) {
    return fe_attr(doc, FeLibDoc_query_element(doc, fm.elem, child), "name");
  };
  for (string_ptr m : self->ncs) {
    NCinfo_ptr nc = self->IOMAP[m];
    fprintf(out, "NC: %s\n", fe_str(m));
    for (FMinfo_ptr fm : nc->fms) {
      fprintf(out, "  FM: %s\n    Instances: ", fe_str(fm->name));
      if (!fm->has_patterns) fprintf(out, "NULL ('*')");
      for (const std::string& p : fm->patterns) fprintf(out, "%s ", p.c_str());
      fprintf(out, "\n    Modes: ");
      for (const FeFmEntry& e : fm->modes) {
        fprintf(out,
                "\n      name: %s\n      prob: %s\n      is_latent: %d\n      latent_prob: %s\n",
                fe_str(e.name), e.probability.c_str(), e.is_latent ? 1 : 0,
                e.latent_probability.c_str());
      }
      fprintf(out, "\n");
      for (const FeOutputBinding& b : fm->outputs) {
        fprintf(out,
                "    asf NC name: %s\n    asf FM's input: %s\n    asf FM's ov name: %s\n"
                "    asf FM's ov type: %s\n",
                fe_str(b.binds), fe_str(b.read_name), fe_str(b.write_name), b.type.c_str());
        for (const FeOutputUse& u : b.uses) {
          fprintf(out,
                  "      fm name: %s\n      fm (EM) name: %s\n      fm out read: %s\n"
                  "      fm out write: %s\n\n",
                  fe_str(u.fm.name), child_name(u.fm, "./effects_model").c_str(), fe_str(u.reads),
                  fe_str(u.writes));
        }
      }
      for (const FeInputBinding& b : fm->inputs) {
        fprintf(out, "    input in FM: %s\n    value in NC: %s\n", fe_str(b.name), b.value.c_str());
        for (const FeInputUse& u : b.em_uses) {
          fprintf(out, "      fm name: %s\n      fm (EM) name: %s\n      fm (EM) read: %s\n\n",
                  fe_str(u.fm.name), child_name(u.fm, "./effects_model").c_str(), fe_str(u.reads));
        }
        for (const FeInputUse& u : b.ldm_uses) {
          fprintf(out, "      fm name: %s\n      fm (LDM) name: %s\n      fm (LDM) read: %s\n\n",
                  fe_str(u.fm.name), child_name(u.fm, "./local_dynamics_model").c_str(),
                  fe_str(u.reads));
        }
      }
      for (const FeLocalEvents& set : fm->local_events) {
        fprintf(out, "    fm events in: %s\n    fm (LDM) events in: %s\n", fe_str(set.fm.name),
                child_name(set.fm, "./local_dynamics_model").c_str());
        for (FeLibElem_ptr ev : set.events) {
          fprintf(out, "      fm (LDM) event: ");
          print_attrs(out, ev);
          fprintf(out, "\n");
        }
      }
      fprintf(out, "\n    FM GDM events\n");
      for (FeLibElem_ptr ev : fm->global_events) {
        fprintf(out, "      GDM event: ");
        print_attrs(out, ev);
        fprintf(out, "\n");
      }
      fprintf(out, "%s", kDashes);
    }
    fprintf(out, "%sNC: %s\n", kDashes, fe_str(m));
    for (const FeCeBinding& b : self->CEMAP[m]->bindings) {
      fprintf(out, "  ce: %s\n", fe_str(b.binds));
      for (const FeCeEntry& e : b.entries) {
        fprintf(out, "    FM: %s\n    input: %s\n", fe_str(e.fm->name), fe_str(e.event_var));
        for (const auto& [fm, ev] : e.local_events) {
          fprintf(out, "      fm: %s\n      fm (LDM): %s\n      LDM event: ", fe_str(fm.name),
                  child_name(fm, "./local_dynamics_model").c_str());
          print_attrs(out, ev);
          fprintf(out, "\n");
        }
        for (FeLibElem_ptr ev : e.global_events) {
          fprintf(out, "      GDM event: ");
          print_attrs(out, ev);
          fprintf(out, "\n");
        }
      }
    }
  }
  fprintf(out, "%sCommon Causes\n", kDashes);
  for (string_ptr c : self->ccs) {
    CCinfo_ptr cc = self->CCMAP[c];
    fprintf(out, "  CC name: '%s'\n  CC modules:\n", fe_str(cc->name));
    for (const FeCcModule& m : cc->modules) {
      fprintf(out, "    Module name: '%s'\n", fe_str(m.name));
      if (m.has_patterns) {
        fprintf(out, "    Module instances (%d):\n", static_cast<int>(m.patterns.size()));
        for (const std::string& p : m.patterns) fprintf(out, "       %s\n", p.c_str());
      } else {
        fprintf(out, "    Module instances: all\n");
      }
      fprintf(out, "    Module modes (%d):\n", static_cast<int>(m.modes.size()));
      for (const FeCcMode& x : m.modes) {
        fprintf(out,
                "       Module name: '%s'\n       Mode slice: '%s'\n       Mode name: '%s'\n"
                "       Mode bound: %d .. %d\n",
                fe_str(x.module), fe_str(x.slice), fe_str(x.mode), x.low, x.high);
      }
    }
  }
}
