#pragma once

// Some places must not let an exception leave them: a library's exported call, a worker
// thread's loop, a listener fired for many. They catch everything, and call this from
// inside the catch block so the failure is at least seen: one line on stderr naming the
// place and, for a standard exception, its message.

// Writes "trailmark: <where>: swallowed exception: <what>" to stderr. Must be called
// while an exception is being handled; it never throws.
void XpReportSwallowed(const char* where) noexcept;

// For a fault that is no exception, a rule broken that the program survives (a thread its
// owner never joined): writes "trailmark: <where>: <what>" to stderr. It never throws.
void XpReportFault(const char* where, const char* what) noexcept;
