// Fault-tree output with exact probabilities. The probability of a tree is
// computed with GMP rationals by Shannon expansion of the tree's function
// over its basic events, on a decision diagram of a manager of its own; a
// basic event that occurs several times is one variable (its latent
// occurrences another one). On request the top event's probability is also
// written as a function of symbolic event probabilities (".m" and ".py").
#ifndef FENK_CORE_SA_SAPROB_H
#define FENK_CORE_SA_SAPROB_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct FaultTree_TAG* FaultTree_ptr;
typedef struct TaskInfo_TAG* TaskInfo_ptr;

// Writes the tree: the gate and event tables under the file base when no
// XML path is given, then the XML (the path, or base + "ft.xml"). With
// probability, the probabilities are computed first (of the root only with
// root_only, else of every node, stored in the nodes; event probabilities
// come from the task information's histories when there is one, else from
// the events), "Probability = " is printed, and with symbolic the files
// base + "fault_probability.m" and ".py" are written. 0 on success, 1 when
// a file could not be written (reported where the writer reports).
int Sa_print_ft(KorvuEnv_ptr env, TaskInfo_ptr task, FaultTree_ptr root, const char* base,
                bool with_probability, bool root_only, bool symbolic, const char* xml_path);

// Prints "\nProbability = " and the value with `sa_print_probability_digits`
// digits after the decimal point, in scientific notation.
void Sa_print_ft_probability(KorvuEnv_ptr env, double probability);

// Computes the probabilities and stores them in the nodes (the root only
// with root_only); returns the root's. When add_nodes is given it receives
// the number of nodes of the root's decision diagram, constants included
// (each is valued once).
double Sa_compute_ft_probability(KorvuEnv_ptr env, TaskInfo_ptr task, FaultTree_ptr root,
                                 bool root_only, int* add_nodes);

#endif
