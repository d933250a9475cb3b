# The miter of an asynchronous refinement: the stutter ports are left to
# the reader, which declares them again when the miter is read back.
_tesk_generate_miter -i miter_async.kyv -m miter.map -o miter_out.kyv
reset
go_tesk -i miter_out.kyv
quit
