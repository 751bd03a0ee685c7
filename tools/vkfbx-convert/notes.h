// Notes about glTF content that the conversion leaves out or approximates. Each kind of note
// is printed once, with the number of places it applies to, so that a scene with a thousand
// line primitives gives one line rather than a thousand.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vkfbxconvert {

class Notes {
public:
    // Records one occurrence of the feature; where says which object, e.g. "mesh 'Body'".
    void Unsupported(const std::string& feature, const std::string& where);
    // Records one occurrence of input that is missing or broken but converted around (a
    // texture left out, say); printed as a warning rather than as unconverted content.
    void Missing(const std::string& problem, const std::string& where);
    // Prints every recorded feature, one line each, in the order first seen.
    void Print(std::FILE* stream) const;
    bool Empty() const { return mOrder.empty(); }

private:
    struct Entry {
        size_t count = 0;
        std::string firstPlace;
        bool warning = false;
    };
    void Add(const std::string& feature, const std::string& where, bool warning);
    std::map<std::string, Entry> mEntries;
    std::vector<std::string> mOrder;
};

}  // namespace vkfbxconvert
