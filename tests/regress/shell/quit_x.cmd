echo leaving
quit -x
