#pragma once

#include <QString>
#include <functional>

// Sessions that hand a program the screen only as one picture of the whole desktop, taken on request with
// the user's consent (Wayland, through the desktop's portal). A capture takes it before the region is
// chosen; the overlay shows it and the region is cut out of it, so the user chooses from what is captured.
class ScreenSnapshotSource {
public:
    enum class Result { taken, cancelled, refused, failed };
    struct Answer {
        Result result;
        // For the user: why the desktop refused, or what failed.
        QString description;
    };

    virtual ~ScreenSnapshotSource() = default;

    // `done` runs once, on a later turn of the main queue.
    virtual void takeSnapshot(std::function<void(const Answer&)> done) = 0;
};
