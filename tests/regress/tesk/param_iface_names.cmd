# A contract speaks of its component's interface only. The parametric
# refinement check compiles the model partially and used to answer on a
# guarantee naming a subcomponent's port, which the plain check refuses as
# a non interface symbol; both commands now refuse it with the same
# message and line, as they do for an interface DEFINE or ASSERTION that
# names one. The commands come from the standard input, so that
# each refusal leaves the next to run.
