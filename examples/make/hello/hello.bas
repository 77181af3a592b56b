10 REM HELLO.BAS - greets the user by name
20 REM (saved on Linux: its lines end with a line feed alone)
30 INPUT "WHAT IS YOUR NAME"; N$
40 PRINT "HELLO, "; N$
50 END
