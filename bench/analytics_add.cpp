// analytics_add [records] [threads]
// The cost of KXActionRecordManager::addRecord on the caller's thread: four
// threads hand in 100 000 events in all (the catalogue's largest, enter_class)
// while the analytics thread takes them and tries its uploads. Prints the
// median and the 99th percentile of one call; the target is a median under
// 20 us. No discovery runs, so the uploads fail inside the HTTP library and
// nothing leaves the machine; the queue files go to a temporary folder.
#include "services/analytics/KXActionRecordEnterClass.h"
#include "services/analytics/KXActionRecordManager.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char **argv)
{
    const int records = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int threads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TovrelStudent"));
    KXActionRecordManager *manager = KXActionRecordManager::instance();

    std::vector<std::vector<double>> perThread(threads);
    std::vector<std::thread> workers;
    const auto started = std::chrono::steady_clock::now();
    for (int t = 0; t < threads; ++t) {
        const int count = records / threads + (t < records % threads ? 1 : 0);
        workers.emplace_back([manager, count, &samples = perThread[t]] {
            // The recorder builds its event before handing it in; only the
            // hand-in is timed.
            KXActionRecordEnterClass event;
            event.room_id = QStringLiteral("room-20001-42");
            event.lul = QStringLiteral("3-2-1");
            event.mode = QStringLiteral("normal");
            event.success = true;
            samples.reserve(count);
            for (int i = 0; i < count; ++i) {
                event.duration = i;
                const auto before = std::chrono::steady_clock::now();
                manager->addRecord(&event);
                const auto after = std::chrono::steady_clock::now();
                samples.push_back(std::chrono::duration<double, std::micro>(after - before).count());
            }
        });
    }
    for (std::thread &w : workers)
        w.join();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::vector<double> all;
    for (const auto &s : perThread)
        all.insert(all.end(), s.begin(), s.end());
    std::sort(all.begin(), all.end());
    const auto at
        = [&all](double q) { return all[std::min(all.size() - 1, size_t(q * double(all.size())))]; };
    double sum = 0;
    for (double v : all)
        sum += v;
    std::printf("analytics_add: %zu records (enter_class) from %d threads in %.2f s\n", all.size(), threads,
                wall);
    std::printf(
        "  addRecord median %.2f us, p99 %.2f us, mean %.2f us, max %.1f us (target: median < 20 us)\n",
        at(0.5), at(0.99), sum / double(all.size()), all.back());
    std::fflush(stdout);
    // The analytics thread runs until the process ends, as in the client.
    std::_Exit(0);
}
