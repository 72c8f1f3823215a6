// Trace lines on standard output and error lines on standard error. Each trace
// line is flushed as it is written, so that a pipe reading both streams sees
// the lines whole and in the order they were written (stderr is unbuffered).
#pragma once

namespace alerts {
struct FailureReport;
}
class BTextView;

void traceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void errorLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Gives a failure report: its error text on standard error, its status text (if it
// has one) on the status line, its trace text on standard output, in that order.
void reportFailure(BTextView* status, const alerts::FailureReport& report);
