// Download against a real web server: Debian's nginx on loopback, with its own
// range handling, serves a fresh download and the resume after a cut.
#include "KxTestSupport.h"
#include "NginxServer.h"
#include "TestEnv.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {
// Downloads one 3 MiB file of pseudo-random bytes through a kxHttp object from a private nginx,
// once in a single run and once with the server stopped half way. initTestCase writes the file,
// keeps its MD5 and starts the server, and both tests check their copy against that digest. They
// share the running server and its access log, where the logged status, range and byte count show
// how the bytes were fetched.
constexpr int kFileSize = 3 * 1024 * 1024;
constexpr int kCancelled = 42;

} // namespace

class TestKxHttpsNginx : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void freshDownload();
    void resumeAfterCut();

private:
    static int download(kxHttp::CKXObject *object, const QString &url, const QString &folder,
                        const QString &key)
    {
        return object->Download(url.toStdString(), folder.toStdWString(), L"big.bin", key.toStdString(), 0,
                                0);
    }

    QTemporaryDir m_root;
    // Members are built in the order of declaration, so m_root must stay above m_nginx, which
    // takes its path.
    NginxServer m_nginx { m_root.path(), 1024 * 1024 };
    QByteArray m_md5;
};

void TestKxHttpsNginx::initTestCase()
{
    QVERIFY2(!NginxServer::program().isEmpty(), "nginx is missing: install the Debian package nginx-light");
    QByteArray data(kFileSize, Qt::Uninitialized);
    QRandomGenerator generator(11);
    // The fixed seed gives the same bytes on each run. The range counts 32-bit words, 3145728 / 4
    // = 786432, so kFileSize must stay a multiple of 4 or the last bytes would remain
    // uninitialized.
    generator.fillRange(reinterpret_cast<quint32 *>(data.data()), kFileSize / 4);
    QFile file(m_root.filePath("big.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(data) == kFileSize);
    file.close();
    m_md5 = QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
    QVERIFY2(m_nginx.start(), qPrintable(m_nginx.errorText()));
}

void TestKxHttpsNginx::freshDownload()
{
    QTemporaryDir dir;
    ObjectPtr object = makeObject();
    QCOMPARE(download(object.get(), m_nginx.url("/files/big.bin"), dir.path(), "fresh"), 0);
    const QString target = dir.filePath("big.bin");
    QCOMPARE(fileState(target), QString("T--"));
    QCOMPARE(TestEnv::fileMd5(target), m_md5);
    QVERIFY(m_nginx.accessLog().contains("/files/big.bin 200 \"-\" " + QByteArray::number(kFileSize)));
}

void TestKxHttpsNginx::resumeAfterCut()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("big.bin");
    const QString url = m_nginx.url("/slow/big.bin");
    ObjectPtr object = makeObject();

    // The server goes away in the middle of a throttled transfer.
    std::atomic<int> first { -1 };
    std::thread worker([&] { first = download(object.get(), url, dir.path(), "cut-key"); });
    QElapsedTimer clock;
    clock.start();
    while (QFileInfo(target + ".fd").size() < 512 * 1024 && clock.elapsed() < 10000)
        QThread::msleep(10);
    m_nginx.stop();
    worker.join();
    QVERIFY2(first != 0 && first != kCancelled, qPrintable(QString::number(first)));
    QCOMPARE(fileState(target), QString("-FS"));
    // Read after the join, when the file no longer grows: the second request must start at exactly
    // this byte.
    const qint64 offset = QFileInfo(target + ".fd").size();
    QVERIFY(offset > 0 && offset < kFileSize);

    QVERIFY2(m_nginx.start(true), qPrintable(m_nginx.errorText()));
    QCOMPARE(download(object.get(), url, dir.path(), "cut-key"), 0);
    QCOMPARE(fileState(target), QString("T--"));
    QCOMPARE(TestEnv::fileMd5(target), m_md5);
    // With an offset of 1048576 the log must show "bytes=1048576-" and 2097152 bytes sent, so a
    // resume that fetched the whole file again would fail.
    const QByteArray expected = "/slow/big.bin 206 \"bytes=" + QByteArray::number(offset) + "-\" "
        + QByteArray::number(kFileSize - offset);
    QVERIFY2(m_nginx.accessLog().contains(expected), m_nginx.accessLog().constData());
}

QTEST_GUILESS_MAIN(TestKxHttpsNginx)
#include "tst_kxhttps_nginx.moc"
