#pragma once

#include <vector>

namespace listra {

// What lies between two pauses of a recording, in seconds from its beginning.
struct Phrase {
    double start = 0;
    double end = 0;

    friend bool operator==(const Phrase &, const Phrase &) = default;
};

// The phrases of one file, in the order they are heard; they never overlap.
using PhraseList = std::vector<Phrase>;

} // namespace listra
