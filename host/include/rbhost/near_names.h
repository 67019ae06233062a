// The names a mistyped name was probably meant as, for messages that say
// "did you mean X?": names within a few edits of it, or that differ only in
// case, or that hold it whole, without regard to case.
#pragma once
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace rbhost {

inline std::string LowerName(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Edits (insert, delete, replace, swap of neighbours) from a to b.
inline size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// Up to `most` names, the nearest first; none when nothing is near.
inline std::vector<std::string> NearNames(std::string_view name, const std::vector<std::string>& names,
                                          size_t most = 3) {
    const std::string key = LowerName(name);
    const size_t allowed = std::max<size_t>(1, key.size() / 3);
    std::vector<std::pair<size_t, std::string>> found;
    for (const std::string& n : names) {
        const std::string low = LowerName(n);
        size_t score = EditDistance(key, low);
        if (score > allowed) {
            if (key.size() < 3 || low.find(key) == std::string::npos) continue;
            score = allowed + 1 + (low.size() - key.size());  // holds it whole: after the near spellings
        }
        if (std::none_of(found.begin(), found.end(), [&](const auto& f) { return f.second == n; }))
            found.emplace_back(score, n);
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    // Names that only hold it are given when no spelling is near.
    if (!found.empty() && found.front().first <= allowed)
        std::erase_if(found, [&](const auto& f) { return f.first > allowed; });
    std::vector<std::string> out;
    for (size_t i = 0; i < found.size() && i < most; ++i) out.push_back(found[i].second);
    return out;
}

// "A", "A or B", "A, B or C".
inline std::string JoinOr(const std::vector<std::string>& names) {
    std::string s;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) s += i + 1 == names.size() ? " or " : ", ";
        s += names[i];
    }
    return s;
}

}  // namespace rbhost
