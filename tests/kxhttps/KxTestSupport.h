#pragma once

#include "CKXObject.h"
#include "kxHttps.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

class SchoolServer;

// Collects everything the library hands to its callback.
class RecordingCallback : public kxHttp::IKXHttpCallback
{
public:
    ~RecordingCallback() = default;
    void onHttpLog(const std::string &line) override { logs.push_back(line); }
    void onNotify(const std::string &message) override { notices.push_back(message); }
    void onRequestResult(kxHttp::RequestResult result) override { records.push_back(result); }
    void clear()
    {
        logs.clear();
        notices.clear();
        records.clear();
    }

    std::vector<std::string> logs;
    std::vector<std::string> notices;
    std::vector<kxHttp::RequestResult> records;
};

// Download files of `target`: "T", "F", "S" for the target, temporary and
// side file present, "-" for each absent.
QString fileState(const QString &target);

// A request object from kxHttp::CreateObject, freed with kxHttp::FreeObject.
struct ObjectDeleter
{
    void operator()(kxHttp::CKXObject *object) const { kxHttp::FreeObject(object); }
};
using ObjectPtr = std::unique_ptr<kxHttp::CKXObject, ObjectDeleter>;
ObjectPtr makeObject();

// Runs kxHttp::InitInterface with a config/interface.ini of its own (through
// the test copy's KXTEST_INTERFACE_INI), so discovery goes to `domain`.
class Discovery
{
public:
    Discovery();
    int run(const QString &domain, UserType role, const std::string &deviceInfo = "test-device-info",
            std::string *hostData = nullptr);
    // The school server's own host data for the role, with `change` merged
    // into its `result` member by member; answered once to the next discovery.
    int runWith(SchoolServer &server, UserType role, const QJsonObject &change,
                const std::string &deviceInfo = "test-device-info");

private:
    QTemporaryDir m_dir;
};

// A loopback port on which nothing listens.
int closedPort();

// A module entry's time-out table: {module: {action: {setting, retry}}}.
QJsonObject timeoutTable(const char *module, const char *action, int setting, int retry);
