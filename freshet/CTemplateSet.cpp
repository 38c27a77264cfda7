#include "freshet/CTemplateSet.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <set>
#include <string_view>

#include "foundation/XpFileSys.h"
#include "foundation/XpPath.h"
#include "foundation/XpPathStatus.h"
#include "freshet/CCommonUtil.h"

namespace
{

// Far beyond any map page or style sheet; a larger one is not read whole.
constexpr uint64_t kMaxFileBytes = 4 * 1024 * 1024;
// Far beyond the pages and style sheets of any template set; a set that chains more is
// refused rather than read without end.
constexpr size_t kMaxFilesRead = 1000;
// Inline documents (srcdoc) inside inline documents: far beyond what a map page holds; a
// page that nests deeper is refused rather than read to any depth.
constexpr int kMaxInlineDepth = 8;

bool ReadWhole(const XpString& path, std::string* text)
{
    const std::string native = XpFileSys::Native(path);
    int fd = -1;
    if (XpFileSys::Open(native, O_RDONLY | O_NOFOLLOW, 0, &fd) != 0)
        return false;
    text->assign(kMaxFileBytes + 1, '\0');
    uint64_t done = 0;
    const int failure = XpFileSys::ReadFully(fd, native, text->data(), text->size(), &done);
    XpFileSys::Close(fd);
    text->resize(done);
    return failure == 0 && done <= kMaxFileBytes;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

bool EndsWithNoCase(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() && Lower(text.substr(text.size() - end.size())) == end;
}

void AppendUtf8(std::string& out, uint32_t code)
{
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    if (code < 0x80)
    {
        out += char(code);
    }
    else if (code < 0x800)
    {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
    else
    {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The character references an attribute value may hold: numeric ones and the few named
// ones an address plausibly uses. Others stay as written, which names a file the set
// lacks and refuses it rather than letting a reference through unseen.
std::string DecodeCharacterReferences(std::string_view text)
{
    static const struct
    {
        const char* name;
        char value;
    } kNamed[] = {{"amp", '&'},   {"lt", '<'},     {"gt", '>'},    {"quot", '"'},    {"apos", '\''},
                  {"colon", ':'}, {"sol", '/'},    {"bsol", '\\'}, {"period", '.'},  {"num", '#'},
                  {"quest", '?'}, {"percnt", '%'}, {"tab", '\t'},  {"NewLine", '\n'}};
    std::string out;
    for (size_t at = 0; at < text.size();)
    {
        if (text[at] != '&')
        {
            out += text[at++];
            continue;
        }
        if (at + 1 < text.size() && text[at + 1] == '#')
        {
            size_t end = at + 2;
            const bool hex = end < text.size() && (text[end] == 'x' || text[end] == 'X');
            if (hex)
                ++end;
            const size_t digits = end;
            uint32_t code = 0;
            for (; end < text.size() && (hex ? HexValue(text[end]) >= 0 : IsDigit(text[end]));
                 ++end)
                code = code > 0x10FFFF ? code : code * (hex ? 16 : 10) + HexValue(text[end]);
            if (end > digits)
            {
                AppendUtf8(out, code);
                at = end + (end < text.size() && text[end] == ';' ? 1 : 0);
                continue;
            }
        }
        bool named = false;
        for (const auto& entry : kNamed)
        {
            const size_t length = std::strlen(entry.name);
            if (text.compare(at + 1, length, entry.name) == 0 && at + 1 + length < text.size() &&
                text[at + 1 + length] == ';')
            {
                out += entry.value;
                at += length + 2;
                named = true;
                break;
            }
        }
        if (!named)
            out += text[at++];
    }
    return out;
}

// An address as the URL parser sees it: surrounding spaces and controls dropped, tabs and
// line breaks inside removed, '\' read as '/', no query or fragment, %XX decoded. False
// when it names no file of the set: empty (the document itself), with a scheme (letters,
// digits, '+', '-', '.' before the first ':', beginning with a letter; "js/a:1.js" is a
// relative path), or absolute.
bool FileOfTheSet(std::string_view raw, std::string* file)
{
    size_t first = 0;
    size_t last = raw.size();
    while (first < last && static_cast<unsigned char>(raw[first]) <= 0x20)
        ++first;
    while (last > first && static_cast<unsigned char>(raw[last - 1]) <= 0x20)
        --last;
    std::string address;
    for (size_t at = first; at < last; ++at)
    {
        const char c = raw[at];
        if (c == '\t' || c == '\n' || c == '\r')
            continue;
        address += c == '\\' ? '/' : c;
    }
    address = address.substr(0, address.find_first_of("?#"));
    if (address.empty() || address[0] == '/')
        return false;
    if (IsLetter(address[0]))
    {
        size_t at = 1;
        while (at < address.size() &&
               (IsLetter(address[at]) || IsDigit(address[at]) || address[at] == '+' ||
                address[at] == '-' || address[at] == '.'))
            ++at;
        if (at < address.size() && address[at] == ':')
            return false;
    }
    file->clear();
    for (size_t at = 0; at < address.size(); ++at)
    {
        if (address[at] == '%' && at + 2 < address.size() && HexValue(address[at + 1]) >= 0 &&
            HexValue(address[at + 2]) >= 0)
        {
            *file += char(HexValue(address[at + 1]) * 16 + HexValue(address[at + 2]));
            at += 2;
        }
        else
        {
            *file += address[at];
        }
    }
    return true;
}

// How a referenced file is read in turn: a style sheet for its url() and @import, a page
// (or an SVG document) for everything a page loads, anything else not at all.
enum class Kind
{
    Other,
    Style,
    Page
};

Kind KindByName(const std::string& file)
{
    if (EndsWithNoCase(file, ".css"))
        return Kind::Style;
    if (EndsWithNoCase(file, ".html") || EndsWithNoCase(file, ".htm") ||
        EndsWithNoCase(file, ".xhtml") || EndsWithNoCase(file, ".svg"))
        return Kind::Page;
    return Kind::Other;
}

struct Reference
{
    std::string file; // relative to the folder of the file that names it
    Kind kind;
};

using References = std::vector<Reference>;

// Reads style sheets as a browser tokenises them, as far as loads go: comments hold
// nothing, strings hold nothing except after @import and inside image-set(), url() takes
// a quoted or bare address, and escapes count in names and addresses alike.
class StyleReader
{
public:
    StyleReader(std::string_view sheet, References& found) : sheet_(sheet), found_(found) {}

    void Read()
    {
        while (at_ < sheet_.size())
        {
            const char c = sheet_[at_];
            if (sheet_.compare(at_, 2, "/*") == 0)
            {
                const size_t end = sheet_.find("*/", at_ + 2);
                at_ = end == std::string_view::npos ? sheet_.size() : end + 2;
            }
            else if (c == '"' || c == '\'')
            {
                ++at_;
                const std::string text = ReadString(c);
                if (importNext_ || (imageSetDepth_ > 0 && depth_ >= imageSetDepth_))
                    Take(text, importNext_ ? Kind::Style : Kind::Other);
                importNext_ = false;
            }
            else if (c == '@')
            {
                ++at_;
                importNext_ = StartsName() && Lower(ReadName()) == "import";
            }
            else if (StartsName())
            {
                ReadNameOrFunction();
            }
            else
            {
                if (c == '(')
                    ++depth_;
                else if (c == ')')
                    CloseParenthesis();
                else if (c == ';' || c == '{' || c == '}')
                    importNext_ = false;
                ++at_;
            }
        }
    }

private:
    bool ValidEscapeAt(size_t at) const
    {
        return at + 1 < sheet_.size() && sheet_[at] == '\\' && sheet_[at + 1] != '\n' &&
               sheet_[at + 1] != '\r' && sheet_[at + 1] != '\f';
    }

    bool StartsName() const
    {
        if (at_ >= sheet_.size())
            return false;
        const char c = sheet_[at_];
        return IsLetter(c) || c == '_' || c == '-' || static_cast<unsigned char>(c) >= 0x80 ||
               ValidEscapeAt(at_);
    }

    // After the '\': a hex code point with one optional space after it, or the next
    // character itself.
    void ReadEscape(std::string& out)
    {
        uint32_t code = 0;
        int digits = 0;
        while (digits < 6 && at_ < sheet_.size() && HexValue(sheet_[at_]) >= 0)
        {
            code = code * 16 + HexValue(sheet_[at_++]);
            ++digits;
        }
        if (digits > 0)
        {
            AppendUtf8(out, code);
            if (at_ < sheet_.size() && IsSpace(sheet_[at_]))
                ++at_;
        }
        else if (at_ < sheet_.size())
        {
            out += sheet_[at_++];
        }
    }

    std::string ReadName()
    {
        std::string name;
        while (at_ < sheet_.size())
        {
            const char c = sheet_[at_];
            if (ValidEscapeAt(at_))
            {
                ++at_;
                ReadEscape(name);
            }
            else if (IsLetter(c) || IsDigit(c) || c == '_' || c == '-' ||
                     static_cast<unsigned char>(c) >= 0x80)
            {
                name += c;
                ++at_;
            }
            else
            {
                break;
            }
        }
        return name;
    }

    // After the opening quote; an unescaped line break ends a string as a browser does.
    std::string ReadString(char quote)
    {
        std::string text;
        while (at_ < sheet_.size())
        {
            const char c = sheet_[at_];
            if (c == quote)
            {
                ++at_;
                break;
            }
            if (c == '\n' || c == '\r' || c == '\f')
                break;
            ++at_;
            if (c != '\\')
                text += c;
            else if (at_ < sheet_.size() && (sheet_[at_] == '\n' || sheet_[at_] == '\f'))
                ++at_;
            else
                ReadEscape(text);
        }
        return text;
    }

    void ReadNameOrFunction()
    {
        const std::string name = Lower(ReadName());
        if (at_ >= sheet_.size() || sheet_[at_] != '(')
            return;
        ++at_;
        ++depth_;
        if (name == "url")
            ReadUrl();
        else if ((name == "image-set" || name == "-webkit-image-set") && imageSetDepth_ == 0)
            imageSetDepth_ = depth_;
    }

    // After "url(": a string keeps the function open, a bare address closes it.
    void ReadUrl()
    {
        while (at_ < sheet_.size() && IsSpace(sheet_[at_]))
            ++at_;
        const Kind kind = importNext_ ? Kind::Style : Kind::Other;
        importNext_ = false;
        std::string address;
        if (at_ < sheet_.size() && (sheet_[at_] == '"' || sheet_[at_] == '\''))
        {
            const char quote = sheet_[at_++];
            address = ReadString(quote);
        }
        else
        {
            while (at_ < sheet_.size() && sheet_[at_] != ')' && !IsSpace(sheet_[at_]))
            {
                if (ValidEscapeAt(at_))
                {
                    ++at_;
                    ReadEscape(address);
                }
                else
                {
                    address += sheet_[at_++];
                }
            }
        }
        while (at_ < sheet_.size() && sheet_[at_] != ')')
            ++at_;
        CloseParenthesis();
        at_ = std::min(at_ + 1, sheet_.size());
        Take(address, kind);
    }

    void CloseParenthesis()
    {
        if (imageSetDepth_ > 0 && depth_ <= imageSetDepth_)
            imageSetDepth_ = 0;
        if (depth_ > 0)
            --depth_;
    }

    void Take(const std::string& address, Kind kind)
    {
        std::string file;
        if (FileOfTheSet(address, &file))
            found_.push_back({file, kind == Kind::Other ? KindByName(file) : kind});
    }

    std::string_view sheet_;
    References& found_;
    size_t at_ = 0;
    int depth_ = 0;
    int imageSetDepth_ = 0;
    bool importNext_ = false;
};

// The address candidates of a srcset: each up to white space, a trailing comma ending it,
// its size descriptors (which may hold commas inside parentheses) skipped.
std::vector<std::string> SrcsetAddresses(std::string_view value)
{
    std::vector<std::string> addresses;
    size_t at = 0;
    while (at < value.size())
    {
        while (at < value.size() && (IsSpace(value[at]) || value[at] == ','))
            ++at;
        const size_t start = at;
        while (at < value.size() && !IsSpace(value[at]))
            ++at;
        std::string_view address = value.substr(start, at - start);
        const bool endedByComma = !address.empty() && address.back() == ',';
        while (!address.empty() && address.back() == ',')
            address.remove_suffix(1);
        if (!address.empty())
            addresses.emplace_back(address);
        if (endedByComma)
            continue;
        int parentheses = 0;
        for (; at < value.size(); ++at)
        {
            if (value[at] == '(')
                ++parentheses;
            else if (value[at] == ')' && parentheses > 0)
                --parentheses;
            else if (value[at] == ',' && parentheses == 0)
                break;
        }
    }
    return addresses;
}

// Reads pages as a browser tokenises them, as far as loads go: tag and attribute names in
// any case, values quoted either way or not at all, character references decoded.
// Comments end where a browser ends them ("-->", "--!>", "<!-->"); "<!", "<?" and "</"
// before a non-letter open bogus comments that end at the next '>'; the text of script,
// title, textarea and the like holds no tags; the text of a style element is a style
// sheet; a <base href> moves the addresses after it.
class PageReader
{
public:
    // `unreadable` is set when the page nests inline documents deeper than a reader follows.
    PageReader(const std::string& page, References& found, bool& unreadable, int depth = 0)
        : page_(page), found_(found), unreadable_(unreadable), depth_(depth)
    {
    }

    void Read()
    {
        while (at_ < page_.size())
        {
            const size_t open = page_.find('<', at_);
            if (open == std::string::npos)
                break;
            at_ = open + 1;
            if (page_.compare(open, 4, "<!--") == 0)
                SkipComment();
            else if (at_ < page_.size() && IsLetter(page_[at_]))
                ReadTag(false);
            else if (page_.compare(at_, 1, "/") == 0 && at_ + 1 < page_.size() &&
                     IsLetter(page_[at_ + 1]))
            {
                ++at_;
                ReadTag(true);
            }
            else if (at_ < page_.size() &&
                     (page_[at_] == '!' || page_[at_] == '?' || page_[at_] == '/'))
                SkipPast(">");
        }
    }

private:
    void SkipPast(const char* end)
    {
        const size_t found = page_.find(end, at_);
        at_ = found == std::string::npos ? page_.size() : found + std::strlen(end);
    }

    void SkipComment()
    {
        at_ += 3;
        if (page_.compare(at_, 1, ">") == 0)
            ++at_;
        else if (page_.compare(at_, 2, "->") == 0)
            at_ += 2;
        else
        {
            // The first "--" that '>' or "!>" follows ends it.
            for (size_t dashes = page_.find("--", at_);; dashes = page_.find("--", dashes + 1))
            {
                if (dashes == std::string::npos)
                {
                    at_ = page_.size();
                    return;
                }
                if (page_.compare(dashes + 2, 1, ">") == 0)
                {
                    at_ = dashes + 3;
                    return;
                }
                if (page_.compare(dashes + 2, 2, "!>") == 0)
                {
                    at_ = dashes + 4;
                    return;
                }
            }
        }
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

    struct Attribute
    {
        std::string name;
        std::string value;
    };

    void ReadTag(bool endTag)
    {
        const std::string name = Lower(ReadUntil(" \t\n\r\f/>"));
        std::vector<Attribute> attributes;
        while (at_ < page_.size() && page_[at_] != '>')
        {
            if (IsSpace(page_[at_]) || page_[at_] == '/')
            {
                ++at_;
                continue;
            }
            attributes.push_back(ReadAttribute());
        }
        at_ = std::min(at_ + 1, page_.size());
        if (endTag)
        {
            if ((name == "svg" || name == "math") && foreignDepth_ > 0)
                --foreignDepth_;
            return;
        }
        const bool selfClosing = at_ >= 2 && page_[at_ - 2] == '/';
        if ((name == "svg" || name == "math") && !selfClosing)
            ++foreignDepth_;
        TakeAttributes(name, attributes);
        if (foreignDepth_ > 0)
        {
            // Inside SVG a style element's text runs to the next tag, and what follows
            // is read for tags as well: an HTML tag there ends the SVG.
            if (name == "style" && !selfClosing)
                ReadStyleText(page_.find('<', at_));
            return;
        }
        if (name == "style")
        {
            const size_t end = EndTag(name);
            ReadStyleText(end);
            at_ = end;
        }
        // Their text runs to their own end tag, whatever it holds.
        else if (name == "script" || name == "title" || name == "textarea" || name == "xmp" ||
                 name == "iframe" || name == "noembed" || name == "noframes" || name == "noscript")
            at_ = EndTag(name);
        else if (name == "plaintext")
            at_ = page_.size();
    }

    Attribute ReadAttribute()
    {
        // A name may begin with '=', which only a value may follow.
        const size_t start = at_++;
        ReadUntil(" \t\n\r\f/>=");
        Attribute attribute{Lower(page_.substr(start, at_ - start)), std::string()};
        SkipSpaces();
        if (at_ >= page_.size() || page_[at_] != '=')
            return attribute;
        ++at_;
        SkipSpaces();
        if (at_ < page_.size() && (page_[at_] == '"' || page_[at_] == '\''))
        {
            const char quote = page_[at_++];
            attribute.value = ReadUntil(std::string_view(&quote, 1));
            ++at_;
        }
        else
        {
            attribute.value = ReadUntil(" \t\n\r\f>");
        }
        attribute.value = DecodeCharacterReferences(attribute.value);
        return attribute;
    }

    void TakeAttributes(const std::string& tag, const std::vector<Attribute>& attributes)
    {
        bool stylesheet = false;
        for (const Attribute& attribute : attributes)
        {
            if (attribute.name == "rel")
                stylesheet =
                    Lower(" " + attribute.value + " ").find(" stylesheet ") != std::string::npos;
        }
        for (const Attribute& attribute : attributes)
        {
            const std::string& name = attribute.name;
            if (tag == "base" && name == "href")
            {
                SetBase(attribute.value);
            }
            else if (name == "src" || name == "href" || name == "xlink:href" || name == "data" ||
                     name == "poster" || name == "background")
            {
                Take(attribute.value,
                     tag == "link" && name == "href" && stylesheet ? Kind::Style : Kind::Other);
            }
            else if (name == "srcset" || name == "imagesrcset")
            {
                for (const std::string& address : SrcsetAddresses(attribute.value))
                    Take(address, Kind::Other);
            }
            else if (name == "style")
            {
                TakeStyle(attribute.value);
            }
            else if (name == "srcdoc")
            {
                // An inline document: its addresses are the page's own.
                References inner;
                if (depth_ >= kMaxInlineDepth)
                    unreadable_ = true;
                else
                    PageReader(attribute.value, inner, unreadable_, depth_ + 1).Read();
                for (Reference& reference : inner)
                    TakeFile(std::move(reference));
            }
        }
    }

    // The first base with an address counts; a base elsewhere takes what follows out of
    // the set.
    void SetBase(const std::string& address)
    {
        if (baseSet_)
            return;
        baseSet_ = true;
        std::string file;
        if (!FileOfTheSet(address, &file))
        {
            const std::string trimmed = address.substr(0, address.find_first_of("?#"));
            baseOutside_ = trimmed.find_first_not_of(" \t\n\r\f") != std::string::npos;
            return;
        }
        base_ = file.substr(0, file.rfind('/') == std::string::npos ? 0 : file.rfind('/') + 1);
    }

    void Take(const std::string& address, Kind kind)
    {
        std::string file;
        if (FileOfTheSet(address, &file))
            TakeFile({file, kind == Kind::Other ? KindByName(file) : kind});
    }

    void TakeFile(Reference reference)
    {
        if (baseOutside_)
            return;
        reference.file = base_ + reference.file;
        found_.push_back(std::move(reference));
    }

    void TakeStyle(std::string_view sheet)
    {
        References inner;
        StyleReader(sheet, inner).Read();
        for (Reference& reference : inner)
            TakeFile(std::move(reference));
    }

    void ReadStyleText(size_t end)
    {
        end = std::min(end, page_.size());
        TakeStyle(std::string_view(page_).substr(at_, end - at_));
    }

    // Where the element's end tag begins, or the end of the page.
    size_t EndTag(const std::string& name) const
    {
        const std::string end = "</" + name;
        for (size_t at = at_; at < page_.size(); ++at)
        {
            if (page_[at] == '<' && Lower(page_.substr(at, end.size())) == end &&
                (at + end.size() == page_.size() || IsSpace(page_[at + end.size()]) ||
                 page_[at + end.size()] == '>' || page_[at + end.size()] == '/'))
                return at;
        }
        return page_.size();
    }

    const std::string& page_;
    References& found_;
    bool& unreadable_;
    const int depth_;
    size_t at_ = 0;
    int foreignDepth_ = 0;
    bool baseSet_ = false;
    bool baseOutside_ = false;
    std::string base_;
};

std::vector<std::string> Files(const References& references)
{
    std::vector<std::string> files;
    for (const Reference& reference : references)
        files.push_back(reference.file);
    return files;
}

// `file`, named from the set's file `from`, as a path below the set's folder: '.' and
// '..' resolved as a browser resolves them. False when it climbs out of the set.
bool ResolveInSet(const std::string& from, const std::string& file, std::string* path)
{
    std::vector<std::string> segments;
    const std::string joined = from.substr(0, from.rfind('/') + 1) + file;
    size_t start = 0;
    while (start <= joined.size())
    {
        size_t end = joined.find('/', start);
        if (end == std::string::npos)
            end = joined.size();
        const std::string segment = joined.substr(start, end - start);
        if (segment == "..")
        {
            if (segments.empty())
                return false;
            segments.pop_back();
        }
        else if (!segment.empty() && segment != ".")
        {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    path->clear();
    for (const std::string& segment : segments)
        *path += "/" + segment;
    return !path->empty();
}

} // namespace

std::vector<std::string> CTemplateSet::LocalReferences(const std::string& page)
{
    References found;
    bool unreadable = false;
    PageReader(page, found, unreadable).Read();
    return Files(found);
}

std::vector<std::string> CTemplateSet::StyleReferences(const std::string& sheet)
{
    References found;
    StyleReader(sheet, found).Read();
    return Files(found);
}

bool CTemplateSet::HoldsMapPage(const XpString& folder)
{
    // Set paths ("/js/a.js") of the pages and style sheets still to read.
    std::deque<Reference> toRead = {{"/" + XpFileSys::Native(XpString(kMapPage)), Kind::Page}};
    std::set<std::string> seen = {toRead.front().file};
    size_t read = 0;
    while (!toRead.empty())
    {
        const Reference current = toRead.front();
        toRead.pop_front();
        std::string text;
        XpString relative;
        if (++read > kMaxFilesRead ||
            !CCommonUtil::ListPathBelowFolder(XpFileSys::FromNative(current.file.c_str()),
                                              &relative) ||
            !ReadWhole(XpPathCombine(folder, relative), &text))
            return false;
        References found;
        bool unreadable = false;
        if (current.kind == Kind::Page)
            PageReader(text, found, unreadable).Read();
        else
            StyleReader(text, found).Read();
        if (unreadable)
            return false;
        for (const Reference& reference : found)
        {
            std::string path;
            if (!ResolveInSet(current.file, reference.file, &path) ||
                !CCommonUtil::ListPathBelowFolder(XpFileSys::FromNative(path.c_str()), &relative) ||
                !XpGetPathStatus(XpPathCombine(folder, relative), false).IsFile())
                return false;
            if (reference.kind != Kind::Other && seen.insert(path).second)
                toRead.push_back({path, reference.kind});
        }
    }
    return true;
}
