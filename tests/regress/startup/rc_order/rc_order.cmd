greet script
quit
