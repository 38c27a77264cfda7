/*
 * Writes the exception being handled, or a named fault, to stderr, printing "?" for a null place
 * or fault text.
 */
#include "foundation/XpReportSwallowed.h"

#include <cstdio>
#include <exception>

void XpReportSwallowed(const char* where) noexcept
{
    const char* place = where != nullptr ? where : "?";
    std::exception_ptr current = std::current_exception();
    // Rethrowing a null exception_ptr is undefined behaviour, so a call outside a handler ends
    // here.
    if (current == nullptr)
    {
        std::fprintf(stderr, "trailmark: %s: swallowed exception: (none active)\n", place);
        return;
    }
    try
    {
        // Throwing again lets the handlers below sort the exception by type, and catch (...) keeps
        // it inside this noexcept function.
        std::rethrow_exception(current);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "trailmark: %s: swallowed exception: %s\n", place, e.what());
    }
    catch (...)
    {
        // Not a standard exception: nothing more to tell than that one was thrown.
        std::fprintf(stderr, "trailmark: %s: swallowed exception: (not a std::exception)\n", place);
    }
}

void XpReportFault(const char* where, const char* what) noexcept
{
    std::fprintf(stderr, "trailmark: %s: %s\n", where != nullptr ? where : "?",
                 what != nullptr ? what : "?");
}
