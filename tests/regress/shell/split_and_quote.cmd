echo one; echo two # echo not run
echo "a;b"   'c#d'    "x    y"
echo  spaced	tab
!echo from the shell; echo still the shell
echo after the escape; !echo second command escape
quit
