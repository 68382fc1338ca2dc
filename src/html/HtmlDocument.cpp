// Parsing the markup into runs and links, and the two mail header routines.
//
// The parse works on a private copy that it may change in place (a tag's ">" or a closing block
// tag's "<" becomes the line break that starts or ends a centred, divided or quoted block). Every
// scan stops at the copy's end, so a trailing backslash or an unclosed tag or quote is plain
// text; nesting deeper than 64 levels skips the tag, so a hostile text cannot exhaust the stack.
#include "html/Html.h"

#include "graphics/ColorTables.h"
#include "graphics/TextStyle.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// One bit for each heading level: 0x100 << level gives 0x100 for H1 up to 0x2000 for H6, and
// together they make 0x3F00. Clearing the whole mask before setting one bit lets an inner heading
// replace the outer one.
constexpr int32_t kHeadingBits = 0x3F00;

// Folds ASCII letters alone and leaves every other unit as it is, which is enough because the tag
// and attribute names it is compared with are ASCII.
char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

bool IsBlankUnit(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

} // namespace

// The state of one parse. The constructor fills t and n, then calls Head, which may cut the text
// down, and then Inline, which adds the runs. t and n have to change together, since the scans
// take their bounds from n and not from the string.
struct HtmlDocument::Parser {
    HtmlDocument& doc;
    std::u16string t; // the text, with a terminating 0 at t.size()
    size_t n = 0;

    // True when the text at p begins with name (ASCII upper case), ignoring case.
    bool At(size_t p, const char* name) const
    {
        // This is a prefix test: "B" also matches at "BIG" or "BR", so callers have to try longer
        // names first. The bound is checked for each unit, so a name cut off by the end of the
        // text does not match.
        for (size_t i = 0; name[i] != 0; ++i)
            if (p + i >= n || Upper(t[p + i]) != static_cast<char16_t>(name[i]))
                return false;
        return true;
    }
    size_t Find(size_t p, char16_t c) const
    {
        // Gives n when c does not occur; callers compare the result with n to tell an unclosed tag
        // from a closed one.
        while (p < n && t[p] != c)
            ++p;
        return p;
    }
    // A colour name or number at p; -1 when none parses into 0..0x7FFF.
    int32_t ColourAt(size_t p) const
    {
        if (p >= n)
            return -1;
        int32_t c = ParseHtmlColorName(t.c_str() + p);
        // The name is tried first and the number only when no name was recognised. The range test
        // then refuses whatever does not fit in 15 bits.
        if (c < 0)
            c = ParseHtmlColorValue(t.c_str() + p);
        return (c >= 0 && c <= 0x7FFF) ? c : -1;
    }
    // Skips '=', quotes and blanks before an attribute's value.
    size_t ValueStart(size_t p, size_t end) const
    {
        // May return end itself when nothing but filler follows, so a caller must not take the
        // result for the start of a value without a check.
        while (p < end && (t[p] == u'=' || t[p] == u'"' || t[p] == u'\'' || IsBlankUnit(t[p])))
            ++p;
        return p;
    }
    // A quoted value from the next double quote to its partner (a backslash taking the next unit
    // literally), at most 255 units kept; the position after the closing quote.
    size_t Quoted(size_t p, std::u16string& out) const
    {
        out.clear();
        // The search for the opening quote stops at ">", so an attribute without a quoted value
        // leaves p inside its own tag, and the caller's loop over the tag ends there.
        while (p < n && t[p] != u'"' && t[p] != u'>')
            ++p;
        if (p >= n || t[p] != u'"')
            return p;
        ++p;
        while (p < n && t[p] != u'"') {
            // The escaping backslash is dropped and the unit after it kept, so a\"b yields a"b and
            // the inner quote does not end the value. A backslash that is the last unit of the
            // text stands for itself.
            if (t[p] == u'\\' && p + 1 < n)
                ++p;
            // Units past the limit are still scanned, only not stored; stopping here would leave
            // the rest of the value to be read as attributes.
            if (out.size() < kHtmlMaxAttribute)
                out.push_back(t[p]);
            ++p;
        }
        return p < n ? p + 1 : p;
    }

