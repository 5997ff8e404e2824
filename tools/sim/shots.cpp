// Numbering of the simulator's F9 screenshots from what the folder already holds.
#include "shots.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {
constexpr char kPrefix[] = "kx-screenshot-", kSuffix[] = ".png";
}

int shots_nextNumber(const std::string &folder) {
    const std::string prefix = kPrefix, suffix = kSuffix;
    int next = 0;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        // The length test asks for at least one character between prefix and suffix, so
        // "kx-screenshot-.png" drops out, and it keeps the subtraction for the suffix from going
        // below zero.
        if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        // Six digits at most keep atoi within int; "007" gives 7, so next becomes 8.
        if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        int n = std::atoi(digits.c_str());
        if (n + 1 > next) next = n + 1;
    }
    return next;
}
