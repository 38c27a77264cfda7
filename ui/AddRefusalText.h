#pragma once
// The messages that tell the user which files an add left out and why: one file by its
// own message, several in one list (the first few by name, "and N more" after them), and
// the pictures beyond the map's numbering once, with their count.
#include <vector>

#include "foundation/XpString.h"
#include "model/ContentAddRefusal.h"

class AddRefusalText
{
public:
    // One box of the message queue's error table: its number and its text argument.
    struct Box
    {
        int code;
        XpString text;
    };

    // How many files a list names before it only counts the rest.
    static constexpr size_t kNamedInList = 10;

    static std::vector<Box> Boxes(const ContentAddRefusals& refused);

private:
    static Box One(const ContentAddRefusal& refusal);
    static XpString ListLine(const ContentAddRefusal& refusal);
};
