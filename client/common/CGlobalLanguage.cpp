/*
 * Builds the table of message texts and chooses the translation file behind it.
 * installTranslation() has to run first, because the first GetTranslationStr() copies the text of
 * each key in kKeys into m_table, and a translator installed later no longer changes those copies.
 * After that one fill the lookups only read the table and need no lock.
 */
#include "common/CGlobalLanguage.h"

#include "common/ClientLog.h"

#include "TovrelQmlResources.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {
const char *const kContext = "CGlobalLanguage";

// Only keys listed here enter the table. A key that is missing from this list comes back as
// itself, even if the translation file has a text for it.
const char *const kKeys[] = {
    "IDS_PRODUCT",
    "IDS_JOINCLASS_CHECK",
    "IDS_JOINCLASS_OVER",
    "IDS_JOINCLASS_ENTER",
    "IDS_JOINCLASS_DATA_FAILED",
    "IDS_OUTLINECLASS_CANCEL",
    "IDS_OUTLINECLASS_INIT_TIMEOUT",
    "IDS_OUTLINECLASS_RENDER",
    "IDS_OUTLINECLASS_STATE",
    "IDS_OUTLINECLASS_TASKBAR",
    "IDS_OUTLINECLASS_NORMAL",
    "IDS_OUTLINECLASS_CLASS_OVER",
    "IDS_OUTLINECLASS_WEB_INIT_FAILED",
    "IDS_OUTLINECLASS_WS_FAILED",
    "IDS_OUTLINECLASS_RESTART",
    "IDS_OUTLINECLASS_CLIENT_INIT_FAILED",
    "IDS_OUTLINECLASS_PREVIEW",
    "IDS_OUTLINECLASS_LEAVECHANNEL",
    "IDS_CLASSTIPS_STU_MUTE",
    "IDS_CLASSTIPS_STU_DISABLEVIDEO",
    "IDS_CLASSTIPS_RELOAD",
    "IDS_CLASSTIPS_EXIT",
    "IDS_CLASSTIPS_ONSTAGE_MUTE",
    "IDS_CLASSTIPS_ONSTAGE_UNMUTE",
    "IDS_CLASSTIPS_ONSTAGE_DISABLEVIDEO",
    "IDS_CLASSTIPS_ONSTAGE_ENABLEVIDEO",
    "IDS_CLASSTIPS_PREENTER",
    "IDS_CLASSTIPS_ENTER",
    "IDS_CLASSTIPS_AUTOENTER",
    "IDS_CLASSTIPS_TOPIC",
    "IDS_CLASSTIPS_TIME",
    "IDS_CLASSTIPS_ISSUE_DETAIL",
    "IDS_LOGIN",
    "IDS_LOGIN_SUCCESS",
    "IDS_AUTOLOGIN",
    "IDS_AUTOLOGIN_SUCCESS",
    "IDS_LOGOUT",
    "IDS_LOGOUT_SUCCESS",
    "IDS_AUTOUSERINFO_ERROR",
    "IDS_USERINFO_ERROR",
    "IDS_LOGIN_TIMEOUT",
    "IDS_REGEDIT_TIMEOUT",
    "IDS_RESET_TIMEOUT",
    "IDS_GET_CLASSINFO",
    "IDS_GET_CLASSINFO_FAILED",
    "IDS_CLS_CLASSINFO",
    "IDS_NET_ONLINE",
    "IDS_NET_OUTLINE",
    "IDS_JOINCLASS_DOWNLOAD",
    "IDS_DISK_INAVAILABLE",
    "IDS_JOINCLASS_DOWNLOAD_FAILED",
    "IDS_JOINCLASS_UNZIP",
    "IDS_JOINCLASS_UNZIP_FAILED",
};
} // namespace

CGlobalLanguage::CGlobalLanguage() = default;

QStringList CGlobalLanguage::keys()
{
    QStringList list;
    for (const char *key : kKeys)
        list << QString::fromLatin1(key);
    return list;
}

// translate() returns the key itself when no text is found, so an untranslated key still gets an
// entry.
void CGlobalLanguage::fill()
{
    for (const char *key : kKeys)
        m_table.insert(QString::fromLatin1(key), QCoreApplication::translate(kContext, key));
}

QString CGlobalLanguage::GetTranslationStr(QString key)
{
    // Two threads may ask first at the same time; only one fills.
    std::call_once(m_fillOnce, [this] { fill(); });
    // constFind() adds nothing for an unknown key, which keeps lookups from several threads free
    // of writes.
    const auto it = m_table.constFind(key);
    return it != m_table.constEnd() ? it.value() : key;
}

QString CGlobalLanguage::translationFile(int userKind)
{
    return userKind == 0 ? QStringLiteral(":/Qml/corvale_en.qm") : QStringLiteral(":/Qml/corvale_zh.qm");
}

bool CGlobalLanguage::installTranslation(int userKind)
{
    // Comes before load(), which reads the file from a resource path.
    initTovrelQmlResources();
    // The translator lives as long as the application; it is its child.
    static QTranslator *translator = new QTranslator(QCoreApplication::instance());
    const QString file = translationFile(userKind);
    const bool loaded = translator->load(file);
    const bool installed = QCoreApplication::installTranslator(translator);
    LOG_INFO("qmFile:%s, loadResult: %d; installResult: %d", file.toUtf8().constData(), loaded ? 1 : 0,
             installed ? 1 : 0);
    // Reports the load alone; the result of the installation goes only to the log.
    return loaded;
}
