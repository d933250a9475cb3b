echo only the script
quit
