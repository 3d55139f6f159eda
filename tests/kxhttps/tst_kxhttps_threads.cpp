// The library's two cross-thread paths, for the thread sanitizer: freeing an
// object while another thread is inside its transfer, and a discovery that
// runs while other threads read the host getters. The peer is a raw loopback
// server, so no Qt networking runs beside the library.
#include "KxTestSupport.h"
#include "RawCaptureServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace kxHttp;

class TestKxHttpsThreads : public QObject
{
    Q_OBJECT

private slots:
    void freeObjectDuringTransfer();
    void gettersDuringDiscovery();
};

void TestKxHttpsThreads::freeObjectDuringTransfer()
{
    RawCaptureServer raw;
    QVERIFY(raw.start());
    raw.setReplyDelayMs(3000);
    const std::string url = "http://127.0.0.1:" + std::to_string(raw.port()) + "/slow";

    FreeObject(nullptr); // does nothing

    auto *object = static_cast<CKXObject *>(CreateObject());
    RecordingCallback callback;
    object->SetCallback(&callback);
    int rc = -1;
    std::thread worker([&] { rc = object->ExecuteGet(url, nullptr, TimeoutSetting()); });
    QTRY_VERIFY_WITH_TIMEOUT(!raw.lastRequest().isEmpty(), 5000);
    QElapsedTimer timer;
    timer.start();
    // The transfer waits for its answer; the quit flag ends it without one,
    // and FreeObject returns after the call has left the object.
    FreeObject(object);
    QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
    worker.join();
    QCOMPARE(rc, 42);
}

void TestKxHttpsThreads::gettersDuringDiscovery()
{
    RawCaptureServer raw;
    QVERIFY(raw.start());
    QTemporaryDir dir;
    const QString ini = dir.filePath("interface.ini");
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[region]\ndomain=http://127.0.0.1:" + QByteArray::number(raw.port()) + "\n");
    f.close();
    qputenv("KXTEST_INTERFACE_INI", ini.toUtf8());

    auto *object = CreateObject();
    std::atomic<bool> stop { false };
    std::atomic<int> reads { 0 };
    auto reader = [&] {
        while (!stop) {
            const std::string host = object->GetApiHost() + object->GetServerIp() + object->GetHostData()
                + object->GetStaticHost() + object->GetDeviceConfig();
            (void)object->IsAutoLogin();
            if (!host.empty())
                ++reads;
        }
    };
    std::thread a(reader), b(reader);
    for (int i = 0; i < 20; ++i) {
        std::string hostData;
        // The raw server's envelope lacks the host keys: -5003, after a
        // complete transfer and reading.
        QCOMPARE(InitInterface("ua", "dev", std::string(), static_cast<UserType>(i % 3), hostData, nullptr),
                 -5003);
        QCOMPARE(hostData, std::string("{\"code\":0,\"result\":{}}"));
    }
    stop = true;
    a.join();
    b.join();
    QVERIFY(reads > 0);
    FreeObject(object);
}

QTEST_GUILESS_MAIN(TestKxHttpsThreads)
#include "tst_kxhttps_threads.moc"
