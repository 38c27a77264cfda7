#pragma once
// A short step of a file change that must not be cut in half by the end of the session:
// while a replaced picture and its new file trade names and the old one is checked, both
// names hold someone's picture and only the writer knows which is which. The end of the
// session (XpSessionEnd.h) waits for the steps under way, for a bounded time, and from
// then on no new step begins: the writer drops its new file instead.
#include <chrono>

class XpUnbrokenStep
{
public:
    // Begins the step unless the session is ending.
    XpUnbrokenStep();
    // Ends the step.
    ~XpUnbrokenStep();
    XpUnbrokenStep(const XpUnbrokenStep&) = delete;
    XpUnbrokenStep& operator=(const XpUnbrokenStep&) = delete;

    // False once the session is ending: the step must not begin.
    bool Began() const { return began_; }

    // Lets no new step begin and waits until those under way have ended, or `bound` has
    // passed; true when none is left.
    static bool EndAll(std::chrono::milliseconds bound);

private:
    bool began_;
};
