// onCaptureVideoFrame with one smoothing bundle on 640x360 and 1280x720
// I420 frames, beside a bare cv::bilateralFilter on the same luma plane:
// median milliseconds per frame and their ratio. Run it pinned to one core
// (taskset -c 0) for the one-core figures. Needs FuAssets/v3.bundle beside
// the program (the build puts it there).

#include "Agora/video_faceunity/VideoFrameObserverFaceUnity.h"
#include "common/CommonFunc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Writes a throwaway bundle file, registers it with the processor, then times processor and bare
// filter in turn on synthetic frames of two sizes. Both work on the same luma buffer, one after
// the other in each pass, so load on the machine touches both alike. The results are only printed:
// the exit code reports setup failures, not missed targets.
constexpr int kBundleId = 990001;

// Sorts its own copy, so the caller's samples keep their order. The list must not be empty; with
// 60 samples it returns index 30, the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Keeps OpenCV from spreading the filter over several threads, which would spoil the one-core
    // comparison.
    cv::setNumThreads(1);
    const QString bundlePath = CommonFunc::getPasterBundlePath(kBundleId);
    {
        // The inner scope closes the file, which flushes the JSON to disk before registerBundle is
        // called.
        QFile f(bundlePath);
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(bundlePath));
            return 1;
        }
        f.write(QJsonDocument(QJsonObject { { "smoothing", 0.5 } }).toJson());
    }
    VideoFrameObserverFaceUnity processor;
    BundleInfo info;
    info.id = kBundleId;
    const bool registered = processor.registerBundle(info);
    // Removed on success and failure alike, so no made-up bundle stays in the folder.
    QFile::remove(bundlePath);
    if (!registered) {
        std::fprintf(stderr,
                     "the smoothing bundle did not register (is FuAssets/v3.bundle beside the program?)\n");
        return 1;
    }
    processor.enableBundle(kBundleId);
    // The fixed seed gives the same noise in every run.
    std::mt19937 random(1);
    for (const auto &size : { std::make_pair(640, 360), std::make_pair(1280, 720) }) {
        const int w = size.first, h = size.second;
        // Chroma is halved both ways, so 640x360 needs 320 * 180 = 57600 bytes per plane; 128 is
        // neutral grey.
        std::vector<uint8_t> y(size_t(w) * h), u(size_t(w / 2) * (h / 2), 128), v(u);
        for (auto &p : y)
            p = uint8_t(random() % 256);
        agora::media::IVideoFrameObserver::VideoFrame frame;
        frame.width = w;
        frame.height = h;
        frame.yStride = w;
        frame.uStride = frame.vStride = w / 2;
        frame.yBuffer = y.data();
        frame.uBuffer = u.data();
        frame.vBuffer = v.data();
        std::vector<double> processorMs, bareMs;
        // The Mat wraps y's memory without copying, so y must outlive it.
        cv::Mat plane(h, w, CV_8UC1, y.data()), out;
        for (int i = 0; i < 60; ++i) {
            QElapsedTimer t;
            t.start();
            processor.onCaptureVideoFrame(frame);
            processorMs.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            cv::bilateralFilter(plane, out, 5, 30.0, 5.0);
            bareMs.push_back(t.nsecsElapsed() / 1e6);
        }
        const double a = median(processorMs), b = median(bareMs);
        std::printf("%dx%d: onCaptureVideoFrame %.2f ms, bare bilateralFilter %.2f ms, ratio %.2f\n", w, h, a,
                    b, a / b);
    }
    std::printf("targets (one core): <= 3 ms at 640x360, <= 10 ms at 1280x720, ratio <= 1.3\n");
    return 0;
}
