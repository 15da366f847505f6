#pragma once

#include <QStringList>
#include <memory>

class AppController;
class SingleInstance;

// The running application: its desktop services, settings and controller.
class VeskApp {
public:
    // Later starts reach the application through the instance, which already listens.
    explicit VeskApp(SingleInstance& instance);
    ~VeskApp();

    // Starts the shell before the event loop runs, then opens the files the program was started with.
    void start(const QStringList& files);
    AppController& appController();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};
