# The package's options outlive a reset with their values, and with a
# single trigger each even after the private "tesk_initialized" was
# unset: one notice per change of tesk_make_warnings_errors.
set tesk_discrete_time 1
unset tesk_initialized
reset
reset
set verbose_level 1
set tesk_make_warnings_errors 1
unset tesk_make_warnings_errors
set verbose_level 0
echo -2 discrete=$tesk_discrete_time
quit
