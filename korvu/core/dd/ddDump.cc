// Dumps of decision diagrams in the drawing formats and in BLIF; leaves are
// labelled by the environment's leaf printer given to the package.
#include "korvu/core/dd/dd.h"

int dd_dump_dot(DDMgr_ptr dd, int n, add_ptr* f, const char** inames, const char** onames,
                FILE* fp) {
  return Bdp_DumpDot(DDMgr_get_dd_manager(dd), n, f, inames, onames, fp);
}

int dd_dump_davinci(DDMgr_ptr dd, int n, add_ptr* f, const char** inames, const char** onames,
                    FILE* fp) {
  return Bdp_DumpDaVinci(DDMgr_get_dd_manager(dd), n, f, inames, onames, fp);
}

int bdd_DumpBlif(DDMgr_ptr dd, int n, bdd_ptr* f, const char** inames, const char** onames,
                 const char* mname, FILE* fp) {
  return Bdp_DumpBlif(DDMgr_get_dd_manager(dd), n, f, inames, onames, mname, fp);
}

int bdd_DumpBlifBody(DDMgr_ptr dd, int n, bdd_ptr* f, const char** inames, const char** onames,
                     FILE* fp) {
  return Bdp_DumpBlifBody(DDMgr_get_dd_manager(dd), n, f, inames, onames, fp);
}
