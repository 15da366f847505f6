#pragma once

#include <QStringList>
#include <memory>

class AppController;
class SingleInstance;

// The running application: its desktop services, settings, controller and delegate.
class VeskApp {
public:
    // Later starts reach the application through the instance, which already listens.
    explicit VeskApp(SingleInstance& instance);
    ~VeskApp();

    // Starts the shell before the event loop runs, then takes the files the program was started with as
    // an open request once launching is over.
    void start(const QStringList& files);
    AppController& appController();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};