    void Head();
    size_t Inline(size_t p, int32_t style, int32_t colour, int32_t link, int32_t indent, const char* close,
                  int32_t depth);
    void Add(size_t start, size_t end, int32_t style, int32_t colour, int32_t link, int32_t indent)
    {
        // Both ends are clamped so that the pointers made from them stay within t. AddRun's answer
        // is ignored: once the run limit is reached, further text is dropped without a sign.
        start = std::min(start, n);
        end = std::min(end, n);
        doc.AddRun(t.data() + start, t.data() + end, style, colour, link, indent);
    }
};

// A pass over the whole text before any run is made: it takes the title and the BODY attributes
// into the document, then narrows t to what lies between BODY and /BODY. Without a BODY tag the
// text starts at 0, and without a /BODY it goes on to the end.
void HtmlDocument::Parser::Head()
{
    doc.title.Reset();
    // With either flag the text is left whole: no title or body attribute is read and nothing is
    // cut off.
    if ((doc.flags & (kHtmlPlainText | kHtmlNoLinks)) != 0)
        return;
    size_t titleStart = std::u16string::npos;
    size_t bodyStart = std::u16string::npos;
    size_t bodyEnd = std::u16string::npos;
    for (size_t p = 0; p < n; ++p) {
        // Steps over the escaped unit as well, so an escaped "<" opens no tag here, just as in
        // Inline.
        if (t[p] == u'\\') {
            ++p;
            continue;
        }
        if (t[p] != u'<')
            continue;
        size_t q = p + 1;
        if (At(q, "TITLE")) {
            size_t gt = Find(q, u'>');
            titleStart = gt < n ? gt + 1 : n;
        } else if (At(q, "/TITLE") && titleStart != std::u16string::npos) {
            // With "<TITLE</TITLE>" the first ">" belongs to the closing tag, so titleStart lies
            // after p. The comparison turns that into an empty title where the unsigned
            // subtraction would wrap.
            if (p > titleStart)
                doc.title.Give(std::u16string_view(t).substr(titleStart, std::min(p - titleStart, kHtmlMaxAttribute)));
            else
                doc.title.Give({});
            titleStart = std::u16string::npos;
        } else if (At(q, "BODY")) {
            size_t gt = Find(q, u'>');
            // The attribute whose name was last seen and whose value has not been read yet. The
            // loop tries to read a value at each position until one parses, so the units between
            // name and value need no handling of their own.
            enum Pending { None, Text, Background, Link, VisitedLink, Top, Bottom, Left, Right } pending = None;
            static const struct {
                const char* name;
                Pending attribute;
            } kNames[] = {{"TEXT", Text},
                          {"BGCOLOR", Background},
                          {"LINK", Link},
                          {"VLINK", VisitedLink},
                          {"TOPMARGIN", Top},
                          {"BOTTOMMARGIN", Bottom},
                          {"LEFTMARGIN", Left},
                          {"RIGHTMARGIN", Right}};
            size_t a = q + 4;
            while (a < gt) {
                if (pending >= Text && pending <= VisitedLink) {
                    int32_t c = ColourAt(a);
                    if (c >= 0) {
                        (pending == Text         ? doc.textColour
                         : pending == Background ? doc.backgroundColour
                         : pending == Link       ? doc.linkColour
                                                 : doc.visitedLinkColour) = c;
                        pending = None;
                    }
                } else if (pending != None) {
                    int32_t v = ParseHtmlColorValue(t.c_str() + a);
                    // A negative result means that no number starts here, so the attribute stays
                    // pending. Margins are capped at 4096.
                    if (v >= 0) {
                        (pending == Top ? doc.topMargin
                         : pending == Bottom ? doc.bottomMargin
                         : pending == Left ? doc.leftMargin
                                           : doc.rightMargin) = std::min(v, 4096);
                        pending = None;
                    }
                }
                bool matched = false;
                for (const auto& name : kNames)
                    if (At(a, name.name)) {
                        pending = name.attribute;
                        // The whole name is stepped over. Moving one unit on from VLINK would find
                        // LINK inside it, and the value would go to the wrong colour.
                        a += std::strlen(name.name);
                        matched = true;
                        break;
                    }
                if (!matched)
                    ++a;
            }
            bodyStart = gt < n ? gt + 1 : n;
            // The scan goes on behind the tag, so nothing inside the BODY tag is looked at as
            // markup again.
            p = gt;
        } else if (At(q, "/BODY") && bodyEnd == std::u16string::npos &&
                   (bodyStart == std::u16string::npos || p >= bodyStart)) {
            bodyEnd = p;
        }
    }
    size_t end = bodyEnd == std::u16string::npos ? n : bodyEnd;
    // A /BODY can come before the BODY tag; the minimum keeps start at or below end, so that end -
    // start cannot wrap.
    size_t start = bodyStart == std::u16string::npos ? 0 : std::min(bodyStart, end);
    if (start != 0 || end != n) {
        // From here positions count from the start of the body, and those found above no longer
        // fit t.
        t = t.substr(start, end - start);
        n = t.size();
    }
}

