/*
 * Tests a JSON settings store against real files in a temporary folder that is new for each test.
 * Most checks write through one store and read back through a second one or straight from the
 * file, so values held only in memory do not pass. Damaged files, failing saves, account
 * encryption, two threads and a process killed while saving each have their own test. The kill
 * test starts this program again with --save-loop, and main() sends that child into an endless
 * writer while the parent judges the file it leaves behind.
 */
#include "common/CConfigManager.h"
#include "common/CUserDataProtector.h"
#include "common/ClientLog.h"

#include "XLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// A missing file and an empty one both give an empty array, so tests that must tell them apart ask
// QFile::exists() as well.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Parses with Qt's own reader, independently of the store. ok becomes true only for complete JSON
// whose top level is an object. On other input the returned object is empty.
QJsonObject fileObject(const QString &path, bool *ok = nullptr)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(readFile(path), &err);
    if (ok)
        *ok = err.error == QJsonParseError::NoError && doc.isObject();
    return doc.object();
}

// Child mode of the kill loop: saves again and again until killed. Every
// round writes the same counter into four keys of one save and into a fifth
// of the next, so a torn or mixed file shows.
int runSaveLoop(const QString &file, const QString &keyFile)
{
    CConfigManager store(file, keyFile);
    // Continues from the stored counter, so the numbers keep rising from one killed child to the
    // next and the parent can notice a step backwards.
    int n = store.GetGuideVideoPlayCount();
    // Makes the camera value much longer than its neighbours. The parent therefore compares only
    // its beginning with the other equipment values.
    const QString filler(512, QLatin1Char('x'));
    for (bool first = true;; first = false) {
        ++n;
        const QString v = QString::number(n);
        // The equipment is saved before the counter. With 7 on disk, this round first leaves
        // equipment 8 with counter 7, then 8 with 8, so a kill between the two saves shows a
        // difference of exactly one.
        store.SetLastEquipInfo(v, v + filler, v, v);
        store.SetGuideVideoPlayCount(n);
        // Tells the parent that one full round is on disk. The flush is needed because output to a
        // pipe is buffered and would otherwise stay in this process, which never ends by itself.
        if (first) {
            fputs("saving\n", stdout);
            fflush(stdout);
        }
    }
}
// For the length of a scope, makes saving fail as the row asks: "read-only"
// gives the calling thread the file-system identity of another user when it
// runs as root (which writes into read-only folders), "size" limits the size
// of files the process may write (as a full disk does), anything else
// changes nothing.
class FileSystemLimit
{
public:
    explicit FileSystemLimit(const QString &kind)
    {
        // An ordinary user is already stopped by the folder's permissions, so nothing is changed
        // unless the process runs as root.
        if (kind == "read-only" && ::geteuid() == 0) {
            // Only this thread's file access changes; the capabilities that
            // pass every check return with the old identity.
            ::setfsuid(65534);
            m_fsuid = true;
        } else if (kind == "size") {
            // By default this signal ends a process that writes past its file size limit. Ignored,
            // the write returns an error instead, which the store can then report.
            m_sigxfsz = ::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &m_limit);
            struct rlimit small = m_limit;
            // Only the soft limit goes down. The hard limit stays, so the destructor may raise the
            // soft one again without special rights.
            small.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &small);
            m_size = true;
        }
    }
    ~FileSystemLimit()
    {
        // The flags record what the constructor really changed. Without them, a run as an ordinary
        // user would try to switch to user 0, and an unused m_limit of zeros would be set as the
        // process limit.
        if (m_fsuid)
            ::setfsuid(0);
        if (m_size) {
            ::setrlimit(RLIMIT_FSIZE, &m_limit);
            ::signal(SIGXFSZ, m_sigxfsz);
        }
    }

private:
    bool m_fsuid = false;
    bool m_size = false;
    struct rlimit m_limit
    {
    };
    sighandler_t m_sigxfsz = SIG_DFL;
};
} // namespace

class TestConfigManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void freshInstall();
    void everySetterSavesAndReadsBack();
    void muteList();
    void localVideoList();
    void adverts();
    void firstInstallFlag();
    void badFile_data();
    void badFile();
    void partlyParsedFileKeepsWhatWasRead_data();
    void partlyParsedFileKeepsWhatWasRead();
    void unwritableFolderKeepsChangesInMemory_data();
    void unwritableFolderKeepsChangesInMemory();
    void accountIsProtected();
    void accountUnreadableWithAnotherKey();
    void legacyPlainAccountIsReprotected();
    void webProfileCannotReachSettings();
    void readersAddNothingUnlessDesigned();
    void concurrentCallers();
    void survivesKillDuringSaves();

private:
    QString file() const { return m_dir->filePath("TovrelStudent.config"); }
    QString keyFile() const { return m_dir->filePath("data/Tovrel/TovrelStudent.key"); }
    // Owns the folder of the current test. Replacing it in init() deletes the folder of the test
    // before, with its settings and key.
    QScopedPointer<QTemporaryDir> m_dir;
};

void TestConfigManager::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // A short-lived store clears the first-install flag, so a value raised by an earlier test does
    // not count. The settings file is removed afterwards, since that store may have written one.
    CConfigManager(file(), keyFile()).isFirstInstall(0);
    QFile::remove(file());
}

void TestConfigManager::freshInstall()
{
    CConfigManager store(file(), keyFile());
    // The order of these three checks matters. The flag starts out false, and it is
    // IsFirstLogin(), finding no stored answer, that raises it for the third check.
    QVERIFY(!store.isFirstInstall());
    QVERIFY(store.IsFirstLogin());
    QVERIFY(store.isFirstInstall());
    QVERIFY(store.IsFirstReviewNavbar());
    QVERIFY(!store.IsShadowEnable());
    QVERIFY(!store.GetStageAnimation("1-2"));
    QVERIFY(store.IsAdEnable(17));
    QCOMPARE(store.GetResolveIp(), std::string("{}"));
    QCOMPARE(store.GetWindowState(), Qt::WindowNoState);
    QCOMPARE(store.GetLastAdShowTime(), 0LL);
    QCOMPARE(store.GetGuideVideoPlayCount(), 0);
    QVERIFY(!store.IsGuideVideoPlayed());
    QString info;
    QVERIFY(!store.GetAccountInfo(info));
    QVERIFY(info.isEmpty());
    QCOMPARE(store.GetWebProfileString("anything"), QString());
    QVERIFY(!QFile::exists(file())); // readers alone write nothing
}

