/*
 * Groups notes by their feature text. The map holds the count and first place, while a separate
 * list keeps the order of first appearance, which the sorted map would lose.
 */
#include "notes.h"

namespace vkfbxconvert {

void Notes::Unsupported(const std::string& feature, const std::string& where) {
    auto [it, inserted] = mEntries.try_emplace(feature);
    if (inserted) {
        mOrder.push_back(feature);
        it->second.firstPlace = where;
    }
    ++it->second.count;
}

void Notes::Print(std::FILE* stream) const {
    for (const std::string& feature : mOrder) {
        const Entry& entry = mEntries.at(feature);
        // A count of 3 prints the first place "and 2 more".
        if (entry.count == 1)
            std::fprintf(stream, "vkfbx-convert: not converted: %s (%s)\n", feature.c_str(),
                         entry.firstPlace.c_str());
        else
            std::fprintf(stream, "vkfbx-convert: not converted: %s (%s and %zu more)\n",
                         feature.c_str(), entry.firstPlace.c_str(), entry.count - 1);
    }
}

}  // namespace vkfbxconvert
