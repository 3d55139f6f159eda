// The class window's geometry: the courseware area the page reports, the
// normal and the maximized window, what the page is told about the window,
// the tiles' home areas and the zoom of the views laid over the page.
#include "ClassWindow/CCourvaleClassWindow.h"

#include "ClassWindow/CClassLoadingView.h"
#include "ClassWindow/CClassMuteTipView.h"
#include "ClassWindow/CClassToastView.h"
#include "ClassWindow/CCorrectWords.h"
#include "ClassWindow/CIssueView.h"
#include "ClassWindow/CLowAudioPromptWidget.h"
#include "ClassWindow/CRoleIconView.h"
#include "ClassWindow/CRoleView.h"
#include "ClassWindow/CTrophyWidget.h"
#include "common/CConfigManager.h"
#include "common/ClientLog.h"
#include "common/CommonFunc.h"
#include "services/analytics/KXActionRecordLayoutState.h"
#include "services/analytics/KXActionRecordManager.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QScreen>

#include <json/json.h>

namespace {
const char *const kSlashes = "////////////////////////////////////////////////////////////";

// Rounds down with integer division: a window at x 0 that is 1440 wide gives 720, where
// QRect::center() would give 719, as it works from the last pixel inside the rectangle.
QPoint centreOf(const QRect &geometry)
{
    return QPoint(geometry.x() + geometry.width() / 2, geometry.y() + geometry.height() / 2);
}
} // namespace

// Works out where a page area of nWidth by nHeight lies on a maximized window. The geometry
// argument is only carried through, so the caller can keep the normal window's rectangle across
// the maximized state. With 1920 x 1040 available, a page of 1600 x 900 and a bar of 40, the
// offsets are 160 and 90 and the zoom is about 1.11.
ZoomInfo CCourvaleClassWindow::maximizedZoomInfo(const QRect &available, int nWidth, int nHeight,
                                                 int nBarHeight, const QRect &geometry)
{
    ZoomInfo info;
    info.width = nWidth;
    info.height = nHeight;
    // C++ division truncates toward zero, also for a page wider than the screen.
    info.offsetX = (available.width() - nWidth) / 2;
    // The bar and the area are centred as one block. Its top is at (available - area - bar) / 2
    // and the area starts one bar height lower, which comes to half the bar added here.
    info.offsetY = (available.height() - nHeight + nBarHeight) / 2;
    // The zoom follows the width alone. The divisor must stay a double, or every page narrower
    // than 1440 would get zoom 0.
    info.zoom = nWidth / 1440.0;
    info.geometry = geometry;
    return info;
}

// Home areas are given on a 1440 x 810 layout, then scaled and moved by the offsets. The teacher
// has the right-hand strip (1140 + 300 = 1440), the students the bottom one (610 + 200 = 810), so
// the two overlap in the lower right corner. At zoom 1.5 and offsetX 100 the teacher's strip
// starts at 1810 and is 450 wide. Another role gets a null rectangle.
QRect CCourvaleClassWindow::hotArea(const ZoomInfo &zoom, int roleType)
{
    const double z = zoom.zoom;
    if (roleType == Role_Teacher)
        return QRect(int(1140 * z + zoom.offsetX), zoom.offsetY, int(300 * z), int(810 * z));
    if (roleType == Role_Student)
        return QRect(zoom.offsetX, int(610 * z + zoom.offsetY), int(1440 * z), int(200 * z));
    return QRect();
}

QRect CCourvaleClassWindow::GetHotAreaByRole(int roleType)
{
    return hotArea(m_zoomInfo, roleType);
}

// The page receives this as JSON text, not as an object. The caller picks the size: for the normal
// state it is the calculated one, otherwise the window's own.
QString CCourvaleClassWindow::clientSizeValue(int width, int height, const QString &state)
{
    Json::Value value(Json::objectValue);
    value["width"] = width;
    value["height"] = height;
    value["state"] = state.toStdString();
    return QString::fromStdString(Json::StyledWriter().write(value));
}

// Any state other than minimized and maximized, full screen included, is told to the page as
// "normal".
QString CCourvaleClassWindow::windowStateText(Qt::WindowState windowState)
{
    if (windowState == Qt::WindowMinimized)
        return QStringLiteral("minimize");
    if (windowState == Qt::WindowMaximized)
        return QStringLiteral("maximum");
    return QStringLiteral("normal");
}

QWindow *CCourvaleClassWindow::GetCefWindow()
{
    return m_pCefWindow;
}

void CCourvaleClassWindow::setDragState(bool state)
{
    Json::Value value(Json::objectValue);
    value["state"] = state;
    sendPageEvent("DragVideoMessage", QString::fromStdString(Json::StyledWriter().write(value)));
}

