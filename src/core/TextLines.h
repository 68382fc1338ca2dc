// Splitting the text files Windows wrote into lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Calls fn(std::string& line) for each line of text, whether it ends in CR LF or LF, cut at
// maxLength characters.
template <typename Fn>
void ForEachLine(std::string_view text, size_t maxLength, Fn fn)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(pos, end - pos));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > maxLength)
            line.resize(maxLength);
        fn(line);
        pos = end + 1;
    }
}