// Reads one nesting level from p and returns the position of the ">" that closed it, or n when the
// text ran out. r marks where the text not yet added begins. In "a<B>b</B>c" the top level adds
// "a" and calls itself from 4; that level adds "b" and returns 8; the top level resumes at 9 and
// adds "c". An empty close, as at the top, means that no tag ends the level.
size_t HtmlDocument::Parser::Inline(size_t p, int32_t style, int32_t colour, int32_t link, int32_t indent,
                                    const char* close, int32_t depth)
{
    size_t r = p;
    while (p < n) {
        char16_t c = t[p];
        if (c == u'\\') {
            // r stays where it is, so both the backslash and the escaped unit remain in the run.
            // With a backslash at the very end p passes n, which ends the loop.
            p += 2;
            continue;
        }
        if (c != u'<') {
            ++p;
            continue;
        }
        size_t runEnd = p;
        // The break goes into the run that ends here and so has the style of the block being
        // closed. It is added for such a closing tag even when no matching block is open.
        // Overwriting the "<" leaves the "/" and the name readable for the test of the closing tag
        // below.
        if (At(p, "</CENTER") || At(p, "</DIV") || At(p, "</P") || At(p, "</BQ")) {
            t[p] = u'\n';
            runEnd = p + 1;
        }
        // The text before the tag is added before the tag is acted on, so the runs keep the order
        // of the text and the old style. An empty stretch becomes a run too, so adjacent tags also
        // count towards the run limit.
        Add(r, runEnd, style, colour, link, indent);
        size_t q = p + 1;
        size_t gt = Find(q, u'>');
        // At the limit a tag that needs a level of its own falls through to the last branch: the
        // tag is skipped and its content stays in the current style. BR needs no level and still
        // works.
        bool nest = depth < kHtmlMaxNesting;
        // Runs a nested level and goes on after the position it returns.
        auto nested = [&](size_t from, int32_t s, int32_t col, int32_t l, int32_t ind, const char* name) {
            // The result may be n, when the inner level ran to the end of the text; the minimum
            // then ends this loop too, and so on outwards through all open levels.
            size_t e = Inline(from, s, col, l, ind, name, depth + 1);
            p = std::min(e + 1, n);
            r = p;
        };
        // Line-breaking blocks start at their own ">", which becomes the break.
        auto block = [&](int32_t s, int32_t col, int32_t ind, const char* name) {
            if (gt < n) {
                t[gt] = u'\n';
                nested(gt, s, col, link, ind, name);
            } else {
                p = r = n;
            }
        };
        auto after = [&]() { return gt < n ? gt + 1 : n; };

        if (close[0] != 0 && q < n && t[q] == u'/' && At(q + 1, close)) {
            // The names are compared as prefixes, so the order of the branches matters: BASEFONT,
            // BIG, BQ and BR have to come before the single B, which would match all of them.
            return gt;
        } else if (nest && At(q, "BASEFONT")) {
            int32_t s = style;
            int32_t col = colour;
            for (size_t a = q + 8; a < gt; ++a) {
                if (At(a, "SIZE")) {
                    size_t v = ValueStart(a + 4, gt);
                    // 4 is the ordinary size and sets neither bit, so a value that is no known
                    // word or digit gives plain text. SIZE=2 gives small and SIZE=5 big.
                    int32_t size = 4;
                    if (At(v, "BIG"))
                        size = 7;
                    else if (At(v, "SMALL"))
                        size = 1;
                    else if (v < gt && t[v] >= u'0' && t[v] <= u'9') {
                        size = 0;
                        // The bound keeps a long row of digits from overflowing: 99999 stops at
                        // 999, which is still just "big".
                        while (v < gt && t[v] >= u'0' && t[v] <= u'9' && size < 100)
                            size = size * 10 + (t[v++] - u'0');
                    }
                    // Both bits go first, so the new size replaces that of an outer tag and small
                    // and big are never set together here.
                    s &= ~(kStyleSmall | kStyleBig);
                    if (size > 4)
                        s |= kStyleBig;
                    else if (size >= 1 && size <= 3)
                        s |= kStyleSmall;
                    // With the loop's own step this passes the four letters of SIZE; COLOR below
                    // adds 4 for its five.
                    a += 3;
                } else if (At(a, "COLOR")) {
                    size_t v = ValueStart(a + 5, gt);
                    // The check on gt keeps a COLOR without a value from taking its colour out of
                    // the text behind the tag.
                    int32_t value = v < gt ? ColourAt(v) : -1;
                    if (value >= 0)
                        col = value;
                    a += 4;
                }
            }
            size_t e = Inline(after(), s, col, link, indent, "BASEFONT", depth + 1);
            // The font change ends the level that held it; at the top there is no level to go
            // back to, so the text after a closing BASEFONT goes on in the plain style instead of
            // being lost.
            if (close[0] != 0)
                return e;
            p = r = std::min(e + 1, n);
        } else if (nest && At(q, "STRONG")) {
            nested(after(), (style & ~kStyleEm) | kStyleStrong, colour, link, indent, "STRONG");
        } else if (nest && At(q, "CENTER")) {
            block((style & ~kStyleRight) | kStyleCenter, colour, indent, "CENTER");
        } else if (nest && At(q, "SMALL")) {
            nested(after(), (style & ~kStyleBig) | kStyleSmall, colour, link, indent, "SMALL");
        } else if (nest && At(q, "BIG")) {
            nested(after(), (style & ~kStyleSmall) | kStyleBig, colour, link, indent, "BIG");
        } else if (nest && (At(q, "DIV") || At(q, "P"))) {
            bool div = At(q, "DIV");
            int32_t s = style;
            for (size_t a = q + (div ? 3 : 1); a < gt; ++a)
                if (At(a, "ALIGN")) {
                    size_t v = ValueStart(a + 5, gt);
                    s &= ~(kStyleRight | kStyleCenter);
                    if (At(v, "CENTER"))
                        s |= kStyleCenter;
                    else if (At(v, "RIGHT"))
                        s |= kStyleRight;
                    break;
                }
            // DIV before P in the table: "P" alone would not match "DIV", but a tag such as
            // "PRE" is a P.
            block(s, colour, indent, div ? "DIV" : "P");
        } else if (nest && At(q, "BQ")) {
            // The quote has its own fixed colour whatever surrounds it, while the indent adds up:
            // a quote inside a quote is indented by 40.
            block(style, 0x1E0, indent + 20, "BQ");
        } else if (At(q, "BR")) {
            if (gt < n) {
                t[gt] = u'\n';
                // The next run starts at the changed ">", so the break is the first unit of the
                // text that follows and takes its style.
                r = gt;
                p = gt + 1;
            } else {
                p = r = n;
            }
        } else if (nest && At(q, "EM")) {
            nested(after(), (style & ~kStyleStrong) | kStyleEm, colour, link, indent, "EM");
        } else if (nest && q + 1 < n && Upper(t[q]) == u'H' && t[q + 1] >= u'1' && t[q + 1] <= u'6') {
            static const char* kHeadings[] = {"H1", "H2", "H3", "H4", "H5", "H6"};
            // Counted from 0, both for the table and for the shift: H3 gives level 2 and the bit
            // 0x400.
            int32_t level = t[q + 1] - u'1';
            nested(after(), (style & ~kHeadingBits) | (0x100 << level), colour, link, indent, kHeadings[level]);
        } else if (nest && At(q, "B")) {
            nested(after(), style | kStyleBold, colour, link, indent, "B");
        } else if (nest && At(q, "I")) {
            nested(after(), style | kStyleItalic, colour, link, indent, "I");
        } else if (nest && At(q, "U")) {
            // Links do not nest. An A tag inside a link, or one past the link limit, is skipped
            // like an unknown tag, and its text remains as ordinary text.
            nested(after(), style | kStyleUnderline, colour, link, indent, "U");
        } else if (nest && At(q, "A") && (doc.flags & kHtmlNoLinks) == 0 && link < 0 &&
                   doc.links.size() < static_cast<size_t>(kHtmlMaxLinks)) {
            HtmlLink record;
            size_t a = q + 1;
            // This tag is scanned on its own and not up to gt, because a quoted address may
            // contain a ">"; Quoted steps over it, and the loop ends at the first one outside
            // quotes.
            while (a < n && t[a] != u'>') {
                if (At(a, "INT")) {
                    record.internal = true;
                    a += 3;
                } else if (At(a, "NAME")) {
                    a = Quoted(a + 4, record.name);
                } else if (At(a, "HREF")) {
                    a = Quoted(a + 4, record.target);
                } else {
                    ++a;
                }
            }
            // Taken before the record is added, so it is the record's place in the table, by which
            // the runs refer to it.
            int32_t index = static_cast<int32_t>(doc.links.size());
            // A tag with only a NAME is an anchor: its runs carry the index but not the look of a
            // link.
            int32_t s = record.target.empty() ? style : (style | kStyleLink);
            doc.links.push_back(std::move(record));
            nested(a < n ? a + 1 : n, s, colour, index, indent, "A");
        } else {
            // Unknown tags come here, as do closing tags that do not belong to this level; the tag
            // vanishes and the level goes on behind it.
            p = r = after();
        }
    }
    // The end of the text closes the level without a closing tag; the callers see n and finish in
    // the same way.
    Add(r, n, style, colour, link, indent);
    return n;
}

