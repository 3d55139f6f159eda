// The lobby at rest: the client, installed into a temporary folder
// (cmake --install), runs against the school server's demo data under a
// private Xvfb display (xvfb-run, 1920x1080x24, no window manager, Mesa's
// software renderer); the demo student signs in by password, the start chain
// is settled as the lobby suites settle it, the class tip is closed, and the
// lobby is left alone for a few seconds. Then, for the measured time, every
// Qt Quick window of the process counts the frames it swaps, and the
// process's CPU time (all its threads) and that of its children (the browser
// engine's processes) are read. Printed: frames per second per window and
// CPU as a share of one core, once with the AI entry shown (the demo data as
// it is) and once without (a copy of the demo data whose timetable says
// "ai_status": false). A third round weighs the lobby at rest, then on the
// demo stage's lesson list right before a class (the screen the lobby comes
// back to), and again after the demo class was entered from its card and
// left through the page, twice (resident memory of the client, split into
// anonymous, file-backed and shared memory; proportional memory of its
// child processes, the browser engine's).
//   build/bin/lobby_idle [measured seconds, default 30] [class] [--detail]
// "class" runs the class round alone; "--detail" adds to its memory lines
// what changed since the weighing before: the mappings grouped by what
// backs them, the malloc heap, the living QObjects by class, and the
// windows that hold a native window.
// The program runs itself from the installed folder for each round, as the
// client; LOBBY_IDLE_SECONDS tells it so.
#include "ClassPageScript.h"
#include "ClassWindow/CRoleView.h"
#include "LobbyFixture.h"
#include "LobbyMemory.h"
#include "TestEnv.h"
#include "app/ClientEntry.h"

#include <QDirIterator>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTextStream>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {
const char *kSecondsVariable = "LOBBY_IDLE_SECONDS";
const char *kDetailVariable = "LOBBY_IDLE_MEMORY_DETAIL";

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// ---- inside the client --------------------------------------------------

double processCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU seconds (user and system) of every living descendant of this process,
// by process id.
std::map<int, double> childrenCpuSeconds()
{
    std::map<int, double> cpu;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (int pid : LobbyMemory::descendants()) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The command name in parentheses may hold spaces: the fields
        // counted from the last ')' on: state, ppid, ..., utime (12th), stime.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() >= 13)
            cpu[pid] = (fields.at(11).toDouble() + fields.at(12).toDouble()) / tick;
    }
    return cpu;
}

// CPU seconds of this process's threads, by thread name with trailing
// numbers folded ("llvmpipe-3" counts as "llvmpipe-*").
std::map<QString, double> threadCpuSeconds()
{
    std::map<QString, double> cpu;
    const double tick = double(sysconf(_SC_CLK_TCK));
    const QString tasks = QStringLiteral("/proc/self/task");
    const QStringList tids = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    static const QRegularExpression number(QStringLiteral("[-:]?[0-9]+$"));
    for (const QString &tid : tids) {
        QFile stat(tasks + QLatin1Char('/') + tid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const int open = line.indexOf('('), close = line.lastIndexOf(')');
        QString name = QString::fromUtf8(line.mid(open + 1, close - open - 1));
        if (name.contains(number))
            name.replace(number, QStringLiteral("-*"));
        if (tid == QString::number(getpid()))
            name = QStringLiteral("main thread");
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() >= 13)
            cpu[name] += (fields.at(11).toDouble() + fields.at(12).toDouble()) / tick;
    }
    return cpu;
}

double childrenCpuSince(const std::map<int, double> &before)
{
    double sum = 0;
    for (const auto &entry : childrenCpuSeconds()) {
        const auto was = before.find(entry.first);
        sum += entry.second - (was == before.end() ? 0.0 : was->second);
    }
    return sum;
}

// The frames one window swapped; frameSwapped comes on the render thread
// under the threaded render loop.
struct WindowFrames
{
    QPointer<QWindow> window;
    QString label;
    std::atomic<int> frames { 0 };
};

QString windowLabel(QWindow *window)
{
    QString label = QString::fromLatin1(window->metaObject()->className());
    if (!window->objectName().isEmpty())
        label += QStringLiteral(" '%1'").arg(window->objectName());
    if (!window->title().isEmpty())
        label += QStringLiteral(" \"%1\"").arg(window->title());
    return label;
}

