# Without -o the miter writes no copy of itself: no file is named after the
# default "-".
_tesk_generate_miter -i miter.kyv -m miter.map
!test -e ./- && echo "a file named - was written" || echo "no file named -"
quit
