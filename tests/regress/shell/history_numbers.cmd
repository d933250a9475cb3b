# History references with numbers past the range of an int name no word and
# no event: they are not taken for the small number they wrap to. The lines
# are typed on the standard input (history_numbers.in).
