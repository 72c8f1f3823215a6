// Trace lines on standard output and error lines on standard error. Each trace
// line is flushed as it is written, so that a pipe reading both streams sees
// the lines whole and in the order they were written (stderr is unbuffered).
#pragma once

class BTextView;

namespace alerts {

void traceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void errorLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The failure report of a loader: "SELECT command failed" on standard error,
// the status name on the status line, "The message was <name> ok" on standard
// output, in that order.
void reportSelectFailure(BTextView* status, const char* statusName);

}  // namespace alerts