// Takes exactly one string argument holding JSON; other argument lists change nothing. A key that
// is missing or not a whole number reads as 0, so a report without topBar is laid out without a
// bar.
void CCourvaleClassWindow::onCoursewareLayoutChanged(const QVariantList &arguments)
{
    LOG_INFO("[REVNT] onCoursewareLayoutChanged start\n%s", kSlashes);
    if (!m_bInClassRoom) {
        LOG_WARN("[CLIENT] Warn call onCoursewareLayoutChanged: m_bInClassRoom=%d", int(m_bInClassRoom));
        return;
    }
    if (arguments.size() == 1 && arguments.at(0).type() == QVariant::String) {
        const QString info = arguments.at(0).toString();
        LOG_INFO("[REVNT] onSetWindowSize: \n\tinfo:%s", info.toUtf8().constData());
        const QJsonObject layout = CommonFunc::jsonObjectFromString(info);
        SetPosByWebSize(layout.value(QLatin1String("width")).toInt(),
                        layout.value(QLatin1String("height")).toInt(),
                        layout.value(QLatin1String("topBar")).toInt());
    }
    LOG_INFO("[REVNT] onCoursewareLayoutChanged end\n%s", kSlashes);
}

void CCourvaleClassWindow::shiftMuteTip(const QPoint &shift)
{
    // By the offsets it was last moved with, not those in m_zoomInfo: a
    // window state change resets those before the page reports its layout,
    // and a second report while maximized must not move it twice.
    if (!m_pMuteTipView)
        return;
    // A tip view not seen before has not been moved yet, so its remembered shift starts at zero.
    // The stored pointer is only compared, never followed.
    if (m_pShiftedMuteTip != m_pMuteTipView.data()) {
        m_pShiftedMuteTip = m_pMuteTipView.data();
        m_muteTipShift = QPoint();
    }
    // Takes the old shift back and adds the new one. From (160, 90) to (100, 60) the tip moves by
    // (-60, -30), and the same shift reported again moves it by nothing.
    m_pMuteTipView->setPosition(m_pMuteTipView->position() + shift - m_muteTipShift);
    m_muteTipShift = shift;
}

// Lays out the window and all views on it after a page report. Only the maximized layout uses the
// reported size; in the normal state the zoom info comes from the screen area and the three
// arguments are merely logged.
void CCourvaleClassWindow::SetPosByWebSize(int nWidth, int nHeight, int nBarHeight)
{
    LOG_INFO("[CLIENT] SetPosByWebSize: \n\tnWidth:%d  nHeight:%d  nBarHeight:%d", nWidth, nHeight,
             nBarHeight);
    LOG_INFO("[REVNT] m_windowState: %d", int(m_windowState));
    int ox = 0;
    int oy = 0;
    // Read before either branch calls setGeometry, so the window's centre is still the one from
    // before this layout.
    const QRect available = availableScreenArea(centreOf(geometry()));
    if (m_windowState != Qt::WindowNoState) {
        // The old geometry is handed on, so replacing m_zoomInfo does not lose the normal window's
        // rectangle.
        m_zoomInfo = maximizedZoomInfo(available, nWidth, nHeight, nBarHeight, m_zoomInfo.geometry);
        ox = m_zoomInfo.offsetX;
        oy = m_zoomInfo.offsetY;
        CommonFunc::setGlobalZoomInfo(m_zoomInfo);
        shiftMuteTip(QPoint(ox, oy));
        setGeometry(available);
        if (m_pTrophyWidget)
            m_pTrophyWidget->setBarHeight(nBarHeight);
    } else {
        // A zero shift undoes whatever offset the maximized layout gave the tip.
        shiftMuteTip(QPoint());
        m_zoomInfo = CommonFunc::calcZoomInfo(available);
        CommonFunc::setGlobalZoomInfo(m_zoomInfo);
        setGeometry(m_zoomInfo.geometry);
        if (m_pTrophyWidget)
            m_pTrophyWidget->setBarHeight(0);
    }

    // Tiles get ox and oy, which stay 0 in the normal state, not the offsets held in m_zoomInfo.
    // The icon list may be shorter than the tile list, hence the index check.
    for (int i = 0; i < m_studentViews.size(); ++i) {
        m_studentViews.at(i)->setParentSize(m_zoomInfo.width, m_zoomInfo.height);
        m_studentViews.at(i)->setOffset(ox, oy, m_zoomInfo.zoom);
        if (i < m_studentIconViews.size()) {
            m_studentIconViews.at(i)->setParentSize(m_zoomInfo.width, m_zoomInfo.height);
            m_studentIconViews.at(i)->setOffset(ox, oy, m_zoomInfo.zoom);
        }
    }
    if (m_pTeacherView) {
        m_pTeacherView->setParentSize(m_zoomInfo.width, m_zoomInfo.height);
        m_pTeacherView->setOffset(ox, oy, m_zoomInfo.zoom);
        if (m_pTeacherIconView) {
            m_pTeacherIconView->setParentSize(m_zoomInfo.width, m_zoomInfo.height);
            m_pTeacherIconView->setOffset(ox, oy, m_zoomInfo.zoom);
        }
    }
    if (m_pCorrectWords)
        m_pCorrectWords->setOffset(ox, oy, m_zoomInfo.zoom);

    // These views scale with the courseware area, so they match the tiles.
    for (CBaseZoomWindow *view : std::initializer_list<CBaseZoomWindow *> {
             m_pMuteTipView.data(), m_pTrophyWidget.data(), m_pToastView.data(), m_pLowAudioPrompt.data() }) {
        if (view)
            view->setZoom(m_zoomInfo.zoom);
    }
    // These two scale with the whole window instead. On a 1920 wide screen with a 1600 wide page
    // they get 1.33 while the views above get 1.11. Since width() is read here, this has to follow
    // the setGeometry calls.
    for (CBaseZoomWindow *view :
         std::initializer_list<CBaseZoomWindow *> { m_pIssueView.data(), m_pLoadingView.data() }) {
        if (view)
            view->setZoom(width() / 1440.0);
    }
}

