# A check that fails once its result element is open leaves the document
# unfinished: the file shows no element closed as if it held a result. The
# failed command ends the script; the prompt shows the file.
tesk_check_refinement -i der_branch_refined.kyv -f xml -o cut.xml
quit