// The colours and flags are set before the parse because Head reads the flags and lets a BODY tag
// replace the colours.
HtmlDocument::HtmlDocument(std::u16string_view text, int32_t viewFlags, int32_t colour)
    : textColour(colour), linkColour(RgbTo16(200, 200, 255)), flags(viewFlags)
{
    Parser parser{*this, std::u16string(text)};
    // A text may carry its own terminator; nothing after it is part of the document.
    size_t nul = parser.t.find(u'\0');
    if (nul != std::u16string::npos)
        parser.t.resize(nul);
    parser.n = parser.t.size();
    // Has to come before the runs are made, as it may shorten the text; Inline then starts at 0 of
    // what is left. Plain text becomes a single run with no style or link, in the document's text
    // colour.
    parser.Head();
    if ((flags & kHtmlPlainText) != 0)
        parser.Add(0, parser.n, 0, -1, -1, 0);
    else
        parser.Inline(0, 0, -1, -1, 0, "", 0);
}

bool HtmlDocument::AddRun(const char16_t* start, const char16_t* end, int32_t style, int32_t colour, int32_t link,
                          int32_t indent)
{
    // An empty range passes and makes an empty run; only a reversed one is refused.
    if (runs.size() >= static_cast<size_t>(kHtmlMaxRuns) || end < start)
        return false;
    // When both flags are set, bold wins and italic is not applied.
    if ((flags & kHtmlAllBold) != 0)
        style |= kStyleBold;
    else if ((flags & kHtmlAllItalic) != 0)
        style |= kStyleItalic;
    runs.push_back(HtmlRun{std::u16string(start, end), colour, style, link, indent});
    // A layout kept from before was made without this run.
    DropLayout();
    return true;
}

