#pragma once

#include <QString>
#include <QtGlobal>

// What the client tells the outside about the machine and itself: the
// User-Agent and device-information texts of every request (also handed to
// the companion programs), the analytics device fields, and the start-up
// description. Nothing is read from the network.
//
// Cached values are computed once (under a lock, so two threads asking at
// once get the one value); a computation that yields an empty text is made
// again on the next call. Callable from any thread.

// Base64 (standard alphabet, padded; 28 characters) of the SHA-1 of the
// hardware-address text of the first interface that is not a loopback and
// has a non-zero hardware address; of no bytes when there is none. Cached.
QString GetDeviceId();
// The rule of GetDeviceId for one hardware-address text.
QString DeviceIdFromHardwareAddress(const QString &hardwareAddress);
// Processor brand, "Unknow CPU Name" when unknown. Cached.
QString GetProcessorName();
// Nominal processor frequency in GHz with two decimals ("2.90"). Cached.
QString GetCpuFrequency();
// Physical memory rounded to whole GiB, "%.2f GB"; empty when unknown. Cached.
QString GetMemorySize();
// The rounding of GetMemorySize for a byte count.
QString FormatMemorySize(quint64 totalBytes);
// "RAM: used/total GB" with three decimals; "Unknown RAM" when unknown.
QString GetRamUsage();
// "C: Total %1 MB, Free %2 MB" of the system volume. Cached.
QString GetDiskInfo();
// "<width>x<height>" of the primary screen; empty without one. Cached.
QString GetScreenResolution();
// The Windows version name; "unknown" on every other system. Cached.
QString GetOsVersionName();
// The system's product name ("Debian GNU/Linux 12 (bookworm)"); "Unknow"
// when unknown. Cached.
QString GetOsProductName();
// "wire", "wireless" or "unknown": the kind of the interface that carries
// the default route.
QString GetNetworkType();
QString GetCarrier();
// "Corvale_<role>/<version> (<system>);deviceId=<id>" by the data center's
// user kind; empty (and not cached) for a kind outside 0 to 3 or without a
// data center. Cached.
QString GetUserAgent();
// "version=..;device_type=win;resolution=W*H;os_version=..;cpu=..;memory=..".
// Cached.
QString GetDeviceInfo();
// This client never sets the machine's clock: returns false, so the caller
// keeps the real difference to the server.
bool SetLocalSystemTime(qint64 msecsSinceEpoch);
