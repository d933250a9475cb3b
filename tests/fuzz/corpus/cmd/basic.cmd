alias ll echo listing
ll a b
unalias ll
which alias
echo one; echo two
!!
!-1
^one^three
history
usage
