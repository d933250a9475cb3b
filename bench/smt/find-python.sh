# Sourced by the bash harnesses here: python3 is looked up once and the
# function python3 runs that interpreter. Where python3 is a version
# manager's shim (a script that finds the version first), each start through
# it costs more than most runs here. $py names the interpreter, for exec.
py=$(python3 -c 'import sys; print(sys.executable)') || exit 1
python3() { "$py" "$@"; }
