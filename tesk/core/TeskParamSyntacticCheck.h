// Syntactic checks of parametric architectures: the parametric
// declarations of every component type (guards, array sizes, index ranges
// and the names they use), whether an instantiation gave every
// architecture parameter a value, and the assignments of a
// parameter-assignment file against the contract model. Errors are printed
// and end the running compilation or command with status 1; only the first
// one is reported.
#ifndef TESK_CORE_TESK_PARAM_SYNTACTIC_CHECK_H
#define TESK_CORE_TESK_PARAM_SYNTACTIC_CHECK_H

typedef struct TeskSpec_TAG* TeskSpec_ptr;
typedef struct TeskInstantiator_TAG* TeskInstantiator_ptr;
typedef struct TeskParamFileHandler_TAG* TeskParamFileHandler_ptr;

// Guards, sizes, ranges, parameter assumptions, parametric connections and
// contracts of every component type use only names they may use.
void TeskSyntacticCheck_check_param_declarations(TeskSpec_ptr spec);
// For a model compiled partially and checked so, which the declaration
// check of the full compilation never reaches: the contracts and
// interface defines of every component type name the component's
// interface only (no subcomponent port, no refinement symbol), and the
// formulas the declaration check above leaves out (defines, assertions,
// constraint, INIT, INVAR, TRANS, JUSTICE) name only what is defined.
void TeskSyntacticCheck_check_param_formula_names(TeskSpec_ptr spec);
// The direction tables of the connection checks over the parametric and
// the plain connections, read from the declarations (subcomponent symbols
// need not be declared yet).
void TeskSyntacticCheck_param_connection_direction(TeskSpec_ptr spec);
// Lists the architecture parameters the instantiation left without a
// value (as warnings), then fails.
void TeskSyntacticCheck_check_param_instantiations(TeskInstantiator_ptr instantiator);
// Every assignment of the file names a parameter of an existing instance
// and gives it a value of its type.
void TeskSyntacticCheck_param_file_instantiation(TeskSpec_ptr spec,
                                                 TeskParamFileHandler_ptr handler);

#endif
