# A check that fails once its result element is open leaves no document:
# an unfinished one is no result, and ending it would close the open
# element as if it held one. The failed command ends the script; the
# prompt shows that no file is left.
tesk_check_refinement -i der_branch_refined.kyv -f xml -o cut.xml
quit
