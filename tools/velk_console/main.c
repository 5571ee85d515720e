/* A small Windows console program that speaks the compiler's side of the hand-off, for the test
   that runs the compiler through Wine:  VELK SOURCE ASM BIN LOG
   The first line of SOURCE that begins with "Error" is reported in LOG as "N:Syntax error";
   without one, LOG gets an empty first line and BIN is written. A line ends at CR LF, a lone CR
   or a lone LF, as for the stand-in compiler. */

#include <stdio.h>
#include <string.h>

static long First_Error_Line(FILE *source)
{
    static const char marker[] = "Error";
    const size_t marker_length = sizeof marker - 1;
    long line = 1;
    size_t matched = 0;
    int at_line_start = 1;
    int previous = 0;
    int c;
    while ((c = fgetc(source)) != EOF) {
        if (c == '\n' && previous == '\r') {
            previous = c;
            continue;
        }
        previous = c;
        if (c == '\r' || c == '\n') {
            ++line;
            matched = 0;
            at_line_start = 1;
            continue;
        }
        if (at_line_start && c == marker[matched]) {
            if (++matched == marker_length)
                return line;
        } else {
            at_line_start = 0;
        }
    }
    return 0;
}

int main(int argc, char **argv)
{
    FILE *source;
    FILE *log;
    long error_line;
    if (argc != 5) {
        fprintf(stderr, "usage: VELK SOURCE ASM BIN LOG\n");
        return 2;
    }
    source = fopen(argv[1], "rb");
    if (!source) {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    error_line = First_Error_Line(source);
    fclose(source);
    log = fopen(argv[4], "wb");
    if (!log) {
        fprintf(stderr, "cannot write %s\n", argv[4]);
        return 1;
    }
    if (error_line > 0) {
        fprintf(log, "%ld:Syntax error\r\n", error_line);
    } else {
        FILE *bin = fopen(argv[3], "wb");
        if (bin) {
            fputs("VELK console compiled script\r\n", bin);
            fclose(bin);
        }
        fputs("\r\n", log);
    }
    fclose(log);
    return 0;
}