// Every window of the process is followed from the start of the measure, and
// windows made during it from when they appear.
class FrameCounter : public QObject
{
public:
    void follow()
    {
        const QWindowList windows = QGuiApplication::allWindows();
        for (QWindow *window : windows) {
            if (m_known.contains(window))
                continue;
            m_known << window;
            auto entry = std::make_unique<WindowFrames>();
            entry->window = window;
            entry->label = windowLabel(window);
            if (auto *quick = qobject_cast<QQuickWindow *>(window)) {
                std::atomic<int> *frames = &entry->frames;
                connect(
                    quick, &QQuickWindow::frameSwapped, this, [frames] { ++*frames; }, Qt::DirectConnection);
            }
            m_windows.push_back(std::move(entry));
        }
    }

    // One line per window: fps for Qt Quick windows, the others listed.
    // Windows that are hidden and swapped no frame are only counted.
    void report(const QString &round, double seconds) const
    {
        int quiet = 0;
        for (const auto &entry : m_windows) {
            QWindow *window = entry->window;
            if (window && !window->isVisible() && entry->frames == 0) {
                ++quiet;
                continue;
            }
            const QString state = !window ? QStringLiteral("destroyed")
                                          : QStringLiteral("%1 %2x%3")
                                                .arg(window->isVisible() ? "shown" : "hidden")
                                                .arg(window->width())
                                                .arg(window->height());
            const QString rate = qobject_cast<QQuickWindow *>(window) || !window
                ? QStringLiteral("%1 fps (%2 frames)")
                      .arg(entry->frames / seconds, 0, 'f', 2)
                      .arg(entry->frames)
                : QStringLiteral("not a Qt Quick window");
            say(QStringLiteral("WINDOW %1 | %2 | %3 | %4").arg(round, entry->label, state, rate));
        }
        say(QStringLiteral("WINDOW %1 | %2 hidden windows | swapped no frame").arg(round).arg(quiet));
    }

private:
    QList<QWindow *> m_known;
    std::vector<std::unique_ptr<WindowFrames>> m_windows;
};

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// From the lobby window's first show to the lobby at rest; false with a
// FAILED line on the way.
bool reachRestingLobby(LobbyFixture &lobby)
{
    if (!QTest::qWaitFor([&lobby] { return lobby.window() && lobby.window()->isVisible(); }, 60000)) {
        say(QStringLiteral("FAILED no lobby window"));
        return false;
    }
    lobby.settleStartChain();
    if (!lobby.waitSmsPage(60000)) {
        say(QStringLiteral("FAILED no sign-in page"));
        return false;
    }
    if (!lobby.signIn(true) || !lobby.settled(30000)) {
        say(QStringLiteral("FAILED the demo student's sign-in did not reach a settled lobby"));
        return false;
    }
    // The lobby's own start (greeting, reminders, the first course list
    // answers) is over before anything is counted.
    wait(5000);
    return lobby.settled(30000) && lobby.lobbyShown();
}

// The lobby's memory, with what changed since `last` when detail is asked
// for.
void sayMemory(const QString &when, const LobbyMemory::Snapshot &now, const LobbyMemory::Snapshot *last,
               const QString &growth = QString())
{
    say(QStringLiteral("MEMORY class | %1 | %2%3").arg(when, LobbyMemory::headline(now), growth));
    if (last && qEnvironmentVariableIsSet(kDetailVariable)) {
        for (const QString &line :
             LobbyMemory::changes(*last, now) + LobbyMemory::windowList() + LobbyMemory::childList())
            say(QStringLiteral("MEMORY class |     %1").arg(line));
    }
}

// The lobby right before the first class and at its last weighing.
struct Weighing
{
    LobbyMemory::Snapshot before;
    LobbyMemory::Snapshot last;
};

