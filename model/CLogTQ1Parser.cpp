/*
 * Supplies the rules the inherited ReadPoints applies to each sentence.
 */
#include "model/CLogTQ1Parser.h"

CLogVer1CommonParser::SentenceRules CLogTQ1Parser::Rules() const
{
    SentenceRules rules;
    // ReadVtg then takes the speed from field 6, not 7.
    rules.rmcAndVtgSkipEmpty = true;
    rules.leapSecondAs59 = false;
    rules.shortGsvLineEndsSet = true;
    return rules;
}
