// Writes the pathological pages (deep nesting, unterminated tags, huge attribute lists, quadratic runs)
// into a folder as inputs of the engine's fuzz target: first byte 0 (an HTML document, every message),
// then the page. They are generated, not kept in the repository: megabytes each.
#include "../engine/PathologicalPages.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_engine_seeds FOLDER\n");
        return 2;
    }
    int n = 0;
    for (const pathological::Page& page : pathological::pages()) {
        const std::string path = std::string(argv[1]) + "/pathological-" + std::to_string(++n);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return 1;
        const bool ok = std::fputc(0, f) != EOF && std::fwrite(page.html.data(), 1, page.html.size(), f) == page.html.size();
        if (std::fclose(f) != 0 || !ok)
            return 1;
    }
    return 0;
}