void TestConfigManager::everySetterSavesAndReadsBack()
{
    {
        CConfigManager store(file(), keyFile());
        // Each setter must rewrite the file: remove it before each one.
        const QList<std::function<void()>> setters = {
            [&] { store.SetAccountInfo(R"({"userId":42,"passToken":"t"})"); },
            [&] { store.SetLastEquipInfo("AA:BB", "Cam 1", "Speaker", "Mic ;x"); },
            [&] { store.SetShowMuteGuide(1); },
            [&] { store.SetMuteUser("room", 5, false); },
            [&] { store.SetMuteUser("room", 99, true); }, // not listed: unchanged, still saved
            [&] { store.SetLocalVideoStatus("room", 6, false); },
            [&] { store.SetGuideVideoPlayCount(3); },
            [&] { store.SetGuideVideoPlayed(); },
            [&] { store.SetWindowState(Qt::WindowMaximized); },
            [&] { store.SetFirstLogin(false); },
            [&] { store.SetStageAnimation(QString::fromUtf8("3-阶段")); },
            [&] { store.SetWebProfileString("page.key", QString::fromUtf8("值")); },
            [&] { store.SetFirstReviewNavbar(); },
            [&] { store.SetLastAdShowTime(1620000000123LL); },
            [&] { store.EnableAd(8, false); },
            [&] { store.SetShadowEnable(true); },
            [&] { store.SetResolveIp("api.example.test", "127.0.0.1"); },
            [&] { store.ClearAccountInfo(); },
            [&] { store.SetAccountInfo(R"({"userId":43})"); },
        };
        // The setters run in order on one store, and the index in the message names the one that
        // failed. Later entries build on earlier ones: the account is cleared and then set again,
        // which is why 43 and not 42 is read back below.
        for (int i = 0; i < setters.size(); ++i) {
            QFile::remove(file());
            setters.at(i)();
            bool ok = false;
            fileObject(file(), &ok);
            QVERIFY2(ok, qPrintable(QString("setter %1 did not write a whole file").arg(i)));
        }
    }

    // Only the file left by the first store's last saves feeds this one. As the file was removed
    // before each setter, finding the early values here proves that a save writes the complete
    // settings and not just the changed member.
    CConfigManager store(file(), keyFile());
    QString info;
    QVERIFY(store.GetAccountInfo(info));
    QCOMPARE(info, QString(R"({"userId":43})"));
    QString mac, cam, spk, mic;
    store.GetLastEquipInfo(mac, cam, spk, mic);
    QCOMPARE(QStringList({ mac, cam, spk, mic }), QStringList({ "AA:BB", "Cam 1", "Speaker", "Mic ;x" }));
    QCOMPARE(store.GetShowMuteGuide(), 1);
    QVERIFY(store.IsUserMuted("room", 5));
    // Switching audio on for an unlisted user must save without adding that user to the list.
    QVERIFY(!store.IsUserMuted("room", 99));
    QVERIFY(store.IsLocalVideoDisabled("room", 6));
    QCOMPARE(store.GetGuideVideoPlayCount(), 3);
    QVERIFY(store.IsGuideVideoPlayed());
    QCOMPARE(store.GetWindowState(), Qt::WindowMaximized);
    QVERIFY(!store.IsFirstLogin());
    QVERIFY(store.GetStageAnimation(QString::fromUtf8("3-阶段")));
    QCOMPARE(store.GetWebProfileString("page.key"), QString::fromUtf8("值"));
    QVERIFY(!store.IsFirstReviewNavbar());
    // The value does not fit in 32 bits, so a narrower type anywhere on the way would change it.
    QCOMPARE(store.GetLastAdShowTime(), 1620000000123LL);
    QVERIFY(!store.IsAdEnable(8));
    QVERIFY(store.IsShadowEnable());
    const QJsonObject resolve
        = QJsonDocument::fromJson(QByteArray::fromStdString(store.GetResolveIp())).object();
    QCOMPARE(resolve.value("api.example.test").toString(), QString("127.0.0.1"));

    // The styled writer: indented, one member per line, a final line end.
    const QByteArray text = readFile(file());
    QVERIFY(text.endsWith('\n'));
    // The number has to appear digit by digit as an integer. A writer that used floating-point
    // notation would fail here.
    QVERIFY(text.contains("\n   \"adLastShowTime\" : 1620000000123,\n"));
}

void TestConfigManager::muteList()
{
    CConfigManager store(file(), keyFile());
    store.SetMuteUser("A", 5, false);
    // The store remembers the mute list of one room at a time, so the first mute in "B" discards
    // the list of "A".
    store.SetMuteUser("B", 7, false);
    QVERIFY(!store.IsUserMuted("A", 5));
    QVERIFY(store.IsUserMuted("B", 7));

    // User 7 is already muted. The repeat must not add a second entry, so the list stays 7, 8.
    store.SetMuteUser("B", 7, false);
    store.SetMuteUser("B", 8, false);
    std::vector<int> users { 1 };
    store.GetMuteUser("B", users); // appends
    QCOMPARE(users, std::vector<int>({ 1, 7, 8 }));

    // The last argument means audio on, so true removes the user from the list and false adds one.
    store.SetMuteUser("B", 7, true);
    users.clear();
    store.GetMuteUser("B", users);
    QCOMPARE(users, std::vector<int>({ 8 }));

    // A new room whose first choice is "audio on" starts with no list (null),
    // and a later mute there still lands.
    store.SetMuteUser("C", 3, true);
    QVERIFY(fileObject(file()).value("mute_info").toObject().value("users").isNull());
    store.SetMuteUser("C", 4, false);
    QVERIFY(store.IsUserMuted("C", 4));
}

