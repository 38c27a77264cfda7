#include "freshet/CTemplateSet.h"

#include <cstring>
#include <string_view>

#include "foundation/XpFileSys.h"
#include "foundation/XpPath.h"
#include "foundation/XpPathStatus.h"
#include "freshet/CCommonUtil.h"

namespace
{

// Far beyond any map page; a larger one is not read whole.
constexpr uint64_t kMaxPageBytes = 4 * 1024 * 1024;

bool ReadPage(const XpString& path, std::string* page)
{
    const std::string native = XpFileSys::Native(path);
    int fd = -1;
    if (XpFileSys::Open(native, O_RDONLY | O_NOFOLLOW, 0, &fd) != 0)
        return false;
    page->assign(kMaxPageBytes + 1, '\0');
    uint64_t done = 0;
    const int failure = XpFileSys::ReadFully(fd, native, page->data(), page->size(), &done);
    XpFileSys::Close(fd);
    page->resize(done);
    return failure == 0 && done <= kMaxPageBytes;
}

bool IsFileOfTheSet(const std::string& address)
{
    return !address.empty() && address[0] != '/' && address[0] != '#' && address[0] != '?' &&
           address.find(':') == std::string::npos;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// Reads pages as a browser tokenises them, only as far as src and href attributes go:
// tag and attribute names in any case, values quoted either way or not at all, white
// space around '='. Comments and the text of script and style elements hold no
// attributes, so "<img src=" inside a script's string is not taken for a reference.
class ReferenceReader
{
public:
    explicit ReferenceReader(const std::string& page) : page_(page) {}

    std::vector<std::string> Read()
    {
        while (at_ < page_.size())
        {
            const size_t open = page_.find('<', at_);
            if (open == std::string::npos)
                break;
            at_ = open + 1;
            if (page_.compare(open, 4, "<!--") == 0)
                SkipPast("-->");
            else if (at_ < page_.size() && IsLetter(page_[at_]))
                ReadTag();
        }
        return std::move(references_);
    }

private:
    void SkipPast(const char* end)
    {
        const size_t found = page_.find(end, at_);
        at_ = found == std::string::npos ? page_.size() : found + std::strlen(end);
    }

    void SkipSpaces()
    {
        while (at_ < page_.size() && IsSpace(page_[at_]))
            ++at_;
    }

    std::string ReadUntil(std::string_view stops)
    {
        const size_t start = at_;
        while (at_ < page_.size() && stops.find(page_[at_]) == std::string_view::npos)
            ++at_;
        return page_.substr(start, at_ - start);
    }

    void ReadTag()
    {
        const std::string name = Lower(ReadUntil(" \t\n\r\f/>"));
        while (at_ < page_.size() && page_[at_] != '>')
        {
            if (IsSpace(page_[at_]) || page_[at_] == '/')
            {
                ++at_;
                continue;
            }
            ReadAttribute();
        }
        ++at_;
        // Their text runs to their own end tag, whatever it holds.
        if (name == "script" || name == "style" || name == "title" || name == "textarea")
            SkipToEndTag(name);
    }

    void ReadAttribute()
    {
        // A name may begin with '=', which only a value may follow.
        const size_t start = at_++;
        ReadUntil(" \t\n\r\f/>=");
        const std::string name = Lower(page_.substr(start, at_ - start));
        SkipSpaces();
        if (at_ >= page_.size() || page_[at_] != '=')
            return;
        ++at_;
        SkipSpaces();
        std::string value;
        if (at_ < page_.size() && (page_[at_] == '"' || page_[at_] == '\''))
        {
            const char quote = page_[at_++];
            value = ReadUntil(std::string_view(&quote, 1));
            ++at_;
        }
        else
        {
            value = ReadUntil(" \t\n\r\f>");
        }
        if (name == "src" || name == "href")
            Take(value);
    }

    // An address ignores white space around it; its query and fragment name no file.
    void Take(std::string value)
    {
        const size_t first = value.find_first_not_of(" \t\n\r\f");
        value = first == std::string::npos ? std::string() : value.substr(first);
        value = value.substr(0, value.find_first_of("?#"));
        value = value.substr(0, value.find_last_not_of(" \t\n\r\f") + 1);
        if (IsFileOfTheSet(value))
            references_.push_back(value);
    }

    void SkipToEndTag(const std::string& name)
    {
        const std::string end = "</" + name;
        for (; at_ < page_.size(); ++at_)
        {
            if (page_[at_] == '<' && Lower(page_.substr(at_, end.size())) == end &&
                (at_ + end.size() == page_.size() || IsSpace(page_[at_ + end.size()]) ||
                 page_[at_ + end.size()] == '>' || page_[at_ + end.size()] == '/'))
                return;
        }
    }

    const std::string& page_;
    size_t at_ = 0;
    std::vector<std::string> references_;
};

} // namespace

std::vector<std::string> CTemplateSet::LocalReferences(const std::string& page)
{
    return ReferenceReader(page).Read();
}

bool CTemplateSet::HoldsMapPage(const XpString& folder)
{
    std::string page;
    if (!ReadPage(XpPathCombine(folder, XpString(kMapPage)), &page))
        return false;
    for (const std::string& reference : LocalReferences(page))
    {
        XpString relative;
        if (!CCommonUtil::ListPathBelowFolder(XpFileSys::FromNative(("/" + reference).c_str()),
                                              &relative) ||
            !XpGetPathStatus(XpPathCombine(folder, relative), false).IsFile())
            return false;
    }
    return true;
}
