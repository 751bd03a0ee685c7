/*
 * Shows the state of the current step: Begin and Update store the numbers, and Draw decides
 * whether anything is printed. The silent period runs from construction, not from the start of a
 * step, and the destructor closes a line that is still open.
 */
#include "progress.h"

#include <unistd.h>

namespace vkfbxconvert {

namespace {
constexpr auto kSilentPeriod = std::chrono::seconds(1);
constexpr auto kRedrawPeriod = std::chrono::milliseconds(200);
}  // namespace

Progress::Progress(std::FILE* stream)
    : mStream(stream), mTerminal(isatty(fileno(stream)) == 1), mStart(Clock::now()) {}

Progress::~Progress() {
    Finish();
}

void Progress::Begin(const std::string& step, size_t total) {
    mStep = step;
    mTotal = total;
    mDone = 0;
    Draw(true);
}

void Progress::Update(size_t done) {
    mDone = done;
    Draw(false);
}

void Progress::Draw(bool stepChanged) {
    Clock::time_point now = Clock::now();
    if (now - mStart < kSilentPeriod)
        return;
    // A new step is exempt from the redraw limit, so its name need not wait for the next period.
    if (!stepChanged && now - mLastDraw < kRedrawPeriod)
        return;
    if (!mTerminal) {
        // A log gets each step once: percentages would only fill it.
        if (mStep == mLastStepShown)
            return;
        std::fprintf(mStream, "vkfbx-convert: %s...\n", mStep.c_str());
    } else {
        if (mTotal > 0)
            std::fprintf(mStream, "\rvkfbx-convert: %s %3u%%\033[K", mStep.c_str(),
                         static_cast<unsigned>(mDone * 100 / mTotal));
        else
            std::fprintf(mStream, "\rvkfbx-convert: %s...\033[K", mStep.c_str());
        // Set for terminals alone, so Finish adds no newline to a log, and a second Finish in a
        // row does nothing.
        mLineOpen = true;
    }
    std::fflush(mStream);
    mLastStepShown = mStep;
    mLastDraw = now;
}

void Progress::Finish() {
    if (mLineOpen) {
        std::fputc('\n', mStream);
        std::fflush(mStream);
        mLineOpen = false;
    }
}

}  // namespace vkfbxconvert