// The demo lesson's card enters the class; once the page and the tiles show,
// the page leaves it, as its leave button does. The lobby is weighed on the
// lesson list before the first class and at rest after each; false with a
// FAILED line.
bool classAndBack(LobbyFixture &lobby, const QString &which, Weighing *weighing)
{
    const bool detail = qEnvironmentVariableIsSet(kDetailVariable);
    CCourvaleClassWindow *classWindow = lobby.window()->classWindow();
    // After a class the lobby shows the stage's lesson list again.
    const bool onList = lobby.item(QStringLiteral("mainDetailListView")) != nullptr;
    if (!classWindow || (!onList && !lobby.openStage(1))) {
        say(QStringLiteral("FAILED no lesson list of the demo stage"));
        return false;
    }
    wait(3500); // the lesson cards drive in
    if (!onList) {
        // The class is weighed against the screen the lobby comes back to:
        // the lesson list holds pictures of its own.
        wait(10000);
        weighing->before = LobbyMemory::take(detail);
        sayMemory(QStringLiteral("lobby on the lesson list before the %1 class").arg(which), weighing->before,
                  &weighing->last);
        weighing->last = weighing->before;
    }
    const QList<QQuickItem *> enter = ScreenCheck::visibleItems(
        lobby.item(QStringLiteral("mainDetailListView")), QStringLiteral("btnEnter"));
    if (enter.isEmpty() || !QuickInput::click(lobby.window(), enter.first())
        || !QTest::qWaitFor([classWindow] { return classWindow->isVisible(); }, 90000)) {
        say(QStringLiteral("FAILED the demo class did not open"));
        return false;
    }
    if (!QTest::qWaitFor(
            [classWindow] { return classWindow->teacherView() && classWindow->teacherView()->isVisible(); },
            30000))
        say(QStringLiteral("NOTE the teacher's tile did not show"));
    // The CPU share in class tells what the allocator's settings cost.
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    wait(5000);
    const double cpuShare = 100 * (processCpuSeconds() - cpuBefore) / (clock.elapsed() / 1000.0);
    sayMemory(QStringLiteral("in the %1 class").arg(which), LobbyMemory::take(false), nullptr,
              QStringLiteral(" | client CPU %1% of one core").arg(cpuShare, 0, 'f', 0));
    PageScript::js(*classWindow, QStringLiteral("lesson.call('Close', 1); true"));
    if (!QTest::qWaitFor([&] { return !classWindow->isVisible() && lobby.window()->isVisible(); }, 30000)
        || !lobby.waitScreen(CClassManager::MAIN_DETAIL_LIST, QStringLiteral("mainDetailListView"))) {
        say(QStringLiteral("FAILED the lobby did not come back after the class"));
        return false;
    }
    // What the leave lets go of goes within a few seconds (the browser
    // engine's page, deferred deletes).
    wait(15000);
    const LobbyMemory::Snapshot after = LobbyMemory::take(detail);
    const double growth = after.rss - weighing->before.rss;
    sayMemory(QStringLiteral("lobby after the %1 class").arg(which), after, &weighing->last,
              QStringLiteral(" | %1%2 MB resident (%1%3%) against the lobby before the first class")
                  .arg(growth >= 0 ? "+" : "")
                  .arg(growth, 0, 'f', 0)
                  .arg(100 * growth / weighing->before.rss, 0, 'f', 0));
    weighing->last = after;
    return true;
}

