// The local school server. Usage:
//   schoolserver [--data DIR] [--files DIR] [--pages DIR] [--host 127.x.y.z] [--port N] [--https-port N]
//                [--ca-out FILE] [--no-https] [--state FILE]
// Listens on one loopback address only (127.0.0.1 unless --host names another
// address of 127.0.0.0/8, for tests that need a second host) and prints one
// line "PORT <http> HTTPS <https>" once both servers accept connections
// (HTTPS is 0 with --no-https). With --state FILE the students and the
// sign-ins it issued are read from FILE at start and written to it whole on
// each change, so that a stored sign-in still holds after a restart.
#include "Routes.h"
#include "SeedData.h"
#include "ServerState.h"
#include "ServerStopper.h"
#include "TestAuthority.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// A fresh folder for the TLS files in the caller's temporary folder, removed
// with everything in it when the server ends, whichever way main returns.
class TlsFolder
{
public:
    bool create()
    {
        const char *tmp = std::getenv("TMPDIR");
        const std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/schoolserver-tls-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            return false;
        m_path = buffer.data();
        return true;
    }
    ~TlsFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

void configure(httplib::Server &server)
{
    // Enough workers for kept-alive connections of several test clients at once.
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    server.set_keep_alive_max_count(100000);
    server.set_keep_alive_timeout(30);
    server.set_read_timeout(30);
    server.set_write_timeout(30);
    server.set_payload_max_length(512ull * 1024 * 1024);
}

std::string defaultDataDir(const char *argv0)
{
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    std::string self = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(argv0);
    return self.substr(0, self.rfind('/')) + "/schoolserver-data";
}

// True for a dotted IPv4 address inside 127.0.0.0/8.
bool isLoopbackAddress(const std::string &host)
{
    in_addr addr {};
    return inet_pton(AF_INET, host.c_str(), &addr) == 1 && (ntohl(addr.s_addr) >> 24) == 127;
}
} // namespace

// Besides the options above, --watch-stdin: the server ends when its standard
// input reaches its end, as on SIGTERM or SIGINT. The TLS files lie in a
// folder of their own under $TMPDIR (else /tmp), removed at the end.
int main(int argc, char **argv)
{
    std::string dataDir;
    std::string caOut;
    std::string filesDir;
    std::string pagesDir;
    std::string stateFile;
    std::string host = "127.0.0.1";
    int port = 0;
    int httpsPort = 0;
    bool https = true;
    bool watchStdin = false;
    // Before any thread starts, so that only the stopper receives them.
    ServerStopper::blockSignals();
    std::signal(SIGPIPE, SIG_IGN);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--data")
            dataDir = next();
        else if (a == "--files")
            filesDir = next();
        else if (a == "--pages")
            pagesDir = next();
        else if (a == "--host")
            host = next();
        else if (a == "--port")
            port = std::atoi(next().c_str());
        else if (a == "--https-port")
            httpsPort = std::atoi(next().c_str());
        else if (a == "--ca-out")
            caOut = next();
        else if (a == "--state")
            stateFile = next();
        else if (a == "--no-https")
            https = false;
        else if (a == "--watch-stdin") // the test that started it holds the other end
            watchStdin = true;
        else {
            std::cerr << "schoolserver: unknown argument " << a << "\n";
            return 2;
        }
    }
    if (dataDir.empty())
        dataDir = defaultDataDir(argv[0]);
    if (!isLoopbackAddress(host)) {
        std::cerr << "schoolserver: --host takes a loopback address of 127.0.0.0/8\n";
        return 2;
    }

    ServerState state(dataDir);
    if (!filesDir.empty())
        state.setFilesDir(filesDir);
    if (!pagesDir.empty())
        state.setPagesDir(pagesDir);
    state.setStateFile(stateFile);
    httplib::Server plain;
    configure(plain);
    state.addServer(&plain);

    std::unique_ptr<httplib::SSLServer> tls;
    TestAuthority authority;
    TlsFolder tlsDir;
    if (https) {
        if (!tlsDir.create()) {
            std::cerr << "schoolserver: cannot create a folder for the TLS files\n";
            return 1;
        }
        if (!authority.create(tlsDir.path(), caOut)) {
            std::cerr << "schoolserver: " << authority.error << "\n";
            return 1;
        }
        tls = std::make_unique<httplib::SSLServer>(authority.serverCertPath.c_str(),
                                                   authority.serverKeyPath.c_str());
        if (!tls->is_valid()) {
            std::cerr << "schoolserver: TLS server set-up failed\n";
            return 1;
        }
        configure(*tls);
        state.addServer(tls.get());
    }

    registerAllRouteGroups(state);
    // Anything no group answers: captured, then 404 unless a scenario says otherwise.
    auto notFound = [](const httplib::Request &, httplib::Response &res) {
        ServerState::replyJson(res, ServerState::failEnvelope(404, "not found"), 404);
    };
    state.get(".*", notFound);
    state.post(".*", notFound);

    const int boundPort = port ? (plain.bind_to_port(host, port) ? port : -1) : plain.bind_to_any_port(host);
    if (boundPort <= 0) {
        std::cerr << "schoolserver: cannot listen on " << host << "\n";
        return 1;
    }
    SeedData::setPlainHttpBase("http://" + host + ":" + std::to_string(boundPort));
    int boundHttps = 0;
    if (tls) {
        boundHttps
            = httpsPort ? (tls->bind_to_port(host, httpsPort) ? httpsPort : -1) : tls->bind_to_any_port(host);
        if (boundHttps <= 0) {
            std::cerr << "schoolserver: cannot listen for TLS on " << host << "\n";
            return 1;
        }
    }
    std::vector<httplib::Server *> servers { &plain };
    if (tls)
        servers.push_back(tls.get());
    ServerStopper stopper;
    if (!stopper.start(servers, watchStdin)) {
        std::cerr << "schoolserver: cannot watch for the end signals\n";
        return 1;
    }

    std::thread tlsThread;
    if (tls)
        tlsThread = std::thread([&] { tls->listen_after_bind(); });
    std::cout << "PORT " << boundPort << " HTTPS " << boundHttps << std::endl;
    plain.listen_after_bind();
    // The plain server has ended: the TLS server follows.
    stopper.requestStop();
    if (tlsThread.joinable())
        tlsThread.join();
    stopper.finish();
    return 0;
}
