10 REM ===================================
20 REM  CLOCK.BAS   shows the time of day
30 REM  until a key is pressed
40 REM  (INKEY$ takes the keys)
50 REM ===================================
60 CLS
70 LOCATE 10, 30: PRINT "PRESS ANY KEY TO STOP"
80 LOCATE 12, 36: PRINT TIME$
90 IF INKEY$ = "" THEN 80
100 CLS
110 END