void measureInClient(CCorvaleApp &app, int seconds)
{
    if (seconds == 0) {
        LobbyFixture lobby;
        const bool rested = reachRestingLobby(lobby);
        Weighing weighing;
        if (rested) {
            weighing.last = LobbyMemory::take(qEnvironmentVariableIsSet(kDetailVariable));
            sayMemory(QStringLiteral("lobby at rest before a class"), weighing.last, nullptr);
        }
        // The second class tells what the first one only set up (kept for
        // the life of the process) from what each class leaves behind.
        const bool done = rested && classAndBack(lobby, QStringLiteral("first"), &weighing)
            && classAndBack(lobby, QStringLiteral("second"), &weighing);
        say(done ? QStringLiteral("DONE") : QStringLiteral("FAILED"));
        lobby.window()->Exit();
        return;
    }
    LobbyFixture lobby;
    if (reachRestingLobby(lobby)) {
        const QString round = lobby.item(QStringLiteral("aiEntry")) ? QStringLiteral("ai-shown")
                                                                    : QStringLiteral("ai-hidden");
        FrameCounter counter;
        QTimer follow;
        QObject::connect(&follow, &QTimer::timeout, &counter, &FrameCounter::follow);
        counter.follow();
        follow.start(500);
        const std::map<int, double> childrenBefore = childrenCpuSeconds();
        const std::map<QString, double> threadsBefore = threadCpuSeconds();
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        wait(seconds * 1000);
        const double cpu = processCpuSeconds() - cpuBefore;
        const double children = childrenCpuSince(childrenBefore);
        const double elapsed = clock.elapsed() / 1000.0;
        QStringList threads;
        for (const auto &entry : threadCpuSeconds()) {
            const auto was = threadsBefore.find(entry.first);
            const double share
                = 100 * (entry.second - (was == threadsBefore.end() ? 0.0 : was->second)) / elapsed;
            if (share >= 0.5)
                threads << QStringLiteral("%1 %2%").arg(entry.first).arg(share, 0, 'f', 1);
        }
        follow.stop();
        counter.report(round, elapsed);
        say(QStringLiteral("CPU %1 | client %2% of one core | its child processes %3% of one core | %4 s")
                .arg(round)
                .arg(100 * cpu / elapsed, 0, 'f', 1)
                .arg(100 * children / elapsed, 0, 'f', 1)
                .arg(elapsed, 0, 'f', 1));
        say(QStringLiteral("CPU %1 | threads at 0.5% or more: %2")
                .arg(round, threads.join(QStringLiteral(", "))));
    }
    if (CCourvaleMainWindow *window = app.mainWindow())
        window->Exit();
    else
        QCoreApplication::exit(1);
}

// ---- the rounds -----------------------------------------------------------

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

// The demo data with the AI entry switched off in its timetable.
bool writeDataWithoutAi(const QString &folder)
{
    if (!copyTree(QStringLiteral(SCHOOLSERVER_DATA), folder))
        return false;
    QFile file(folder + QStringLiteral("/timetable.json"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonObject timetable = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    if (!timetable.contains(QStringLiteral("ai_status")))
        return false;
    timetable.insert(QStringLiteral("ai_status"), false);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(QJsonDocument(timetable).toJson()) > 0;
}

bool install(const QString &folder)
{
    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(CMAKE_PROGRAM),
                { QStringLiteral("--install"), QStringLiteral(TOVREL_BUILD_DIR), QStringLiteral("--prefix"),
                  folder });
    if (!cmake.waitForFinished(300000) || cmake.exitCode() != 0) {
        std::fprintf(stderr, "cmake --install failed: %s\n", cmake.readAll().constData());
        return false;
    }
    const QString self = folder + QStringLiteral("/lobby_idle");
    return QFile::copy(QCoreApplication::applicationFilePath(), self)
        && QFile::setPermissions(self, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// One round: a school server on that data, fresh settings, the client under
// its own Xvfb; `seconds` 0 is the class round. Its WINDOW, CPU and MEMORY
// lines are passed on; false on failure.
bool runRound(const QString &programFolder, const QString &dataFolder, const QString &home, int seconds,
              bool detail, QStringList *lines)
{
    SchoolServer server(dataFolder);
    if (!server.start(false))
        return false;
    const QByteArray ini = "[region]\ndomain=" + server.url().toUtf8()
        + "\n[account]\nmobileWebHost=127.0.0.1:"
        + QByteArray::number(server.port())
        // As under ./run: the camera's test picture, and the demo class's
        // teacher and classmate joining the channel.
        + "\n[RtcSim]\nPatternCamera=1\nScenario=" + TestEnv::binDir().toUtf8()
        + "/schoolserver-data/rtc/demo.json\n";
    QFile file(programFolder + QStringLiteral("/config/interface.ini"));
    if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !file.open(QIODevice::WriteOnly)
        || file.write(ini) != ini.size())
        return false;
    file.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR" }) {
        const QString folder = home + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QLatin1String(name), folder);
    }
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QLatin1String(kSecondsVariable), QString::number(seconds));
    if (detail)
        env.insert(QLatin1String(kDetailVariable), QStringLiteral("1"));
    else
        env.remove(QLatin1String(kDetailVariable));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));

    QProcess client;
    client.setProcessEnvironment(env);
    client.setWorkingDirectory(programFolder);
    client.setProcessChannelMode(QProcess::SeparateChannels);
    client.setStandardErrorFile(home + QStringLiteral("/client-stderr.txt"));
    client.start(QStringLiteral("xvfb-run"),
                 { QStringLiteral("-a"), QStringLiteral("-s"),
                   QStringLiteral("-screen 0 1920x1080x24 -nolisten tcp"),
                   programFolder + QStringLiteral("/lobby_idle") });
    if (!client.waitForStarted(30000))
        return false;
    bool failed = true;
    while (client.state() != QProcess::NotRunning || client.canReadLine()) {
        if (!client.canReadLine() && !client.waitForReadyRead(1000))
            continue;
        const QString line = QString::fromUtf8(client.readLine()).trimmed();
        const QString kind = line.section(QLatin1Char(' '), 0, 0);
        if (kind == QLatin1String("WINDOW") || kind == QLatin1String("CPU")
            || kind == QLatin1String("MEMORY"))
            *lines << line;
        if (kind == QLatin1String("CPU") || kind == QLatin1String("DONE"))
            failed = false;
        if (line.startsWith(QLatin1String("FAILED")))
            std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    }
    client.waitForFinished(60000);
    return !failed;
}

