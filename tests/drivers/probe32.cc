// Does nothing: run32 starts it to learn whether the kernel runs the 32-bit
// build's programs, which costs a millisecond where starting tesk costs 18.
int main() { return 0; }
