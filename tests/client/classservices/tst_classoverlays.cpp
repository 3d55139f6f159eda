// The see-through class overlays on a screen without a compositing manager
// (the suite's own Xvfb): the microphone hint, the trophy celebration and
// the help menu cover the lesson only with what they paint, so that the
// courseware page (our own, in the real browser engine) and the tiles stay
// in sight around them. Each is opened as in a class and the screen grabbed
// before and while it shows.
#include "ClassPageFixture.h"
#include "ClassTestMain.h"
#include "ClassWindow/CClassMuteGuideView.h"
#include "ClassWindow/CIssueView.h"
#include "ClassWindow/CTrophyWidget.h"
#include "ClassWindowTestAccess.h"
#include "GrabKeep.h"
#include "ProgramCopy.h"
#include "SchoolServer.h"
#include "ScreenCheck.h"
#include "TestApp.h"
#include "TovrelQmlResources.h"
#include "VdWindowShape.h"
#include "kxHttps.h"
#include "services/ZorvanDataCenter.h"

#include <QQuickItem>
#include <QScreen>

using namespace ClassPage;

namespace {
constexpr int kSelf = 52001;
constexpr int kClassmate = 52002;
constexpr int kTeacher = 59000;

const char kIssues[] = R"({"issues": [
    {"title": "NO_SOUND", "desc": "听不到声音", "operation": 0, "answers": ["请检查耳机"]},
    {"title": "NO_VIDEO", "desc": "看不到老师", "operation": 2, "answers": []}]})";

