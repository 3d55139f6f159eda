/*
 * Supplies network managers whose HTTPS requests also accept the certificate authorities named by
 * CURL_CA_BUNDLE. create() asks tlsConfiguration() for the settings and returns a plain Qt manager
 * when no extra certificate was found, otherwise one that puts those settings on each HTTPS
 * request.
 */
#include "app/QmlNetworkFactory.h"

#include "common/ClientLog.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslCertificate>

namespace {
// Hands every HTTPS request the authorities of the factory; the rest goes
// out as Qt's own manager sends it.
class TrustingAccessManager : public QNetworkAccessManager
{
public:
    TrustingAccessManager(const QSslConfiguration &tls, QObject *parent)
        : QNetworkAccessManager(parent)
        , m_tls(tls)
    {
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        if (request.url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
            return QNetworkAccessManager::createRequest(op, request, data);
        // The request arrives const, so a copy carries the settings; they replace any TLS
        // configuration the caller had set on it.
        QNetworkRequest trusted(request);
        trusted.setSslConfiguration(m_tls);
        return QNetworkAccessManager::createRequest(op, trusted, data);
    }

private:
    const QSslConfiguration m_tls;
};
} // namespace

QmlNetworkFactory *QmlNetworkFactory::instance()
{
    static QmlNetworkFactory factory;
    return &factory;
}

// The optional flag becomes true only when extra authorities were added; on the other paths the
// result is Qt's default configuration.
QSslConfiguration QmlNetworkFactory::tlsConfiguration(bool *custom)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (custom)
        *custom = false;
    const QByteArray bundle = qgetenv("CURL_CA_BUNDLE");
    if (bundle.isEmpty())
        return tls;
    // FixedString takes the path literally, so a "*" in a file name is not a wildcard.
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(
        QFile::decodeName(bundle), QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    if (extra.isEmpty()) {
        LOG_WARN("[CLIENT] qml network: no certificate in CURL_CA_BUNDLE %s", bundle.constData());
        return tls;
    }
    // Setting the list ends Qt's loading of the system's authorities on
    // demand: they are named here beside the extra ones.
    tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    if (custom)
        *custom = true;
    return tls;
}

// Reads the environment anew for each manager and works on locals only, so calls share no state of
// the factory.
QNetworkAccessManager *QmlNetworkFactory::create(QObject *parent)
{
    bool custom = false;
    const QSslConfiguration tls = tlsConfiguration(&custom);
    if (!custom)
        return new QNetworkAccessManager(parent);
    return new TrustingAccessManager(tls, parent);
}
