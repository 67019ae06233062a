#include "tag_removal.h"

namespace strcore {

Bytes RemoveTags(std::string_view text, std::optional<std::string_view> replacement) {
    std::string_view with;
    if (replacement) with = replacement->substr(0, replacement->find('\0'));
    Bytes out(text.size() + 10);
    long depth = 0;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        // Copy the run outside tags in one go.
        if (depth == 0) {
            size_t run = i;
            while (run < n && text[run] != '<' && text[run] != '>') ++run;
            out.append(text.data() + i, run - i);
            i = run;
            if (i == n) break;
        }
        const char b = text[i++];
        if (b == '<') {
            ++depth;
        } else if (b == '>') {
            --depth;
        } else if (depth != 0) {
            out.append(with);
        }
    }
    return out;
}

}  // namespace strcore
