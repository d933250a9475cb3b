// The two output forms of a fault tree: a pair of tab-separated tables (a
// gate table and an event table, CR LF line ends) and an XML document. The
// writers never change the tree; they only read it.
#ifndef FENK_CORE_SA_FAULTTREEWRITERS_H
#define FENK_CORE_SA_FAULTTREEWRITERS_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct FaultTree_TAG* FaultTree_ptr;
typedef struct TaskInfo_TAG* TaskInfo_ptr;

// Writes prefix + "gates.txt" and then prefix + "events.txt"; a table that
// cannot be opened is reported on the output stream ("Unable to open
// file ..."), and a failing gate table does not stop the event table. The
// task information is accepted and not read. 0 when both tables were
// written, -1 otherwise. A gate reached through several references is
// written once per reference (rows _000, _001, ...).
int fault_tree2FTPlus(KorvuEnv_ptr env, TaskInfo_ptr task, const char* prefix, FaultTree_ptr root,
                      bool with_probabilities);

// Writes the XML document to path, or to prefix + "ft.xml" when path is
// null. 0 on success, -1 when the file cannot be opened or closed.
int fault_tree2xml(const char* prefix, FaultTree_ptr root, bool with_probabilities,
                   const char* path);

#endif
