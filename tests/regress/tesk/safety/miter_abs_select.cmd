# Elements chosen by an index that is no constant. The copies' indices may
# differ, so in the modular abstraction such an element agrees where the
# index and every element it may choose agree (a top input's agree: both
# copies read it): b.inp, p and q read the conjunctions, and the written
# miter reads back. Its verdicts follow by hand: the relay passes agreement
# on, so p implies o (tracks is refined); the cell may fail (agrees is
# not). In the concrete miter the reference copy chooses by its own index.
_tesk_generate_miter -a mod_abs -i miter_abs_select.kyv -m miter_abs_select.map -o abs_select.kyv
!grep -e "CONNECTION [bopq]" abs_select.kyv
reset
go_tesk -i abs_select.kyv
tesk_check_refinement -s
reset
_tesk_generate_miter -i miter_abs_select.kyv -m miter_abs_select.map -o con_select.kyv
!grep -e "_REF :=" con_select.kyv
reset
go_tesk -i con_select.kyv
quit
