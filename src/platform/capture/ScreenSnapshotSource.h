#pragma once

#include <QString>
#include <functional>

// Sessions that hand a program the screen only as one picture of the whole desktop, taken on request with
// the user's consent (Wayland, through the desktop's portal). A capture takes it before the region is
// chosen; the overlay shows it and the region is cut out of it, so the user chooses from what is captured.
class ScreenSnapshotSource {
public:
    // `refused`: the user or the desktop's settings said no; `failed`: the picture could not be taken.
    enum class Result { taken, refused, failed };
    struct Answer {
        Result result;
        // For the user: who refused, or what failed.
        QString description;
    };

    virtual ~ScreenSnapshotSource() = default;

    // `done` runs at most once, on a later turn of the main queue; a new call supersedes an unanswered one,
    // whose `done` then never runs.
    virtual void takeSnapshot(std::function<void(const Answer&)> done) = 0;
};
