' prog.bas: adds up the numbers in a text file, one number a line
REM compile it, then run STUB.BAT to link it with the usable stubs
defint i-n
dim total as double

cls
print "Adds up the numbers in a text file."
total = 0
count = 0
print
print "Name of the file";
input a$
open a$ for input as #1
do while not eof(1)
    line input #1, l$
    total = total + val(l$)
    count = count + 1
loop
close #1
print count; "numbers, total"; total
end