void TestConfigManager::localVideoList()
{
    CConfigManager store(file(), keyFile());
    // Switching video on in a new room records user 5 as an entry that is not disabled.
    // IsLowDeviceVideoMuted() is true for such an entry, while IsLocalVideoDisabled() is false.
    store.SetLocalVideoStatus("A", 5, true);
    QVERIFY(!store.IsLocalVideoDisabled("A", 5));
    QVERIFY(store.IsLowDeviceVideoMuted("A", 5));

    store.SetLocalVideoStatus("A", 6, true); // unknown user switched on: nothing recorded
    QVERIFY(!store.IsLowDeviceVideoMuted("A", 6));
    store.SetLocalVideoStatus("A", 6, false);
    store.SetLocalVideoStatus("A", 5, false);
    std::vector<int> users;
    store.GetLocalVideoDisabledUser("A", users);
    // User 6 was switched off first, yet 5 leads: its entry already existed and was changed in
    // place, while 6 was appended.
    QCOMPARE(users, std::vector<int>({ 5, 6 }));

    // As with muting, a change in another room replaces the list, so the entry of user 5 in "A" is
    // gone.
    store.SetLocalVideoStatus("B", 9, false);
    QVERIFY(!store.IsLowDeviceVideoMuted("A", 5));
    QVERIFY(store.IsLocalVideoDisabled("B", 9));
}

void TestConfigManager::adverts()
{
    CConfigManager store(file(), keyFile());
    store.EnableAd(3, false);
    QVERIFY(!store.IsAdEnable(3));
    // One advert is remembered at a time. Disabling 4 takes the place of 3, which is enabled again
    // as a result.
    store.EnableAd(4, false);
    QVERIFY(store.IsAdEnable(3));
    QVERIFY(!store.IsAdEnable(4));
}

void TestConfigManager::firstInstallFlag()
{
    CConfigManager store(file(), keyFile());
    // Without an argument the call only reads the flag. With one it sets the flag and returns it:
    // 5 and -1 both count as true, 0 as false.
    QVERIFY(!store.isFirstInstall());
    QVERIFY(store.isFirstInstall(5));
    QVERIFY(store.isFirstInstall());
    QVERIFY(store.isFirstInstall(-1));
    QVERIFY(!store.isFirstInstall(0));
    store.SetFirstLogin(false);
    QVERIFY(!store.IsFirstLogin());
    QVERIFY(!store.isFirstInstall()); // a known installation leaves the flag alone
}

void TestConfigManager::badFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("\x01\x02garbage ### {");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("array") << QByteArray("[1, 2, 3]");
    QTest::newRow("number") << QByteArray("42");
    // This row is valid JSON, but its members hold types their readers do not expect. Each reader
    // has to fall back to its default instead of converting: "first_login": "no" still counts as a
    // first login.
    QTest::newRow("wrong types") << QByteArray(R"({"userinfo": 5, "equip_mac": [], "mute_guide": "x",
        "mute_info": "x", "localvideo_info": {"class_room_id": "A", "users": [5, "x", {"userId": "y"}]},
        "guide_video_play_count": {}, "guide_video_played": "yes", "window_state": "full",
        "first_login": "no", "stage_animation": [1], "first_reviewNavbar": 3, "adLastShowTime": "x",
        "adConfig": {"id": "3", "enable": 1}, "shadow_enable": "on", "resolveIpList": "x",
        "web_profile": ["k"]})");
    // Nesting beyond the reader's limit makes it throw: the file is unreadable
    // as a whole, also what it read before the deep part.
    QTest::newRow("2000 [") << QByteArray(2000, '[');
    QTest::newRow("deep object") << QByteArray(R"({"a":)").repeated(2000);
    // The leading members are well formed and would give true and 3, but the reader throws further
    // on, so the test expects the defaults false and 0.
    QTest::newRow("deep member after settings")
        << QByteArray(R"({"shadow_enable": true, "guide_video_play_count": 3, "x": )")
            + QByteArray(3000, '[');
}

