// The courseware page bridge of the class window: the method table, the gate
// that keeps calls out between classes, the argument forms of the handlers,
// the place the page may call from, and how the class page is loaded.
#include "ClassWindow/CCourvaleClassWindow.h"

#include "DownloadManager/CoursewarePackage.h"
#include "common/CConfigManager.h"
#include "common/ClientLog.h"
#include "common/CommonFunc.h"
#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrlQuery>

namespace {
using Handler = BaseCefWindow::InvokeMethodHandler;
using Window = CCourvaleClassWindow;

// The page methods in registration order.
const QList<QPair<const char *, void (Window::*)(const QVariantList &)>> kPageMethods {
    { "Close", &Window::onClose },
    { "Help", &Window::onHelp },
    { "OnHelpMessage", &Window::onHelpMessage },
    { "Drag", &Window::onDrag },
    { "Log", &Window::onLog },
    { "SetWebProfileString", &Window::onSetWebProfileString },
    { "GetWebProfileString", &Window::onGetWebProfileString },
    { "WebActionRecord", &Window::onWebActionRecord },
    { "GetClientInfo", &Window::onGetClientInfo },
    { "GetClassInfo", &Window::onGetClassInfo },
    { "GetClassState", &Window::onGetClassState },
    { "UpdateClassState", &Window::onUpdateClassState },
    { "WsClassState", &Window::onWsClassState },
    { "InitClass", &Window::onInitClass },
    { "AddAllTrophy", &Window::onAddAllTrophy },
    { "SetAllAudioEnable", &Window::onSetAllAudioEnable },
    { "ResetAllVideoPos", &Window::onResetAllVideoPos },
    { "backgroundPlayMuteAll", &Window::onBackgroundPlayMuteAll },
    { "ReceiveSingleMsg", &Window::onReceiveSingleMsg },
    { "ReceiveStageMsg", &Window::onReceiveStageMsg },
    { "PlayNoticeSound", &Window::onPlayNoticeSound },
    { "StopNoticeSound", &Window::onStopNoticeSound },
    { "SetNetWorkQuality", &Window::onSetNetWorkQuality },
    { "SetCurrentPage", &Window::onSetCurrentPage },
    { "interactiveMode", &Window::onInteractiveMode },
    { "videoInteractiveMode", &Window::onVideoInteractiveMode },
    { "stageForAward", &Window::onStageForAward },
    { "ZoomClientMessage", &Window::onZoomClientMessage },
    { "CoursewareLayoutChanged", &Window::onCoursewareLayoutChanged },
    { "CloseConfirmModal", &Window::onCloseConfirmModal },
    { "showCorrectWords", &Window::onShowCorrectWords },
    { "hideCorrectWords", &Window::onHideCorrectWords },
    { "SetServerClassState", &Window::SetServerClassState },
    { "GetPreClassResource", &Window::GetPreClassResource },
    { "StartRecord", &Window::onWebStartRecord },
    { "ClassOver", &Window::onClassOver },
    { "dataCollectionConfigUpdate", &Window::onDataCollectConfig },
};

// The canonical path has symbolic links and ".." resolved, so two spellings of one file compare
// equal. A path that does not exist gives an empty string, which the callers treat as no match.
QString canonicalFile(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// Tests containment on canonical paths, so a link inside the folder that leads elsewhere counts as
// outside.
bool isInside(const QString &file, const QString &folder)
{
    const QString root = canonicalFile(folder);
    // The added slash makes the prefix end at a folder boundary: with root /data/courses,
    // /data/courses/a/demo.html is inside but /data/courses2/demo.html is not. Without the empty
    // test a missing root would match by the slash alone.
    return !file.isEmpty() && !root.isEmpty() && file.startsWith(root + QLatin1Char('/'));
}
} // namespace

// Runs at each hand-over in DoorKeerperJoinClass, before the page is loaded, so the names are
// known by the time the page can call them.
void CCourvaleClassWindow::registerPageMethods()
{
    for (const auto &entry : kPageMethods)
        registerInvokeMethod(QString::fromLatin1(entry.first), static_cast<Handler>(entry.second));
}

// Reads the table that registration uses, so the names and their order cannot drift apart from it.
QStringList CCourvaleClassWindow::pageMethodNames()
{
    QStringList names;
    for (const auto &entry : kPageMethods)
        names << QString::fromLatin1(entry.first);
    return names;
}

// A call made outside a class is dropped without a log line or an answer. DoorKeerperJoinClass
// raises the flag before it loads the page, so the early calls of a new page pass.
void CCourvaleClassWindow::onInvokeMethodNotify(int browserId, int frameId, QString method,
                                                QVariantList arguments)
{
    if (!m_bInClassRoom)
        return;
    BaseCefWindow::onInvokeMethodNotify(browserId, frameId, std::move(method), std::move(arguments));
}

// The page of a first load in develop mode; classPageFile must accept it by name, since it need
// not lie under the courses root.
QString CCourvaleClassWindow::developPagePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/coursesTest/web/demo.html");
}

// Used in place of developPagePath when a develop page is loaded again after a load time-out.
QString CCourvaleClassWindow::developReloadPagePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/web/demo.html");
}

// Returns the canonical path of an accepted page, or an empty string for a missing file or one in
// any other place. Callers must load the returned path, not the one they passed in, because only
// the returned one was checked.
QString CCourvaleClassWindow::classPageFile(const QString &pageFile)
{
    const QString file = canonicalFile(pageFile);
    if (file.isEmpty())
        return QString();
    if (isInside(file, CoursesRootPath()))
        return file;
    for (const QString &develop : { developPagePath(), developReloadPagePath() }) {
        // The development pages match as exact files, so their neighbours in the same folder stay
        // refused. A development page that does not exist is empty here and cannot equal the
        // non-empty file.
        if (file == canonicalFile(develop))
            return file;
    }
    return QString();
}

// Returns the URL it stored, which is about:blank for a refused page. With bNavigate false the
// browser is created through InitBrowser; with true an existing view is navigated, and without a
// view only the stored URL changes.
QString CCourvaleClassWindow::loadClassPage(const QString &pageFile, bool bNavigate)
{
    static QElapsedTimer ticks; // stands for the system tick count: only rises
    if (!ticks.isValid())
        ticks.start();
    const QString file = classPageFile(pageFile);
    QUrl url;
    if (file.isEmpty()) {
        // Nothing outside the courses and the development pages may hold the
        // token the page is given.
        LOG_ERROR("[CLIENT] class page refused, not a courseware page: %s", pageFile.toUtf8().constData());
        url = QUrl(QStringLiteral("about:blank"));
    } else {
        url = QUrl::fromLocalFile(file);
        QUrlQuery query;
        // The number is the milliseconds since the first load, so a reload 12 seconds later asks
        // for about rand=12000 and its URL differs from the first.
        query.addQueryItem(QStringLiteral("rand"), QString::number(ticks.elapsed()));
        url.setQuery(query);
    }
    // Stored ahead of the browser calls below, since the navigation takes its address from this
    // member.
    m_sDefaultUrl = url.toString();
    // The permitted caller is set before the page starts to load, and without the query, because
    // rand changes from load to load while the file stays the same.
    setCallerLocation(url.adjusted(QUrl::RemoveQuery));
    if (!bNavigate)
        InitBrowser();
    else if (m_pCefWindow)
        m_pCefWindow->navigateToUrl(m_sDefaultUrl);
    return m_sDefaultUrl;
}
