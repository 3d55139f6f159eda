// kxhttps_requests [requests per round]
// Sequential small GETs against the local school server on loopback: one
// kxHttps request object (with a callback set, as the client runs it: log
// lines and attempt records are formed) beside a plain libcurl easy handle
// that reuses its connection. Prints requests per second of each and their
// ratio; the target is at least 0.9 of plain libcurl. Both send the same
// request; blocks of the two loops alternate.
#include "CKXObject.h"
#include "KXBuildSettings.h"
#include "SchoolServer.h"
#include "kxHttps.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {
class QuietCallback : public kxHttp::IKXHttpCallback
{
public:
    void onHttpLog(const std::string &line) override { bytes += line.size(); }
    void onRequestResult(kxHttp::RequestResult result) override { bytes += result.url.size(); }
    size_t bytes = 0;
};

size_t appendBody(char *data, size_t size, size_t count, void *body)
{
    static_cast<std::string *>(body)->append(data, size * count);
    return size * count;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// CPU time of this thread: the client side's own cost, which the load of the
// machine disturbs less than the wall clock.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Returns the seconds taken, or a negative value on the first failed request.
double runKxHttps(kxHttp::CKXObject &object, const std::string &url, int count)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        if (object.ExecuteGet(url, nullptr, kxHttp::TimeoutSetting()) != 0)
            return -1;
    }
    return seconds(start);
}

double runPlainCurl(CURL *handle, const std::string &url, int count)
{
    std::string body;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip,deflate");
    // The same request on the wire as the object's.
    const std::string referer = kxHttp::RefererDomain();
    curl_easy_setopt(handle, CURLOPT_REFERER, referer.c_str());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        body.clear();
        if (curl_easy_perform(handle) != CURLE_OK)
            return -1;
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200)
            return -1;
    }
    return seconds(start);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int perRound = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int rounds = 3;

    SchoolServer server;
    if (!server.start(false)) {
        std::fprintf(stderr, "kxhttps_requests: the school server did not start\n");
        return 1;
    }
    server.addScenario({ { "path", "/bench/ping" }, { "body", R"({"code":0,"result":{"ok":true}})" } });
    const std::string url = server.url().toStdString() + "/bench/ping";

    auto *object = static_cast<kxHttp::CKXObject *>(kxHttp::CreateObject());
    QuietCallback callback;
    object->SetCallback(&callback);
    CURL *plain = curl_easy_init();

    // Warm-up: both open their connection.
    if (runKxHttps(*object, url, 50) < 0 || runPlainCurl(plain, url, 50) < 0) {
        std::fprintf(stderr, "kxhttps_requests: warm-up requests failed\n");
        return 1;
    }
    // Blocks of the two loops alternate, so that both see the same load of
    // the machine.
    double kxTime = 0;
    double plainTime = 0;
    double kxCpu = 0;
    double plainCpu = 0;
    const int block = 100;
    std::vector<double> blockRatios; // requests/s of kxHttps over plain, per pair of blocks
    for (int done = 0; done < perRound * rounds; done += block) {
        double cpu = threadCpuSeconds();
        const double k = runKxHttps(*object, url, block);
        kxCpu += threadCpuSeconds() - cpu;
        cpu = threadCpuSeconds();
        const double p = runPlainCurl(plain, url, block);
        plainCpu += threadCpuSeconds() - cpu;
        if (k < 0 || p < 0) {
            std::fprintf(stderr, "kxhttps_requests: a request failed\n");
            return 1;
        }
        kxTime += k;
        plainTime += p;
        blockRatios.push_back(p / k);
    }
    std::sort(blockRatios.begin(), blockRatios.end());
    const double medianRatio = blockRatios[blockRatios.size() / 2];
    curl_easy_cleanup(plain);
    kxHttp::FreeObject(object);

    const double total = double((perRound * rounds + block - 1) / block * block);
    const double kxRate = total / kxTime;
    const double plainRate = total / plainTime;
    std::printf("kxhttps_requests: %d sequential small GETs x %d rounds on loopback\n", perRound, rounds);
    std::printf("  kxHttps object (callback set): %10.0f requests/s  (client CPU %6.1f us/request)\n", kxRate,
                kxCpu / total * 1e6);
    std::printf("  plain libcurl easy handle:     %10.0f requests/s  (client CPU %6.1f us/request)\n",
                plainRate, plainCpu / total * 1e6);
    std::printf(
        "  ratio kxHttps / plain:         %10.3f overall, %.3f median of %zu block pairs (target >= 0.90)\n",
        kxRate / plainRate, medianRatio, blockRatios.size());
    return 0;
}
