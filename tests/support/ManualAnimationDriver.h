#pragma once

#include <QAbstractAnimation>
#include <chrono>

// Runs Qt's animations on virtual time while it lives, so that a test can look at one halfway through.
// An animation started meanwhile joins on the next turn of the event loop; until then time passes it by.
class ManualAnimationDriver final : public QAnimationDriver {
public:
    ManualAnimationDriver() { install(); }
    ~ManualAnimationDriver() override { uninstall(); }

    void advanceBy(std::chrono::milliseconds duration) {
        m_elapsed += duration.count();
        advance();
    }
    qint64 elapsed() const override { return m_elapsed; }

protected:
    // Qt adds this clock to the time the driver started at, so it counts from each start.
    void start() override {
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    qint64 m_elapsed = 0;
};