void TestConfigManager::badFile()
{
    QFETCH(QByteArray, content);
    QVERIFY(writeFile(file(), content));
    // Loading must not fail visibly: the checks below expect the same defaults as with no file at
    // all.
    CConfigManager store(file(), keyFile());
    QString info, mac, cam, spk, mic;
    QVERIFY(!store.GetAccountInfo(info));
    store.GetLastEquipInfo(mac, cam, spk, mic);
    QVERIFY(mac.isEmpty());
    QCOMPARE(store.GetShowMuteGuide(), 0);
    QVERIFY(!store.IsUserMuted("A", 5));
    QVERIFY(!store.IsLocalVideoDisabled("A", 5));
    QVERIFY(!store.IsLowDeviceVideoMuted("A", 7));
    QCOMPARE(store.GetGuideVideoPlayCount(), 0);
    QVERIFY(!store.IsGuideVideoPlayed());
    QCOMPARE(store.GetWindowState(), Qt::WindowNoState);
    QVERIFY(store.IsFirstLogin());
    QVERIFY(!store.GetStageAnimation("1"));
    QVERIFY(store.IsFirstReviewNavbar());
    QCOMPARE(store.GetLastAdShowTime(), 0LL);
    QVERIFY(store.IsAdEnable(3));
    QVERIFY(!store.IsShadowEnable());
    QCOMPARE(store.GetResolveIp(), std::string("{}"));
    QCOMPARE(store.GetWebProfileString("k"), QString());

    // The next setter rewrites the file whole; members of the wrong type get
    // replaced when their setter writes them.
    store.SetMuteUser("A", 5, false);
    store.SetStageAnimation("1");
    store.SetResolveIp("h", "127.0.0.1");
    store.SetWebProfileString("k", "v");
    bool ok = false;
    fileObject(file(), &ok);
    QVERIFY(ok);
    // A second store proves that the replaced members reached the file in a form that loads again.
    CConfigManager again(file(), keyFile());
    QVERIFY(again.IsUserMuted("A", 5));
    QVERIFY(again.GetStageAnimation("1"));
    QCOMPARE(again.GetWebProfileString("k"), QString("v"));
}

void TestConfigManager::partlyParsedFileKeepsWhatWasRead_data()
{
    QTest::addColumn<QByteArray>("content");
    // Both members are complete before the damage begins, so they are the values the test expects
    // to survive.
    const QByteArray head = R"({"shadow_enable": true, "guide_video_play_count": 3, )";
    QTest::newRow("cut off") << head + R"("first_lo)";
    // The literal "tru" stops the reader at first_login, so that setting keeps its default
    // although its name was read.
    QTest::newRow("bad value") << head + R"("first_login": tru, "mute_guide": 1})";
    // Deep, but within the reader's limit: it parses and the deep member stays.
    QTest::newRow("deep within the limit")
        << head + R"("x": )" + QByteArray(900, '[') + QByteArray(900, ']') + "}";
}

void TestConfigManager::partlyParsedFileKeepsWhatWasRead()
{
    QFETCH(QByteArray, content);
    QVERIFY(writeFile(file(), content));
    CConfigManager store(file(), keyFile());
    QVERIFY(store.IsShadowEnable());
    QCOMPARE(store.GetGuideVideoPlayCount(), 3);
    QVERIFY(store.IsFirstLogin());
    // Saving turns the damaged file into whole JSON again, and the values recovered from it must
    // be written along with the new one.
    store.SetFirstLogin(false);
    bool ok = false;
    const QJsonObject saved = fileObject(file(), &ok);
    QVERIFY(ok);
    QCOMPARE(saved.value("shadow_enable").toBool(), true);
    CConfigManager again(file(), keyFile());
    QVERIFY(!again.IsFirstLogin());
    QCOMPARE(again.GetGuideVideoPlayCount(), 3);
}

void TestConfigManager::unwritableFolderKeepsChangesInMemory_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("parent is a file") << "file";
    QTest::newRow("read-only folder") << "read-only";
    QTest::newRow("file size limit (full disk)") << "size";
}

