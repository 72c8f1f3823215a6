// What the process does about the world outside its windows: core dumps and the signals that ask
// a program to end.
#pragma once

#include <atomic>
#include <thread>

// Makes the process non-dumpable (no core file, no ptrace by other users' processes, /proc files
// owned by root), because its memory holds the database password once libpq has read it. Left
// alone when BRISVANE_ALLOW_CORE_DUMPS is 1. Call first thing in main.
void RefuseCoreDumpsUnlessAllowed();

// SIGTERM, SIGINT and SIGHUP end the program as Quit does: a thread of its own waits for them
// (sigwait) and posts B_QUIT_REQUESTED to the application, whose QuitRequested cancels a query in
// flight. The constructor blocks the three signals, so it must run before any other thread starts
// (threads inherit the mask); Start begins waiting once the application exists; the destructor
// ends the thread. One object per process.
class QuitSignals {
public:
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    void Start();
    // Ends the thread (also done by the destructor); call before the application is destroyed.
    void Stop();

private:
    std::thread fThread;
    std::atomic<bool> fStopping{false};
};
