#pragma once

#include <cstdint>
#include <string>
#include <vector>

// System facts in place of the version, processor, memory, adapter and disk
// calls. Texts are UTF-8. Each call reads the system afresh.
namespace winapi {

// PRETTY_NAME of /etc/os-release (else NAME and VERSION); "" when unknown.
std::string GetOsPrettyName(const std::string &osReleasePath = "/etc/os-release");

// The processor's brand string (CPUID brand leaves on x86, up to the first NUL,
// leading spaces kept; "model name" of /proc/cpuinfo elsewhere); "" when unknown.
std::string GetProcessorBrand();

// Total physical memory in bytes; false when the system cannot tell.
bool GetTotalPhysicalMemory(uint64_t &bytes);

// First IPv4 address of an adapter that is up, loopback skipped; "" when none.
std::string GetFirstIPv4Address();

// Hardware address of the first adapter with one, loopback skipped; empty when
// there is none.
std::vector<uint8_t> GetFirstAdapterMac();

// Size and free space of the volume holding the path, in bytes.
bool GetDiskFreeSpace(const std::string &path, uint64_t &totalBytes, uint64_t &freeBytes);

} // namespace winapi
