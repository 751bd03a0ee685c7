/*
 * Merges repeated notes by their text: a map counts them, while a vector keeps first-seen order,
 * which the sorted map would lose.
 */
#include "notes.h"

namespace vkfbxconvert {

void Notes::Unsupported(const std::string& feature, const std::string& where) {
    Add(feature, where, false);
}

void Notes::Missing(const std::string& problem, const std::string& where) {
    Add(problem, where, true);
}

void Notes::Add(const std::string& feature, const std::string& where, bool warning) {
    // The text alone is the key, so the first call for a text fixes its place and kind; later ones
    // only raise the count.
    auto [it, inserted] = mEntries.try_emplace(feature);
    if (inserted) {
        mOrder.push_back(feature);
        it->second.firstPlace = where;
        it->second.warning = warning;
    }
    ++it->second.count;
}

void Notes::Print(std::FILE* stream) const {
    for (const std::string& feature : mOrder) {
        const Entry& entry = mEntries.at(feature);
        const char* kind = entry.warning ? "warning" : "not converted";
        // The count is at least 1 here; three occurrences print the first place "and 2 more".
        if (entry.count == 1)
            std::fprintf(stream, "vkfbx-convert: %s: %s (%s)\n", kind, feature.c_str(),
                         entry.firstPlace.c_str());
        else
            std::fprintf(stream, "vkfbx-convert: %s: %s (%s and %zu more)\n", kind, feature.c_str(),
                         entry.firstPlace.c_str(), entry.count - 1);
    }
}

}  // namespace vkfbxconvert