void TestConfigManager::unwritableFolderKeepsChangesInMemory()
{
    QFETCH(QString, kind);
    QTemporaryDir logs;
    xlog::appenderClose(); // left open by a failed row
    // Opens a log in a folder of its own, so that the store's report about failed saves can be
    // read at the end.
    QVERIFY(xlog::appenderOpen(logs.filePath("log").toStdString(), "run__Student", std::string()));
    xlog::setLevel(ClientLog::Info);

    QString path = file();
    // Stays empty in the rows where no settings file exists beforehand. The check after the saves
    // uses that to choose between "no file" and "same content".
    QByteArray before;
    if (kind == "read-only") {
        const QString dir = m_dir->filePath("ro");
        QVERIFY(QDir().mkpath(dir));
        // QTemporaryDir creates its folder for the owner alone. The other user identity must be
        // able to pass through it, or the saves would fail at the parent and not at the read-only
        // folder.
        QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(dir).constData(), 0555) == 0);
        path = dir + "/TovrelStudent.config";
    } else if (kind == "file") {
        QVERIFY(writeFile(m_dir->filePath("afile"), "x"));
        path = m_dir->filePath("afile/TovrelStudent.config");
    } else {
        // With a file already in place, this row also shows that a save which runs out of space
        // does not truncate or damage the old one.
        before = R"({"guide_video_play_count": 1})";
        QVERIFY(writeFile(path, before));
    }
    // With 8192 characters after the prefix, a save holding this value exceeds the limit of 4096
    // bytes. The prefix "value-" is searched for in the log afterwards, to show that setting
    // values are not written there.
    const QString secret = "value-" + QString(8192, QLatin1Char('v'));
    {
        // Root passes every permission check: for the read-only folder this
        // thread's file-system identity becomes another user's. The store's
        // last save, from its destructor, fails too.
        FileSystemLimit limit(kind);
        // Declared after limit, so it is destroyed first and its closing save still meets the
        // failing file system.
        CConfigManager store(path, keyFile());
        QSignalSpy failures(&store, &CConfigManager::saveFailed);
        // The long value first: every save is then beyond the size limit.
        store.SetWebProfileString("k", secret);
        store.SetShadowEnable(true);
        store.SetGuideVideoPlayCount(4);
        // One signal for each of the three setters: a failed save must not stop the following ones
        // from being tried and reported.
        QCOMPARE(failures.count(), 3);
        QVERIFY(!failures.first().first().toString().isEmpty());
        QVERIFY(store.IsShadowEnable());
        QCOMPARE(store.GetWebProfileString("k"), secret);
        QCOMPARE(store.GetGuideVideoPlayCount(), 4);
    }
    if (kind == "read-only")
        ::chmod(QFile::encodeName(m_dir->filePath("ro")).constData(), 0755);
    // Nothing written, and an existing file kept whole.
    if (before.isEmpty())
        QVERIFY(!QFile::exists(path));
    else
        QCOMPARE(readFile(path), before);

    // Closing the log comes before reading it, so that records still held in memory are in the
    // file.
    xlog::appenderClose();
    QByteArray log;
    for (const QFileInfo &f : QDir(logs.filePath("log")).entryInfoList(QDir::Files))
        log += readFile(f.filePath());
    QVERIFY2(log.contains("[CLIENT] the settings could not be saved to " + QFile::encodeName(path)),
             log.constData());
    QVERIFY(!log.contains("value-"));
}

