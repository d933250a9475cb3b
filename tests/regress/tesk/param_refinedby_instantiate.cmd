# The commands come from the standard input (the .in file beside this
# one), so that every refused instantiation runs. An instance whose
# refinement names an element past its subcomponent array (r[2] for n = 1
# and n = 2, r[n] or r[j + 1] past the last element for every n) is refused
# at the refinement, and no specification is written for it, as the
# parametric check refuses those values; for n = 3, r[2] lies inside the
# array and the written instance reads back and refines (both elements
# invert x and y is r[0]'s output).
