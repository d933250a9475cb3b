# A script that sources itself runs a check at every level until the nesting
# is refused: the check of the deepest level allowed gives the same verdict
# as the check at the top, where it used to end in an internal error for
# want of recovery points.
tesk_check_refinement -i nested/pipeline.kyv -a bdd
reset
source nested/deeper.txt
