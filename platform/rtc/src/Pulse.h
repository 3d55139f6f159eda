#pragma once

#include <string>
#include <vector>

namespace rtcsim {

// Synchronous queries of the PulseAudio server (PipeWire's pulse server
// too), each on a connection of its own; without a server every list is
// empty and every call fails. Callable from any thread.
namespace pulse {

struct Device
{
    std::string name; // the server's name: our device id
    std::string description; // shown to the user
};

// Sources without the monitors of sinks.
std::vector<Device> sources();
std::vector<Device> sinks();
// The server's defaults; empty without a server.
std::string defaultSource();
std::string defaultSink();
// Volume 0-255 (255 = 100 %); -1 when the device is unknown.
int sourceVolume(const std::string &name);
int sinkVolume(const std::string &name);
bool setSourceVolume(const std::string &name, int volume);
bool setSinkVolume(const std::string &name, int volume);

} // namespace pulse
} // namespace rtcsim
