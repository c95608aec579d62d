#include "desktop/qt/SignalWatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <pthread.h>
#include <signal.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace {

constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

std::atomic<int> g_endingSignal{0};
std::atomic<bool> g_stopRequested{false};

// The application that signals reach, while there is one; the waiting
// thread posts to it only under the lock, so never to one being destroyed.
std::mutex g_reachLock;
QObject* g_application = nullptr;

bool Ignored(int signal)
{
    struct sigaction current = {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

sigset_t WatchedSignals()
{
    sigset_t watched;
    sigemptyset(&watched);
    for (const int signal : kEndingSignals)
        if (!Ignored(signal))
            sigaddset(&watched, signal);
    if (!Ignored(SIGTSTP))
        sigaddset(&watched, SIGTSTP);
    return watched;
}

// Dies of signal, or stops at it, with its default action: it is made the
// calling thread's own, so that only this thread takes it once let through.
void TakeDefaultAction(int signal)
{
    struct sigaction fallback = {};
    struct sigaction previous = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, &previous);
    pthread_kill(pthread_self(), signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    // Continued, after a stop.
    pthread_sigmask(SIG_BLOCK, &only, nullptr);
    sigaction(signal, &previous, nullptr);
}

void StopIfRequested()
{
    if (g_stopRequested.exchange(false))
        TakeDefaultAction(SIGTSTP);
}

// In the application's thread, between its events: a batch handles events
// only between two chunks of files, so no file is open here.
void ActOnSignals()
{
    StopIfRequested();
    if (g_endingSignal.load() != 0)
        QCoreApplication::exit(0);
}

void PostToApplication()
{
    const std::lock_guard<std::mutex> lock(g_reachLock);
    if (g_application)
        QMetaObject::invokeMethod(g_application, &ActOnSignals, Qt::QueuedConnection);
}

void WaitForSignals(sigset_t watched)
{
    for (;;) {
        int signal = 0;
        if (sigwait(&watched, &signal) != 0)
            continue;
        if (signal == SIGTSTP) {
            g_stopRequested.store(true);
        } else {
            // The first one decides how the program ends.
            int none = 0;
            g_endingSignal.compare_exchange_strong(none, signal);
        }
        PostToApplication();
    }
}

} // namespace

void WatchSignals()
{
    const sigset_t watched = WatchedSignals();
    if (pthread_sigmask(SIG_BLOCK, &watched, nullptr) != 0)
        return;
    // It waits as long as the program lives, and dies with it.
    std::thread(WaitForSignals, watched).detach();
}

SignalsReachApplication::SignalsReachApplication(QObject* app)
{
    {
        const std::lock_guard<std::mutex> lock(g_reachLock);
        g_application = app;
    }
    if (g_endingSignal.load() != 0 || g_stopRequested.load())
        PostToApplication();
}

SignalsReachApplication::~SignalsReachApplication()
{
    const std::lock_guard<std::mutex> lock(g_reachLock);
    g_application = nullptr;
}

bool EndSignalled()
{
    StopIfRequested();
    return g_endingSignal.load() != 0;
}

void EndAsSignalled()
{
    const int signal = g_endingSignal.load();
    if (signal != 0)
        TakeDefaultAction(signal);
}
