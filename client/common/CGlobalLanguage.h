#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <mutex>

// The language table: turns the client's message keys (IDS_ names) into the
// texts shown to the user, through Qt's translation lookup in the context
// "CGlobalLanguage". One per process, owned by the application base and
// published to QML as GlobalLanguage.
//
// Threads: GetTranslationStr is called from the GUI thread and from the
// server-call worker. The table is filled once, by whichever call comes
// first (the other waits), and only read afterwards.
class CGlobalLanguage : public QObject
{
    Q_OBJECT
public:
    CGlobalLanguage();

    // The text of key, or key itself when the table has no such key.
    Q_INVOKABLE QString GetTranslationStr(QString key);

    // The 53 keys of the table, in table order.
    static QStringList keys();

    // The translation file for a data-center user kind: the English file for
    // a teacher (0), the Chinese file otherwise.
    static QString translationFile(int userKind);

    // Loads the translation file of userKind into the process-wide translator
    // and installs it on the application. Called once at start-up, before any
    // window and before the first lookup. Returns the load result.
    static bool installTranslation(int userKind);

private:
    void fill();

    std::once_flag m_fillOnce;
    QMap<QString, QString> m_table;
};
