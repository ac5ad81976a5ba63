// Pages built to break a markup checker: deep nesting, unterminated tags, huge attribute lists and
// runs that drive repairs into quadratic time. Generated, so the repository keeps a few lines instead
// of megabytes; the fuzz corpus writer and the engine tests share them.
#pragma once

#include <string>
#include <vector>

namespace pathological {

struct Page {
    const char* name;
    std::string html;
    const char* outcome;  // a piece of the message the check ends with; null: any (it depends on speed)
};

inline std::string repeat(const std::string& s, int n)
{
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

inline std::string body(const std::string& inner)
{
    return "<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n" + inner + "\n</body></html>\n";
}

inline std::vector<Page> pages()
{
    std::string attributes = "<p";
    for (int i = 0; i < 100000; ++i)
        attributes += " a" + std::to_string(i) + "=\"1\"";
    attributes += ">x</p>";
    const char* deep = "Nesting deeper than";
    return {
        {"nested tables", body(repeat("<table><tr><td>", 30000) + "x"), deep},
        {"nested lists", body(repeat("<ul><li>", 52000) + "x"), deep},
        {"nested divs", body(repeat("<div>", 87000) + "x" + repeat("</div>", 87000)), deep},
        {"unterminated tags", body(repeat("<i", 100000)), deep},
        {"nested spans", body(repeat("<span>", 130000) + "x"), deep},
        {"nested bold", body(repeat("<b>", 130000) + "x"), deep},
        {"closed nested bold", body(repeat("<b>", 100000) + "x" + repeat("</b>", 100000)), deep},
        {"headings never closed", body(repeat("<h1>x", 100000)), deep},
        {"many attributes", body(attributes), "attributes in one element"},
        {"rows of loose text", body("<table>" + repeat("<tr>x", 100000) + "</table>"), "Too many messages"},
        {"deep runs one after another",
         body(repeat(repeat("<b>", 9000) + "x" + repeat("</b>", 9000) + "\n", 12)), nullptr},
    };
}

}  // namespace pathological
