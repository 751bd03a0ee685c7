// The progress line on stderr. It stays silent for conversions that finish within a second,
// so that quick runs and scripts see only what matters; after that it shows the current step
// (and its percentage, for steps that have one), redrawn in place on a terminal and as one line
// per step otherwise.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace vkfbxconvert {

class Progress {
public:
    explicit Progress(std::FILE* stream);
    ~Progress();

    // Starts a step, e.g. "meshes"; total is the number of items it will report, 0 for none.
    void Begin(const std::string& step, size_t total = 0);
    // Reports that done of the current step's items are finished.
    void Update(size_t done);
    // Ends the line when one is shown, so that later messages start on their own line.
    void Finish();

private:
    using Clock = std::chrono::steady_clock;
    void Draw(bool stepChanged);

    std::FILE* mStream;
    bool mTerminal;
    Clock::time_point mStart;
    Clock::time_point mLastDraw;
    std::string mStep;
    size_t mTotal = 0;
    size_t mDone = 0;
    bool mLineOpen = false;  // the terminal line has no newline yet
    std::string mLastStepShown;
};

}  // namespace vkfbxconvert