QImage grabClass(const CCourvaleClassWindow &window)
{
    const QRect r = window.geometry();
    return window.screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

// The share of the sampled points (every 6th pixel) in `where` (or outside
// it) whose colour is the same in both grabs.
double sameShare(const QImage &a, const QImage &b, const QRegion &where, bool inside)
{
    int same = 0;
    int all = 0;
    for (int y = 0; y < a.height(); y += 6) {
        for (int x = 0; x < a.width(); x += 6) {
            if (where.contains(QPoint(x, y)) != inside)
                continue;
            ++all;
            same += a.pixel(x, y) == b.pixel(x, y);
        }
    }
    return all ? double(same) / all : 1.0;
}

QString rectText(const QRect &r)
{
    return QStringLiteral("(%1, %2, %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

int blackPixels(const QImage &image)
{
    int black = 0;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            black += (image.pixel(x, y) & 0xffffff) == 0;
    }
    return black;
}
} // namespace

class TestClassOverlays : public QObject
{
    Q_OBJECT

    SchoolServer m_server;

private slots:
    void initTestCase()
    {
        QVERIFY(!VdWindowShape::screenComposites());
        QVERIFY(m_server.start(false));
        QVERIFY(writeFile(ProgramCopy::folder() + "/config/interface.ini",
                          "[region]\ndomain=" + m_server.url().toUtf8() + "\n"));
        initTovrelQmlResources();
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
        std::string hostData;
        QCOMPARE(kxHttp::InitInterface("tst_classoverlays/1.0", "device", std::string(), UserType_Student,
                                       hostData, nullptr),
                 0);
        QVERIFY(preparePage(QStringLiteral(PACKAGE_SOURCES)));
    }

    void overlayLeavesTheClassInSight_data()
    {
        QTest::addColumn<QString>("overlay");
        QTest::newRow("microphone hint") << "mute guide";
        QTest::newRow("trophy celebration") << "trophy";
        QTest::newRow("help menu") << "help";
    }

    void overlayLeavesTheClassInSight()
    {
        QFETCH(QString, overlay);
        ++classroomRound();
        CCourvaleClassWindow window(nullptr, nullptr);
        QVERIFY(join(window));
        ClassWindowTestAccess::enterClass(window); // signed in to the classroom
        ClassWindowTestAccess::setLocalUser(window, kSelf, CCourvaleClassWindow::Role_Student);
        window.show();
        // The page's size call: the window and its overlays laid out on the screen.
        window.SetPosByWebSize(1440, 810, 0);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ClassWindowTestAccess::addTiles(window, tileBase(kTeacher, eTeacher), tileFunc(0));
        for (const auto &[uid, seat] : { std::pair(kSelf, 1), std::pair(kClassmate, 2) }) {
            CRoleView *tile = ClassWindowTestAccess::addTiles(window, tileBase(uid, eStudent, uid == kSelf),
                                                              tileFunc(seat, true, 2));
            tile->show();
            ClassWindowTestAccess::iconOf(window, uid)->show();
        }
        // The page reports its layout again once the tiles are there: they
        // take the window's zoom, as the overlays do.
        window.SetPosByWebSize(1440, 810, 0);
        // The page and the tiles settled on the screen: two grabs alike.
        QImage before = grabClass(window);
        QVERIFY(QTest::qWaitFor(
            [&] {
                QTest::qWait(400);
                const QImage next = grabClass(window);
                const bool settled = next == before;
                before = next;
                return settled;
            },
            20000));

        QQuickView *view = nullptr;
        if (overlay == "mute guide") {
            window.onMuteGuide(); // the guide's wait after the class state is over
            view = window.muteGuideView();
        } else if (overlay == "trophy") {
            call(window, "AddAllTrophy"); // the page's "Trophy for all"
            view = window.trophyWidget();
        } else {
            window.onResponseGetUserIssueList(0, QString(), QString::fromUtf8(kIssues));
            call(window, "Help"); // the page's "Help"
            view = window.issueView();
        }
        QTRY_VERIFY(view->isVisible());
        VdWindowShape *shape = view->findChild<VdWindowShape *>();
        QVERIFY(shape);
        QVERIFY(!shape->composited());
        // The painted part well up (the cup has sprung up by then).
        QTRY_VERIFY_WITH_TIMEOUT(view->mask().boundingRect().width() > 100, 10000);
        if (overlay == "trophy")
            QTest::qWait(700);
        else
            QTest::qWait(300);
        const QImage during = grabClass(window);
        const QRegion painted = view->mask().translated(view->position() - window.position());
        GrabKeep::keep(during,
                       QStringLiteral("class_overlay_%1.png").arg(QString(overlay).replace(' ', '_')));

        if (overlay == "trophy") {
            // Each rewarded seat's counter lies on its tile's toolbar strip,
            // over the tile's own count.
            const int bar = int(28 * window.zoomInfo().zoom);
            for (const auto &[uid, seat] : { std::pair(kSelf, 1), std::pair(kClassmate, 2) }) {
                QQuickItem *counter = ScreenCheck::findItem(view, QStringLiteral("counter%1").arg(seat - 1));
                QVERIFY(counter && counter->isVisible());
                const QRect drawn = counter->mapRectToScene(QRectF(0, 0, counter->width(), counter->height()))
                                        .translated(view->position())
                                        .toAlignedRect();
                CRoleView *tile = ClassWindowTestAccess::tile(window, uid);
                const QRect strip(tile->mapToGlobal(QPoint(0, tile->height() - bar)),
                                  QSize(tile->width(), bar));
                QVERIFY2(strip.adjusted(-1, -1, 1, 1).contains(drawn),
                         qPrintable(QStringLiteral("seat %1: counter %2, toolbar %3")
                                        .arg(seat)
                                        .arg(rectText(drawn), rectText(strip))));
            }
        }

        // What it paints is a part of the class, not all of it.
        int area = 0;
        for (const QRect &r : painted)
            area += r.width() * r.height();
        QVERIFY2(area > 0 && area < window.width() * window.height() / 2, qPrintable(QString::number(area)));
        // Around it the page and the tiles as they were; on it the overlay.
        const double around = sameShare(before, during, painted, false);
        QVERIFY2(around > 0.97, qPrintable(QString::number(around)));
        QVERIFY(sameShare(before, during, painted, true) < 0.7);
        // No black film where the see-through part would be.
        QVERIFY2(blackPixels(during) <= blackPixels(before) + area / 9,
                 qPrintable(QStringLiteral("%1 %2").arg(blackPixels(during)).arg(blackPixels(before))));
    }
};

CLASS_FIXTURE_MAIN(TestClassOverlays)
#include "tst_classoverlays.moc"
