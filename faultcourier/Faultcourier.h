#pragma once

#include <QObject>
#include <QString>

#include <string>

typedef void CURL;

// The report sender's whole run, done by the constructor on the calling thread
// (no event loop): read the arguments, send the archives earlier runs left,
// pack the "logs" and "crash_dump" folders beside the program into a new
// archive in the user's private cache folder, remove exactly the packed files
// once the archive is known to hold them, upload it over HTTPS and delete each
// archive only when the server confirmed it.
class Faultcourier : public QObject
{
public:
    explicit Faultcourier(QObject *parent = nullptr);
    ~Faultcourier() override;

    // Reads the application's arguments ("-key=value"), then packAndUpload().
    void parseArgs();
    // Always true: the sender reports nothing to anybody.
    bool packAndUpload();
    // True only when the server confirmed the upload of this archive.
    bool upload(const QString &archivePath);

private:
    bool uploadIsHttps() const;

    std::string m_reply;
    CURL *m_curl = nullptr;
    QString m_uploadUrl;
    QString m_deviceInfo;
    QString m_userAgent;
    QString m_dnsServers;
    QString m_role = QStringLiteral("Tovrel");
    QString m_name;
};