int32_t HtmlDocument::TextLength() const
{
    // Counts UTF-16 units, line breaks included, and also the runs that kHtmlFirstRunOnly hides.
    size_t length = 0;
    for (const HtmlRun& run : runs)
        length += run.text.size();
    return static_cast<int32_t>(length);
}

// --- Mail headers

namespace {

// The month from 0, as tm_mon wants it, or -1. Just the letters needed to tell the months apart
// are looked at: for J, a second A means January, and otherwise a third N means June and anything
// else July. m must hold three characters.
int32_t MonthFromLetters(const char* m)
{
    char a = static_cast<char>(std::toupper(static_cast<unsigned char>(m[0])));
    char b = static_cast<char>(std::toupper(static_cast<unsigned char>(m[1])));
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(m[2])));
    switch (a) {
    case 'A': return b == 'P' ? 3 : 7;
    case 'D': return 11;
    case 'F': return 1;
    case 'J': return b == 'A' ? 0 : (c == 'N' ? 5 : 6);
    case 'M': return c == 'R' ? 2 : 4;
    case 'N': return 10;
    case 'O': return 9;
    case 'S': return 8;
    default: return -1;
    }
}

// Minutes east of UTC for the zone word, or a value below -100000 when it is not a zone.
constexpr int32_t kBadZone = -1000000;
int32_t ZoneOffset(const char* zone)
{
    size_t length = std::strlen(zone);
    auto up = [&](size_t i) { return static_cast<char>(std::toupper(static_cast<unsigned char>(zone[i]))); };
    if (length == 1) {
        char z = up(0);
        return (z >= 'A' && z <= 'Z' && z != 'J') ? 0 : kBadZone;
    }
    // Any word of two letters counts as UTC, among them the "UT" that ParseMailDate puts in for a
    // missing zone.
    if (length == 2)
        return 0;
    if (length == 3) {
        // The middle letter tells standard from daylight time: EST gives -300 and EDT -240.
        bool standard = up(1) == 'S';
        switch (up(0)) {
        case 'C': return standard ? -360 : -300;
        case 'E': return standard ? -300 : -240;
        case 'G': return 0;
        case 'M': return standard ? -420 : -360;
        case 'P': return standard ? -480 : -420;
        default: return kBadZone;
        }
    }
    if (length == 5 && (zone[0] == '+' || zone[0] == '-')) {
        for (size_t i = 1; i < 5; ++i)
            if (!std::isdigit(static_cast<unsigned char>(zone[i])))
                return kBadZone;
        // "+0530" gives 5 * 60 + 30 = 330 and "-0800" gives -480. Four digits reach 6039 at most,
        // so no offset can be mistaken for kBadZone.
        int32_t hh = (zone[1] - '0') * 10 + (zone[2] - '0');
        int32_t mm = (zone[3] - '0') * 10 + (zone[4] - '0');
        return (zone[0] == '-' ? -1 : 1) * (hh * 60 + mm);
    }
    return kBadZone;
}

} // namespace

