# The modular abstraction of a top component whose connections compute a
# sum, a maximum and a negation from its inputs: both copies compute each
# from the same inputs, so the port it feeds agrees (TRUE as a whole, not
# TRUE inside the term), and the written miter reads back. Its verdicts
# follow by hand: every relay's contract passes agreement on, so o and p
# agree and words holds; q agrees too, which the abstract flag (q <-> !TRUE)
# denies, so flag is not refined.
_tesk_generate_miter -a mod_abs -i miter_abs_terms.kyv -m miter_abs_terms.map -o abs_terms.kyv
!grep -e ":=" -e "G " abs_terms.kyv
reset
go_tesk -i abs_terms.kyv
tesk_check_refinement -s
quit
