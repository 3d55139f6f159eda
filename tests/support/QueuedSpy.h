#pragma once

// A signal spy for an object that lives on another thread, such as the
// worker. QSignalSpy records on the emitting thread, and its wait() counts
// only what comes after the wait starts: an answer that the worker gives
// between the request and the wait is missed, and the wait runs out. Here
// each emission is queued to the spy's own thread, and wait() answers true
// once a record is there that no earlier wait() has returned for.
#include <QList>
#include <QObject>
#include <QTest>
#include <QVariant>

class QueuedSpy : public QObject, public QList<QVariantList>
{
public:
    template<typename Sender, typename Signal> QueuedSpy(const Sender *sender, Signal signal)
    {
        QObject::connect(
            sender, signal, this,
            [this](const auto &...args) { append(QVariantList { QVariant::fromValue(args)... }); },
            Qt::QueuedConnection);
    }

    bool wait(int timeoutMs = 5000)
    {
        if (!QTest::qWaitFor([this] { return size() > m_returned; }, timeoutMs))
            return false;
        m_returned = size();
        return true;
    }

private:
    int m_returned = 0;
};
