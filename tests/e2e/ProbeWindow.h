#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

// A plain Wayland window of one colour that records the pointer buttons and keys that reach it: a terminal's
// stand-in where foot cannot run. It answers the compositor on a thread of its
// own, as a program would, and goes when it is destroyed.
class ProbeWindow {
public:
    ProbeWindow(const QString& socketPath, const QString& appId, QSize size, quint32 color);
    ~ProbeWindow();
    ProbeWindow(const ProbeWindow&) = delete;
    ProbeWindow& operator=(const ProbeWindow&) = delete;

    // Once the compositor has taken its first picture; false when it went or the time is up.
    bool waitShown(int timeoutMs);
    // "button <code> <state>" and "key <code> <state>" lines, Linux codes, as they came.
    QByteArray input() const;
    QString problem() const;

private:
    void serve(QString socketPath, QString appId, QSize size, quint32 color);
    void record(const char* what, quint32 code, quint32 state);

    int m_wake[2] = {-1, -1}; // written to stop the thread
    std::atomic<bool> m_shown{false}, m_gone{false};
    mutable std::mutex m_mutex; // for what follows
    QByteArray m_input;
    QString m_problem;
    std::thread m_thread;
};
