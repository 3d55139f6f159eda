#pragma once

#include "LobbyFixture.h"
#include "OutlineSoundsPlayed.h"
#include "lobby/COutlineWindow.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QtTest>

// The lesson outline in the real lobby window of a LobbyFixture, for the
// lobby outline suites: its controller, its root and current page, waits on
// them, grabs kept for a look, and espeak-ng speech for the microphone.
// Header only; GUI thread.
class LobbyOutline
{
public:
    explicit LobbyOutline(LobbyFixture &lobby)
        : m_lobby(lobby)
    {
    }

    COutlineWindow *controller() const { return m_lobby.window()->outlineWindow(); }
    QQuickItem *root() const
    {
        QQuickItem *lobby = m_lobby.item("mainWindow");
        return lobby ? lobby->findChild<QQuickItem *>("outlineRoot") : nullptr;
    }
    QQuickItem *page() const
    {
        QQuickItem *outline = root();
        return outline ? outline->property("pageItem").value<QQuickItem *>() : nullptr;
    }
    // An item of the current page by object name.
    QQuickItem *inPage(const QString &name) const
    {
        QQuickItem *current = page();
        return current ? current->findChild<QQuickItem *>(name) : nullptr;
    }

    // The page of that object name is shown and the page switch is over.
    bool waitPage(const QString &name) const
    {
        return QTest::qWaitFor(
            [&] {
                QQuickItem *current = page();
                QQuickItem *outline = root();
                return current && current->objectName() == name && outline && outline->isVisible()
                    && !outline->property("switching").toBool();
            },
            20000);
    }

    // The page's message overlay holds nothing (the result box's sounds are
    // over), so that the page's buttons take clicks again.
    bool overlayClear() const
    {
        return QTest::qWaitFor(
            [this] {
                QQuickItem *message = inPage("outlineMessage");
                return message && message->property("shownType").toString().isEmpty();
            },
            20000);
    }

    // The files the page's result box plays (each seen playing) until it
    // goes, or 30 s.
    QStringList resultSounds() const
    {
        QQuickItem *message = inPage("outlineMessage");
        if (!message)
            return {};
        return outlineSoundsPlayed(
            message->findChild<QObject *>("resultPlayer"),
            [message] { return message->property("shownType").toString().isEmpty(); }, 30000);
    }
    // A grade's sound beside the program (stars 0 to 3).
    static QString gradeSound(int stars)
    {
        const char *names[] = { "gradeTryAgain", "gradeNiceTry", "gradeGoodJob", "gradeExcellent" };
        return QCoreApplication::applicationDirPath() + "/sound/" + names[qBound(0, stars, 3)] + ".mp3";
    }

    // The lobby window after `settleMs` (motions, pictures), kept under
    // `name` for a look.
    QImage keep(const QString &name, int settleMs) const
    {
        QTest::qWait(settleMs);
        const QImage shot = ScreenCheck::grab(m_lobby.window());
        GrabKeep::keep(shot, name);
        return shot;
    }

    // `words` spoken by espeak-ng into the WAV `file` (made once); empty
    // when espeak-ng fails.
    static QString speech(const QString &file, const QString &words)
    {
        if (QFile::exists(file))
            return file;
        QProcess espeak;
        espeak.start("espeak-ng", { "-v", "en-us", "-w", file, words });
        return espeak.waitForFinished(20000) && espeak.exitCode() == 0 ? file : QString();
    }

private:
    LobbyFixture &m_lobby;
};
