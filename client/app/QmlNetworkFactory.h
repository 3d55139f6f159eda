#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QSslConfiguration>

// QML's own network access (the remote pictures of Image items) with the
// trust of the client's HTTP library: libcurl checks peer and host against
// the system's authorities and, when the environment variable
// CURL_CA_BUNDLE names a file, the authorities in that file too (how ./run
// and the tests trust the school server's test authority). Qt's network
// does not read that variable, so without this factory QML refuses the
// pictures of an HTTPS host that the API calls reach. Nothing else changes:
// certificate errors still fail the load.
//
// create() runs on whichever thread QML loads on (the engine's and its
// image reader's); it keeps no state, so it is safe from any thread.
class QmlNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    // The factory of the process, for QQmlEngine::setNetworkAccessManagerFactory;
    // it lives until exit, beyond every engine.
    static QmlNetworkFactory *instance();

    // The TLS settings of an HTTPS request: Qt's defaults with the
    // authorities above. `custom` says whether CURL_CA_BUNDLE added any.
    static QSslConfiguration tlsConfiguration(bool *custom = nullptr);

    QNetworkAccessManager *create(QObject *parent) override;
};