void TestConfigManager::accountIsProtected()
{
    const QString record = R"({"userId":1234567,"passToken":"secret-token-value"})";
    {
        CConfigManager store(file(), keyFile());
        store.SetAccountInfo(record);
    }
    // The raw bytes are searched, not the parsed object, so the token and the user id must not
    // appear anywhere in the file, under any key.
    const QByteArray raw = readFile(file());
    QVERIFY(!raw.contains("secret-token-value"));
    QVERIFY(!raw.contains("1234567"));
    const QString stored = fileObject(file()).value("userinfo").toString();
    QVERIFY(CUserDataProtector::isProtected(stored));
    QVERIFY(stored.startsWith("tvdp1:"));

    // The key is this user's alone.
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(keyFile()).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QCOMPARE(::stat(QFile::encodeName(QFileInfo(keyFile()).absolutePath()).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0700);
    QCOMPARE(QFileInfo(keyFile()).size(), 32);

    // A new store has to find the key in the key file, which shows that the account can still be
    // opened after a restart.
    CConfigManager store(file(), keyFile());
    QString info;
    QVERIFY(store.GetAccountInfo(info));
    QCOMPARE(info, record);

    // Two saves of the same record differ (fresh nonce); a changed byte fails.
    store.SetAccountInfo(record);
    QVERIFY(fileObject(file()).value("userinfo").toString() != stored);
    CUserDataProtector protector(keyFile());
    QString plain;
    // Skips the six characters of "tvdp1:" to reach the Base64 part. Flipping one bit in the
    // middle must make unprotect() refuse the whole value instead of returning altered text.
    QByteArray blob = QByteArray::fromBase64(stored.mid(6).toLatin1());
    blob[blob.size() / 2] = char(blob.at(blob.size() / 2) ^ 0x01);
    QVERIFY(!protector.unprotect("tvdp1:" + QString::fromLatin1(blob.toBase64()), plain));
    // The untouched earlier value still opens although the account has been saved again since, so
    // saving does not replace the key.
    QVERIFY(protector.unprotect(stored, plain));
    QCOMPARE(plain, record);
}

void TestConfigManager::accountUnreadableWithAnotherKey()
{
    {
        CConfigManager store(file(), keyFile());
        store.SetAccountInfo(R"({"userId":1})");
    }
    // Another user's key (or a lost key) opens nothing: no automatic sign-in.
    CConfigManager other(file(), m_dir->filePath("other/key"));
    QString info;
    QVERIFY(!other.GetAccountInfo(info));
    QVERIFY(info.isEmpty());
}

void TestConfigManager::legacyPlainAccountIsReprotected()
{
    const QString record = R"({"userId":77,"passToken":"plain-token"})";
    QJsonObject legacy;
    // Here the account is stored as readable text without the "tvdp1:" prefix, next to an ordinary
    // setting that has to survive the change.
    legacy.insert("userinfo", record);
    legacy.insert("shadow_enable", true);
    QVERIFY(writeFile(file(), QJsonDocument(legacy).toJson()));
    {
        // No setter is called in this scope. Reading the account and closing the store must be
        // enough to replace the readable text in the file.
        CConfigManager store(file(), keyFile());
        QString info;
        QVERIFY(store.GetAccountInfo(info));
        QCOMPARE(info, record);
    }
    QVERIFY(!readFile(file()).contains("plain-token"));
    QVERIFY(CUserDataProtector::isProtected(fileObject(file()).value("userinfo").toString()));
    CConfigManager store(file(), keyFile());
    QString info;
    QVERIFY(store.GetAccountInfo(info));
    QCOMPARE(info, record);
    QVERIFY(store.IsShadowEnable());
}

void TestConfigManager::webProfileCannotReachSettings()
{
    CConfigManager store(file(), keyFile());
    store.SetAccountInfo(R"({"userId":5})");
    store.SetResolveIp("h", "127.0.0.1");
    store.SetFirstLogin(false);
    const std::string resolve = store.GetResolveIp();

    // These names are also real settings keys. The page's values must land in a space of their
    // own, leaving the account, the address list and the login flag as they were set above.
    store.SetWebProfileString("userinfo", "page value");
    store.SetWebProfileString("resolveIpList", "page value");
    store.SetWebProfileString("first_login", "page value");
    QCOMPARE(store.GetWebProfileString("userinfo"), QString("page value"));
    QCOMPARE(store.GetWebProfileString("shadow_enable"), QString());

    CConfigManager again(file(), keyFile());
    QString info;
    QVERIFY(again.GetAccountInfo(info));
    QCOMPARE(info, QString(R"({"userId":5})"));
    QCOMPARE(again.GetResolveIp(), resolve);
    QVERIFY(!again.IsFirstLogin());
    QCOMPARE(again.GetWebProfileString("resolveIpList"), QString("page value"));
}

void TestConfigManager::readersAddNothingUnlessDesigned()
{
    {
        CConfigManager store(file(), keyFile());
        store.GetShowMuteGuide(); // this reader adds its key as null
        store.IsUserMuted("A", 1);
        store.GetWebProfileString("x");
        store.IsAdEnable(1);
        // The readers write nothing by themselves. This one setter causes a save, so whatever they
        // added to the settings in memory becomes visible in the file.
        store.SetShadowEnable(true);
    }
    const QJsonObject obj = fileObject(file());
    QVERIFY(obj.contains("mute_guide"));
    QVERIFY(obj.value("mute_guide").isNull());
    QVERIFY(!obj.contains("mute_info"));
    QVERIFY(!obj.contains("web_profile"));
    QVERIFY(!obj.contains("adConfig"));
    CConfigManager store(file(), keyFile());
    // The null left by the earlier reader must load as 0, the same as a missing key.
    QCOMPARE(store.GetShowMuteGuide(), 0);
}

void TestConfigManager::concurrentCallers()
{
    CConfigManager store(file(), keyFile());
    // The worker and the main thread change different members of one store at the same time. A
    // save that took a stale copy, or an unguarded change, would lose entries of the other thread.
    std::thread worker([&store] {
        for (int i = 0; i < 200; ++i) {
            store.SetResolveIp(QString("host%1").arg(i), "127.0.0.1");
            store.GetResolveIp();
        }
    });
    for (int i = 0; i < 200; ++i) {
        store.SetStageAnimation(QString("s%1").arg(i));
        // Halving the index picks a name that this thread has already set, for example s99 when i
        // is 199.
        store.GetStageAnimation(QString("s%1").arg(i / 2));
    }
    // The worker holds a reference to store, so it has to end before the store is checked or
    // destroyed.
    worker.join();

    CConfigManager again(file(), keyFile());
    const QJsonObject resolve
        = QJsonDocument::fromJson(QByteArray::fromStdString(again.GetResolveIp())).object();
    // The 200 host names are all different, so a smaller count would mean a lost update.
    QCOMPARE(resolve.size(), 200);
    for (int i = 0; i < 200; ++i)
        QVERIFY(again.GetStageAnimation(QString("s%1").arg(i)));
}

void TestConfigManager::survivesKillDuringSaves()
{
    {
        // Gives the first child a whole file to start from, with the counter and the equipment
        // values equal at 0.
        CConfigManager seed(file(), keyFile());
        seed.SetLastEquipInfo("0", "0", "0", "0");
        seed.SetGuideVideoPlayCount(0);
    }
    int last = 0;
    auto *rng = QRandomGenerator::global();
    for (int round = 0; round < 25; ++round) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { "--save-loop", file(), keyFile() });
        QVERIFY(child.waitForStarted());
        // The random moment counts from the child's first save, so a slow
        // start (sanitizer builds) does not turn every round into a no-op.
        QVERIFY(child.waitForReadyRead(30000));
        QTest::qWait(int(rng->bounded(60)));
        ::kill(pid_t(child.processId()), SIGKILL);
        // Waits until the killed child is gone, so the file can no longer change while it is being
        // checked.
        QVERIFY(child.waitForFinished(10000));

        bool ok = false;
        const QJsonObject obj = fileObject(file(), &ok);
        QVERIFY2(ok, qPrintable(QString("round %1: the file does not parse").arg(round)));
        const int count = obj.value("guide_video_play_count").toInt(0);
        const QString mac = obj.value("equip_mac").toString();
        // The equipment keys of one save always agree with each other and
        // are the count of the same round or the next.
        QCOMPARE(obj.value("equip_speaker").toString(), mac);
        QCOMPARE(obj.value("equip_microphone").toString(), mac);
        QVERIFY(obj.value("equip_camera").toString().startsWith(mac));
        const int equip = mac.toInt();
        // Equal numbers mean the kill came after the counter was saved, a difference of one that
        // it came after the equipment save: 8 / 7 is accepted, 7 / 8 and 9 / 7 are not.
        QVERIFY2(equip == count || equip == count + 1, qPrintable(QString("%1 / %2").arg(equip).arg(count)));
        // A child continues from the saved counter, so a smaller number than in the round before
        // would mean that finished saves were lost.
        QVERIFY(count >= last);
        last = count;
    }
    qInfo("saves survived: %d", last);
    // Guards against a test that passes without doing anything: with no saves the counter would
    // stay at its seed of 0 and satisfy the checks in the loop.
    QVERIFY2(last > 0, "the child never saved");
}

int main(int argc, char **argv)
{
    // Exactly two paths must follow the switch. With another number of arguments the command line
    // goes to QtTest instead.
    if (argc == 4 && qstrcmp(argv[1], "--save-loop") == 0) {
        QCoreApplication app(argc, argv);
        return runSaveLoop(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestConfigManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_configmanager.moc"