// Remembers the new state and tells the page, the configuration and the statistics about it.
// Minimizing leaves m_windowState alone, so a layout report that arrives meanwhile still uses the
// normal or maximized layout the window had before.
void CCourvaleClassWindow::onWindowStateChanged(Qt::WindowState windowState)
{
    LOG_INFO("[CLIENT] onWindowStateChanged windowState:%d", int(windowState));
    int w = width();
    int h = height();
    const QString state = windowStateText(windowState);
    // The size sent for the normal state comes from the fresh zoom info, because the window itself
    // is only resized in SetPosByWebSize.
    if (windowState == Qt::WindowNoState) {
        m_zoomInfo = CommonFunc::calcZoomInfo(availableScreenArea(centreOf(geometry())));
        w = m_zoomInfo.width;
        h = m_zoomInfo.height;
        m_windowState = Qt::WindowNoState;
    } else if (windowState == Qt::WindowMaximized) {
        m_windowState = Qt::WindowMaximized;
    }
    // Saves the remembered state, not the argument, so a minimized window is stored as normal or
    // maximized.
    CConfigManager::GetInstance()->SetWindowState(m_windowState);

    const QString value = clientSizeValue(w, h, state);
    sendPageEvent("ClientSizeChanged", value);
    LOG_INFO("[CLIENT] broadcastEvent To Web ClientSizeChanged \n\rvalue:%s", value.toUtf8().constData());

    KXActionRecordLayoutState record;
    // The statistics call the normal state "middle"; "minimize" and "maximum" go in unchanged.
    record.layout_state = state == QLatin1String("normal") ? QStringLiteral("middle") : state;
    record.join_classroom = true;
    KXActionRecordManager::instance()->addRecord(&record);
}

void CCourvaleClassWindow::showNormalOrMaximized(bool bMaximized)
{
    setWindowState(bMaximized ? Qt::WindowMaximized : Qt::WindowNoState);
}

void CCourvaleClassWindow::onZoomClientMessage(const QVariantList &arguments)
{
    LOG_INFO("[REVNT] onZoomClientMessage start\n%s", kSlashes);
    if (!m_bInClassRoom) {
        LOG_ERROR("[CLIENT] Error call onZoomClientMessage: m_bInClassRoom=%d", int(m_bInClassRoom));
        return;
    }
    if (arguments.size() == 1 && arguments.at(0).type() == QVariant::String) {
        const QString info = arguments.at(0).toString();
        LOG_INFO("[REVNT] onZoomClientMessage: \n\tinfo:%s", info.toUtf8().constData());
        // A state that is missing or not a string counts as "normal"; any other word maximizes the
        // window.
        const QString state = CommonFunc::jsonObjectFromString(info)
                                  .value(QLatin1String("state"))
                                  .toString(QStringLiteral("normal"));
        showNormalOrMaximized(state != QLatin1String("normal"));
    }
    LOG_INFO("[REVNT] onZoomClientMessage end\n%s", kSlashes);
}

void CCourvaleClassWindow::onResetAllVideoPos(const QVariantList &)
{
    if (!m_bInClassRoom) {
        LOG_ERROR("[CLIENT] Error call onResetAllVideoPos: m_bInClassRoom=%d", int(m_bInClassRoom));
        return;
    }
    LOG_INFO("[CLIENT] onResetAllVideoPos");
    // The backdrops always sit at home.
    if (m_pTeacherView)
        m_pTeacherView->resetVideoPos();
    for (CRoleView *view : qAsConst(m_studentViews))
        view->resetVideoPos();
    // Comes last, when every tile has already been put back.
    CheckStudentsMuteState();
}