// `classOnly`: the class round alone; `detail`: its memory lines say what
// changed.
int runRounds(int seconds, bool classOnly, bool detail)
{
    TestEnv::prepareProcess();
    QTemporaryDir work;
    const QString programFolder = work.filePath(QStringLiteral("program"));
    const QString noAiData = work.filePath(QStringLiteral("data-without-ai"));
    if (!work.isValid() || !install(programFolder) || !writeDataWithoutAi(noAiData)) {
        std::fprintf(stderr, "lobby_idle: cannot prepare the program folder or the data\n");
        return 1;
    }
    say(QStringLiteral("The lobby at rest for %1 s, 1920x1080 Xvfb, software rendering:").arg(seconds));
    const struct
    {
        const char *name;
        QString data;
        int seconds;
    } rounds[] = { { "with the AI entry", QStringLiteral(SCHOOLSERVER_DATA), seconds },
                   { "without the AI entry", noAiData, seconds },
                   { "a class and back", QStringLiteral(SCHOOLSERVER_DATA), 0 } };
    int rc = 0;
    for (const auto &round : rounds) {
        if (classOnly && round.seconds != 0)
            continue;
        QStringList lines;
        const QString home
            = work.filePath(QString::fromLatin1(round.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        if (!runRound(programFolder, round.data, home, round.seconds, detail, &lines)) {
            say(QStringLiteral("%1: the round failed (client's error output: %2/client-stderr.txt)")
                    .arg(QLatin1String(round.name), home));
            work.setAutoRemove(false);
            rc = 1;
            continue;
        }
        // Each line names what the lobby showed (ai-shown / ai-hidden) or
        // the class round.
        say(QStringLiteral("%1:").arg(QLatin1String(round.name)));
        for (const QString &line : qAsConst(lines))
            say(QStringLiteral("  %1").arg(line.section(QLatin1Char(' '), 1)));
    }
    return rc;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kSecondsVariable)) {
        const int seconds = qEnvironmentVariableIntValue(kSecondsVariable);
        if (qEnvironmentVariableIsSet(kDetailVariable) && !LobbyMemory::countObjects())
            std::fprintf(stderr, "lobby_idle: Qt's object hooks are not as expected; no object counts\n");
        return runClient(argc, argv, [seconds](CCorvaleApp &app) {
            QTimer::singleShot(0, &app, [&app, seconds] { measureInClient(app, seconds); });
        });
    }
    QCoreApplication app(argc, argv);
    int seconds = 30;
    bool classOnly = false, detail = false;
    for (const QString &argument : QCoreApplication::arguments().mid(1)) {
        if (argument == QLatin1String("class"))
            classOnly = true;
        else if (argument == QLatin1String("--detail"))
            detail = true;
        else if (argument.toInt() > 0)
            seconds = argument.toInt();
    }
    return runRounds(seconds, classOnly, detail);
}