int32_t ParseMailDate(std::tm* record, const char* text)
{
    if (record == nullptr || text == nullptr)
        return -1;
    // Needed because %4c, unlike %d or %s, does not skip leading blanks and would take them as
    // part of the weekday.
    while (*text != 0 && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    if (*text == 0)
        return -1;
    // %4c and %3c write no terminator; the zeroed extra element supplies it.
    char weekday[5] = {};
    char month[4] = {};
    int day = 0, hours = 0, minutes = 0, seconds = 0, year = 0;
    char zone[16] = {};
    // The zone word is read with a width limit: a longer word is cut and then refused by length.
    int fields = std::sscanf(text, "%4c %3c %d %d:%d:%d %d %15s", weekday, month, &day, &hours, &minutes, &seconds,
                             &year, zone);
    // Seven fields are everything but the zone, which may be missing. An error result of sscanf is
    // negative and is refused here as well.
    if (fields < 7)
        return -2;
    if (fields == 7)
        std::strcpy(zone, "UT");
    else if (std::strlen(zone) == 15)
        return -2;
    int32_t monthIndex = MonthFromLetters(month);
    if (monthIndex < 0)
        return -2;
    int32_t offset = ZoneOffset(zone);
    if (offset == kBadZone)
        return -2;
    std::tm t{};
    t.tm_sec = seconds;
    t.tm_min = minutes;
    t.tm_hour = hours;
    t.tm_mday = day;
    t.tm_mon = monthIndex;
    t.tm_year = year - 1900;
    t.tm_isdst = 0;
    std::time_t when = std::mktime(&t);
    if (when == static_cast<std::time_t>(-1))
        return -3;
    when -= static_cast<std::time_t>(offset) * 60;
    // Converted into a local record first, so the caller's record is untouched on every failure.
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr)
        return -4;
    *record = local;
    return 0;
}

void ExtractDelimited(char16_t* destination, const char16_t* text, char16_t opening, size_t capacity)
{
    if (destination == nullptr || capacity == 0)
        return;
    // Terminated before anything else, so each early return below leaves an empty string.
    destination[0] = 0;
    if (text == nullptr)
        return;
    const char16_t* p = text;
    while (*p != 0 && *p != 10 && *p != 13 && *p != opening)
        ++p;
    // A zero opening would match the terminator of the text, and the step past it would read
    // beyond the end.
    if (*p != opening || opening == 0)
        return;
    // Any character without a partner of its own closes itself, as a double quote does. Nesting is
    // not counted: "(a(b)c)" yields "a(b".
    char16_t closing = opening == u'(' ? u')' : opening == u'<' ? u'>' : opening == u'{' ? u'}'
                     : opening == u'[' ? u']' : opening;
    ++p;
    size_t i = 0;
    // i + 1 keeps one unit free for the terminator: with a capacity of 4, "(abcdef)" yields "abc".
    while (*p != 0 && *p != closing && *p != 10 && *p != 13 && i + 1 < capacity)
        destination[i++] = *p++;
    destination[i] = 0;
}
